// The ways a picture leaves the control: saving through FreeImage, the clipboard, opening a
// file with the desktop, and the common file dialog.

#include "common/DialogService.h"
#include "common/Files.h"
#include "common/Paths.h"
#include "common/Shell.h"
#include "picturebox/control/OrvPicture.h"
#include "picturebox/format/FreeImageExtensionMap.h"

#include <QApplication>
#include <QClipboard>

namespace orv {

namespace {

const QString kSavePictureTitle = QStringLiteral("Save Picture...");

// Equal strings are taken as the same file without asking SameFileCheck.
bool IsSameFile(const QString& a, const QString& b) {
    if (a == b) {
        return true;
    }
    return SameFileCheck(a, b);
}

} // namespace

// True only when the file can be copied instead of encoded again: a picture that is loaded and not
// edited, a known format equal to the one it was loaded from, and a current file that is a regular
// file.
bool OrvPicture::SavesAsCopy(int32_t format) const {
    return !m_document.Edited() && m_document.HasPicture() && format != -1 &&
           m_document.LoadedFormat() == format && !CurrentFile().isEmpty() &&
           RegularFileCheck(CurrentFile());
}

// StrFilePath is both input and output. When it is empty, a save dialog fills it; cancelling the
// dialog returns true and nothing is saved.
bool OrvPicture::SaveFreeImage(QString& StrFilePath, int32_t Quality, int32_t FIFType,
                               bool UseNewFilename) {
    if (!m_document.HasPicture()) {
        m_document.SetLastError(kErrNoPicture,
                                QString::fromLatin1(DocumentErrorText(kErrNoPicture)),
                                modFreeImage::kFlagWarning);
        return false;
    }
    if (StrFilePath.isEmpty()) {
        const QString currentExt =
            QString::fromStdString(format::MapExtensionOfPath(CurrentFile().toStdString()));
        // The filter matching the current file's extension is preselected, and the dialog hands
        // back the filter that was chosen through filterIndex.
        int32_t filterIndex = m_formats.GetSaveFilterIndex(currentExt);
        int32_t unused = 0;
        const QString chosen = FileDialog(m_formats.FreeImageSavePattern(unused, QString()), this,
                                          QString(), kSavePictureTitle, kOfnOverwritePrompt, true,
                                          filterIndex, FileNameOfPath(CurrentFile()));
        if (chosen.isEmpty()) {
            return true;
        }
        // The typed name gets the chosen filter's extension unless it already ends with it. A
        // filter position without a format (none was chosen) adds nothing, not a lone dot.
        const QString typedExt =
            QString::fromStdString(format::MapExtensionOfPath(chosen.toStdString()));
        const QString filterExt = m_formats.FreeImageGetSaveExt(filterIndex);
        StrFilePath = chosen;
        // Example: typing "photo" with the jpg filter gives "photo.jpg", while "photo.JPG" is kept
        // as it is because the check ignores case.
        if (!filterExt.isEmpty() && typedExt.compare(filterExt, Qt::CaseInsensitive) != 0) {
            StrFilePath += QLatin1Char('.') + filterExt;
        }
    }
    // Events are processed right after BeginBusy so the busy state shows before the save work
    // blocks.
    BeginBusy();
    QCoreApplication::processEvents();
    // An FIFType of -1 means the format comes from the path's extension.
    const int32_t format = PictureSaver::FormatFor(StrFilePath, FIFType);
    SaveResult result;
    // Saving an unedited picture over its own file writes nothing and counts as success.
    if (SavesAsCopy(format) && IsSameFile(StrFilePath, CurrentFile())) {
        result.ok = true;
        result.format = format;
    } else if (SavesAsCopy(format)) {
        // A different target gets a copy of the original file's bytes, not a new encoding.
        result = m_saver.CopyFile(CurrentFile(), StrFilePath, format);
    } else {
        // Otherwise the source picture is encoded with the given quality and the document's
        // metadata.
        result = m_saver.Save(m_document.Source(), StrFilePath, Quality, FIFType,
                              &m_document.Metadata());
    }
    // Only a successful save with UseNewFilename makes the control adopt the new path, clear
    // Edited and raise FileChange.
    if (result.ok && UseNewFilename) {
        m_document.SetCurrentFile(StrFilePath);
        m_document.SetEdited(false);
        emit FileChange(CurrentFile());
    }
    if (!result.ok) {
        m_document.SetLastError(result.error, result.errorFlag);
    }
    // EndBusy runs before SaveImage is raised, so its handlers find the control no longer busy.
    EndBusy();
    if (result.ok) {
        emit SaveImage(StrFilePath, result.format);
    }
    return result.ok;
}

bool OrvPicture::SendToClipboard(int32_t PictureType) {
    // OrginalImage selects the source picture; any other type sends the scaled picture.
    const Picture picture = PictureType == OrginalImage ? m_document.Source() : ScaledPicture();
    if (!picture.isNull()) {
        QGuiApplication::clipboard()->setImage(picture);
    }
    // Returns true even when the picture was null and nothing reached the clipboard.
    return true;
}

int32_t OrvPicture::ShellExecute(const QString& lPath, const QString& InitDir,
                                 const QString& Parameters, const QString& Operation) {
    return ShellRun(lPath, InitDir, this, Parameters, Operation);
}

QString OrvPicture::Dialog(const QString& Pattern, int32_t hwndOwner, const QString& initialDir,
                           const QString& DialogTitle, int32_t dialogFlags, bool SaveDialog,
                           int32_t& FilterIndex, const QString& FileName) {
    // The owner is this control's window whatever number the caller passes.
    Q_UNUSED(hwndOwner);
    return FileDialog(Pattern, this, initialDir, DialogTitle, dialogFlags, SaveDialog, FilterIndex,
                      FileName);
}

} // namespace orv
