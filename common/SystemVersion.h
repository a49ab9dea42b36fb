#pragma once
// The operating system's version record. On Linux the numbers are those of the running kernel
// as uname reports them: release "6.1.0-13-amd64" gives Major 6, Minor 1, Build 0.

#include <QString>
#include <cstdint>

namespace orv {

struct WindowsVersionInfo {
    // The kernel's name from uname ("Linux").
    QString PlatformName;
    // Major + "." + Minor, for example "6.1".
    QString VersionText;
    // The size of the record as the system defines it: always 148.
    int32_t InfoSize = 148;
    int32_t Major = 0;
    int32_t Minor = 0;
    // The third number of the release (the patch level), 0 when the release has none.
    int32_t Build = 0;
    // 0: the system is neither of the two platform families that the ids 1 and 2 name.
    int32_t PlatformId = 0;
    // The kernel's build description from uname (for example "#1 SMP PREEMPT_DYNAMIC Debian
    // 6.1.55-1 (2023-09-29)"), at most 128 characters.
    QString ServicePack;
};

// Fills the record from a kernel name, release and version text. The leading dot-separated
// numbers of the release become Major, Minor and Build; anything after them ("-13-amd64") is
// ignored, and a missing or non-numeric part is 0.
WindowsVersionInfo VersionFromKernel(const QString& name, const QString& release,
                                     const QString& version);

// The running system's record; Major, Minor and Build 0 and the texts empty when uname fails.
WindowsVersionInfo WindowsVersion();

} // namespace orv
