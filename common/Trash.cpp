#include "common/Trash.h"

#include "common/DialogService.h"
#include "common/Files.h"
#include "common/Paths.h"

#include <QFile>

namespace orv {

int32_t RecycleFile(const QString& Path, bool Confirm, bool Silent) {
    Q_UNUSED(Silent);
    if (!FileExistsCheck(Path)) {
        return kRecycleNotFound;
    }
    if (Confirm &&
        MsgBox(QStringLiteral("Are you sure you want to move \"") + FileNameOfPath(Path) +
                   QStringLiteral("\" to the trash?"),
               kMbYesNo | kMbQuestion, QStringLiteral("Confirm File Delete")) != kIdYes) {
        return kRecycleDeclined;
    }
    QFile file(Path);
    return file.moveToTrash() ? kRecycleOk : kRecycleFailed;
}

} // namespace orv
