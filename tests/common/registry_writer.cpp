// Writes Count values named Prefix0 .. Prefix<Count-1> (each holding its number) into the key
// HKEY_CURRENT_USER\Writers of the registry store of the inherited XDG_CONFIG_HOME. Exits with 0
// when every write reported success.

#include "common/Registry.h"

#include <QString>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    const QString prefix = QString::fromLocal8Bit(argv[1]);
    const int count = std::atoi(argv[2]);
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        if (orv::RegWriteValue(orv::HKEY_CURRENT_USER, QStringLiteral("Writers"),
                               prefix + QString::number(i), orv::kRegDword, i) != orv::kRegOk) {
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
