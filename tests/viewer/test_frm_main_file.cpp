// The main window's file commands: Save, Save As, Copy To, Delete, Find target, wallpaper.

#include "ViewerFixture.h"
#include "common/DialogService.h"
#include "common/Paths.h"
#include "common/testing/RecordingDesktop.h"
#include "picturebox/document/PictureSaver.h"
#include "tests/support/ByteNames.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <unistd.h>

namespace orv::viewer {
namespace {

using testing::ViewerTest;

// Returns the whole file, or an empty array if the file cannot be opened, so a missing file
// compares equal to an empty one. Tests compare its results from before and after a command.
QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A fixture that replaces the save-quality prompt with a recorder. The recorder logs each value
// offered in qualityAsked and answers with qualityAnswer.
class FileCommandsTest : public ViewerTest {
protected:
    // Starts on a picture with the quality dialog replaced by a recorder that answers
    // qualityAnswer.
    std::unique_ptr<frmMain> StartOn(const QString& path) {
        auto window = Start(path);
        // Start can return null. The hook is installed only on a window that exists, and every
        // caller asserts the result.
        if (window) {
            // Each call logs the quality the window offers and returns the value the test chose.
            // With the default of -1, the first save test sees nothing written.
            window->SetAskSaveQuality([this](QWidget*, int32_t quality) {
                qualityAsked.append(quality);
                return qualityAnswer;
            });
        }
        return window;
    }

    // Writes a 16 x 8 JPEG of one colour into the pictures folder. A failed write is reported, but
    // the path is returned anyway.
    QString AddJpeg(const QString& name) {
        QImage image(16, 8, QImage::Format_RGB32);
        image.fill(QColor(200, 100, 50));
        const QString path = picturesDir.filePath(name);
        EXPECT_TRUE(image.save(path, "JPG"));
        return path;
    }

    // Looks up the save-dialog filter position for an extension such as "JPG" in the picture's
    // format table. The window comes in as const, so Picture() is reached through a const_cast.
    int32_t SaveFilter(const char* ext, const frmMain& window) const {
        return const_cast<frmMain&>(window).Picture()->Formats().GetSaveFilterIndex(
            QString::fromLatin1(ext));
    }

    // Every quality the window asked about, in call order. An empty list means no save reached the
    // quality question.
    QList<int32_t> qualityAsked;
    // What the recorder answers. Tests set it before a save that should go through.
    int32_t qualityAnswer = -1;
};

// Offering 85 and getting -1 back must leave SaveQuality at -1, the file bytes unchanged, no
// reload signal and no dialog. Answering 40 later asks again with 85, writes new bytes, and keeps
// the same current file.
TEST_F(FileCommandsTest, SaveOfAJpegAsksTheQualityFirstAndCancelWritesNothing) {
    const QString path = AddJpeg(QStringLiteral("a.jpg"));
    auto window = StartOn(path);
    ASSERT_TRUE(window);
    const QByteArray before = Read(path);
    window->Picture()->Invert();
    // Counts LoadImage signals to show that the cancelled save did not reload the picture.
    QSignalSpy loads(window->Picture(), &OrvPicture::LoadImage);
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(qualityAsked, QList<int32_t>{85});
    EXPECT_EQ(window->SaveQuality(), -1);
    EXPECT_EQ(Read(path), before);
    EXPECT_EQ(loads.count(), 0);
    EXPECT_TRUE(dialogs.Calls().isEmpty());

    qualityAnswer = 40;
    window->RunCommand(QStringLiteral("mnuSave"));
    EXPECT_EQ(qualityAsked, (QList<int32_t>{85, 85}));
    EXPECT_NE(Read(path), before);
    EXPECT_EQ(window->Picture()->CurrentFile(), path);
}

TEST_F(FileCommandsTest, SaveOfAFormatThatCannotBeWrittenBecomesSaveAsWithTheFirstFilter) {
    const QString path = picturesDir.filePath(QStringLiteral("anim.gif"));
    QFile gif(path);
    ASSERT_TRUE(gif.open(QIODevice::WriteOnly));
    // A 1 x 1 GIF: header, two-colour table, graphic control, image, LZW data, trailer.
    gif.write(QByteArray::fromHex("47494638396101000100800000000000ffffff21f9040100000000"
                                  "2c00000000010001000002024401003b"));
    gif.close();
    // Save on this GIF is expected to turn into Save As. That means one save-mode file dialog on
    // filter 1, the title "Save As..", the base name without its extension, the picture's own
    // folder, and no quality question.
    auto window = StartOn(path);
    ASSERT_TRUE(window);
    window->mnuSave_Click();
    ASSERT_EQ(dialogs.Calls().size(), 1);
    const DialogCall& call = dialogs.Calls()[0];
    EXPECT_EQ(call.kind, DialogCall::Kind::FileDialog);
    EXPECT_TRUE(call.saveDialog);
    EXPECT_EQ(call.filterIndex, 1);
    EXPECT_EQ(call.title, QStringLiteral("Save As.."));
    EXPECT_EQ(call.fileName, QStringLiteral("anim"));
    // Both sides are canonicalised, so a symbolic link or trailing slash in the temporary folder
    // path cannot break the comparison.
    EXPECT_EQ(QDir(call.initialDir).canonicalPath(), QDir(picturesDir.path()).canonicalPath());
    EXPECT_TRUE(qualityAsked.isEmpty());
}

// Three Save As runs with the JPG filter into another folder. "photo" gains ".JPG", "photo.jpg"
// already carries a matching extension and is kept, and "photo.png" gains ".JPG" after its own
// extension.
TEST_F(FileCommandsTest, SaveAsAddsTheFilterExtensionAndTheWindowFollowsTheNewFile) {
    auto window = StartOn(AddPicture(QStringLiteral("a.png"), 20, 10));
    ASSERT_TRUE(window);
    QTemporaryDir other;
    qualityAnswer = 90;
    const int32_t jpg = SaveFilter("JPG", *window);
    for (const char* typed : {"photo", "photo.jpg", "photo.png"}) {
        dialogs.QueueFileDialogAnswer(other.filePath(QString::fromLatin1(typed)), jpg);
        window->mnuSaveAs_Click();
    }
    EXPECT_EQ(QDir(other.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("photo.JPG"), QStringLiteral("photo.jpg"),
                           QStringLiteral("photo.png.JPG")}));
    // Only the first save encodes: the window then shows the new JPEG file, unedited, whose
    // bytes the next two saves in its own format copy.
    EXPECT_EQ(qualityAsked, (QList<int32_t>{85}));
    const QString last = other.filePath(QStringLiteral("photo.png.JPG"));
    // After the last save, the picture, the window's path and name, and the File1 list all follow
    // the new file, while the source a.png stays in place.
    EXPECT_EQ(window->Picture()->CurrentFile(), last);
    EXPECT_EQ(window->CurrentFilePath(), last);
    EXPECT_EQ(window->CurrentFileName(), QStringLiteral("photo.png.JPG"));
    EXPECT_EQ(window->File1().FileName(), QStringLiteral("photo.png.JPG"));
    EXPECT_TRUE(QFileInfo::exists(picturesDir.filePath(QStringLiteral("a.png"))));
}

// An existing b.jpg is chosen as the target three times. Cancel on the overwrite question stops
// everything. An unknown filter position is refused only after the question. OK with the JPG
// filter reaches the quality question and rewrites the file.
TEST_F(FileCommandsTest, SaveAsAsksBeforeOverwritingAndBeforeTheFormatCheckAndTheQuality) {
    auto window = StartOn(AddPicture(QStringLiteral("a.png"), 20, 10));
    ASSERT_TRUE(window);
    const QString existing = AddJpeg(QStringLiteral("b.jpg"));
    const QByteArray before = Read(existing);
    qualityAnswer = 70;
    const QString question = QStringLiteral("File \"") + existing +
                             QStringLiteral("\"\r\n\r\nAlready exist!\r\n\r\nOverwrite?");

    dialogs.QueueFileDialogAnswer(existing, SaveFilter("JPG", *window));
    dialogs.QueueMsgBoxAnswer(kIdCancel);
    window->mnuSaveAs_Click();
    EXPECT_EQ(dialogs.MsgBoxTexts(), QStringList{question});
    // The overwrite question uses OK and Cancel buttons with the exclamation style.
    EXPECT_EQ(dialogs.Calls().last().style, kMbOKCancel | kMbExclamation);
    EXPECT_TRUE(qualityAsked.isEmpty());
    EXPECT_EQ(Read(existing), before);

    // A filter position without a format: the question still comes first.
    dialogs.ClearCalls();
    // Filter position 99 matches no save format, so after OK the save stops with the format
    // message and never asks for a quality.
    dialogs.QueueFileDialogAnswer(existing, 99);
    dialogs.QueueMsgBoxAnswer(kIdOK);
    window->mnuSaveAs_Click();
    EXPECT_EQ(dialogs.MsgBoxTexts(),
              (QStringList{question, QStringLiteral("Cannot save image format!")}));
    EXPECT_TRUE(qualityAsked.isEmpty());
    EXPECT_EQ(Read(existing), before);

    dialogs.QueueFileDialogAnswer(existing, SaveFilter("JPG", *window));
    dialogs.QueueMsgBoxAnswer(kIdOK);
    window->mnuSaveAs_Click();
    EXPECT_EQ(qualityAsked, QList<int32_t>{85});
    EXPECT_NE(Read(existing), before);
}

// The saver's write function is replaced by one that always fails, so every save attempt fails.
TEST_F(FileCommandsTest, AFailedSaveIsReportedAndTheOriginalStays) {
    const QString path = AddPicture(QStringLiteral("a.png"), 20, 10);
    auto window = StartOn(path);
    ASSERT_TRUE(window);
    const QByteArray before = Read(path);
    // Mimics a failing write call by setting errno to ENOSPC and returning -1 on each call.
    window->Picture()->Saver().SetWriteBytes([](int, const void*, size_t) {
        errno = ENOSPC;
        return ssize_t{-1};
    });
    window->Picture()->Invert();
    window->mnuSave_Click();
    ASSERT_EQ(dialogs.MsgBoxTexts().size(), 1);
    // The message is built from four parts: a fixed heading, the picture's LastErrorDescription,
    // "Code" with kErrSaveFailed, and a fixed hint.
    EXPECT_EQ(dialogs.MsgBoxTexts()[0],
              QStringLiteral("Unable to save picture.\r\n") +
                  window->Picture()->LastErrorDescription() + QStringLiteral("\r\nCode ") +
                  QString::number(kErrSaveFailed) +
                  QStringLiteral("\r\n\r\nFile may be corrupted ,have incorrect extension, be "
                                 "very large etc."));
    // The box style is the picture's LastErrorFlag. The original bytes are intact, and no extra
    // file is left in the folder.
    EXPECT_EQ(dialogs.Calls()[0].style, window->Picture()->LastErrorFlag());
    EXPECT_EQ(Read(path), before);
    EXPECT_EQ(QDir(picturesDir.path()).entryList(QDir::Files), QStringList{"a.png"});
}

TEST_F(FileCommandsTest, CopyToPicksAFolderRefusesTheSourceItselfAndRepeatsIntoTheLastTarget) {
    const QString a = AddPicture(QStringLiteral("a.png"), 20, 10);
    const QString b = AddPicture(QStringLiteral("b.png"), 30, 10);
    auto window = StartOn(a);
    ASSERT_TRUE(window);
    QTemporaryDir target;

    // No folder answer is queued, so one picker opens and no copy target is remembered.
    window->mnuCopyTo_Click(); // the picker is cancelled: nothing happens
    EXPECT_EQ(dialogs.Calls().size(), 1);
    EXPECT_TRUE(window->CopyTargetPath().isEmpty());

    dialogs.ClearCalls();
    // The first answer is the picture's own folder, which is refused with a message before the
    // picker opens again. The second answer is a different folder.
    dialogs.QueueBrowseFolderAnswer(picturesDir.path());
    dialogs.QueueBrowseFolderAnswer(target.path());
    window->RunCommand(QStringLiteral("mnuCopyTo"));
    ASSERT_EQ(dialogs.Calls().size(), 3);
    EXPECT_EQ(dialogs.Calls()[0].kind, DialogCall::Kind::BrowseFolder);
    EXPECT_EQ(dialogs.Calls()[0].title, QStringLiteral("Copy file to.."));
    EXPECT_EQ(dialogs.Calls()[1].text, QStringLiteral("You cannot copy a file to it self!"));
    EXPECT_EQ(dialogs.Calls()[2].kind, DialogCall::Kind::BrowseFolder);
    // The copy is byte-identical, and both the source path and the full target path are remembered
    // for the repeat command.
    EXPECT_EQ(Read(target.filePath(QStringLiteral("a.png"))), Read(a));
    EXPECT_EQ(window->CopySourcePath(), a);
    EXPECT_EQ(window->CopyTargetPath(), target.filePath(QStringLiteral("a.png")));

    // After browsing on, the repeat copies the new picture into the same folder, unasked.
    window->ShowNext();
    ASSERT_EQ(window->Picture()->CurrentFile(), b);
    dialogs.ClearCalls();
    // Ctrl+Space copies the newly shown b.png into the remembered folder without opening any
    // dialog.
    QTest::keyClick(window.get(), Qt::Key_Space, Qt::ControlModifier);
    EXPECT_TRUE(dialogs.Calls().isEmpty());
    EXPECT_EQ(Read(target.filePath(QStringLiteral("b.png"))), Read(b));

    // A target that exists is replaced only on OK.
    QFile::remove(target.filePath(QStringLiteral("b.png")));
    // Opening for writing creates an empty file under the target name; the temporary QFile closes
    // it when it is destroyed.
    QFile(target.filePath(QStringLiteral("b.png"))).open(QIODevice::WriteOnly);
    dialogs.QueueMsgBoxAnswer(kIdCancel);
    window->mnuCopyToSameTargetAsLast_Click();
    ASSERT_EQ(dialogs.Calls().size(), 1);
    EXPECT_EQ(dialogs.Calls()[0].text,
              QStringLiteral("The target file\r\n\"") + target.filePath(QStringLiteral("b.png")) +
                  QStringLiteral("\"\r\nAlready exists!\r\n\r\nOverwrite ?"));
    EXPECT_EQ(dialogs.Calls()[0].title, QStringLiteral("Overwrite?"));
    // After Cancel the existing target still has zero bytes. Only the OK that follows replaces it
    // with b's bytes.
    EXPECT_EQ(QFileInfo(target.filePath(QStringLiteral("b.png"))).size(), 0);
    dialogs.QueueMsgBoxAnswer(kIdOK);
    window->mnuCopyToSameTargetAsLast_Click();
    EXPECT_EQ(Read(target.filePath(QStringLiteral("b.png"))), Read(b));
}

// Opening the file menu re-checks the repeat entry each time. With no target it stays disabled and
// silent. After a Copy To it becomes enabled.
TEST_F(FileCommandsTest, TheFileMenuOffersTheRepeatOnlyWhileTheLastTargetFolderExists) {
    auto window = StartOn(AddPicture(QStringLiteral("a.png")));
    ASSERT_TRUE(window);
    QAction* repeat = window->Menus().Action(QStringLiteral("mnuCopyToSameTargetAsLast"));
    QMenu* menu = window->Menus().FileMenu();
    emit menu->aboutToShow();
    EXPECT_FALSE(repeat->isEnabled());
    EXPECT_TRUE(dialogs.Calls().isEmpty());

    auto folder = std::make_unique<QTemporaryDir>();
    dialogs.QueueBrowseFolderAnswer(folder->path());
    window->mnuCopyTo_Click();
    emit menu->aboutToShow();
    EXPECT_TRUE(repeat->isEnabled());

    // Destroying the QTemporaryDir removes the folder together with the copy inside it, so the
    // remembered target no longer exists.
    folder.reset();
    for (int opening = 0; opening < 2; ++opening) {
        emit menu->aboutToShow();
        EXPECT_FALSE(repeat->isEnabled());
    }
    // Each of the two openings shows the message once, so the list holds two identical entries.
    EXPECT_EQ(dialogs.MsgBoxTexts(),
              (QStringList{QStringLiteral("Target doesn't exist any more!"),
                           QStringLiteral("Target doesn't exist any more!")}));
    // The key runs the same check and then does nothing.
    QTest::keyClick(window.get(), Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(dialogs.MsgBoxTexts().size(), 3);
}

// Adds the location of a trashed file. Trashed builds the path of a file under the Trash/files
// folder inside the user's generic data location.
class DeleteTest : public FileCommandsTest {
protected:
    QString Trashed(const QString& name) const {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
               QStringLiteral("/Trash/files/") + name;
    }
};

// Three pictures: a, b and c at widths 11, 12 and 13. Starting on b with confirmation off,
// deleting b shows c, deleting c (the last) shows a at index 0, and deleting a leaves no picture.
TEST_F(DeleteTest, DeletingSelectsTheNextPictureThenThePreviousThenNone) {
    const QString a = AddPicture(QStringLiteral("a.png"), 11, 5);
    const QString b = AddPicture(QStringLiteral("b.png"), 12, 5);
    const QString c = AddPicture(QStringLiteral("c.png"), 13, 5);
    auto window = StartOn(b);
    ASSERT_TRUE(window);
    window->Menus().Action(QStringLiteral("mnuRecycleBinConfirmation"))->setChecked(false);

    QTest::keyClick(window.get(), Qt::Key_Delete); // the middle one: its follower takes over
    EXPECT_FALSE(QFileInfo::exists(b));
    EXPECT_TRUE(QFileInfo::exists(Trashed(QStringLiteral("b.png"))));
    EXPECT_EQ(window->Picture()->CurrentFile(), c);
    // The width check shows that c was actually loaded, not just selected.
    EXPECT_EQ(window->Picture()->OrgPictureWidth(), 13);

    window->RunCommand(QStringLiteral("mnuDelete")); // the last one: the one before it
    EXPECT_EQ(window->Picture()->CurrentFile(), a);
    EXPECT_EQ(window->File1().ListIndex(), 0);

    window->DeleteCur(true); // the only one: no picture, no picture commands
    // With nothing left, the picture is null and the Delete and Save entries are disabled. No
    // dialog was shown, and the folder is empty.
    EXPECT_TRUE(window->Picture()->GetPicture().isNull());
    EXPECT_FALSE(window->Menus().Action(QStringLiteral("mnuDelete"))->isEnabled());
    EXPECT_FALSE(window->Menus().Action(QStringLiteral("mnuSave"))->isEnabled());
    EXPECT_TRUE(dialogs.Calls().isEmpty());
    EXPECT_EQ(QDir(picturesDir.path()).entryList(QDir::Files), QStringList{});
}

TEST_F(DeleteTest, ANameThatIsNotUtf8IsOpenedSteppedSavedCopiedAndTrashedUnderItsBytes) {
    using orv::testing::ExistsByName;
    using orv::testing::ReadByName;
    const QString a = AddPicture(QStringLiteral("a.png"), 11, 5);
    const QString z = AddPicture(QStringLiteral("z.png"), 13, 5);
    // The pictures folder path in its local byte form, with a trailing slash, so byte names can be
    // appended to it.
    const QByteArray folder = PathToLocalName(picturesDir.path()) + '/';
    QTemporaryDir target;
    // The trash files folder in byte form; trash + "../info/" reaches its sibling folder for the
    // .trashinfo entries.
    const QByteArray trash = PathToLocalName(Trashed(QString()));
    const orv::testing::RemoveByNameLater cleanup{folder + "caf\xe9.png", folder + "n\xff.png",
                                                  PathToLocalName(target.path()) + "/caf\xe9.png",
                                                  trash + "caf\xe9.png",
                                                  trash + "../info/caf\xe9.png.trashinfo"};
    // The PNG is encoded in memory first, so the same bytes can be written under a byte name and
    // compared later.
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    QImage image(12, 5, QImage::Format_RGB32);
    image.fill(QColor(200, 10, 10));
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    ASSERT_TRUE(orv::testing::WriteByName(folder + "caf\xe9.png", png));
    // The path string that LocalNameToPath gives for those bytes. The window must keep handing it
    // back as the current file.
    const QString cafe = LocalNameToPath(folder + "caf\xe9.png");

    // Opened as the program hands on its argument vector, then stepped onto and past.
    auto window = StartWithArguments({cafe});
    ASSERT_TRUE(window);
    EXPECT_EQ(window->Picture()->CurrentFile(), cafe);
    EXPECT_EQ(window->Picture()->OrgPictureWidth(), 12);
    EXPECT_TRUE(dialogs.Calls().isEmpty());
    // The status panel shows a replacement character where the name's byte is not valid UTF-8.
    EXPECT_TRUE(window->StatusPanelText(1).contains(QChar(QChar::ReplacementCharacter)));
    // The folder holds a, cafe and z, so the list counts 3 and stepping moves through them in that
    // order.
    EXPECT_EQ(window->File1().ListCount(), 3);
    window->ShowNext();
    EXPECT_EQ(window->Picture()->CurrentFile(), z);
    window->ShowPrevious();
    window->ShowPrevious();
    EXPECT_EQ(window->Picture()->CurrentFile(), a);
    window->ShowNext();
    EXPECT_EQ(window->Picture()->CurrentFile(), cafe);
    EXPECT_EQ(window->Picture()->OrgPictureWidth(), 12);

    // Saved in place, and saved as another such name.
    window->Picture()->Invert();
    window->RunCommand(QStringLiteral("mnuSave"));
    EXPECT_NE(ReadByName(folder + "caf\xe9.png"), png);
    dialogs.QueueFileDialogAnswer(LocalNameToPath(folder + "n\xff.png"),
                                  SaveFilter("PNG", *window));
    window->mnuSaveAs_Click();
    EXPECT_TRUE(ExistsByName(folder + "n\xff.png"));
    ASSERT_EQ(window->Picture()->CurrentFile(), LocalNameToPath(folder + "n\xff.png"));
    // The new name sorts between cafe and z, so one step back returns to cafe.
    window->ShowPrevious();
    ASSERT_EQ(window->Picture()->CurrentFile(), cafe);
    // If any message box appeared, their texts are printed joined by '|'.
    EXPECT_TRUE(dialogs.MsgBoxTexts().isEmpty()) << dialogs.MsgBoxTexts().join(u'|').toStdString();

    // Copied.
    dialogs.QueueBrowseFolderAnswer(target.path());
    window->mnuCopyTo_Click();
    EXPECT_EQ(ReadByName(PathToLocalName(target.path()) + "/caf\xe9.png"),
              ReadByName(folder + "caf\xe9.png"));

    // Moved to the trash: the file under its bytes goes, its neighbour takes over.
    const QByteArray saved = ReadByName(folder + "caf\xe9.png");
    window->Menus().Action(QStringLiteral("mnuRecycleBinConfirmation"))->setChecked(false);
    window->RunCommand(QStringLiteral("mnuDelete"));
    EXPECT_FALSE(ExistsByName(folder + "caf\xe9.png"));
    EXPECT_EQ(ReadByName(trash + "caf\xe9.png"), saved);
    // The neighbour after cafe, the other byte name, takes over; a and z are untouched.
    EXPECT_EQ(window->Picture()->CurrentFile(), LocalNameToPath(folder + "n\xff.png"));
    EXPECT_TRUE(ExistsByName(PathToLocalName(a)));
    EXPECT_TRUE(ExistsByName(PathToLocalName(z)));
}

TEST_F(DeleteTest, DecliningTheConfirmationKeepsTheFileAndTheSelection) {
    AddPicture(QStringLiteral("a.png"));
    const QString b = AddPicture(QStringLiteral("b.png"));
    auto window = StartOn(b);
    ASSERT_TRUE(window);
    // Confirmation is on by default, so Delete asks first.
    ASSERT_TRUE(window->IsChecked(QStringLiteral("mnuRecycleBinConfirmation")));
    QSignalSpy loads(window->Picture(), &OrvPicture::LoadImage);
    // Answering No leaves one dialog, keeps b on disk, keeps list index 1 and causes no reload.
    dialogs.QueueMsgBoxAnswer(kIdNo);
    QTest::keyClick(window.get(), Qt::Key_Delete);
    EXPECT_EQ(dialogs.Calls().size(), 1);
    EXPECT_TRUE(QFileInfo::exists(b));
    EXPECT_EQ(window->File1().ListIndex(), 1);
    EXPECT_EQ(loads.count(), 0);
}

// Shift+Delete asks a question naming the file, with the title "DELETE?" and the OK/Cancel
// exclamation style. Cancel keeps the file.
TEST_F(DeleteTest, ShiftDeleteAsksAndRefusesAReadOnlyFile) {
    const QString a = AddPicture(QStringLiteral("p.png"));
    const QString b = AddPicture(QStringLiteral("q.png"));
    auto window = StartOn(a);
    ASSERT_TRUE(window);
    const QString question = QStringLiteral(
        "Delete file\r\n\"p.png\"\r\n\r\nYou will not be able to RESTORE the file ?");

    dialogs.QueueMsgBoxAnswer(kIdCancel);
    QTest::keyClick(window.get(), Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(dialogs.MsgBoxTexts(), QStringList{question});
    EXPECT_EQ(dialogs.Calls()[0].title, QStringLiteral("DELETE?"));
    EXPECT_EQ(dialogs.Calls()[0].style, kMbOKCancel | kMbExclamation);
    EXPECT_TRUE(QFileInfo::exists(a));

    // The owner's write bit is cleared while the folder stays writable. The refusal therefore
    // rests on the file's own permission bits, and is shown in the critical style while file and
    // selection stay.
    QFile::setPermissions(a, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    dialogs.ClearCalls();
    dialogs.QueueMsgBoxAnswer(kIdOK);
    window->DeleteCur(false);
    EXPECT_EQ(
        dialogs.MsgBoxTexts(),
        (QStringList{question, QStringLiteral("File is Read Only, unable to delete!\r\nCode 75")}));
    EXPECT_EQ(dialogs.Calls()[1].style, kMbCritical);
    EXPECT_TRUE(QFileInfo::exists(a));
    EXPECT_EQ(window->Picture()->CurrentFile(), a);

    // With write permission back, OK deletes p.png outright: it is neither in the folder nor in
    // the trash, and q.png is shown.
    QFile::setPermissions(a, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    dialogs.QueueMsgBoxAnswer(kIdOK);
    window->DeleteCur(false);
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_FALSE(QFileInfo::exists(Trashed(QStringLiteral("p.png"))));
    EXPECT_EQ(window->Picture()->CurrentFile(), b);
}

TEST_F(DeleteTest, TheDeleteKeysDoNothingInReadOnlyMode) {
    const QString a = AddPicture(QStringLiteral("a.png"));
    // Appending " [/readonly]" to the start argument puts the window into read-only mode.
    auto window = StartOn(a + QStringLiteral(" [/readonly]"));
    ASSERT_TRUE(window);
    window->Menus().Action(QStringLiteral("mnuRecycleBinConfirmation"))->setChecked(false);
    QTest::keyClick(window.get(), Qt::Key_Delete);
    dialogs.QueueMsgBoxAnswer(kIdOK);
    QTest::keyClick(window.get(), Qt::Key_Delete, Qt::ShiftModifier);
    // Neither key deletes anything or asks anything, even though an OK answer was queued.
    EXPECT_TRUE(QFileInfo::exists(a));
    EXPECT_TRUE(dialogs.Calls().isEmpty());
}

TEST_F(FileCommandsTest, FindTargetShowsTheFileInTheFileManagerOrOpensItsFolder) {
    const QString a = AddPicture(QStringLiteral("a b.png"));
    // The path holds a space, so it is passed wrapped in quotes.
    auto window = StartOn(QLatin1Char('"') + a + QLatin1Char('"'));
    ASSERT_TRUE(window);
    RecordingDesktop desktop;
    window->RunCommand(QStringLiteral("mnuFindTarget"));
    // The file manager is asked to show the file as a fully encoded file URL, so the space appears
    // as %20.
    ASSERT_EQ(desktop.shownItems.size(), 1);
    EXPECT_EQ(desktop.shownItems[0],
              QStringList{QUrl::fromLocalFile(a).toString(QUrl::FullyEncoded)});
    EXPECT_TRUE(desktop.opened.isEmpty());
    // When the file manager does not answer, the command opens the picture's folder instead, with
    // a trailing slash.
    desktop.fileManagerAnswers = false;
    window->mnuFindTarget_Click();
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened[0], QUrl::fromLocalFile(picturesDir.path() + QLatin1Char('/')));
}

// The waiting runner is replaced by one that records the program, its arguments, and whether the
// window was enabled during the call.
TEST_F(FileCommandsTest, WallpaperStartsTheWizardWithOneArgumentWhileTheWindowIsOutOfUse) {
    const QString a = AddPicture(QStringLiteral("my pic.png"));
    auto window = StartOn(QLatin1Char('"') + a + QLatin1Char('"'));
    ASSERT_TRUE(window);
    QString program;
    QStringList arguments;
    bool enabledDuringTheWait = true;
    window->SetRunProgramAndWait([&](const QString& p, const QStringList& args) {
        program = p;
        arguments = args;
        enabledDuringTheWait = window->isEnabled();
    });
    window->RunCommand(QStringLiteral("mnuSetAsWallPaper"));
    EXPECT_EQ(program, QDir(programDir.path()).filePath(QStringLiteral("tapetra")));
    // The wizard gets a single argument, "|file=" then the bare path with its space then
    // "|mode=dialog|", with no quoting.
    EXPECT_EQ(arguments,
              QStringList{QStringLiteral("|file=") + a + QStringLiteral("|mode=dialog|")});
    // The window is disabled while it waits and enabled again afterwards.
    EXPECT_FALSE(enabledDuringTheWait);
    EXPECT_TRUE(window->isEnabled());
}

// The default runner is kept and no wizard is placed in the program folder. The command ends with
// the window enabled and no dialog.
TEST_F(FileCommandsTest, AMissingWallpaperWizardEndsTheCommandQuietly) {
    auto window = StartOn(AddPicture(QStringLiteral("a.png")));
    ASSERT_TRUE(window);
    window->mnuSetAsWallPaper_Click();
    EXPECT_TRUE(window->isEnabled());
    EXPECT_TRUE(dialogs.Calls().isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Data safety: what the commands do to the files on disk.

class SafetyTest : public FileCommandsTest {
protected:
    // Writes text under a picture name, so loading that file fails.
    QString AddBroken(const QString& name) {
        const QString path = picturesDir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("this is not a picture at all");
        return path;
    }
    // Every save path there is: menu commands, toolbar buttons and keys.
    void TryEverySave(frmMain& window) {
        window.RunCommand(QStringLiteral("mnuSave"));
        window.RunCommand(QStringLiteral("mnuSaveAs"));
        window.Toolbar1_ButtonClick(QStringLiteral("save"));
        window.Toolbar1_ButtonClick(QStringLiteral("saveas"));
        QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    }
    // Hidden files are listed too, so any hidden file a save leaves behind would show up in
    // comparisons.
    QStringList FolderFiles() const {
        return QDir(picturesDir.path()).entryList(QDir::Files | QDir::Hidden);
    }
};

// Stepping from a onto the broken b fails the load. The commands must then name b, never the
// still-displayed a.
TEST_F(SafetyTest, AfterAFailedLoadNoCommandTouchesThePreviousFile) {
    const QString a = AddPicture(QStringLiteral("a.png"), 20, 10);
    const QString b = AddBroken(QStringLiteral("b.png"));
    auto window = StartOn(a);
    ASSERT_TRUE(window);
    const QByteArray aBytes = Read(a);
    const QByteArray bBytes = Read(b);
    window->ShowNext();
    ASSERT_FALSE(window->ErrorLabel()->isHidden());
    EXPECT_EQ(window->CommandFile(), b);
    EXPECT_EQ(window->CurrentFilePath(), b);

    // Every save path does nothing: no dialog, no quality question. The save entries, the save
    // button and the wallpaper entry are disabled, and the wizard is not started.
    TryEverySave(*window);
    EXPECT_TRUE(dialogs.Calls().isEmpty());
    EXPECT_TRUE(qualityAsked.isEmpty());
    EXPECT_FALSE(window->Menus().Action(QStringLiteral("mnuSave"))->isEnabled());
    EXPECT_FALSE(window->Menus().Action(QStringLiteral("mnuSaveAs"))->isEnabled());
    EXPECT_FALSE(window->ToolbarButton(QStringLiteral("save"))->isEnabled());
    EXPECT_FALSE(window->Menus().Action(QStringLiteral("mnuSetAsWallPaper"))->isEnabled());
    bool wizardStarted = false;
    window->SetRunProgramAndWait([&](const QString&, const QStringList&) { wizardStarted = true; });
    window->mnuSetAsWallPaper_Click();
    EXPECT_FALSE(wizardStarted);
    EXPECT_EQ(Read(a), aBytes);
    EXPECT_EQ(Read(b), bBytes);

    // The status bar names the failed file, never the previous one.
    EXPECT_TRUE(window->StatusPanelText(1).endsWith(QStringLiteral("b.png")));
    // b is the second of two files, and the size reads 0 x 0 because no picture was loaded from
    // it.
    EXPECT_EQ(window->StatusPanelText(2).trimmed(), QStringLiteral("2/2"));
    EXPECT_EQ(window->StatusPanelText(3).trimmed(), QStringLiteral("0 x 0"));

    // Find target, Copy To and Delete act on the failed file.
    {
        RecordingDesktop desktop;
        window->RunCommand(QStringLiteral("mnuFindTarget"));
        ASSERT_EQ(desktop.shownItems.size(), 1);
        EXPECT_EQ(desktop.shownItems[0],
                  QStringList{QUrl::fromLocalFile(b).toString(QUrl::FullyEncoded)});
    }
    QTemporaryDir target;
    dialogs.QueueBrowseFolderAnswer(target.path());
    window->mnuCopyTo_Click();
    EXPECT_EQ(window->CopySourcePath(), b);
    EXPECT_EQ(Read(target.filePath(QStringLiteral("b.png"))), bBytes);
    window->Menus().Action(QStringLiteral("mnuRecycleBinConfirmation"))->setChecked(false);
    // Deleting the failed file removes b, shows a again with its bytes intact, and clears the
    // failure and its label.
    QTest::keyClick(window.get(), Qt::Key_Delete);
    EXPECT_FALSE(QFileInfo::exists(b));
    EXPECT_EQ(Read(a), aBytes);
    EXPECT_EQ(window->Picture()->CurrentFile(), a);
    EXPECT_TRUE(window->FailedFile().isEmpty());
    EXPECT_TRUE(window->ErrorLabel()->isHidden());
}

// Opening c from the file dialog after the failed b clears the failure. c is the third of a, b and
// c, so the list index is 2.
TEST_F(SafetyTest, OpeningAPictureAfterAFailedLoadEndsTheFailure) {
    const QString a = AddPicture(QStringLiteral("a.png"), 20, 10);
    AddBroken(QStringLiteral("b.png"));
    const QString c = AddPicture(QStringLiteral("c.png"), 30, 10);
    auto window = StartOn(a);
    ASSERT_TRUE(window);
    window->ShowNext();
    ASSERT_FALSE(window->FailedFile().isEmpty());
    dialogs.QueueFileDialogAnswer(c, 1);
    window->mnuOpen_Click();
    EXPECT_TRUE(window->FailedFile().isEmpty());
    EXPECT_TRUE(window->ErrorLabel()->isHidden());
    EXPECT_EQ(window->CommandFile(), c);
    EXPECT_EQ(window->CurrentFilePath(), c);
    EXPECT_EQ(window->File1().ListIndex(), 2);
    EXPECT_TRUE(window->Menus().Action(QStringLiteral("mnuSave"))->isEnabled());
    EXPECT_TRUE(window->StatusPanelText(1).endsWith(QStringLiteral("c.png")));
}

// Saving without an edit must leave each file byte-identical. Each loop round starts a new window,
// while qualityAsked is shared, so it must stay empty across both rounds.
TEST_F(SafetyTest, SaveWithoutAnEditLeavesTheFileByteIdentical) {
    // A 16-bit RGBA PNG and a JPEG: both would lose data if they were encoded again.
    QImage deep(9, 7, QImage::Format_RGBA64);
    deep.fill(QColor(10, 200, 30, 90));
    const QString png = picturesDir.filePath(QStringLiteral("deep.png"));
    ASSERT_TRUE(deep.save(png, "PNG"));
    const QString jpg = AddJpeg(QStringLiteral("photo.jpg"));
    for (const QString& path : {png, jpg}) {
        auto window = StartOn(path);
        ASSERT_TRUE(window);
        const QByteArray before = Read(path);
        window->Toolbar1_ButtonClick(QStringLiteral("save"));
        QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(Read(path), before) << path.toStdString();
        EXPECT_TRUE(qualityAsked.isEmpty());
        EXPECT_TRUE(dialogs.Calls().isEmpty());
    }
}

// The PNG is filled with fully transparent pixels. After an edit, saving asks a question that
// mentions "transparent".
TEST_F(SafetyTest, SavingAPictureThatHadTransparencyAsksFirst) {
    QImage clear(9, 7, QImage::Format_ARGB32);
    clear.fill(QColor(10, 200, 30, 0));
    const QString png = picturesDir.filePath(QStringLiteral("clear.png"));
    ASSERT_TRUE(clear.save(png, "PNG"));
    auto window = StartOn(png);
    ASSERT_TRUE(window);
    const QByteArray before = Read(png);
    window->Picture()->Invert();
    dialogs.QueueMsgBoxAnswer(kIdCancel);
    window->mnuSave_Click();
    ASSERT_EQ(dialogs.MsgBoxTexts().size(), 1);
    EXPECT_TRUE(dialogs.MsgBoxTexts()[0].contains(QStringLiteral("transparent")));
    EXPECT_EQ(Read(png), before);
    // After Cancel the file keeps its bytes and the picture stays marked as edited. After OK the
    // file is written and the mark is cleared.
    EXPECT_TRUE(window->Picture()->Edited());

    dialogs.QueueMsgBoxAnswer(kIdOK);
    window->mnuSave_Click();
    EXPECT_NE(Read(png), before);
    EXPECT_FALSE(window->Picture()->Edited());
}

TEST_F(SafetyTest, ReadOnlyModeStopsEverySavePath) {
    const QString a = AddPicture(QStringLiteral("a.png"), 20, 10);
    auto window = StartOn(a + QStringLiteral(" [/readonly]"));
    ASSERT_TRUE(window);
    const QByteArray before = Read(a);
    window->Picture()->Invert();
    // A file-dialog answer is queued. It must stay unused, because no save path may open a dialog
    // in read-only mode.
    dialogs.QueueFileDialogAnswer(picturesDir.filePath(QStringLiteral("other.png")), 1);
    TryEverySave(*window);
    EXPECT_FALSE(window->ToolbarButton(QStringLiteral("save"))->isEnabled());
    EXPECT_FALSE(window->ToolbarButton(QStringLiteral("saveas"))->isEnabled());
    EXPECT_TRUE(dialogs.Calls().isEmpty());
    EXPECT_EQ(Read(a), before);
    // Apart from the unchanged a.png, no file appears in the folder.
    EXPECT_EQ(FolderFiles(), QStringList{QStringLiteral("a.png")});
}

// Leaving an edited picture asks "Save changes to <name>?" with Yes, No and Cancel buttons.
TEST_F(SafetyTest, UnsavedEditsAreNotDiscardedWithoutAsking) {
    const QString a = AddPicture(QStringLiteral("a.png"), 20, 10);
    const QString b = AddPicture(QStringLiteral("b.png"), 30, 10);
    auto window = StartOn(a);
    ASSERT_TRUE(window);
    const QByteArray before = Read(a);
    const QString question = QStringLiteral("Save changes to a.png?");

    window->Picture()->Invert();
    // Cancel keeps a shown, still edited, at index 0. No then moves to b and leaves a's bytes as
    // they were. Yes writes a before moving on.
    dialogs.QueueMsgBoxAnswer(kIdCancel); // Cancel: the edited picture stays
    window->ShowNext();
    EXPECT_EQ(dialogs.MsgBoxTexts(), QStringList{question});
    EXPECT_EQ(dialogs.Calls()[0].style, kMbYesNoCancel | kMbQuestion);
    EXPECT_EQ(window->Picture()->CurrentFile(), a);
    EXPECT_TRUE(window->Picture()->Edited());
    EXPECT_EQ(window->File1().ListIndex(), 0);

    dialogs.QueueMsgBoxAnswer(kIdNo); // No: the edits go, the file stays as it was
    window->ShowNext();
    EXPECT_EQ(window->Picture()->CurrentFile(), b);
    EXPECT_EQ(Read(a), before);

    window->ShowPrevious();
    window->Picture()->Invert();
    dialogs.ClearCalls();
    dialogs.QueueMsgBoxAnswer(kIdYes); // Yes: saved, then the next picture
    window->ShowNext();
    EXPECT_EQ(dialogs.MsgBoxTexts(), QStringList{question});
    EXPECT_NE(Read(a), before);
    EXPECT_EQ(window->Picture()->CurrentFile(), b);

    // Closing the window asks too; Cancel keeps it open.
    window->Picture()->Invert();
    window->show();
    dialogs.ClearCalls();
    dialogs.QueueMsgBoxAnswer(kIdCancel);
    // close() returns false when the question is answered with Cancel.
    EXPECT_FALSE(window->close());
    EXPECT_EQ(dialogs.MsgBoxTexts(), QStringList{QStringLiteral("Save changes to b.png?")});

    // With the option off the old behaviour comes back: no question.
    window->Menus().Action(QStringLiteral("mnuAskDiscardEdits"))->setChecked(false);
    dialogs.ClearCalls();
    // With only two files, the next after b is a again; with the option off it is reached without
    // a question.
    window->ShowNext();
    EXPECT_TRUE(dialogs.Calls().isEmpty());
    EXPECT_EQ(window->Picture()->CurrentFile(), a);
}

TEST_F(SafetyTest, SaveRefusesAReadOnlyFileAndAFullDiskKeepsTheOriginal) {
    const QString a = AddPicture(QStringLiteral("a.png"), 20, 10);
    auto window = StartOn(a);
    ASSERT_TRUE(window);
    const QByteArray before = Read(a);
    window->Picture()->Invert();
    // Write permission is removed for everyone. The save is refused, the message starts with the
    // read-only text, and the file is unchanged.
    ASSERT_TRUE(QFile::setPermissions(a, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                             QFileDevice::ReadOther));
    window->mnuSave_Click();
    ASSERT_EQ(dialogs.MsgBoxTexts().size(), 1);
    EXPECT_TRUE(dialogs.MsgBoxTexts()[0].startsWith(
        QStringLiteral("Unable to save picture.\r\nFile is Read Only\r\nCode 75")));
    EXPECT_EQ(Read(a), before);

    // Write permission is restored, and the picture is edited again before the next save.
    ASSERT_TRUE(QFile::setPermissions(a, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    window->Picture()->Invert();
    int writes = 0;
    // The first two writes go through to ::write and every later one fails with ENOSPC. The save
    // therefore fails after some bytes are out, and the message starts with the disk-full text.
    window->Picture()->Saver().SetWriteBytes([&writes](int fd, const void* data, size_t size) {
        if (++writes > 2) {
            errno = ENOSPC;
            return ssize_t{-1};
        }
        return ::write(fd, data, size);
    });
    dialogs.ClearCalls();
    window->mnuSave_Click();
    ASSERT_EQ(dialogs.MsgBoxTexts().size(), 1);
    EXPECT_TRUE(dialogs.MsgBoxTexts()[0].startsWith(
        QStringLiteral("Unable to save picture.\r\nDisk full\r\nCode 900")));
    // Even after a partial write, the original bytes remain and the folder holds only a.png.
    EXPECT_EQ(Read(a), before);
    EXPECT_EQ(FolderFiles(), QStringList{QStringLiteral("a.png")});
}

} // namespace
} // namespace orv::viewer
