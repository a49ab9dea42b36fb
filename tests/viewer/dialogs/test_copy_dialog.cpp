// The progress dialog of Copy To: it copies on its own once shown, shows the copier's texts,
// reports each failure with its message and lets the user cancel or retry.

#include "common/testing/ScriptedDialogService.h"
#include "viewer/dialogs/frmCopyTo.h"
#include "viewer/widgets/FileCopier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orv::viewer {
namespace {

// Each test gets a fresh temporary folder holding a 100000-byte source file of 'x' bytes; only its
// size is checked after copying.
class CopyDialogTest : public ::testing::Test {
protected:
    CopyDialogTest() {
        QFile file(Source());
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(100000, 'x'));
    }
    QString Source() const { return dir.filePath(QStringLiteral("a.png")); }
    // The target lies in a copy subfolder that each test makes itself, except the disk-error test,
    // which leaves it missing on purpose.
    QString Target() const { return dir.filePath(QStringLiteral("copy/a.png")); }

    QTemporaryDir dir;
    ScriptedDialogService dialogs;
};

TEST_F(CopyDialogTest, CopiesOnceShownAndShowsTheCopierTexts) {
    QDir(dir.path()).mkdir(QStringLiteral("copy"));
    frmCopyTo dialog(Source(), Target());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Copying File..."));
    EXPECT_EQ(dialog.lbSpeed()->text(), QStringLiteral("0"));
    EXPECT_EQ(dialog.StartTimer().interval(), 10);
    QString speedShown;
    // Keeps the speed text the copier last reported, so the label can be compared with it after
    // exec returns.
    QObject::connect(dialog.FileCopier1(), &FileCopier::Info, &dialog,
                     [&](QString&, QString&, QString& KBPerSecond, double&, QString&, double&,
                         QString&, double&, QString&) { speedShown = KBPerSecond; });
    dialog.exec();
    EXPECT_EQ(dialog.Result(), CopyOk);
    EXPECT_EQ(QFileInfo(Target()).size(), 100000);
    EXPECT_EQ(dialog.lbFrom()->text(), Source());
    EXPECT_EQ(dialog.lbTo()->text(), Target());
    EXPECT_EQ(dialog.lbSpeed()->text(), speedShown);
    EXPECT_EQ(dialog.lbRemain()->text(), QStringLiteral("00:00:00"));
    EXPECT_TRUE(dialogs.Calls().isEmpty());
}

TEST_F(CopyDialogTest, CancelAsksAndStopsAfterTheBlockInProgress) {
    QDir(dir.path()).mkdir(QStringLiteral("copy"));
    frmCopyTo dialog(Source(), Target());
    // Answers are consumed in order: the first question is answered Cancel, which keeps copying;
    // the second is answered OK, which stops it.
    dialogs.QueueMsgBoxAnswer(kIdCancel);
    dialogs.QueueMsgBoxAnswer(kIdOK);
    int blocks = 0;
    QObject::connect(
        dialog.FileCopier1(), &FileCopier::Info, &dialog,
        [&](QString&, QString&, QString&, double&, QString&, double&, QString&, double&, QString&) {
            ++blocks;
            // Called on every Info signal, so each reported block raises the question once.
            dialog.reject(); // Esc while copying asks, as the Cancel button does
        });
    dialog.exec();
    // One block per question asked: after the OK the block in progress finishes and copying stops,
    // leaving no partial target behind (checked below).
    EXPECT_EQ(blocks, 2);
    EXPECT_EQ(dialog.Result(), CopyCancelled);
    ASSERT_EQ(dialogs.Calls().size(), 2);
    EXPECT_EQ(dialogs.Calls()[0].text, QStringLiteral("Cancel copy?"));
    EXPECT_EQ(dialogs.Calls()[0].title, QStringLiteral("Cancel?"));
    EXPECT_EQ(dialogs.Calls()[0].style, kMbOKCancel | kMbExclamation);
    EXPECT_FALSE(QFileInfo::exists(Target()));
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("copy"))).isEmpty());
}

TEST_F(CopyDialogTest, NotEnoughRoomOffersRetry) {
    QDir(dir.path()).mkdir(QStringLiteral("copy"));
    frmCopyTo dialog(Source(), Target());
    double freeBytes = 99999;
    // The free-space hook reports 99999 bytes, one short of the source's 100000, so the room check
    // fails.
    dialog.FileCopier1()->Engine().FreeBytes = [&](const QString&) { return freeBytes; };
    // Retry makes the copier check again, still short; the second message is answered Cancel, so
    // the same text is shown twice and the result is CopyNoRoom.
    dialogs.QueueMsgBoxAnswer(kIdRetry);
    dialogs.QueueMsgBoxAnswer(kIdCancel);
    dialog.exec();
    EXPECT_EQ(dialog.Result(), CopyNoRoom);
    EXPECT_EQ(dialogs.MsgBoxTexts(),
              (QStringList{QStringLiteral("There is not enough room to copy the file!"),
                           QStringLiteral("There is not enough room to copy the file!")}));
    EXPECT_EQ(dialogs.Calls()[0].style, kMbRetryCancel | kMbExclamation);
    EXPECT_FALSE(QFileInfo::exists(Target()));

    frmCopyTo again(Source(), Target());
    dialogs.ClearCalls();
    dialogs.QueueMsgBoxAnswer(kIdRetry);
    // Room is made while the message is up: the retry copies.
    again.FileCopier1()->Engine().FreeBytes = [&](const QString&) {
        const double answer = freeBytes;
        freeBytes = 1e12;
        return answer;
    };
    again.exec();
    EXPECT_EQ(again.Result(), CopyOk);
    EXPECT_EQ(dialogs.Calls().size(), 1);
    EXPECT_EQ(QFileInfo(Target()).size(), 100000);
}

TEST_F(CopyDialogTest, AVanishedSourceAndADiskErrorHaveTheirMessages) {
    // The copy subfolder is not made here, so writing the target fails with a disk error rather
    // than a room or source message.
    frmCopyTo diskError(Source(), Target()); // the target folder does not exist
    diskError.exec();
    EXPECT_EQ(diskError.Result(), CopyDiskError);
    ASSERT_EQ(dialogs.Calls().size(), 1);
    EXPECT_EQ(dialogs.Calls()[0].text, QStringLiteral("Disk Error! Unable to copy."));
    EXPECT_EQ(dialogs.Calls()[0].title, QStringLiteral("Disk Error!"));
    EXPECT_EQ(dialogs.Calls()[0].style, kMbCritical);

    dialogs.ClearCalls();
    // The source is removed before the dialog is built, so the copier finds nothing to copy.
    QFile::remove(Source());
    frmCopyTo missing(Source(), Target());
    missing.exec();
    EXPECT_EQ(missing.Result(), CopySourceMissing);
    ASSERT_EQ(dialogs.Calls().size(), 1);
    EXPECT_EQ(dialogs.Calls()[0].text,
              QStringLiteral("The source no longer exist, unable to continue!"));
    EXPECT_EQ(dialogs.Calls()[0].title, QStringLiteral("Copy..."));
    EXPECT_EQ(dialogs.Calls()[0].style, kMbCritical);
}

} // namespace
} // namespace orv::viewer
