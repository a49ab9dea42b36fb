/*
 * Returns only the current file when currentOnly is set; otherwise it appends every list entry
 * except the one at ListIndex, each joined to the folder with a slash ensured.
 */
#include "viewer/PrintList.h"

namespace orv::viewer {

QStringList PrintFileList(const QString& currentFile, const FileList& list, bool currentOnly) {
    QStringList files{currentFile};
    if (currentOnly) {
        return files;
    }
    QString folder = list.Path();
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    for (int16_t i = 0; i < list.ListCount(); ++i) {
        if (i != list.ListIndex()) {
            files.append(folder + list.List(i));
        }
    }
    return files;
}

} // namespace orv::viewer
