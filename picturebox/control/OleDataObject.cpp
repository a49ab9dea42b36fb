/*
 * Wraps an optional read-only QMimeData for the drag-and-drop events' reads and an optional
 * writable one for filling a starting drag. Readers answer empty or false when there is no data;
 * writers return false and change nothing when no writable object was given.
 */
#include "picturebox/control/OleDataObject.h"

#include "common/Paths.h"

#include <QUrl>

namespace orv {

QStringList OleDataObject::Files() const {
    QStringList files;
    if (m_data == nullptr || !m_data->hasUrls()) {
        return files;
    }
    for (const QUrl& url : m_data->urls()) {
        // Local URLs without a host are rebuilt from their raw bytes through LocalNameToPath;
        // local URLs with a host go through Qt's own conversion, and non-local URLs are skipped.
        if (url.isLocalFile() && url.host().isEmpty()) {
            // The path's percent-encoded bytes, not the toolkit's text of them, which would
            // replace those that are not valid UTF-8.
            files << LocalNameToPath(
                QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
        } else if (url.isLocalFile()) {
            files << url.toLocalFile();
        }
    }
    return files;
}

bool OleDataObject::GetFormat(int16_t format) const {
    if (m_data == nullptr) {
        return false;
    }
    switch (format) {
    case kCfText:
        return m_data->hasText();
    case kCfBitmap:
        return m_data->hasImage();
    case kCfFiles:
        // True only when at least one URL is a local file; a drop of web links alone answers
        // false.
        return !Files().isEmpty();
    default:
        return false;
    }
}

QString OleDataObject::GetText() const {
    return m_data != nullptr ? m_data->text() : QString();
}

QImage OleDataObject::GetImage() const {
    return m_data != nullptr ? qvariant_cast<QImage>(m_data->imageData()) : QImage();
}

// The new list replaces any URLs already set; an empty list still returns true.
bool OleDataObject::SetFiles(const QStringList& paths) {
    if (m_writable == nullptr) {
        return false;
    }
    QList<QUrl> urls;
    for (const QString& path : paths) {
        urls << QUrl::fromLocalFile(path);
    }
    m_writable->setUrls(urls);
    return true;
}

bool OleDataObject::SetText(const QString& text) {
    if (m_writable == nullptr) {
        return false;
    }
    m_writable->setText(text);
    return true;
}

bool OleDataObject::SetImage(const QImage& image) {
    if (m_writable == nullptr) {
        return false;
    }
    m_writable->setImageData(image);
    return true;
}

} // namespace orv
