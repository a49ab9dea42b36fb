// The main window driven in-process: start-up, settings, navigation, status bar, recent lists.

#include "ViewerFixture.h"
#include "common/Ini.h"
#include "common/Settings.h"
#include "viewer/RecentFiles.h"
#include "viewer/ViewerSettings.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace orv::viewer {
namespace {

using testing::ViewerTest;

// Wraps a path in double quotes so that a name with blanks, such as "my picture.png", reaches the
// command-line parser as one argument.
QString Quoted(const QString& path) {
    return QLatin1Char('"') + path + QLatin1Char('"');
}

// The "[/menu]" switch alone names no file. Start-up must still finish with the menu bar shown, no
// current file, no dialog and Save disabled. The caption is checked only by its prefix, so the
// version that follows it does not matter.
TEST_F(ViewerTest, OnlyMenuSwitchNamesNoFileAndShowsTheMenuBar) {
    // Start takes the whole command line as one string; switches stand inside square brackets
    // after any file name.
    auto window = Start(QStringLiteral("[/menu]"));
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->menuBar()->isVisible());
    EXPECT_TRUE(window->CurrentFilePath().isEmpty());
    EXPECT_TRUE(dialogs.Calls().isEmpty());
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Orv View V")));
    EXPECT_FALSE(window->Menus().Action(QStringLiteral("mnuSave"))->isEnabled());
}

// The quoted name must come through with its blank intact. With these switches the menu bar is
// hidden, and each action that writes or removes the file is hidden too, while Open stays
// available.
TEST_F(ViewerTest, QuotedNameWithBlanksAndReadOnlySwitch) {
    const QString path = AddPicture(QStringLiteral("my picture.png"));
    auto window = Start(Quoted(path) + QStringLiteral(" [/readonly /fullscreen]"));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->CurrentFilePath(), path);
    EXPECT_EQ(window->Picture()->CurrentFile(), path);
    EXPECT_FALSE(window->menuBar()->isVisible());
    // Each action's name is streamed into the failure message, so a failing check says which
    // action stayed visible.
    for (const char* name : {"mnuSave", "mnuSaveAs", "mnuDelete", "mnuCopyTo", "splSave"}) {
        EXPECT_FALSE(window->Menus().Action(QString::fromLatin1(name))->isVisible()) << name;
    }
    EXPECT_TRUE(window->Menus().Action(QStringLiteral("mnuOpen"))->isVisible());
}

// A file that does not exist gives exactly one message box with this text. The window still
// starts, with no file name and an empty picture, instead of ending start-up.
TEST_F(ViewerTest, MissingFileIsReportedAndStartUpGoesOn) {
    auto window = Start(picturesDir.filePath(QStringLiteral("gone.png")));
    ASSERT_TRUE(window);
    EXPECT_EQ(dialogs.MsgBoxTexts(), QStringList{QStringLiteral("File does not exist!")});
    // Only the style value the message box received is compared here; its meaning is not checked.
    EXPECT_EQ(dialogs.Calls()[0].style, 16);
    EXPECT_TRUE(window->CurrentFileName().isEmpty());
    EXPECT_TRUE(window->Picture()->GetPicture().isNull());
}

// The test expects "rel.png" to resolve to the path that AddPicture returned. It therefore depends
// on the working folder being the one that AddPicture writes into.
TEST_F(ViewerTest, RelativeNameIsTakenAgainstTheWorkingFolder) {
    const QString path = AddPicture(QStringLiteral("rel.png"));
    auto window = Start(QStringLiteral("rel.png"));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->Picture()->CurrentFile(), path);
}

// The help switch shows one message box that starts with the switch list and carries the program
// title, and Start still returns a window afterwards.
TEST_F(ViewerTest, HelpSwitchShowsTheHelpAndGoesOn) {
    auto window = Start(QStringLiteral("[/?]"));
    ASSERT_TRUE(window);
    ASSERT_EQ(dialogs.Calls().size(), 1);
    EXPECT_TRUE(dialogs.Calls()[0].text.startsWith(QStringLiteral("OrvView Switches:\r\n")));
    EXPECT_EQ(dialogs.Calls()[0].style, 64);
    EXPECT_EQ(dialogs.Calls()[0].title, QStringLiteral("Orv View"));
}

// Removing a required icon makes Start return no window after a single message framed by "Error
// loading graphics!" and the code at its end. Because no settings file appears, a failed start-up
// must leave no settings behind.
TEST_F(ViewerTest, MissingIconEndsStartUpWithItsMessageAndWritesNoSettings) {
    QFile::remove(programDir.filePath(QStringLiteral("icons/magnify.ico")));
    auto window = Start(QString());
    EXPECT_FALSE(window);
    ASSERT_EQ(dialogs.Calls().size(), 1);
    EXPECT_TRUE(dialogs.Calls()[0].text.startsWith(QStringLiteral("Error loading graphics!\r\n[")));
    EXPECT_TRUE(dialogs.Calls()[0].text.endsWith(QStringLiteral("\r\nCode 53]")));
    EXPECT_FALSE(QFile::exists(SettingsFilePath(kProgramTitle)));
}

// The icon path is replaced in turn by a pipe and by a folder. Each case must fail at once with
// "Not a regular file" and its code, instead of blocking on a read.
TEST_F(ViewerTest, AnIconThatIsNotARegularFileEndsStartUpWithoutWaitingOnIt) {
    // A named pipe nobody writes to would stall the start; a folder cannot be read either.
    const QString icon = programDir.filePath(QStringLiteral("icons/magnify.ico"));
    // The real icon is moved aside under a new name, so the icon path is free for each case to
    // create its own entry there.
    const QString original = icon + QStringLiteral(".kept");
    ASSERT_TRUE(QFile::rename(icon, original));
    // Each case pairs a label for failure messages with a function that creates the entry at the
    // icon path and reports whether it worked.
    const std::pair<const char*, std::function<bool()>> cases[] = {
        {"a named pipe", [&] { return ::mkfifo(QFile::encodeName(icon).constData(), 0600) == 0; }},
        {"a folder", [&] { return QDir().mkdir(icon); }},
    };
    for (const auto& [what, make] : cases) {
        // ASSERT stops the test if the entry cannot be made, because the checks below would then
        // test the real start-up instead.
        ASSERT_TRUE(make()) << what;
        // Messages from an earlier pass are cleared, so that the count of one covers only this
        // start.
        dialogs.ClearCalls();
        auto window = Start(QString());
        EXPECT_FALSE(window) << what;
        ASSERT_EQ(dialogs.Calls().size(), 1) << what;
        EXPECT_EQ(dialogs.Calls()[0].text,
                  QStringLiteral("Error loading graphics!\r\n[Not a regular file: ") + icon +
                      QStringLiteral("\r\nCode 481]"))
            << what;
        EXPECT_FALSE(QFile::exists(SettingsFilePath(kProgramTitle))) << what;
        // A pipe is removed as a file and a folder with rmdir; the || tries rmdir only when remove
        // fails, and the path is then free for the next case.
        ASSERT_TRUE(QFile::remove(icon) || QDir().rmdir(icon)) << what;
    }
}

// Checks the defaults of a first start: smooth zoom and automatic zoom are on, zoom-to-window is
// off, the slide interval is 5000 and zoom is taken from the original. It then changes several
// settings and checks they survive closing and starting again.
TEST_F(ViewerTest, SettingsDefaultsAndRoundTripAtExit) {
    auto window = Start(QString());
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->IsChecked(QStringLiteral("mnuSmooth")));
    EXPECT_TRUE(window->IsChecked(QStringLiteral("mnuAutomaticZoom")));
    EXPECT_FALSE(window->IsChecked(QStringLiteral("mnuZoomWindow")));
    EXPECT_EQ(window->SlideInterval(), 5000);
    // ZoomType goes with the smooth setting: 4 here with smooth on, and 3 after the restart below
    // with smooth off.
    EXPECT_EQ(window->Picture()->ZoomType(), 4);
    EXPECT_TRUE(window->Picture()->ZoomFromOriginal());
    // Triggering a checkable item toggles it, so smooth zoom is off and the recent-files item is
    // on from here.
    window->Menus().Action(QStringLiteral("mnuSmooth"))->trigger();
    window->Menus().Action(QStringLiteral("mnuRecentFilesDisUnav"))->trigger();
    window->SetSlideInterval(7000);
    window->SetLastFolderPath(picturesDir.path());
    // Closing writes the settings, so the reads below see what close saved. Values are compared as
    // the stored text: "0" for smooth off and "-1" for the triggered item.
    window->close();

    EXPECT_EQ(GetSetting(kProgramTitle, kSectionGeneral, QStringLiteral("HQZoom")),
              QStringLiteral("0"));
    EXPECT_EQ(GetSetting(kProgramTitle, kSectionGeneral, QStringLiteral("mnuRecentFilesDisUnav")),
              QStringLiteral("-1"));
    EXPECT_EQ(GetSetting(kProgramTitle, kSectionGeneral, QStringLiteral("BackColor")),
              QStringLiteral("-2147483636"));
    EXPECT_EQ(GetSetting(kProgramTitle, kSectionWindow, QStringLiteral("WindowState")),
              QStringLiteral("0"));
    // Only the presence of a width is checked, since its value depends on the screen.
    EXPECT_FALSE(GetSetting(kProgramTitle, kSectionWindow, QStringLiteral("Width")).isEmpty());

    // The second start reads the same settings file back, so each value changed above must come
    // through.
    auto again = Start(QString());
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->IsChecked(QStringLiteral("mnuSmooth")));
    EXPECT_EQ(again->Picture()->ZoomType(), 3);
    EXPECT_EQ(again->SlideInterval(), 7000);
    EXPECT_EQ(again->LastFolderPath(), picturesDir.path());
}

// "Rotate by EXIF orientation" (Preferences) is on at first: a portrait photo stored on its
// side shows upright. Switched off, the next picture loads as stored, and the choice is kept.
TEST_F(ViewerTest, RotateByExifOrientationPreference) {
    // An 8 x 6 PNG is given EXIF orientation 6 by exiftool, which must be installed and must exit
    // with 0. Without it the test stops here.
    const QString photo = AddPicture(QStringLiteral("portrait.png"), 8, 6);
    ASSERT_EQ(QProcess::execute(QStringLiteral("exiftool"),
                                {QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                                 QStringLiteral("-n"), QStringLiteral("-Orientation=6"), photo}),
              0);
    auto window = Start(photo);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->IsChecked(QStringLiteral("mnuExifRotate")));
    // The swapped size of 6 x 8 shows that the orientation was applied while the option is on.
    EXPECT_EQ(window->Picture()->GetPicture().size(), QSize(6, 8));

    // Triggering the item turns the option off on the picture at once. LoadFreeImage reloads the
    // file directly, and the stored 8 x 6 comes back.
    window->Menus().Action(QStringLiteral("mnuExifRotate"))->trigger();
    EXPECT_FALSE(window->Picture()->ExifRotate());
    ASSERT_TRUE(window->Picture()->LoadFreeImage(photo));
    EXPECT_EQ(window->Picture()->GetPicture().size(), QSize(8, 6));
    window->close();
    EXPECT_EQ(GetSetting(kProgramTitle, kSectionGeneral, QStringLiteral("ExifRotate")),
              QStringLiteral("0"));

    auto again = Start(QString());
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->IsChecked(QStringLiteral("mnuExifRotate")));
    EXPECT_FALSE(again->Picture()->ExifRotate());
}

// Position and size are saved in units of 1440 per logical inch, so tx turns pixels into those
// units. At 96 dpi tx is 15, and a 1920-pixel screen stores (1920 + 10) * 15 = 28950.
TEST_F(ViewerTest, ScreenSizeCorrectionsAndDamagedValues) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const double tx = 1440.0 / QGuiApplication::primaryScreen()->logicalDotsPerInchX();
    // Left and Width are both saved past the screen's right edge, and SlideInterval and HQZoom get
    // text that is not a number.
    SaveSetting(kProgramTitle, kSectionWindow, QStringLiteral("Left"),
                QString::number((screen.width() + 10) * tx));
    SaveSetting(kProgramTitle, kSectionWindow, QStringLiteral("Width"),
                QString::number((screen.width() + 10) * tx));
    SaveSetting(kProgramTitle, kSectionGeneral, QStringLiteral("SlideInterval"),
                QStringLiteral("soon"));
    SaveSetting(kProgramTitle, kSectionGeneral, QStringLiteral("HQZoom"), QStringLiteral("maybe"));
    auto window = Start(QString());
    ASSERT_TRUE(window);
    // The start corrects the window to x 0 and to about half the screen width. The damaged values
    // fall back to their defaults, 5000 and smooth on.
    EXPECT_EQ(window->pos().x(), 0);
    EXPECT_NEAR(window->width(), screen.width() / 2, 1);
    EXPECT_EQ(window->SlideInterval(), 5000);
    EXPECT_TRUE(window->IsChecked(QStringLiteral("mnuSmooth")));
}

// Runs with one, two and three pictures and starts on the last one, so ShowNext must wrap to the
// first and ShowPrevious must wrap back.
TEST_F(ViewerTest, NextAndPreviousWrapAround) {
    for (int count = 1; count <= 3; ++count) {
        // A fresh temporary folder for each pass keeps the counts from adding up; it is removed
        // when the pass ends.
        QTemporaryDir folder;
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            const QString path = folder.filePath(QStringLiteral("p%1.png").arg(i));
            // Widths of 4 + i make each file a different picture.
            QImage(4 + i, 4, QImage::Format_RGB32).save(path, "PNG");
            paths << path;
        }
        auto window = Start(paths.last());
        ASSERT_TRUE(window);
        // The spy is set up after start-up, so it counts only loads caused by the two steps below.
        QSignalSpy loads(window->Picture(), &OrvPicture::LoadImage);
        window->ShowNext();
        EXPECT_EQ(window->Picture()->CurrentFile(), paths.first()) << count;
        window->ShowPrevious();
        EXPECT_EQ(window->Picture()->CurrentFile(), paths.last()) << count;
        // With one picture the index does not change and nothing is reloaded.
        EXPECT_EQ(loads.count(), count == 1 ? 0 : 2);
        // The next button is enabled only when there is somewhere else to go, which means two or
        // more pictures.
        EXPECT_EQ(window->ToolbarButton(QStringLiteral("next"))->isEnabled(), count >= 2);
    }
}

// The folder's order is a, b, c. End goes to the last picture, Page Up to the previous one and
// Home to the first, each by key event through the window.
TEST_F(ViewerTest, KeysStepThroughTheFolder) {
    const QString a = AddPicture(QStringLiteral("a.png"));
    const QString b = AddPicture(QStringLiteral("b.png"));
    const QString c = AddPicture(QStringLiteral("c.png"));
    auto window = Start(a);
    ASSERT_TRUE(window);
    QTest::keyClick(window.get(), Qt::Key_End);
    EXPECT_EQ(window->Picture()->CurrentFile(), c);
    QTest::keyClick(window.get(), Qt::Key_PageUp);
    EXPECT_EQ(window->Picture()->CurrentFile(), b);
    QTest::keyClick(window.get(), Qt::Key_Home);
    EXPECT_EQ(window->Picture()->CurrentFile(), a);
    // Ctrl+Alt+PageDown matches nothing.
    QTest::keyClick(window.get(), Qt::Key_PageDown, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(window->Picture()->CurrentFile(), a);
}

// With no file open, every navigation call does nothing: no picture is loaded, and status panels 1
// to 6 stay empty.
TEST_F(ViewerTest, EmptyFolderNavigationDoesNothing) {
    auto window = Start(QString());
    ASSERT_TRUE(window);
    window->ShowNext();
    window->ShowPrevious();
    window->ShowFirst();
    window->ShowLast();
    EXPECT_TRUE(window->Picture()->GetPicture().isNull());
    for (int panel = 1; panel <= 6; ++panel) {
        EXPECT_TRUE(window->StatusPanelText(panel).isEmpty());
    }
}

// b is deleted after the folder was listed. Stepping to it reports the loss and rereads the list,
// now two files with the index on a, and the following step reaches c.
TEST_F(ViewerTest, VanishedFileIsReportedAndTheListRefreshed) {
    const QString a = AddPicture(QStringLiteral("a.png"));
    const QString b = AddPicture(QStringLiteral("b.png"));
    const QString c = AddPicture(QStringLiteral("c.png"));
    auto window = Start(a);
    ASSERT_TRUE(window);
    QFile::remove(b);
    window->ShowNext();
    EXPECT_EQ(dialogs.MsgBoxTexts().last(),
              QStringLiteral("Error opening picture,file no longer exist!\r\nFile list is now "
                             "refreshed!"));
    EXPECT_EQ(window->File1().ListCount(), 2);
    EXPECT_EQ(window->File1().ListIndex(), 0);
    EXPECT_EQ(window->Picture()->CurrentFile(), a); // the picture on screen stays
    window->ShowNext();
    EXPECT_EQ(window->Picture()->CurrentFile(), c);
}

// b.png holds plain text, so decoding it fails. The error label names the file while the good
// picture stays current, and the next step hides the label again.
TEST_F(ViewerTest, UndecodableFileShowsTheErrorLabel) {
    const QString good = AddPicture(QStringLiteral("a.png"));
    QFile bad(picturesDir.filePath(QStringLiteral("b.png")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("this is no picture");
    bad.close();
    auto window = Start(good);
    ASSERT_TRUE(window);
    window->ShowNext();
    EXPECT_TRUE(window->ErrorLabel()->isVisible());
    EXPECT_EQ(window->ErrorLabel()->text(),
              QStringLiteral("Error loading picture:\r\n") + bad.fileName());
    EXPECT_EQ(window->Picture()->CurrentFile(), good);
    window->ShowNext();
    EXPECT_FALSE(window->ErrorLabel()->isVisible());
}

TEST_F(ViewerTest, StatusPanelsShowThePicture) {
    // A fixed English locale keeps number formatting in the status panels the same on any machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    AddPicture(QStringLiteral("a.png"));
    // b is second of three and 40 x 30, which gives " 2/3 " in panel 2 and " 40 x 30 " in panel 3.
    // Every panel text is padded with one blank on each side.
    const QString b = AddPicture(QStringLiteral("b.png"), 40, 30);
    AddPicture(QStringLiteral("c.png"));
    auto window = Start(b);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->StatusPanelText(2), QStringLiteral(" 2/3 "));
    EXPECT_EQ(window->StatusPanelText(3), QStringLiteral(" 40 x 30 "));
    EXPECT_EQ(window->StatusPanelText(4), QStringLiteral(" 100% "));
    EXPECT_EQ(window->StatusPanelText(5), QStringLiteral(" PNG "));
    EXPECT_TRUE(window->StatusPanelText(6).endsWith(QStringLiteral(" Bytes ")));
    // Changing the zoom updates panel 4 straight away, without a reload.
    window->Picture()->SetZoom(250);
    EXPECT_EQ(window->StatusPanelText(4), QStringLiteral(" 250% "));
}

// The start and an Open both record the file and its folder. Stepping to b with ShowNext must
// leave rFile0 on a. Folders are stored with a trailing slash.
TEST_F(ViewerTest, SteppingAddsNothingToTheRecentListsOpeningDoes) {
    const QString a = AddPicture(QStringLiteral("a.png"));
    const QString b = AddPicture(QStringLiteral("b.png"));
    auto window = Start(a);
    ASSERT_TRUE(window);
    const QString files = window->RecentFilesIni();
    EXPECT_EQ(IniReadValue(files, QStringLiteral("RecentFiles"), QStringLiteral("rFile0")), a);
    EXPECT_EQ(IniReadValue(window->RecentFoldersIni(), QStringLiteral("RecentFolders"),
                           QStringLiteral("rFile0")),
              picturesDir.path() + QLatin1Char('/'));
    window->ShowNext();
    EXPECT_EQ(IniReadValue(files, QStringLiteral("RecentFiles"), QStringLiteral("rFile0")), a);
    // The queued answer is returned by the next file dialog, so mnuOpen_Click opens b without user
    // input.
    dialogs.QueueFileDialogAnswer(b);
    window->mnuOpen_Click();
    // Opening b puts it at the top of the list and moves a to the second menu entry. Menu captions
    // begin with their index, as in "0 ".
    EXPECT_EQ(IniReadValue(files, QStringLiteral("RecentFiles"), QStringLiteral("rFile0")), b);
    EXPECT_EQ(window->Menus().Action(QStringLiteral("mnuRecent(1)"))->data().toString(), a);
    EXPECT_TRUE(window->Menus()
                    .Action(QStringLiteral("mnuRecent(0)"))
                    ->text()
                    .startsWith(QStringLiteral("0 ")));
}

// An empty list shows a single disabled "Empty" entry. Clearing deletes only the recent-files ini
// and restores that entry, while the recent-folders ini stays.
TEST_F(ViewerTest, RecentMenusShowEmptyAndClear) {
    auto window = Start(QString());
    ASSERT_TRUE(window);
    QAction* first = window->Menus().Action(QStringLiteral("mnuRecent(0)"));
    EXPECT_EQ(first->text(), QStringLiteral("Empty"));
    EXPECT_FALSE(first->isEnabled());
    const QString a = AddPicture(QStringLiteral("a.png"));
    window->OpenFile(a);
    EXPECT_TRUE(first->isEnabled());
    window->Menus().Action(QStringLiteral("mnuClearRecentList"))->trigger();
    EXPECT_FALSE(QFile::exists(window->RecentFilesIni()));
    EXPECT_EQ(first->text(), QStringLiteral("Empty"));
    EXPECT_TRUE(QFile::exists(window->RecentFoldersIni()));
}

// A recent folder that holds only a text file gets the message and opens nothing. An entry for the
// pictures folder, added afterwards, is found at index 0 and opens z.png.
TEST_F(ViewerTest, FolderEntryWithoutSupportedFiles) {
    QTemporaryDir empty;
    QFile text(empty.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.close();
    auto window = Start(QString());
    ASSERT_TRUE(window);
    AddRecentEntry(window->RecentFoldersIni(), QStringLiteral("RecentFolders"),
                   empty.path() + QLatin1Char('/'));
    // LoadRecentMenu rebuilds the menu from the ini, so entries written directly by AddRecentEntry
    // show only after it runs.
    window->LoadRecentMenu();
    window->mnuRecentFolders_Click(0);
    EXPECT_EQ(dialogs.MsgBoxTexts().last(),
              QStringLiteral("Folder does not contain any supported files!"));

    const QString pic = AddPicture(QStringLiteral("z.png"));
    AddRecentEntry(window->RecentFoldersIni(), QStringLiteral("RecentFolders"),
                   picturesDir.path() + QLatin1Char('/'));
    window->LoadRecentMenu();
    window->mnuRecentFolders_Click(0);
    EXPECT_EQ(window->Picture()->CurrentFile(), pic);
}

// A 4000 x 3000 picture, larger than the window, turns zoom-to-window on. A 30 x 20 picture turns
// it off again and shows at natural size, zoomed from the original.
TEST_F(ViewerTest, AutomaticZoomFitsLargePicturesAndShowsSmallOnesAtNaturalSize) {
    const QString big = AddPicture(QStringLiteral("big.png"), 4000, 3000);
    auto window = Start(big);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->IsChecked(QStringLiteral("mnuZoomWindow")));
    EXPECT_FALSE(window->Picture()->ZoomFromOriginal());
    const QString small = AddPicture(QStringLiteral("small.png"), 30, 20);
    window->OpenFile(small);
    EXPECT_FALSE(window->IsChecked(QStringLiteral("mnuZoomWindow")));
    EXPECT_TRUE(window->Picture()->ZoomFromOriginal());
}

} // namespace
} // namespace orv::viewer

namespace orv::viewer {
namespace {

using testing::ViewerTest;

// With a 60 ms interval three steps come quickly. Starting on a, the show loads b, c and then a
// again, so it wraps.
TEST_F(ViewerTest, SlideShowVisitsTheFolderInTurnAndWraps) {
    const QString a = AddPicture(QStringLiteral("a.png"));
    const QString b = AddPicture(QStringLiteral("b.png"));
    const QString c = AddPicture(QStringLiteral("c.png"));
    auto window = Start(a);
    ASSERT_TRUE(window);
    window->SetSlideInterval(60);
    QSignalSpy loads(window->Picture(), &OrvPicture::LoadImage);
    // Space toggles the show; the menu text and the play tooltip follow its state.
    QTest::keyClick(window.get(), Qt::Key_Space);
    EXPECT_TRUE(window->SlideShowRunning());
    EXPECT_EQ(window->Menus().Action(QStringLiteral("mnuStartSlideShow"))->text(),
              QStringLiteral("Stop"));
    EXPECT_EQ(window->ToolbarButton(QStringLiteral("play"))->toolTip(),
              QStringLiteral("Stop Slide Show"));
    // Each wait allows up to 2 s for one more load, and the loop ends once three have come.
    while (loads.count() < 3) {
        ASSERT_TRUE(loads.wait(2000));
    }
    EXPECT_EQ(loads.at(0).at(0).toString(), b);
    EXPECT_EQ(loads.at(1).at(0).toString(), c);
    EXPECT_EQ(loads.at(2).at(0).toString(), a);
    QTest::keyClick(window.get(), Qt::Key_Space);
    EXPECT_FALSE(window->SlideShowRunning());
    EXPECT_EQ(window->Menus().Action(QStringLiteral("mnuStartSlideShow"))->text(),
              QStringLiteral("Start"));
    // Stopping also stops the timer, so no step fires afterwards.
    EXPECT_FALSE(window->SlideTimer().isActive());
    // The show adds nothing to the recent files.
    EXPECT_EQ(IniReadValue(window->RecentFilesIni(), QStringLiteral("RecentFiles"),
                           QStringLiteral("rFile1")),
              QString());
}

// A manual step during a show restarts the timer with the full interval.
TEST_F(ViewerTest, ManualStepRestartsTheSlideTimer) {
    AddPicture(QStringLiteral("a.png"));
    const QString b = AddPicture(QStringLiteral("b.png"));
    auto window = Start(b);
    ASSERT_TRUE(window);
    window->SetSlideInterval(5000);
    window->mnuStartSlideShow_Click();
    // A timer about to run out stands for one that has been running for a while.
    window->SlideTimer().start(100);
    window->ShowNext();
    EXPECT_EQ(window->SlideTimer().interval(), 5000);
    EXPECT_GT(window->SlideTimer().remainingTime(), 1000);
}

// Starting a show with no files gives the message and leaves the show off.
TEST_F(ViewerTest, SlideShowOnAnEmptyListIsRefused) {
    auto window = Start(QString());
    ASSERT_TRUE(window);
    window->mnuStartSlideShow_Click();
    EXPECT_EQ(dialogs.MsgBoxTexts(),
              QStringList{QStringLiteral("There is no files in the selected folder.")});
    EXPECT_FALSE(window->SlideShowRunning());
}

} // namespace
} // namespace orv::viewer
