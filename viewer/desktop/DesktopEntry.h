#pragma once
// The text of the viewer's desktop entry and of its MIME package. The association dialog writes
// them for the user from the registry store; the build writes the same texts for an installed
// Orv View (tools/make_desktop_files).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace orv::viewer {

// A verb of the entry: its name and its Exec value (DesktopExec), before the string escapes.
struct DesktopVerb {
    QString name;
    QString exec;
};

struct DesktopEntry {
    DesktopVerb open;
    std::vector<DesktopVerb> actions; // extra verbs, offered as desktop actions
    QStringList mimeTypes;
};

// The types of a list of extensions (no dot, any case) as the entry lists them, each once and in
// the list's order, and those among them that the MIME package has to declare.
struct DesktopTypes {
    QStringList mimeTypes;
    QStringList ownTypes;
};
DesktopTypes DesktopTypesOf(const QStringList& extensions);

QByteArray DesktopEntryText(const DesktopEntry& entry);
// The shared-mime-info package that declares the types of our own (image/x-orvview-EXT).
QByteArray MimePackageText(const QStringList& ownTypes);

} // namespace orv::viewer
