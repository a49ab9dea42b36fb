// The main window's mends: opening files from anywhere, keys and focus, the command line and
// outside commands, the toolbar line, the bars, the status bar, the busy pointer and the trash.

#include "ViewerFixture.h"
#include "common/DialogService.h"
#include "common/Settings.h"
#include "viewer/ViewerSettings.h"
#include "viewer/widgets/line3d.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <functional>

namespace orv::viewer {
namespace {

using testing::ViewerTest;

QString Quoted(const QString& path) {
    // Start and Form_LinkExecute take text in command-line form, so paths are wrapped in double
    // quotes.
    return QLatin1Char('"') + path + QLatin1Char('"');
}

// Writes a real PNG of the given size; a failed save is reported with its path, and the path is
// returned so callers can keep it in one line.
QString WritePicture(const QString& path, int width = 8, int height = 6) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    EXPECT_TRUE(image.save(path, "PNG")) << path.toStdString();
    return path;
}

using ViewerUiTest = ViewerTest;

// Two folders whose second pictures share the list position 1.
TEST_F(ViewerUiTest, AFileOfAnotherFolderAtTheSameListPositionIsLoaded) {
    // A and B each hold two pictures, so a2 and b2 both sit at list position 1; b2 is 20 by 10, so
    // the size panel tells it apart.
    QDir(picturesDir.path()).mkpath(QStringLiteral("A"));
    QDir(picturesDir.path()).mkpath(QStringLiteral("B"));
    WritePicture(picturesDir.filePath(QStringLiteral("A/a1.png")));
    const QString a2 = WritePicture(picturesDir.filePath(QStringLiteral("A/a2.png")));
    WritePicture(picturesDir.filePath(QStringLiteral("B/b1.png")));
    const QString b2 = WritePicture(picturesDir.filePath(QStringLiteral("B/b2.png")), 20, 10);
    // Each way must load b2 itself into a window showing a2, not the file at the same position in
    // the current folder.
    const std::pair<const char*, std::function<void(frmMain&)>> ways[] = {
        {"outside command",
         [&](frmMain& w) {
             int16_t cancel = 0;
             w.Form_LinkExecute(Quoted(b2), cancel);
         }},
        {"drop", [&](frmMain& w) { w.OpenFile(b2); }},
        {"open dialog",
         [&](frmMain& w) {
             dialogs.QueueFileDialogAnswer(b2);
             w.mnuOpen_Click();
         }},
        {"recent list",
         [&](frmMain& w) {
             // b2 was opened before a2, so it is the second entry.
             w.mnuRecent_Click(1);
         }},
    };
    for (const auto& [way, open] : ways) {
        {
            // This earlier window opens b2 so that it enters the recent list, and its scope closes
            // it before the real window starts.
            auto earlier = Start(Quoted(b2));
            ASSERT_TRUE(earlier);
        }
        auto window = Start(Quoted(a2));
        ASSERT_TRUE(window);
        ASSERT_EQ(window->Picture()->CurrentFile(), a2);
        open(*window);
        EXPECT_EQ(window->Picture()->CurrentFile(), b2) << way;
        // The status bar must describe b2: its size, and its position 2 of 2 in folder B.
        EXPECT_EQ(window->StatusPanelText(3), QStringLiteral(" 20 x 10 ")) << way;
        EXPECT_EQ(window->StatusPanelText(2), QStringLiteral(" 2/2 ")) << way;
    }
}

// a.png and A.png are created as two files of different sizes, 10 by 10 and 30 by 30.
TEST_F(ViewerUiTest, NamesThatDifferOnlyInLetterCaseAreTwoPictures) {
    const QString lower = WritePicture(picturesDir.filePath(QStringLiteral("a.png")), 10, 10);
    const QString upper = WritePicture(picturesDir.filePath(QStringLiteral("A.png")), 30, 30);
    for (const QString& path : {lower, upper}) {
        auto window = Start(Quoted(path));
        ASSERT_TRUE(window);
        EXPECT_EQ(window->Picture()->CurrentFile(), path);
        // In a folder of two, two steps forward come back to the start, which only holds if both
        // names are separate entries.
        window->ShowNext();
        window->ShowNext();
        EXPECT_EQ(window->Picture()->CurrentFile(), path);
    }
}

TEST_F(ViewerUiTest, CtrlCCopiesThePictureToTheClipboard) {
    auto window = Start(Quoted(AddPicture(QStringLiteral("a.png"), 12, 7)));
    ASSERT_TRUE(window);
    // Clearing first means a leftover image cannot satisfy the size check.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(window.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(12, 7));
}

TEST_F(ViewerUiTest, AKeyOfTheWindowHandsTheFocusToThePicture) {
    const QString a = AddPicture(QStringLiteral("a.png"), 400, 300);
    // Starting without a file lets the test see the hand-over that follows an open.
    auto window = Start(QString());
    ASSERT_TRUE(window);
    QSignalSpy focusGiven(&window->FocusTimer(), &QTimer::timeout);
    // The start-up's own hand-over finds no picture to give the focus to.
    if (window->FocusTimer().isActive()) {
        ASSERT_TRUE(focusGiven.wait(1000));
    }
    focusGiven.clear();
    dialogs.QueueFileDialogAnswer(a);
    // Ctrl+O opens the queued file; the focus timer must fire within a second and give the focus
    // to the picture.
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(window->Picture()->CurrentFile(), a);
    ASSERT_TRUE(focusGiven.wait(1000));
    EXPECT_EQ(window->focusWidget(), window->Picture());
}

TEST_F(ViewerUiTest, ASlideDelayOfZeroLeavesTheTimerSilent) {
    AddPicture(QStringLiteral("a.png"));
    AddPicture(QStringLiteral("b.png"));
    // A slide interval of 0 is stored before the start, so the window reads it at launch.
    WriteSetting(kSectionGeneral, QStringLiteral("SlideInterval"), QStringLiteral("0"));
    auto window = Start(Quoted(picturesDir.filePath(QStringLiteral("a.png"))));
    ASSERT_TRUE(window);
    // The show counts as running, but its timer stays stopped.
    window->mnuStartSlideShow_Click();
    EXPECT_TRUE(window->SlideShowRunning());
    EXPECT_FALSE(window->SlideTimer().isActive());
    window->ShowNext(); // a manual step does not wake it either
    EXPECT_FALSE(window->SlideTimer().isActive());
}

TEST_F(ViewerUiTest, TheLineUnderAHiddenToolbarIsHiddenToo) {
    const QString a = Quoted(AddPicture(QStringLiteral("a.png")));
    {
        // Three starts cover the ways to hide the toolbar: the "[/notoolbar]" switch, the saved
        // setting, and with the setting off the line shows again.
        auto window = Start(a + QStringLiteral(" [/notoolbar]"));
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->Toolbar1()->isHidden());
        EXPECT_TRUE(window->tlb()->isHidden());
    }
    WriteBoolSetting(kSectionGeneral, QStringLiteral("HideToolbar"), true);
    {
        auto window = Start(a);
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->Toolbar1()->isHidden());
        EXPECT_TRUE(window->tlb()->isHidden());
    }
    WriteBoolSetting(kSectionGeneral, QStringLiteral("HideToolbar"), false);
    auto window = Start(a);
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->tlb()->isHidden());
}

TEST_F(ViewerUiTest, WithNoPictureLeftTheBarsAreDisabled) {
    auto window = Start(Quoted(AddPicture(QStringLiteral("only.png"), 300, 200)));
    ASSERT_TRUE(window);
    // At 1000 percent the 300 by 200 picture needs both bars.
    window->Picture()->SetZoom(1000);
    ASSERT_TRUE(window->HS()->Enabled());
    ASSERT_TRUE(window->VS()->Enabled());
    // OK is queued for the confirmation; deleting the only picture leaves no picture, and both
    // bars must be disabled.
    dialogs.QueueMsgBoxAnswer(kIdOK);
    window->DeleteCur(false);
    ASSERT_TRUE(window->Picture()->GetPicture().isNull());
    EXPECT_FALSE(window->HS()->Enabled());
    EXPECT_FALSE(window->VS()->Enabled());
}

TEST_F(ViewerUiTest, TheStatusBarIsBoldAndFollowsAQuarterTurn) {
    auto window = Start(Quoted(AddPicture(QStringLiteral("a.png"), 40, 30)));
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->statusBar()->font().bold());
    EXPECT_EQ(window->StatusPanelText(3), QStringLiteral(" 40 x 30 "));
    // A quarter turn swaps the width and height shown in the size panel; turning back restores
    // them.
    window->RunCommand(QStringLiteral("mnuRotateRight"));
    EXPECT_EQ(window->StatusPanelText(3), QStringLiteral(" 30 x 40 "));
    window->RunCommand(QStringLiteral("mnuRotateLeft"));
    EXPECT_EQ(window->StatusPanelText(3), QStringLiteral(" 40 x 30 "));
}

// Every argument naming an existing file is one name, whatever characters it holds; a switch
// block handed over as one argument is a switch block.
TEST_F(ViewerUiTest, ArgumentsKeepTheirNamesAndSwitchBlocks) {
    struct Case {
        const char* name;
        QStringList extra;
    };
    // The first two names hold brackets and quotes; the last two carry the same switch block, once
    // as one argument and once split across two.
    const Case cases[] = {
        {"x[1].png", {}},
        {"say \"cheese\".png", {}},
        {"[a] b.png", {QStringLiteral("[/menu /readonly]")}},
        {"plain.png", {QStringLiteral("[/menu"), QStringLiteral("/readonly]")}},
    };
    for (const Case& c : cases) {
        const QString path = AddPicture(QString::fromUtf8(c.name));
        dialogs.ClearCalls();
        auto window = StartWithArguments(QStringList{path} + c.extra);
        ASSERT_TRUE(window);
        EXPECT_TRUE(dialogs.Calls().isEmpty()) << c.name;
        EXPECT_EQ(window->Picture()->CurrentFile(), path) << c.name;
        // With the "[/menu /readonly]" block the menu bar shows and Save is hidden; without it the
        // reverse holds, and no message box may appear in either case.
        const bool switches = !c.extra.isEmpty();
        EXPECT_EQ(window->SwitchBlock(),
                  switches ? QStringLiteral("[/menu /readonly]") : QString());
        EXPECT_EQ(window->menuBar()->isVisible(), switches) << c.name;
        EXPECT_EQ(window->Menus().Action(QStringLiteral("mnuSave"))->isVisible(), !switches)
            << c.name;
    }
    // A relative name is taken in the working folder; a missing one is reported.
    auto window = StartWithArguments({QStringLiteral("x[1].png")});
    ASSERT_TRUE(window);
    EXPECT_EQ(window->Picture()->CurrentFile(), picturesDir.filePath(QStringLiteral("x[1].png")));
    dialogs.ClearCalls();
    // A missing file is reported with one message, and its switch block still applies.
    auto missing = StartWithArguments({QStringLiteral("gone.png"), QStringLiteral("[/menu]")});
    ASSERT_TRUE(missing);
    EXPECT_EQ(dialogs.MsgBoxTexts(), QStringList{QStringLiteral("File does not exist!")});
    EXPECT_TRUE(missing->menuBar()->isVisible());
}

TEST_F(ViewerUiTest, AnOutsideCommandKeepsTheQuotesOfTheName) {
    const QString start = AddPicture(QStringLiteral("a.png"));
    const QString quoted = AddPicture(QStringLiteral("say \"cheese\".png"));
    auto window = Start(Quoted(start));
    ASSERT_TRUE(window);
    int16_t cancel = 0;
    // The quotes inside the name survive the outside command, so the right file opens without any
    // message.
    window->Form_LinkExecute(Quoted(quoted), cancel);
    EXPECT_EQ(window->Picture()->CurrentFile(), quoted);
    EXPECT_TRUE(dialogs.Calls().isEmpty());
}

// A dialog service whose message box lets more outside commands arrive while it is open, as
// the event loop of a real one does, and records how deep the boxes stack.
class ReentrantDialogs : public ScriptedDialogService {
public:
    // Runs once, while the first box is open, to stand in for commands arriving during that box's
    // event loop.
    std::function<void()> whileOpen;
    int depth = 0;
    int deepest = 0;

protected:
    int32_t ShowMsgBox(const QString& text, int32_t style, const QString& title) override {
        ++depth;
        deepest = std::max(deepest, depth);
        if (whileOpen) {
            // The callback is taken out before it runs, so a box opened from inside it does not
            // run it again.
            const auto arrive = std::exchange(whileOpen, nullptr);
            arrive();
        }
        const int32_t answer = ScriptedDialogService::ShowMsgBox(text, style, title);
        --depth;
        return answer;
    }
};

TEST_F(ViewerUiTest, OutsideCommandErrorsWhileOneIsShownAreFoldedNotStacked) {
    auto window = Start(Quoted(AddPicture(QStringLiteral("a.png"))));
    ASSERT_TRUE(window);
    QStringList notes;
    // Fourteen empty text files form an unsupported format; the first is opened directly and the
    // other thirteen arrive while its box is open.
    for (int i = 0; i < 14; ++i) {
        const QString path = picturesDir.filePath(QStringLiteral("note%1.txt").arg(i));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        notes << path;
    }
    ReentrantDialogs boxes;
    boxes.whileOpen = [&] {
        for (int i = 1; i < notes.size(); ++i) {
            int16_t cancel = 0;
            window->Form_LinkExecute(Quoted(notes[i]), cancel);
        }
    };
    int16_t cancel = 0;
    window->Form_LinkExecute(Quoted(notes[0]), cancel);
    // A deepest level of 1 shows that no second box opened while the first was showing.
    EXPECT_EQ(boxes.deepest, 1);
    const QStringList texts = boxes.MsgBoxTexts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0], QStringLiteral("File format not supported!\r\n") + notes[0]);
    // The thirteen that came meanwhile: ten listed, the rest counted.
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("File format not supported!\r\n") + notes[1]));
    // The folded text lists notes 1 to 10 and leaves out note 11; the last three are counted as
    // "(and 3 more)".
    EXPECT_TRUE(texts[1].contains(notes[10]));
    EXPECT_FALSE(texts[1].contains(notes[11]));
    EXPECT_TRUE(texts[1].endsWith(QStringLiteral("(and 3 more)")));
}

// A dialog service that records where the busy pointer is while a message box is shown.
class PointerDialogs : public ScriptedDialogService {
public:
    // Must be set before any box is shown, since ShowMsgBox reads this window's cursor.
    QWidget* window = nullptr;
    bool applicationWide = false;
    Qt::CursorShape windowPointer = Qt::ArrowCursor;

protected:
    int32_t ShowMsgBox(const QString& text, int32_t style, const QString& title) override {
        applicationWide = QApplication::overrideCursor() != nullptr;
        windowPointer = window->cursor().shape();
        return ScriptedDialogService::ShowMsgBox(text, style, title);
    }
};

TEST_F(ViewerUiTest, TheBusyPointerCoversOnlyTheWindowAndEndsWithTheWork) {
    auto window = Start(Quoted(AddPicture(QStringLiteral("a.png"))));
    ASSERT_TRUE(window);
    PointerDialogs boxes;
    boxes.window = window.get();
    // A size the control refuses: its error is shown while the resize is still busy.
    window->ResampleTo(0, 0);
    ASSERT_EQ(boxes.MsgBoxTexts().size(), 1);
    EXPECT_FALSE(boxes.applicationWide);
    EXPECT_EQ(boxes.windowPointer, Qt::WaitCursor);
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The name holds the "|" character; the stub counts program runs, and the test expects none, one
// message naming the file, and the window enabled again.
TEST_F(ViewerUiTest, TheWallpaperProgramNeverGetsANameWithItsFieldSeparator) {
    const QString path = AddPicture(QStringLiteral("a|mode=silent|.png"));
    auto window = Start(Quoted(path));
    ASSERT_TRUE(window);
    int runs = 0;
    window->SetRunProgramAndWait([&runs](const QString&, const QStringList&) { ++runs; });
    window->mnuSetAsWallPaper_Click();
    EXPECT_EQ(runs, 0);
    ASSERT_EQ(dialogs.MsgBoxTexts().size(), 1);
    EXPECT_TRUE(dialogs.MsgBoxTexts()[0].contains(path));
    EXPECT_TRUE(window->isEnabled());
}

// XDG_DATA_HOME for one test.
class DataHome {
public:
    // The previous value is saved and put back by the destructor, so the change lasts only for the
    // test's scope.
    explicit DataHome(const QString& folder) : m_saved(qgetenv("XDG_DATA_HOME")) {
        qputenv("XDG_DATA_HOME", QFile::encodeName(folder));
    }
    ~DataHome() { qputenv("XDG_DATA_HOME", m_saved); }
    DataHome(const DataHome&) = delete;
    DataHome& operator=(const DataHome&) = delete;

private:
    QByteArray m_saved;
};

TEST_F(ViewerUiTest, DeleteMovesThePictureIntoANewAccountsTrash) {
    QTemporaryDir home;
    // The data folder does not exist yet, so the trash has to be created from nothing.
    const QString data = home.filePath(QStringLiteral("new/data"));
    const DataHome scope(data);
    const QString path = AddPicture(QStringLiteral("日本の写真.png"));
    // The bytes are read before deletion so the trashed copy can be compared with them.
    const QByteArray bytes = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    auto window = Start(Quoted(path));
    ASSERT_TRUE(window);
    dialogs.QueueMsgBoxAnswer(kIdYes);
    window->DeleteCur(true);
    EXPECT_FALSE(QFileInfo::exists(path));
    QFile trashed(data + QStringLiteral("/Trash/files/日本の写真.png"));
    ASSERT_TRUE(trashed.open(QIODevice::ReadOnly));
    EXPECT_EQ(trashed.readAll(), bytes);
    QFile info(data + QStringLiteral("/Trash/info/日本の写真.png.trashinfo"));
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    // The info file's Path line holds the original location, with the name percent-encoded.
    EXPECT_TRUE(info.readAll().contains("Path=" + QFile::encodeName(picturesDir.path()) +
                                        "/%E6%97%A5%E6%9C%AC%E3%81%AE%E5%86%99%E7%9C%9F.png\n"));
    // No stray files or info folder may appear in the working folder or the pictures folder.
    for (const char* stray : {"files", "info"}) {
        EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QString::fromLatin1(stray))));
        EXPECT_FALSE(QFileInfo::exists(picturesDir.filePath(QString::fromLatin1(stray))));
    }
}

TEST_F(ViewerUiTest, AFailedMoveToTheTrashSaysSoAndKeepsTheFile) {
    QTemporaryDir home;
    // The data folder is placed under a plain file, so the trash cannot be created and the move
    // has to fail.
    const QString blocker = home.filePath(QStringLiteral("file"));
    QFile(blocker).open(QIODevice::WriteOnly);
    const DataHome scope(blocker + QStringLiteral("/data"));
    const QString path = AddPicture(QStringLiteral("a.png"));
    auto window = Start(Quoted(path));
    ASSERT_TRUE(window);
    dialogs.QueueMsgBoxAnswer(kIdYes);
    window->DeleteCur(true);
    EXPECT_TRUE(QFileInfo::exists(path));
    // The first message is the confirmation, the second the failure; the file stays on disk and
    // remains the current picture.
    ASSERT_EQ(dialogs.MsgBoxTexts().size(), 2);
    EXPECT_TRUE(dialogs.MsgBoxTexts()[1].startsWith(
        QStringLiteral("Unable to move \"a.png\" to the trash.\r\n")));
    EXPECT_EQ(window->Picture()->CurrentFile(), path);
}

} // namespace
} // namespace orv::viewer
