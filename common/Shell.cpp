#include "common/Shell.h"

#include "common/Files.h"
#include "common/Paths.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace orv {

namespace {

// The file URL of an absolute path, percent-encoding the name's own bytes, so that a name that
// is not valid UTF-8 still reaches the desktop as the same file.
QUrl LocalFileUrl(const QString& absolute) {
    return QUrl::fromEncoded("file://" + PathToLocalName(absolute).toPercentEncoding("/"));
}

// A file manager that does not answer within this time is taken as absent, so the folder is
// opened in its place.
constexpr int kShowItemsTimeoutMs = 5000;

class RealDesktop : public DesktopServices {
public:
    bool ShowItems(const QStringList& uris, const QString& startupId) override {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            return false;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"),
            QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        call << uris << startupId;
        const QDBusMessage reply = bus.call(call, QDBus::Block, kShowItemsTimeoutMs);
        return reply.type() == QDBusMessage::ReplyMessage;
    }

    bool OpenUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

RealDesktop& TheRealDesktop() {
    static RealDesktop desktop;
    return desktop;
}

DesktopServices* g_installed = nullptr;

} // namespace

DesktopServices& Desktop() {
    return g_installed != nullptr ? *g_installed : TheRealDesktop();
}

DesktopServices* SetDesktopServices(DesktopServices* services) {
    DesktopServices* previous = g_installed;
    g_installed = services;
    return previous;
}

int32_t ShellRun(const QString& File, const QString& Folder, QWidget* Owner,
                 const QString& Parameters, const QString& Verb) {
    Q_UNUSED(Owner);
    Q_UNUSED(Parameters);
    const QString path =
        QFileInfo(File).isRelative() && !Folder.isEmpty() ? QDir(Folder).filePath(File) : File;
    if (File.isEmpty() || !(FileExistsCheck(path) || FolderExistsCheck(path))) {
        return kShellFileMissing;
    }
    if (!Verb.isEmpty() && Verb.compare(QLatin1String("open"), Qt::CaseInsensitive) != 0 &&
        Verb.compare(QLatin1String("explore"), Qt::CaseInsensitive) != 0) {
        return kShellNoAssociation;
    }
    return Desktop().OpenUrl(LocalFileUrl(QFileInfo(path).absoluteFilePath()))
               ? kShellDone
               : kShellNoAssociation;
}

bool ShowInFileManager(const QString& Path) {
    const QString absolute = QFileInfo(Path).absoluteFilePath();
    if (Desktop().ShowItems({LocalFileUrl(absolute).toString(QUrl::FullyEncoded)}, QString())) {
        return true;
    }
    return Desktop().OpenUrl(LocalFileUrl(FolderOfPath(absolute)));
}

} // namespace orv
