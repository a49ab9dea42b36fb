#pragma once
// Helpers for the picture control's tests: small pictures with known pixels written to a
// temporary folder, and a recorder of the control's events in the order they were raised.

#include "picturebox/control/OrvPicture.h"

#include <FreeImage.h>
#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <ostream>

// Readable texts in test failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace orv::testing {

// A picture whose pixel (x, y) has red 10 x, green 10 y and blue 200.
QImage GradientPicture(int width, int height);

// A black and white checkerboard of 1-pixel squares.
QImage Checkerboard(int width, int height);

// Writes the picture in the given Qt format; returns the path.
QString WritePicture(const QTemporaryDir& dir, const QString& name, const QImage& picture,
                     const char* format);

// Stores a metadata tag of the model on the bitmap, as FreeImage's readers would have.
void PutTag(FIBITMAP* dib, FREE_IMAGE_MDMODEL model, const char* key, FREE_IMAGE_MDTYPE type,
            const QByteArray& value);

// The control, shown at the given client size, so that geometry and frames are defined.
void ShowAtSize(OrvPicture& control, int width, int height);

// Records each event of a control as a line: "OffsetChanged 0 0", "LoadImage <path> 2", ...
class EventRecorder : public QObject {
public:
    explicit EventRecorder(OrvPicture& control);
    QStringList events;
    QStringList Names() const;
    // The events other than Draw, whose count depends on the drawing path.
    QStringList WithoutDraw() const;
};

} // namespace orv::testing
