#pragma once
// The data object of the control's drag-and-drop events: a thin view of the Qt mime data that
// answers with the formats the events' handlers ask for (files, text, a bitmap).

#include <QImage>
#include <QMimeData>
#include <QStringList>
#include <cstdint>

namespace orv {

// Clipboard format numbers a handler asks GetFormat for.
inline constexpr int16_t kCfText = 1;
inline constexpr int16_t kCfBitmap = 2;
inline constexpr int16_t kCfFiles = 15;

class OleDataObject {
public:
    // data may be nullptr (an empty object); writing needs a writable one.
    explicit OleDataObject(const QMimeData* data, QMimeData* writable = nullptr)
        : m_data(data), m_writable(writable) {}

    // The local files the data names, in order; empty when there are none.
    QStringList Files() const;
    bool GetFormat(int16_t format) const;
    QString GetText() const;
    QImage GetImage() const;

    // Filling the data of a drag that starts at the control; false when it is read-only.
    bool SetFiles(const QStringList& paths);
    bool SetText(const QString& text);
    bool SetImage(const QImage& image);

    const QMimeData* MimeData() const { return m_data; }

private:
    const QMimeData* m_data;
    QMimeData* m_writable;
};

} // namespace orv
