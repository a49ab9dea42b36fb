/*
 * Fills the system's version record from uname. WindowsVersion asks the kernel for its name,
 * release and build text and hands them to VersionFromKernel. VersionFromKernel reads up to three
 * dot-separated numbers from the start of the release with ReadNumber and keeps the build text cut
 * to 128 characters.
 */
#include "common/SystemVersion.h"

#include <sys/utsname.h>

namespace orv {

namespace {

constexpr qsizetype kServicePackLength = 128;

// Reads the decimal number that starts at pos and moves pos past all its digits; 0 when no
// digit is there or the number does not fit.
int32_t ReadNumber(const QString& text, qsizetype& pos) {
    int64_t value = 0;
    for (; pos < text.size() && text[pos].isDigit(); ++pos) {
        // Digits stop adding once the value passes INT32_MAX, so the int64 never overflows, but
        // pos still moves past them all; "99999999999" gives 0.
        if (value <= INT32_MAX) {
            value = value * 10 + text[pos].digitValue();
        }
    }
    return value > INT32_MAX ? 0 : static_cast<int32_t>(value);
}

} // namespace

WindowsVersionInfo VersionFromKernel(const QString& name, const QString& release,
                                     const QString& version) {
    WindowsVersionInfo info;
    info.PlatformName = name;
    int32_t* const parts[] = {&info.Major, &info.Minor, &info.Build};
    qsizetype pos = 0;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            // A part is read only right after a dot; release "6" stops after Major, leaving Minor
            // and Build 0.
            if (pos >= release.size() || release[pos] != QLatin1Char('.')) {
                break;
            }
            ++pos;
        }
        *parts[i] = ReadNumber(release, pos);
    }
    info.VersionText = QString::number(info.Major) + QLatin1Char('.') + QString::number(info.Minor);
    info.ServicePack = version.left(kServicePackLength);
    return info;
}

WindowsVersionInfo WindowsVersion() {
    utsname names{};
    // A failed uname gives the default record.
    if (::uname(&names) != 0) {
        return {};
    }
    return VersionFromKernel(QString::fromLocal8Bit(names.sysname),
                             QString::fromLocal8Bit(names.release),
                             QString::fromLocal8Bit(names.version));
}

} // namespace orv
