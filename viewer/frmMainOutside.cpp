// Input from outside the window: execute commands of the outside-command service and files
// dragged onto the window or the picture.

#include "common/DialogService.h"
#include "common/Files.h"
#include "common/Paths.h"
#include "picturebox/control/OleDataObject.h"
#include "viewer/frmMain.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>

namespace orv::viewer {
namespace {

constexpr int32_t kEffectNone = 0;
constexpr int32_t kEffectCopy = 1;

// The drag's first file, or "" when the data names no file.
QString FirstFile(const OleDataObject& data) {
    const QStringList files = data.Files();
    return files.isEmpty() ? QString() : files.first();
}

} // namespace

QString frmMain::OutsideCommandPath() const {
    return m_dde.FullServerName();
}

void frmMain::Form_LinkExecute(const QString& CmdStr, int16_t&) {
    const QString start = m_startFilePath;
    const QString path = PathOfExecuteCommand(CmdStr);
    m_startFilePath.clear();
    // The shell repeating the file the viewer was started with is ignored, once.
    if (start != path && FileExistsCheck(path)) {
        if (IsSupportedFile(path, m_file1.Pattern())) {
            m_currentFilePath = path;
            m_currentFileName = FileNameOfPath(m_currentFilePath);
            SetListFileIndex(true);
        } else {
            ShowOutsideCommandError(QStringLiteral("File format not supported!\r\n") + path);
        }
    }
}

void frmMain::ShowOutsideCommandError(const QString& text) {
    m_outsideErrors.Add(text);
    // Commands keep arriving while the message is open; the open one's loop shows theirs
    // after it, in one message, instead of a dialog on top of it.
    if (m_outsideErrorOpen) {
        return;
    }
    m_outsideErrorOpen = true;
    while (!m_outsideErrors.IsEmpty()) {
        MsgBox(m_outsideErrors.Take(), kMbExclamation);
    }
    m_outsideErrorOpen = false;
}

void frmMain::Form_OLEDragOver(OleDataObject& Data, int32_t& Effect) {
    const QString file = FirstFile(Data);
    Effect =
        !file.isEmpty() && IsSupportedFile(file, m_file1.Pattern()) ? kEffectCopy : kEffectNone;
}

void frmMain::Form_OLEDragDrop(OleDataObject& Data, int32_t& Effect) {
    const QString file = FirstFile(Data);
    if (file.isEmpty() || !IsSupportedFile(file, m_file1.Pattern())) {
        Effect = kEffectNone;
        return;
    }
    Effect = kEffectCopy;
    OpenFile(file);
}

void frmMain::dragEnterEvent(QDragEnterEvent* event) {
    dragMoveEvent(event);
}

void frmMain::dragMoveEvent(QDragMoveEvent* event) {
    OleDataObject data(event->mimeData());
    int32_t effect = kEffectNone;
    Form_OLEDragOver(data, effect);
    if (effect == kEffectCopy && event->possibleActions().testFlag(Qt::CopyAction)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void frmMain::dropEvent(QDropEvent* event) {
    OleDataObject data(event->mimeData());
    int32_t effect = kEffectNone;
    Form_OLEDragDrop(data, effect);
    if (effect == kEffectCopy) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

} // namespace orv::viewer
