#pragma once
// Where a program of Orv View finds the files that come with it. A built tree (build/bin) holds
// everything beside the programs: icons/, PAL/, samples/, plugins/ and the libraries. An
// installed tree keeps the programs in <prefix>/bin, the data in <prefix>/share/orvview and the
// libraries, the decoder process and plugins/ in a private <prefix>/lib/orvview; the folders are
// found relative to the program, so an installed tree can be moved as a whole.

#include <QString>

namespace orv {

// The version of the programs, "MAJOR.MINOR.PATCH".
QString ProgramVersion();

// The folder holding icons/, PAL/ and samples/ for a program in programFolder (ending with "/"):
// programFolder itself when its icons/ lie beside it, as in a built tree, otherwise the installed
// data folder. Always ends with "/".
QString DataFolderOf(const QString& programFolder);

// The folder holding the libraries, the decoder process and plugins/ for a program in
// programFolder, chosen the same way. Always ends with "/".
QString PrivateFolderOf(const QString& programFolder);

// The plug-in folder, PrivateFolderOf(programFolder) + "plugins/".
QString PluginFolderOf(const QString& programFolder);

} // namespace orv
