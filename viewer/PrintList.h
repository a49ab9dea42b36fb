#pragma once
// The list of files the Print command hands to the print dialog: the current picture first,
// then (unless only the current one is wanted) every other entry of the folder's file list in
// the list's order, the selected entry left out since it is the current picture.

#include "viewer/FileList.h"

#include <QString>
#include <QStringList>

namespace orv::viewer {

QStringList PrintFileList(const QString& currentFile, const FileList& list, bool currentOnly);

} // namespace orv::viewer
