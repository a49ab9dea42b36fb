#include "common/CompactPath.h"

#include <QFont>
#include <QFontMetrics>
#include <QStringList>

namespace orv {

namespace {

const QString kEllipsis = QStringLiteral("...");

} // namespace

QString CompactPath(const QString& Path, int Width, const QFontMetrics& metrics) {
    const auto fits = [&](const QString& text) { return metrics.horizontalAdvance(text) <= Width; };
    if (fits(Path)) {
        return Path;
    }
    // A path ending with "/" names a folder; its last folder plays the part of the file name.
    QString body = Path;
    QString trailing;
    if (body.endsWith(u'/') && body.size() > 1) {
        body.chop(1);
        trailing = QStringLiteral("/");
    }
    const qsizetype lastSeparator = body.lastIndexOf(u'/');
    const QString name = body.mid(lastSeparator + 1) + trailing;
    if (lastSeparator >= 0) {
        // Leading folders kept, from all but the last one down to none ("" is the root's part).
        const QStringList folders = body.left(lastSeparator).split(u'/');
        for (qsizetype keep = folders.size() - 1; keep >= 1; --keep) {
            const QString candidate =
                QStringList(folders.mid(0, keep)).join(u'/') + u'/' + kEllipsis + u'/' + name;
            if (fits(candidate)) {
                return candidate;
            }
        }
        const QString bare = kEllipsis + u'/' + name;
        if (fits(bare)) {
            return bare;
        }
    }
    for (qsizetype keep = name.size() - 1; keep > 0; --keep) {
        const QString candidate = name.left(keep) + kEllipsis;
        if (fits(candidate)) {
            return candidate;
        }
    }
    return kEllipsis;
}

QString CompactPath(const QString& Path, int Width, const QFont& font) {
    return CompactPath(Path, Width, QFontMetrics(font));
}

} // namespace orv
