#pragma once
// Handing files to the desktop: opening a document or folder with the application the desktop
// associates with it, and showing a file selected in the file manager. Nothing goes through a
// shell. The desktop is reached through one replaceable service object, so that tests can
// record the calls in place of the real desktop.

#include <QString>
#include <QStringList>
#include <cstdint>

class QUrl;
class QWidget;

namespace orv {

class DesktopServices {
public:
    virtual ~DesktopServices() = default;
    // The file manager's ShowItems call (D-Bus org.freedesktop.FileManager1) with file URIs;
    // false when no file manager answers it.
    virtual bool ShowItems(const QStringList& uris, const QString& startupId) = 0;
    // Opens a URL with the desktop's application for it; false when nothing could open it.
    virtual bool OpenUrl(const QUrl& url) = 0;
};

// The process-wide desktop: the installed service, or the real desktop (the session bus and
// QDesktopServices).
DesktopServices& Desktop();
// Installs a service (the caller keeps ownership); nullptr restores the real desktop. Returns
// the service installed before, or nullptr when it was the real desktop.
DesktopServices* SetDesktopServices(DesktopServices* services);

// Results of ShellRun: the file does not exist (also for an empty name), nothing can open it
// or the verb is unknown, done.
inline constexpr int32_t kShellFileMissing = 0;
inline constexpr int32_t kShellNoAssociation = 31;
inline constexpr int32_t kShellDone = 33;

// Opens File (taken relative to Folder when it is relative) with the desktop's application for
// it. Verb "" or "open" opens it, "explore" too (for a folder it opens the file manager); any
// other verb gives kShellNoAssociation. Parameters have no meaning for a document opened by the
// desktop and are not passed on; Owner is not needed by the desktop.
int32_t ShellRun(const QString& File, const QString& Folder, QWidget* Owner,
                 const QString& Parameters, const QString& Verb);

// Shows Path selected in the file manager; when no file manager answers, opens the folder that
// holds it. False when neither worked.
bool ShowInFileManager(const QString& Path);

} // namespace orv
