#pragma once
// The desktop's real file associations, projected from the registry store: every extension key
// of HKEY_CLASSES_ROOT whose class is one of the viewer's ("OrvViewImage." + extension) with an
// open command becomes a MIME type of the viewer's desktop entry, and the viewer becomes the
// default application for it in mimeapps.list. The default a type had before is remembered in
// the store (HKEY_CURRENT_USER\Software\Orv View\Desktop Defaults\<type>) and put back when the
// type is no longer the viewer's. Types that shared-mime-info does not know get a type of our
// own, declared with its glob in a package of the user's MIME database.

#include <QString>

namespace orv::viewer {

// The file name of the viewer's desktop entry (also its desktop file id).
inline constexpr char kDesktopEntryFile[] = "orvview.desktop";
// The MIME package that declares the types of our own, and the start of those types.
inline constexpr char kMimePackageFile[] = "orvview.xml";
inline constexpr char kOwnMimeTypePrefix[] = "image/x-orvview-";

// The MIME type the desktop uses for files with extension (no dot, any case): the
// shared-mime-info type matched by the name's glob, or our own "image/x-orvview-" + extension in
// lower case when there is none.
QString DesktopMimeType(const QString& extension);
// True for the types of our own package.
bool IsOwnMimeType(const QString& mimeType);

// Where the projection writes: $XDG_DATA_HOME/applications/orvview.desktop,
// $XDG_DATA_HOME/mime/packages/orvview.xml and $XDG_CONFIG_HOME/mimeapps.list.
QString DesktopEntryPath();
QString MimePackagePath();
QString MimeAppsListPath();

// Writes the desktop entry, the MIME package and the defaults from the registry store as it is
// now, each file replaced in one step, then runs update-desktop-database and
// update-mime-database on the user's folders when they are installed. Without any of the
// viewer's classes the entry and the package are removed and every remembered default is put
// back. Returns "" when everything was written, otherwise what failed.
QString ProjectDesktopAssociations();

} // namespace orv::viewer
