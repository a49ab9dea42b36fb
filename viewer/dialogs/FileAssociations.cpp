/*
 * Builds the association dialog's rows and the registrations behind them. The command and icon
 * helpers give the fixed texts of each class. ReadAssociationRows decides per extension whether
 * anything opens it and whether its class belongs to this copy. UpdateAssociationRows builds a
 * clsFileType with four verbs per row and registers or unregisters it under the backup name.
 * InstalledDesktopEntry reuses the viewer and print commands with an empty folder, so the programs
 * are named without a path.
 */
#include "viewer/dialogs/FileAssociations.h"

#include "common/AppLayout.h"
#include "common/Registry.h"
#include "fileassoc/clsFileType.h"
#include "picturebox/format/FormatRegistry.h"
#include "viewer/desktop/DesktopExec.h"
#include "viewer/desktop/DesktopAssociations.h"
#include "viewer/desktop/DesktopHandlers.h"

#include <memory>

namespace orv::viewer {
namespace {

const QString kDdeApplication = QStringLiteral("Orv View");
// The open and view verbs also carry a DDE message: the file name in quotes, sent to this
// application under this topic.
const QString kDdeMessage = QStringLiteral("\"%1\"");
const QString kDdeTopic = QStringLiteral("System");

QString Quoted(const QString& text) {
    return u'"' + text + u'"';
}

std::shared_ptr<clsAction> MakeAction(const QString& name, const QString& command, bool isDefault,
                                      bool dde) {
    auto action = std::make_shared<clsAction>();
    action->SetActionName(name);
    action->SetApplicationPath(command);
    action->SetIsDefaultVerb(isDefault);
    if (dde) {
        action->SetDDEApplication(kDdeApplication);
        action->SetDDEMessage(kDdeMessage);
        action->SetTopic(kDdeTopic);
    }
    return action;
}

} // namespace

QString AssociationClassName(const QString& extension) {
    return QStringLiteral("OrvViewImage.") + extension;
}

QString ViewerAssociationCommand(const QString& appFolder) {
    // appFolder "/opt/orv/" gives "/opt/orv/orvview" in quotes followed by --dde and the quoted
    // "%1".
    return Quoted(appFolder + QStringLiteral("orvview")) + QStringLiteral(" --dde \"%1\"");
}

QString PrintAssociationCommand(const QString& appFolder) {
    return Quoted(appFolder + QStringLiteral("orvprintpicture")) + QStringLiteral(" \"%1\" /all");
}

QString WallpaperAssociationCommand(const QString& appFolder) {
    // Quoted like the other programs, so that a program folder with a blank stays one word.
    return Quoted(appFolder + QStringLiteral("tapetra")) + QStringLiteral(" |file=%1|mode=dialog|");
}

QString AssociationIcon(const QString& extension, const QString& appFolder) {
    const QString lower = extension.toLower();
    if (lower == QLatin1String("ico")) {
        // "%1" in place of an icon path stands for the file itself.
        return QStringLiteral("%1"); // an icon file shows itself
    }
    // Extensions without their own icon use "0.ico"; the comparison is on the lower-cased
    // extension, so "JPG" and "jpg" pick the same file.
    QString icon = QStringLiteral("0.ico");
    if (lower == QLatin1String("jpg") || lower == QLatin1String("jpeg") ||
        lower == QLatin1String("jpe")) {
        icon = QStringLiteral("2.ico");
    } else if (lower == QLatin1String("gif")) {
        icon = QStringLiteral("4.ico");
    } else if (lower == QLatin1String("bmp")) {
        icon = QStringLiteral("3.ico");
    }
    return DataFolderOf(appFolder) + QStringLiteral("icons/filetypes/") + icon;
}

std::vector<FileAssociationRow> ReadAssociationRows(const FormatRegistry& formats,
                                                    const QString& appFolder) {
    // Paths on Linux differ by letter case, so only the exact folder of this copy is "mine".
    const QString myProgram = Quoted(appFolder + QStringLiteral("orvview"));
    const DesktopHandlers desktop;
    std::vector<FileAssociationRow> rows;
    for (int32_t f = 0; f < formats.FreeImageFormatCount(); ++f) {
        for (int32_t e = 0; e <= formats.FreeImageFormatExtensionsCount(f); ++e) {
            FileAssociationRow row;
            row.Extension = formats.FreeImageFormatExtension(f, e);
            row.Text = row.Extension;
            const QString cls = RegReadValue(HKEY_CLASSES_ROOT, u'.' + row.Extension, QString());
            // Opened by the store's class, or by a program the desktop itself knows.
            const bool opened =
                (!cls.isEmpty() &&
                 !RegReadValue(HKEY_CLASSES_ROOT, cls + QStringLiteral("\\shell\\open\\command"),
                               QString())
                      .isEmpty()) ||
                desktop.Opens(DesktopMimeType(row.Extension));
            // -1 marks the rows that "Select unhandled types only" ticks.
            row.ItemData = opened ? 0 : -1;
            const QString mine = AssociationClassName(row.Extension);
            // Class names compare regardless of case. If the class is this program's but its open
            // command names another folder, the row stays unticked and shows as "* EXT".
            if (cls.toLower() == mine.toLower()) {
                const QString command = RegReadValue(
                    HKEY_CLASSES_ROOT, mine + QStringLiteral("\\shell\\open\\command"), QString());
                row.Checked = command.contains(myProgram);
                if (!row.Checked) {
                    row.Text = QStringLiteral("* ") + row.Extension;
                }
            }
            rows.push_back(row);
        }
    }
    return rows;
}

void UpdateAssociationRows(const std::vector<FileAssociationRow>& rows, const QString& appFolder) {
    const QString viewer = ViewerAssociationCommand(appFolder);
    const QString backup = QLatin1String(kAssociationBackupName);
    for (const FileAssociationRow& row : rows) {
        // Each row gets a fresh clsFileType with the same four verbs; only the extension, icon and
        // description differ between rows.
        clsFileType ft;
        ft.AddAction(MakeAction(QStringLiteral("Open"), viewer, true, true));
        ft.AddAction(MakeAction(QStringLiteral("OrvView (View)"), viewer, false, true));
        ft.AddAction(MakeAction(QLatin1String(kPrintVerb), PrintAssociationCommand(appFolder),
                                false, false));
        ft.AddAction(MakeAction(QStringLiteral("OrvView (Wallpaper Wizard)"),
                                WallpaperAssociationCommand(appFolder), false, false));
        ft.SetAlwaysShowExt(true);
        ft.SetConfirmOpenAfterDownload(false);
        ft.SetDefaultIcon(AssociationIcon(row.Extension, appFolder));
        ft.SetDescription(AssociationClassName(row.Extension));
        ft.SetExtension(row.Extension);
        if (row.Checked) {
            RegRemoveValue(HKEY_CLASSES_ROOT, u'.' + row.Extension,
                           QStringLiteral("PerceivedType"));
            ft.Register(backup);
        } else {
            ft.UnRegister(backup);
        }
    }
}

QStringList LoadableExtensions(const FormatRegistry& formats) {
    QStringList extensions;
    for (int32_t f = 0; f < formats.FreeImageFormatCount(); ++f) {
        if (formats.FreeImageFormatCanLoad(f)) {
            // Each loadable record adds all its extensions, so an extension shared by two records
            // appears twice; DesktopTypesOf then lists each type once.
            extensions += formats.Record(f).Extensions;
        }
    }
    return extensions;
}

DesktopEntry InstalledDesktopEntry(const FormatRegistry& formats) {
    // The wallpaper verb is left out: its wizard is an outside program that does not come with
    // Orv View, so a menu item for it would do nothing.
    DesktopEntry entry;
    // With an empty folder the viewer command becomes orvview --dde %f, and the print action below
    // becomes orvprintpicture %f /all.
    entry.open = {QStringLiteral("Open"), DesktopExec(ViewerAssociationCommand(QString()))};
    entry.actions.push_back(
        {QLatin1String(kPrintVerb), DesktopExec(PrintAssociationCommand(QString()))});
    entry.mimeTypes = DesktopTypesOf(LoadableExtensions(formats)).mimeTypes;
    return entry;
}

} // namespace orv::viewer
