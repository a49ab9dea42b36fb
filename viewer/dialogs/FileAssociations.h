#pragma once
// What the file association dialog shows and writes, without the window: one row for every
// extension of the format registry with its state in the registry store, and the registration
// of the viewer's four verbs for the ticked rows (the others are unregistered, putting back the
// owner saved when they were registered).

#include "viewer/desktop/DesktopEntry.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace orv {
class FormatRegistry;
}

namespace orv::viewer {

// The fixed texts of the registration; appFolder ends with "/".
inline constexpr char kAssociationBackupName[] = "OrvViewer.Restore";
QString AssociationClassName(const QString& extension);
QString ViewerAssociationCommand(const QString& appFolder);
QString PrintAssociationCommand(const QString& appFolder);
QString WallpaperAssociationCommand(const QString& appFolder);
inline constexpr char kPrintVerb[] = "OrvView (Print)";
// The icon location of an extension's class.
QString AssociationIcon(const QString& extension, const QString& appFolder);

struct FileAssociationRow {
    QString Extension;    // upper case, no dot
    QString Text;         // Extension, or "* " + Extension when another copy of the viewer owns it
    int32_t ItemData = 0; // -1 when no program opens the extension (store or desktop), else 0
    bool Checked = false; // registered to the copy in appFolder
};

// The rows in registry order (every extension of every record), read from HKEY_CLASSES_ROOT.
std::vector<FileAssociationRow> ReadAssociationRows(const FormatRegistry& formats,
                                                    const QString& appFolder);

// Registers the ticked rows' extensions to the copy in appFolder and unregisters the others.
// Only Extension and Checked of each row are used.
void UpdateAssociationRows(const std::vector<FileAssociationRow>& rows, const QString& appFolder);

// Every extension of the loadable records, in registry order.
QStringList LoadableExtensions(const FormatRegistry& formats);

// The desktop entry an installed Orv View ships: the open and print verbs as the dialog registers
// them, for programs found on the search path, with the types of every loadable extension.
DesktopEntry InstalledDesktopEntry(const FormatRegistry& formats);

} // namespace orv::viewer
