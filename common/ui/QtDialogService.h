#pragma once
// The dialog service on the toolkit's own message box and file, folder and colour dialogs. This
// is the only code that creates those dialogs; everything else goes through orv::Dialogs().

#include "common/DialogService.h"

namespace orv {

class QtDialogService : public DialogService {
protected:
    int32_t ShowMsgBox(const QString& text, int32_t style, const QString& title) override;
    QString ShowFileDialog(const QString& pattern, QWidget* owner, const QString& initialDir,
                           const QString& title, int32_t flags, bool saveDialog,
                           int32_t& filterIndex, const QString& fileName) override;
    QString ShowBrowseFolder(QWidget* owner, const QString& title) override;
    ColourDialogColours ShowColorDialog(QWidget* owner, const ColourDialogColours& colours,
                                        int32_t flags) override;
};

// The toolkit's name filters for a "|"-separated list of description and wildcard pairs: each
// pair becomes "description (pattern pattern)", the wildcards of a pair being separated by ";".
QStringList NameFiltersOfPattern(const QString& pattern);

// Makes the toolkit's dialogs the program's default service. The programs with windows call it
// at start, once their QApplication exists; the picture control calls it for its hosts.
void UseToolkitDialogs();

} // namespace orv
