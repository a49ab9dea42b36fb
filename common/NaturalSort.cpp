#include "common/NaturalSort.h"

namespace orv {

bool NaturalNameLess(const QString& a, const QString& b) {
    // Walks both names in runs: a run of digits compares by value (then by length, so "02"
    // follows "2"), any other character compares without regard to letter case.
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ie = i;
            qsizetype je = j;
            while (ie < a.size() && a[ie].isDigit()) {
                ++ie;
            }
            while (je < b.size() && b[je].isDigit()) {
                ++je;
            }
            // Compare the values without leading zeros: longer is larger, else digit by digit.
            qsizetype is = i;
            qsizetype js = j;
            while (is + 1 < ie && a[is] == QLatin1Char('0')) {
                ++is;
            }
            while (js + 1 < je && b[js] == QLatin1Char('0')) {
                ++js;
            }
            if (ie - is != je - js) {
                return ie - is < je - js;
            }
            const int digits =
                QStringView(a).mid(is, ie - is).compare(QStringView(b).mid(js, je - js));
            if (digits != 0) {
                return digits < 0;
            }
            if (ie - i != je - j) {
                return ie - i < je - j;
            }
            i = ie;
            j = je;
            continue;
        }
        const QChar ca = a[i].toCaseFolded();
        const QChar cb = b[j].toCaseFolded();
        if (ca != cb) {
            return ca < cb;
        }
        ++i;
        ++j;
    }
    if (a.size() - i != b.size() - j) {
        return a.size() - i < b.size() - j;
    }
    // Names equal but for letter case keep a fixed order.
    return a < b;
}

} // namespace orv
