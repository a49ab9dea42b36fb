/*
 * Dialog service for tests that answers from queues instead of showing dialogs. Constructing one
 * installs it as the process-wide dialog service, and destroying it puts back the one before. Each
 * Show call first records its arguments as a DialogCall in m_calls. It then takes the oldest
 * queued answer of its own kind, first in, first out. When that queue is empty it falls back to
 * the style's default answer, an empty path or folder, or colour -1. Tests queue their answers
 * before the code under test asks.
 */
#include "common/testing/ScriptedDialogService.h"

#include <QStringList>

namespace orv {

// Each instance restores the service it replaced, so nested instances must end in reverse order of
// their creation.
ScriptedDialogService::ScriptedDialogService() : m_previous(SetDialogService(this)) {}

ScriptedDialogService::~ScriptedDialogService() {
    SetDialogService(m_previous);
}

void ScriptedDialogService::QueueMsgBoxAnswer(int32_t answer) {
    m_msgBoxAnswers.push_back(answer);
}

void ScriptedDialogService::QueueFileDialogAnswer(const QString& path, int32_t filterIndex) {
    m_fileAnswers.push_back({path, filterIndex});
}

void ScriptedDialogService::QueueBrowseFolderAnswer(const QString& folder) {
    m_folderAnswers.push_back(folder);
}

void ScriptedDialogService::QueueColorAnswer(int32_t colour) {
    m_colorAnswers.push_back(colour);
}

// Only message box calls count here, in the order they were made; other dialog kinds are skipped.
QStringList ScriptedDialogService::MsgBoxTexts() const {
    QStringList texts;
    for (const DialogCall& call : m_calls) {
        if (call.kind == DialogCall::Kind::MsgBox) {
            texts.append(call.text);
        }
    }
    return texts;
}

int32_t ScriptedDialogService::ShowMsgBox(const QString& text, int32_t style,
                                          const QString& title) {
    DialogCall call;
    call.kind = DialogCall::Kind::MsgBox;
    call.text = text;
    call.style = style;
    call.title = title;
    m_calls.append(call);
    if (m_msgBoxAnswers.empty()) {
        return MsgBoxDefaultAnswer(style);
    }
    const int32_t answer = m_msgBoxAnswers.front();
    m_msgBoxAnswers.pop_front();
    return answer;
}

QString ScriptedDialogService::ShowFileDialog(const QString& pattern, QWidget* owner,
                                              const QString& initialDir, const QString& title,
                                              int32_t flags, bool saveDialog, int32_t& filterIndex,
                                              const QString& fileName) {
    DialogCall call;
    call.kind = DialogCall::Kind::FileDialog;
    call.title = title;
    call.owner = owner;
    call.pattern = pattern;
    call.initialDir = initialDir;
    call.flags = flags;
    call.saveDialog = saveDialog;
    // The call keeps the filter index the caller passed in, before any answer changes it.
    call.filterIndex = filterIndex;
    call.fileName = fileName;
    m_calls.append(call);
    if (m_fileAnswers.empty()) {
        return QString();
    }
    const FileAnswer answer = m_fileAnswers.front();
    m_fileAnswers.pop_front();
    // A queued filter index below 1 leaves the caller's value as it was; the queued pair ("a.png",
    // 0) returns "a.png" and keeps the caller's 2.
    if (answer.filterIndex >= 1) {
        filterIndex = answer.filterIndex;
    }
    return answer.path;
}

QString ScriptedDialogService::ShowBrowseFolder(QWidget* owner, const QString& title) {
    DialogCall call;
    call.kind = DialogCall::Kind::BrowseFolder;
    call.title = title;
    call.owner = owner;
    m_calls.append(call);
    if (m_folderAnswers.empty()) {
        return QString();
    }
    const QString answer = m_folderAnswers.front();
    m_folderAnswers.pop_front();
    return answer;
}

ColourDialogColours ScriptedDialogService::ShowColorDialog(QWidget* owner,
                                                           const ColourDialogColours& colours,
                                                           int32_t flags) {
    DialogCall call;
    call.kind = DialogCall::Kind::ChooseColor;
    call.owner = owner;
    call.flags = flags;
    call.colours = colours;
    m_calls.append(call);
    // All other fields of the colours are handed back as given; only Colour comes from the queue,
    // and it is -1 when nothing is queued.
    ColourDialogColours result = colours;
    result.Colour = -1;
    if (!m_colorAnswers.empty()) {
        result.Colour = m_colorAnswers.front();
        m_colorAnswers.pop_front();
    }
    return result;
}

} // namespace orv
