#pragma once
// Which file types the desktop already opens with some program: the installed desktop entries
// (their MimeType lists) and the defaults and added associations of every mimeapps.list, the
// user's and the system's, that name an installed entry. The association dialog's "unhandled"
// types are those nothing here opens.

#include <QSet>
#include <QString>

namespace orv::viewer {

class DesktopHandlers {
public:
    // Reads the desktop's folders as they are now ($XDG_DATA_HOME, $XDG_DATA_DIRS,
    // $XDG_CONFIG_HOME, $XDG_CONFIG_DIRS).
    DesktopHandlers();

    // True when an installed program opens mimeType (letter case ignored).
    bool Opens(const QString& mimeType) const;

private:
    QSet<QString> m_handled; // lower-case type names
};

} // namespace orv::viewer
