#pragma once
// A dialog service for tests: it records every dialog that the code under test asks for and
// answers from queues filled by the test. While it exists it is the process-wide service.

#include "common/DialogService.h"

#include <QList>
#include <QString>
#include <deque>

namespace orv {

struct DialogCall {
    enum class Kind { MsgBox, FileDialog, BrowseFolder, ChooseColor };
    Kind kind = Kind::MsgBox;
    QString text;      // message-box text
    int32_t style = 0; // message-box style
    QString title;     // resolved title (the program title when the caller gave none)
    QWidget* owner = nullptr;
    QString pattern; // file dialog
    QString initialDir;
    int32_t flags = 0; // file and colour dialogs
    bool saveDialog = false;
    int32_t filterIndex = 0; // as passed in
    QString fileName;
    ColourDialogColours colours; // colour dialog, as passed in
};

class ScriptedDialogService : public DialogService {
public:
    // Installs itself as the process-wide service; the destructor puts back the previous one.
    ScriptedDialogService();
    ~ScriptedDialogService() override;
    ScriptedDialogService(const ScriptedDialogService&) = delete;
    ScriptedDialogService& operator=(const ScriptedDialogService&) = delete;

    // Answers, used in order. When a queue is empty: a message box answers with its default
    // button (as pressing Enter would), the file and folder dialogs and the colour dialog are
    // cancelled.
    void QueueMsgBoxAnswer(int32_t answer);
    // A file-dialog answer; "" cancels. A filterIndex >= 1 is handed back as the index in use,
    // otherwise the index passed in comes back unchanged.
    void QueueFileDialogAnswer(const QString& path, int32_t filterIndex = 0);
    void QueueBrowseFolderAnswer(const QString& folder);
    // -1 cancels; the custom colours come back as they were passed in.
    void QueueColorAnswer(int32_t colour);

    const QList<DialogCall>& Calls() const { return m_calls; }
    // The texts of the message boxes shown so far, in order.
    QStringList MsgBoxTexts() const;
    void ClearCalls() { m_calls.clear(); }

protected:
    int32_t ShowMsgBox(const QString& text, int32_t style, const QString& title) override;
    QString ShowFileDialog(const QString& pattern, QWidget* owner, const QString& initialDir,
                           const QString& title, int32_t flags, bool saveDialog,
                           int32_t& filterIndex, const QString& fileName) override;
    QString ShowBrowseFolder(QWidget* owner, const QString& title) override;
    ColourDialogColours ShowColorDialog(QWidget* owner, const ColourDialogColours& colours,
                                        int32_t flags) override;

private:
    struct FileAnswer {
        QString path;
        int32_t filterIndex = 0;
    };

    DialogService* m_previous = nullptr;
    QList<DialogCall> m_calls;
    std::deque<int32_t> m_msgBoxAnswers;
    std::deque<FileAnswer> m_fileAnswers;
    std::deque<QString> m_folderAnswers;
    std::deque<int32_t> m_colorAnswers;
};

} // namespace orv
