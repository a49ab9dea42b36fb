/*
 * Reads kernel text line by line into rows of 16-bit cells, then checks that the rows form an odd
 * square. Every failure sets error and returns with rows empty, so a caller only needs to test
 * error.
 */
#include "convert/KernelFile.h"

#include <QRegularExpression>
#include <QStringList>
#include <limits>

namespace orv::convert {

KernelParse ParseKernelText(const QString& text) {
    KernelParse result;
    static const QRegularExpression kSpace(QStringLiteral("\\s+"));
    int lineNumber = 0;
    // Lines are split on "\n" only, but trimmed() also removes a trailing "\r", so CRLF text reads
    // the same. lineNumber counts skipped lines too, so messages give the line's place in the
    // file.
    for (const QString& rawLine : text.split(QLatin1Char('\n'))) {
        ++lineNumber;
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        std::vector<int16_t> row;
        for (const QString& cell : line.split(kSpace, Qt::SkipEmptyParts)) {
            bool ok = false;
            const int value = cell.toInt(&ok);
            // toInt fails on text that is not a number and on values outside int. The range check
            // then keeps each cell within int16_t, so 40000 is refused.
            if (!ok || value < std::numeric_limits<int16_t>::min() ||
                value > std::numeric_limits<int16_t>::max()) {
                result.error = QStringLiteral("line %1: \"%2\" is not an integer from -32768 to "
                                              "32767")
                                   .arg(lineNumber)
                                   .arg(cell);
                result.rows.clear();
                return result;
            }
            row.push_back(static_cast<int16_t>(value));
        }
        result.rows.push_back(std::move(row));
    }
    const size_t size = result.rows.size();
    if (size == 0) {
        result.error = QStringLiteral("the kernel has no rows");
        return result;
    }
    // Examples: three rows of three values each pass. Two rows fail here. Three rows where one
    // holds four values fail in the loop below.
    if (size % 2 == 0) {
        result.error = QStringLiteral("the kernel has %1 rows; it must be an odd square").arg(size);
        result.rows.clear();
        return result;
    }
    for (size_t i = 0; i < size; ++i) {
        if (result.rows[i].size() != size) {
            result.error = QStringLiteral("row %1 has %2 values; a kernel of %3 rows needs %3")
                               .arg(i + 1)
                               .arg(result.rows[i].size())
                               .arg(size);
            result.rows.clear();
            return result;
        }
    }
    return result;
}

} // namespace orv::convert
