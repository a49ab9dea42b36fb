// Writes the desktop entry and the MIME package of an installed Orv View into a folder, from the
// same code that the association dialog writes the user's entry with. The build runs it; the
// install puts the files into share/applications and share/mime/packages.
//
//   make_desktop_files OUT_DIR

#include "picturebox/format/FormatRegistry.h"
#include "viewer/desktop/DesktopAssociations.h"
#include "viewer/desktop/DesktopEntry.h"
#include "viewer/dialogs/FileAssociations.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>
#include <cstdio>

namespace {

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        std::fprintf(stderr, "make_desktop_files: %s: %s\n", qPrintable(path),
                     qPrintable(file.errorString()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: make_desktop_files OUT_DIR\n");
        return 2;
    }
    const QString folder = arguments[1] + u'/';
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "make_desktop_files: cannot create %s\n", qPrintable(folder));
        return 1;
    }
    const orv::FormatRegistry formats;
    const QStringList extensions = orv::viewer::LoadableExtensions(formats);
    const QByteArray entry =
        orv::viewer::DesktopEntryText(orv::viewer::InstalledDesktopEntry(formats));
    const QByteArray package =
        orv::viewer::MimePackageText(orv::viewer::DesktopTypesOf(extensions).ownTypes);
    const bool written = WriteFile(folder + QLatin1String(orv::viewer::kDesktopEntryFile), entry) &&
                         WriteFile(folder + QLatin1String(orv::viewer::kMimePackageFile), package);
    return written ? 0 : 1;
}
