// The Image menu's plug-ins: the Plugins submenu filled from the plug-in folder, and a click
// that runs a plug-in on the shown picture.

#include "common/AppLayout.h"
#include "common/DialogService.h"
#include "common/Files.h"
#include "common/Paths.h"
#include "picturebox/control/OrvPicture.h"
#include "viewer/ViewerSettings.h"
#include "viewer/frmMain.h"
#include "viewer/plugins/PluginHost.h"
#include "viewer/plugins/PluginLoadRecord.h"

#include <QAction>
#include <memory>

namespace orv::viewer {
namespace {

// Builds the name shared by a plug-in slot's menu action and its command, e.g. index 2 gives
// "mnuPlugin(2)", so registering, removing and looking up a slot must all go through it.
QString PluginItemName(int index) {
    return QStringLiteral("mnuPlugin(%1)").arg(index);
}

} // namespace

QString frmMain::PluginFolder() const {
    return PluginFolderOf(m_env.programFolder);
}

// The command calls mnuPlugin_Click with the slot number it was registered with, narrowed to
// int16_t.
void frmMain::RegisterPluginCommand(int index) {
    m_commands.insert(PluginItemName(index),
                      [this, index] { mnuPlugin_Click(static_cast<int16_t>(index)); });
}

void frmMain::LoadPlugins() {
    // The elements above 0 go, and their commands with them.
    int stale = 1;
    // Removes mnuPlugin(1), mnuPlugin(2) and onward, and stops at the first number with no
    // command.
    while (m_commands.remove(PluginItemName(stale))) {
        ++stale;
    }
    m_menus.TrimArray(QStringLiteral("mnuPlugin"));
    QAction* plugins = m_menus.Action(QStringLiteral("mnuPlugins"));
    plugins->setEnabled(false);
    // Starts at -1 so that the first library with a name gets slot 0, the element that stays after
    // trimming; the Plugins submenu stays disabled until some library gets a slot.
    int slot = -1;
    // A library whose load took the viewer down last time is left out (see PluginLoadRecord).
    PluginLoadRecord record(kProgramTitle);
    QStringList skipped;
    for (const QString& name : ListFolderEntries(PluginFolder(), QStringLiteral("*.so"))) {
        const QString path = PluginFolder() + name;
        if (record.Unfinished(path)) {
            skipped << record.SkippedMessage(path);
            continue;
        }
        // The name query is bracketed in the record, so a library that takes the viewer down here
        // stays unfinished and is skipped on the next start.
        record.Begin(path);
        const QString caption = GetPluginName(path);
        record.End(path);
        // A library that gives no name takes no slot.
        if (caption.isEmpty()) {
            continue;
        }
        ++slot;
        QAction* item = slot == 0
                            ? m_menus.Action(PluginItemName(0))
                            : m_menus.AddArrayElement(QStringLiteral("mnuPlugin"), slot, caption);
        // Only added elements get a command and a connection; slot 0 reuses an existing action and
        // gets neither here.
        if (slot > 0) {
            RegisterPluginCommand(slot);
            connect(item, &QAction::triggered, this,
                    [this, command = PluginItemName(slot)] { RunCommand(command); });
        }
        item->setText(caption);
        // Holds the object name handed to CreatePluginObject, e.g. "sharpen.so" gives
        // "sharpen.clsMain".
        item->setData(NameWithoutExtension(name) + QStringLiteral(".clsMain"));
        item->setVisible(true);
        item->setEnabled(true);
        plugins->setEnabled(true);
    }
    for (const QString& message : skipped) {
        MsgBox(message, kMbExclamation);
    }
}

QString frmMain::GetPluginName(const QString& DLLPath) {
    return PluginNameOf(DLLPath);
}

void frmMain::mnuPlugin_Click(int16_t Index) {
    const QAction* item = m_menus.Action(PluginItemName(Index));
    if (item == nullptr) {
        return;
    }
    int32_t result = 0;
    // Released after any message below, when the call is over.
    std::unique_ptr<PluginObject> plugin;
    // The error message below is shown only when ran is true.
    const bool ran = RunControlCall([&] {
        plugin = CreatePluginObject(PluginFolder(), item->data().toString());
        orv::Picture picture = m_picture->GetPicture();
        result = plugin->Show(picture);
        // -1 means the plug-in changed the picture: it goes back to the control and becomes the
        // filter to repeat; 0 shows nothing, and any other value is reported as an error code.
        if (result == -1) {
            m_picture->SetPicture(picture);
            m_lastFilter = Index;
            m_lastFilterIsPlugin = true;
            SetRepeatFilterMenu();
        }
    });
    if (ran && result != -1 && result != 0) {
        MsgBox(QStringLiteral("Error processing plugin, code ") + QString::number(result),
               kMbOKOnly);
    }
}

} // namespace orv::viewer
