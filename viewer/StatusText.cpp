/*
 * Formats the position, size, zoom, type and file size of the shown picture, both for the status
 * bar panels and for the one-line info text.
 */
#include "viewer/StatusText.h"

#include "common/Format.h"
#include "common/Paths.h"

namespace orv::viewer {

// A negative index means no list entry; otherwise the position is one-based, so index 2 of 12
// gives "3/12".
QString PositionText(int16_t listIndex, int16_t listCount) {
    if (listIndex < 0) {
        return QStringLiteral("-");
    }
    return QString::number(listIndex + 1) + QLatin1Char('/') + QString::number(listCount);
}

// Each panel is padded with a space on both sides except zoom, which ends in "% ", as in " 100% ".
// Without a known file size the fifth panel is empty.
std::array<QString, 5> StatusPanels(const PictureFacts& facts) {
    const QString blank = QStringLiteral(" ");
    const QString extension = ExtensionOfPath(facts.currentFile, false);
    return {blank + PositionText(facts.listIndex, facts.listCount) + blank,
            blank + QString::number(facts.width) + QStringLiteral(" x ") +
                QString::number(facts.height) + blank,
            blank + QString::number(facts.zoom) + QStringLiteral("% "),
            blank + extension.toUpper() + blank,
            facts.fileBytes ? blank + FormatByteSize(*facts.fileBytes) + blank : QString()};
}

QString InfoLine(const PictureFacts& facts) {
    const QString size = facts.fileBytes ? FormatByteSize(*facts.fileBytes) : QStringLiteral("-");
    return QLatin1Char('[') + PositionText(facts.listIndex, facts.listCount) +
           QStringLiteral("] ") + facts.currentFile + QStringLiteral(" - (") + size +
           QStringLiteral(") [") + QString::number(facts.width) + QStringLiteral(" x ") +
           QString::number(facts.height) + QStringLiteral("] @ ") + QString::number(facts.zoom) +
           QStringLiteral(" %");
}

} // namespace orv::viewer
