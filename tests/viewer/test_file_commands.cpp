/*
 * Checks the viewer's file commands against a host double that records each callback. The planning
 * functions for save, discard prompts, quality and wallpaper are pure, so tables of flag
 * combinations drive them. The stateful parts (save quality, the repeat-copy target, delete) run a
 * real FileCommands over temporary files. Each answer a command needs is queued on a
 * ScriptedDialogService first, and the host's steps list then shows which callbacks ran and in
 * what order.
 */
#include "common/testing/ScriptedDialogService.h"
#include "picturebox/control/OrvPicture.h"
#include "viewer/FileCommands.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace orv::viewer {
namespace {

// The window's side of the commands as a plain double: the state the test sets and the steps
// the commands took, in order.
class HostDouble final : public FileCommands::Host {
public:
    QWidget owner;
    OrvPicture picture;
    FileCommands::Situation situation;
    QString commandFile;
    // One word per callback in call order, so a test can compare the whole sequence or require
    // that it stayed empty.
    QStringList steps;

    QWidget* DialogOwner() override { return &owner; }
    OrvPicture& PictureControl() override { return picture; }
    FileCommands::Situation FileSituation() const override { return situation; }
    QString CommandFile() const override { return commandFile; }
    // Every option reads as off, so behaviour that depends on an option always takes its off
    // branch here.
    bool OptionChecked(const QString&) const override { return false; }
    QString ProgramFolder() const override { return QStringLiteral("/programs/"); }
    void PictureFileWritten() override { steps << QStringLiteral("written"); }
    void PictureFileRenamed() override { steps << QStringLiteral("renamed"); }
    void CommandFileRemoved() override { steps << QStringLiteral("removed"); }
    void ShowAfterDelete() override { steps << QStringLiteral("show after delete"); }
};

using Plan = FileCommands::SavePlan;

// One row of the save table: the situation's two flags, whether the picture's own format can be
// written, whether it was edited, and the plan expected.
struct SaveCase {
    bool readOnly;
    bool loadFailed;
    bool ownFormatWritable;
    bool edited;
    Plan plan;
};

// Read-only mode or a failed load gives Refuse whatever else holds. Otherwise an unwritable format
// leads to SaveAs even when unedited, and a writable one gives Save when edited and NotNeeded when
// not.
TEST(FileCommands, PlanOfSave) {
    const SaveCase cases[] = {
        {false, false, true, true, Plan::Save},
        {false, false, true, false, Plan::NotNeeded}, // the file holds what is shown
        {false, false, false, true, Plan::SaveAs},    // its format cannot be written
        {false, false, false, false, Plan::SaveAs},
        {true, false, true, true, Plan::Refuse}, // read-only mode writes nothing
        {true, false, false, true, Plan::Refuse},
        {false, true, true, true, Plan::Refuse}, // a failed load's stand-in is no picture
        {false, true, false, false, Plan::Refuse},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.readOnly << c.loadFailed << c.ownFormatWritable << c.edited);
        EXPECT_EQ(FileCommands::PlanSave({c.readOnly, c.loadFailed}, c.ownFormatWritable, c.edited),
                  c.plan);
        // MaySaveAs looks only at the situation, and it must be true exactly when neither flag is
        // set, in every row.
        EXPECT_EQ(FileCommands::MaySaveAs({c.readOnly, c.loadFailed}),
                  !c.readOnly && !c.loadFailed);
    }
}

struct DiscardCase {
    bool readOnly;
    bool loadFailed;
    bool edited;
    bool hasFile;
    bool optionOn;
    bool asks;
};

// Only the first row asks: edited, with a file, the option on, and neither read-only nor failed.
// Each other row turns exactly one of those off, and that alone suppresses the question.
TEST(FileCommands, AsksBeforeDroppingEditsOnlyWhereTheyCouldBeSaved) {
    const DiscardCase cases[] = {
        {false, false, true, true, true, true},   {false, false, false, true, true, false},
        {false, false, true, false, true, false}, {false, false, true, true, false, false},
        {true, false, true, true, true, false},   {false, true, true, true, true, false},
    };
    for (const DiscardCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.readOnly << c.loadFailed << c.edited << c.hasFile << c.optionOn);
        EXPECT_EQ(FileCommands::AsksBeforeDiscard({c.readOnly, c.loadFailed}, c.edited, c.hasFile,
                                                  c.optionOn),
                  c.asks);
    }
}

// Only true followed by false asks; a true second argument or a false first one does not.
TEST(FileCommands, QualityIsAskedForAFormatThatTakesOneUnlessTheFileIsCopied) {
    EXPECT_TRUE(FileCommands::AsksQuality(true, false));
    EXPECT_FALSE(FileCommands::AsksQuality(true, true));
    EXPECT_FALSE(FileCommands::AsksQuality(false, false));
}

// Before StartSave the quality is -1. StartSave resets it to kDefaultSaveQuality, and TakeQuality
// stores 40 and returns true, but returns false for -1 and for 0.
TEST(FileCommands, EachSaveStartsFromTheDefaultQuality) {
    HostDouble host;
    FileCommands commands(host);
    EXPECT_FALSE(commands.TakeQuality(-1));
    EXPECT_EQ(commands.SaveQuality(), -1);
    commands.StartSave();
    EXPECT_EQ(commands.SaveQuality(), FileCommands::kDefaultSaveQuality);
    EXPECT_TRUE(commands.TakeQuality(40));
    EXPECT_EQ(commands.SaveQuality(), 40);
    EXPECT_FALSE(commands.TakeQuality(0));
}

// RememberCopy stores a source and a target, and RetargetRepeat keeps the target's folder but
// takes the new source's file name. RepeatState turns to TargetGone once that folder is removed
// from the disk.
TEST(FileCommands, RepeatCopyGoesToTheLastTargetsFolderWhileItExists) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("copies"));
    ASSERT_TRUE(QDir().mkpath(target));
    HostDouble host;
    FileCommands commands(host);
    EXPECT_EQ(commands.RepeatState(), FileCommands::Repeat::NoCopyYet);
    commands.RememberCopy(QStringLiteral("/pictures/a.png"), target + QStringLiteral("/a.png"));
    EXPECT_EQ(commands.CopySource(), QStringLiteral("/pictures/a.png"));
    EXPECT_EQ(commands.RepeatState(), FileCommands::Repeat::Usable);
    // Example: with the remembered target <target>/a.png, the source /pictures/b.jpg gives
    // <target>/b.jpg, and CopyTarget then returns that new path.
    EXPECT_EQ(commands.RetargetRepeat(QStringLiteral("/pictures/b.jpg")),
              target + QStringLiteral("/b.jpg"));
    EXPECT_EQ(commands.CopyTarget(), target + QStringLiteral("/b.jpg"));
    ASSERT_TRUE(QDir(target).removeRecursively());
    EXPECT_EQ(commands.RepeatState(), FileCommands::Repeat::TargetGone);
}

// A '|' in the path makes the name unsafe and a failed load gives NotAPicture; both the empty
// situation and read-only mode run.
TEST(FileCommands, WallpaperOnlyForAPictureWithASafeName) {
    using W = FileCommands::Wallpaper;
    EXPECT_EQ(FileCommands::PlanWallpaper({}, QStringLiteral("/p/a.png")), W::Run);
    EXPECT_EQ(FileCommands::PlanWallpaper({}, QStringLiteral("/p/a|b.png")), W::UnsafeName);
    EXPECT_EQ(FileCommands::PlanWallpaper({false, true}, QStringLiteral("/p/a.png")),
              W::NotAPicture);
    // Read-only mode writes no file of the user's; the wallpaper is no such file.
    EXPECT_EQ(FileCommands::PlanWallpaper({true, false}, QStringLiteral("/p/a.png")), W::Run);
}

// The first confirmation is answered Cancel and changes nothing. The second is answered OK, the
// file goes, and the host hears removed before show after delete.
TEST(FileCommands, DeleteForGoodAsksThenRemovesTheFile) {
    QTemporaryDir dir;
    HostDouble host;
    host.commandFile = dir.filePath(QStringLiteral("a.png"));
    QFile file(host.commandFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    FileCommands commands(host);
    ScriptedDialogService dialogs;

    dialogs.QueueMsgBoxAnswer(kIdCancel);
    commands.Delete(false);
    EXPECT_TRUE(QFile::exists(host.commandFile));
    EXPECT_TRUE(host.steps.isEmpty());

    dialogs.QueueMsgBoxAnswer(kIdOK);
    commands.Delete(false);
    EXPECT_FALSE(QFile::exists(host.commandFile));
    EXPECT_EQ(host.steps,
              QStringList({QStringLiteral("removed"), QStringLiteral("show after delete")}));
}

// With only owner-read permission set, an OK leaves the file in place and shows a second message
// ending in Code 75; no host callback runs.
TEST(FileCommands, AReadOnlyFileIsKeptWithTheAccessErrorAndTheListStaysAsItIs) {
    QTemporaryDir dir;
    HostDouble host;
    host.commandFile = dir.filePath(QStringLiteral("a.png"));
    QFile file(host.commandFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner));
    FileCommands commands(host);
    ScriptedDialogService dialogs;
    dialogs.QueueMsgBoxAnswer(kIdOK);
    commands.Delete(false);
    EXPECT_TRUE(QFile::exists(host.commandFile));
    ASSERT_EQ(dialogs.MsgBoxTexts().size(), 2);
    EXPECT_TRUE(dialogs.MsgBoxTexts().at(1).endsWith(QStringLiteral("Code 75")));
    EXPECT_TRUE(host.steps.isEmpty());
}

// With readOnly set, both save entry points return Cancelled. CopyTo, even with an empty target,
// and Save open no dialog and reach no host callback.
TEST(FileCommands, NothingIsWrittenOrAskedInReadOnlyMode) {
    HostDouble host;
    host.situation.readOnly = true;
    FileCommands commands(host);
    ScriptedDialogService dialogs;
    EXPECT_EQ(commands.SaveCurrent(), FileCommands::SaveOutcome::Cancelled);
    EXPECT_EQ(commands.SaveAsCurrent(), FileCommands::SaveOutcome::Cancelled);
    commands.CopyTo(QString());
    commands.Save();
    EXPECT_TRUE(dialogs.Calls().isEmpty());
    EXPECT_TRUE(host.steps.isEmpty());
}

} // namespace
} // namespace orv::viewer
