/*
 * Helpers for control tests: two generated RGB32 patterns, saving a picture into a temporary
 * folder, showing an OrvPicture at a size and letting pending events run, and EventRecorder, which
 * turns each OrvPicture signal into a text line so tests can compare signal order as a string
 * list. PutTag attaches a raw metadata tag to a FreeImage bitmap.
 */
#include "ControlFixtures.h"

#include <QApplication>

namespace orv::testing {

QImage GradientPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Red and green step by 10 per pixel and wrap at 256: x=26 gives 260%256=4. Blue stays
            // at 200.
            image.setPixel(x, y, qRgb((x * 10) % 256, (y * 10) % 256, 200));
        }
    }
    return image;
}

QImage Checkerboard(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Neighbouring pixels always differ: (0,0) is white, (1,0) black.
            image.setPixel(x, y, ((x + y) % 2 == 0) ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        }
    }
    return image;
}

QString WritePicture(const QTemporaryDir& dir, const QString& name, const QImage& picture,
                     const char* format) {
    const QString path = dir.filePath(name);
    // Quality 100. The save result is not checked; the path is returned either way.
    picture.save(path, format, 100);
    return path;
}

void ShowAtSize(OrvPicture& control, int width, int height) {
    control.resize(width, height);
    control.show();
    // processEvents lets the show and resize events run before the test looks at the control.
    QApplication::processEvents();
}

EventRecorder::EventRecorder(OrvPicture& control) {
    connect(&control, &OrvPicture::FileChange, this,
            [this](const QString& f) { events << QStringLiteral("FileChange ") + f; });
    connect(&control, &OrvPicture::LoadImage, this, [this](const QString& f, int32_t type) {
        events << QStringLiteral("LoadImage %1 %2").arg(f).arg(type);
    });
    connect(&control, &OrvPicture::OffsetChanged, this, [this](int32_t x, int32_t y) {
        events << QStringLiteral("OffsetChanged %1 %2").arg(x).arg(y);
    });
    connect(&control, &OrvPicture::PictureChanged, this,
            [this] { events << QStringLiteral("PictureChanged"); });
    connect(&control, &OrvPicture::UseApiChanged, this,
            [this] { events << QStringLiteral("UseApiChanged"); });
    connect(&control, &OrvPicture::Zooming, this, [this] { events << QStringLiteral("Zooming"); });
    connect(&control, &OrvPicture::Draw, this, [this] { events << QStringLiteral("Draw"); });
}

QStringList EventRecorder::Names() const {
    QStringList names;
    for (const QString& e : events) {
        // Keeps the first space-separated word: "LoadImage a.png 2" gives "LoadImage".
        names << e.section(QLatin1Char(' '), 0, 0);
    }
    return names;
}

QStringList EventRecorder::WithoutDraw() const {
    QStringList rest;
    for (const QString& e : events) {
        // Draw has no arguments, so an exact match drops every Draw entry.
        if (e != QLatin1String("Draw")) {
            rest << e;
        }
    }
    return rest;
}

void PutTag(FIBITMAP* dib, FREE_IMAGE_MDMODEL model, const char* key, FREE_IMAGE_MDTYPE type,
            const QByteArray& value) {
    FITAG* tag = FreeImage_CreateTag();
    FreeImage_SetTagKey(tag, key);
    FreeImage_SetTagType(tag, type);
    // Count and length both equal the byte size, which fits byte-sized tag types.
    FreeImage_SetTagCount(tag, static_cast<DWORD>(value.size()));
    FreeImage_SetTagLength(tag, static_cast<DWORD>(value.size()));
    FreeImage_SetTagValue(tag, value.constData());
    FreeImage_SetMetadata(model, dib, key, tag);
    // FreeImage_SetMetadata stores its own copy of the tag, so the local tag is freed here.
    FreeImage_DeleteTag(tag);
}

} // namespace orv::testing
