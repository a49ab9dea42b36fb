// The main window's layout, full screen, zoom and scrolling, wheel and drops.

#include "ViewerFixture.h"
#include "viewer/widgets/Ebutton.h"
#include "viewer/widgets/line3d.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMimeData>
#include <QResizeEvent>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QUrl>
#include <QWheelEvent>

namespace orv::viewer {
namespace {

using testing::ViewerTest;

// The widget's rectangle in the window's coordinates.
QRect InWindow(const QWidget* window, const QWidget* widget) {
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// Sent to the window: a wheel event the system delivers to the picture comes on to the window,
// as the picture does not take it, but one sent by hand stays where it is sent.
void SendWheel(QWidget* target, int distance) {
    // The wheel point is the target's centre in its own coordinates, and the global position is
    // mapped from that same point so the two always agree.
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    // The angle delta is (0, distance) with no pixel delta; the tests pass 120 and -120, one notch
    // either way of a standard wheel.
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, distance), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent delivers the event synchronously, so the caller can read the new zoom as soon as
    // this returns.
    QApplication::sendEvent(target, &wheel);
}

// The window is 700 by 500 with a 20 by 10 picture, so the layout can be checked against fixed
// numbers and neither bar needs to be enabled.
TEST_F(ViewerTest, LayoutWithAndWithoutTheToolbar) {
    auto window = Start(AddPicture(QStringLiteral("a.png"), 20, 10));
    ASSERT_TRUE(window);
    window->resize(700, 500);
    // Processing events lets the resize run the layout before any rectangle is read.
    QApplication::processEvents();
    const QRect toolbar = InWindow(window.get(), window->Toolbar1());
    const QRect status = InWindow(window.get(), window->statusBar());
    const QRect picture = InWindow(window.get(), window->Picture());
    const QRect line = InWindow(window.get(), window->tlb());
    const QRect hs = InWindow(window.get(), window->HS());
    const QRect vs = InWindow(window.get(), window->VS());
    // The thin line sits directly under the toolbar, spans the full 700 pixels and is 2 pixels
    // high.
    EXPECT_EQ(line, QRect(0, toolbar.bottom() + 1, 700, 2));
    // The picture starts under the line and is 700 - 17 = 683 wide, leaving a 17-pixel column for
    // the vertical bar; its bottom stops 17 pixels above the status bar to leave room for the
    // horizontal bar.
    EXPECT_EQ(picture,
              QRect(0, line.bottom() + 1, 700 - 17, status.top() - 17 - line.bottom() - 1));
    // The horizontal bar fills the 17-pixel strip under the picture, with the picture's width of
    // 683; the vertical bar fills the column from x 683 to 699, starting level with the picture's
    // top.
    EXPECT_EQ(hs, QRect(0, picture.bottom() + 1, 683, 17));
    EXPECT_EQ(vs.left(), 683);
    EXPECT_EQ(vs.top(), picture.top());
    EXPECT_EQ(vs.width(), 17);
    EXPECT_FALSE(window->HS()->Enabled()); // a small picture needs no bars
    EXPECT_FALSE(window->VS()->Enabled());

    // The menu action hides the toolbar, and the processed events let the layout move everything
    // up.
    window->Menus().Action(QStringLiteral("mnuHideToolbar"))->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(window->Toolbar1()->isHidden());
    EXPECT_TRUE(window->tlb()->isHidden());
    // With the toolbar and its line gone, the picture starts at y 0 and its height is still the
    // space above the horizontal bar.
    EXPECT_EQ(InWindow(window.get(), window->Picture()), QRect(0, 0, 683, status.top() - 17));
    EXPECT_EQ(InWindow(window.get(), window->VS()).top(), 0);
}

TEST_F(ViewerTest, TheWindowKeepsItsMinimumSize) {
    auto window = Start(AddPicture(QStringLiteral("a.png")));
    ASSERT_TRUE(window);
    // Asking for 100 by 50 is refused: the window stays at its minimum of 320 by 150.
    window->resize(100, 50);
    QApplication::processEvents();
    EXPECT_EQ(window->width(), 320);
    EXPECT_EQ(window->height(), 150);
}

TEST_F(ViewerTest, FullScreenRestoresAMaximisedWindowAndItsNormalPlacement) {
    auto window = Start(AddPicture(QStringLiteral("a.png"), 20, 10));
    ASSERT_TRUE(window);
    window->setGeometry(40, 50, 600, 400);
    QApplication::processEvents();
    // The geometry is read before maximising so that the test can later check that full screen
    // keeps the normal placement.
    const QRect normal = window->geometry();
    window->showMaximized();
    QApplication::processEvents();

    // Alt+Return switches to full screen from the keyboard.
    QTest::keyClick(window.get(), Qt::Key_Return, Qt::AltModifier);
    EXPECT_TRUE(window->FullScreenOn());
    EXPECT_TRUE(window->isFullScreen());
    EXPECT_TRUE(window->IsChecked(QStringLiteral("mnuFullScreen")));
    EXPECT_TRUE(window->Toolbar1()->isHidden());
    EXPECT_TRUE(window->statusBar()->isHidden());
    EXPECT_TRUE(window->HS()->isHidden() && window->VS()->isHidden());
    // Toolbar, status bar and both bars are hidden, so the picture covers the whole window
    // rectangle.
    EXPECT_EQ(InWindow(window.get(), window->Picture()), window->rect());
    // The cursor timer runs while in full screen, and the pointer is replaced by a blank cursor
    // across the whole application.
    EXPECT_TRUE(window->CursorTimer().isActive());
    EXPECT_TRUE(window->CursorHidden());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BlankCursor);
    // The info bar shows the picture's line along the bottom edge.
    EXPECT_FALSE(window->picInfo()->isHidden());
    // The info bar's bottom edge lies on the window's bottom edge.
    EXPECT_EQ(InWindow(window.get(), window->picInfo()).bottom(), window->rect().bottom());
    // With one picture in the folder, the info text starts with its position "[1/1]".
    EXPECT_TRUE(window->InfoBarText().startsWith(QStringLiteral("[1/1]")));

    // "Hide Toolbar" in full screen takes effect only when full screen ends.
    window->Menus().Action(QStringLiteral("mnuHideToolbar"))->trigger();
    EXPECT_TRUE(window->Toolbar1()->isHidden());

    // The same menu action leaves full screen again.
    window->Menus().Action(QStringLiteral("mnuFullScreen"))->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(window->FullScreenOn());
    EXPECT_FALSE(window->IsChecked(QStringLiteral("mnuFullScreen")));
    // Leaving full screen gives back the maximised state, and the normal geometry saved at the
    // start is still the one from before.
    EXPECT_TRUE(window->isMaximized());
    EXPECT_EQ(window->normalGeometry(), normal);
    EXPECT_FALSE(window->CursorTimer().isActive());
    // No override cursor is left on the stack, so the blank pointer does not outlive full screen.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(window->picInfo()->isHidden());
    // The hide-toolbar choice made during full screen takes effect now, while the status bar comes
    // back.
    EXPECT_TRUE(window->Toolbar1()->isHidden());
    EXPECT_FALSE(window->statusBar()->isHidden());

    // Asking twice to leave a full screen that is not on must leave the normal, unmaximised
    // placement unchanged.
    window->showNormal();
    window->setGeometry(normal);
    QApplication::processEvents();
    window->ToggleFullscreen(false, false);
    window->ToggleFullscreen(false, false);
    QApplication::processEvents();
    EXPECT_FALSE(window->isMaximized());
    EXPECT_EQ(window->geometry(), normal);
}

// Asking for full screen twice must not overwrite the saved placement with the full-screen
// geometry; leaving it must restore the 600 by 400 window at 40, 50.
TEST_F(ViewerTest, FullScreenForcedTwiceStillRestoresThePlacementFromBefore) {
    auto window = Start(AddPicture(QStringLiteral("a.png"), 20, 10));
    ASSERT_TRUE(window);
    window->setGeometry(40, 50, 600, 400);
    QApplication::processEvents();
    const QRect normal = window->geometry();
    window->ToggleFullscreen(true, false);
    window->ToggleFullscreen(true, false);
    EXPECT_TRUE(window->FullScreenOn());
    window->ToggleFullscreen(false, false);
    QApplication::processEvents();
    EXPECT_FALSE(window->FullScreenOn());
    EXPECT_EQ(window->geometry(), normal);
}

TEST_F(ViewerTest, FullScreenSwitchStartsInFullScreen) {
    const QString a = AddPicture(QStringLiteral("a.png"), 20, 10);
    // The path is quoted and followed by the "[/fullscreen]" switch block, in the same form as a
    // command line.
    auto window = Start(QLatin1Char('"') + a + QStringLiteral("\" [/fullscreen]"));
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->FullScreenOn());
    EXPECT_TRUE(window->isFullScreen());
    // Starting straight into full screen must not leave updates switched off, and picHide stays
    // hidden.
    EXPECT_TRUE(window->updatesEnabled());
    EXPECT_TRUE(window->picHide()->isHidden());
    EXPECT_EQ(InWindow(window.get(), window->Picture()), window->rect());
    window->close();
    // Closing the window must also release the blank override cursor.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ViewerTest, FullScreenCursorAndPanelFollowTheMouse) {
    auto window = Start(AddPicture(QStringLiteral("a.png"), 20, 10));
    ASSERT_TRUE(window);
    // A fake clock replaces real time, so each step below moves time by an exact amount instead of
    // waiting.
    int64_t now = 100000;
    window->SetClock([&now] { return now; });
    // The pointer is placed before full screen starts, so the later moves are measured against
    // this point.
    QCursor::setPos(400, 300);
    window->ToggleFullscreen(true, false);
    // The timer logic is tested with the window active, and the assertion makes sure that holds.
    QApplication::setActiveWindow(window.get());
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), window.get());
    EXPECT_TRUE(window->CursorHidden());
    EXPECT_TRUE(window->picButtons()->isHidden());

    now += 50;
    QCursor::setPos(410, 290); // under 11 pixels: still hidden
    window->CursorTimer_Timer();
    EXPECT_TRUE(window->CursorHidden());
    now += 50;
    // The move to x 421 reaches the 11-pixel threshold, so the cursor and the button panel come
    // back.
    QCursor::setPos(421, 290);
    window->CursorTimer_Timer();
    EXPECT_FALSE(window->CursorHidden());
    EXPECT_FALSE(window->picButtons()->isHidden());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The button panel is pinned to the window's top-right corner.
    EXPECT_EQ(InWindow(window.get(), window->picButtons()).topRight(), window->rect().topRight());

    // The last move was at 100100; at 103099 the cursor is still shown, and one unit later, 3000
    // after the move, it hides along with the panel.
    now += 2999;
    window->CursorTimer_Timer();
    EXPECT_FALSE(window->CursorHidden());
    now += 1;
    window->CursorTimer_Timer();
    EXPECT_TRUE(window->CursorHidden());
    EXPECT_TRUE(window->picButtons()->isHidden());

    // A hover over the panel keeps both.
    QCursor::setPos(window->picButtons()->mapToGlobal(QPoint(30, 10)));
    // The pointer now rests inside the panel at (30, 10), which shows the cursor again.
    window->CursorTimer_Timer();
    EXPECT_FALSE(window->CursorHidden());
    // Even 10000 units later the cursor stays shown, because the pointer is still over the panel.
    now += 10000;
    window->CursorTimer_Timer();
    EXPECT_FALSE(window->CursorHidden());
}

TEST_F(ViewerTest, NavigationButtonsStepAndRunTheSlideShow) {
    const QString a = AddPicture(QStringLiteral("a.png"));
    const QString b = AddPicture(QStringLiteral("b.png"));
    auto window = Start(a);
    ASSERT_TRUE(window);
    window->ToggleFullscreen(true, false);
    // FakeMouseUp runs a button's click without a real mouse: button 2 steps forward from a to b,
    // and button 0 steps back to a.
    window->cmdNav(2)->FakeMouseUp();
    EXPECT_EQ(window->Picture()->CurrentFile(), b);
    window->cmdNav(0)->FakeMouseUp();
    EXPECT_EQ(window->Picture()->CurrentFile(), a);
    // The play button's image is kept so the test can see it change while the show runs and return
    // once it stops.
    const QImage playing = window->cmdNav(1)->OutPicture();
    window->cmdNav(1)->FakeMouseUp();
    EXPECT_TRUE(window->SlideShowRunning());
    EXPECT_NE(window->cmdNav(1)->OutPicture(), playing);
    window->cmdNav(1)->FakeMouseUp();
    EXPECT_FALSE(window->SlideShowRunning());
    EXPECT_EQ(window->cmdNav(1)->OutPicture(), playing);
}

TEST_F(ViewerTest, EscClosesTheProgramInFullScreen) {
    auto window = Start(AddPicture(QStringLiteral("a.png")));
    ASSERT_TRUE(window);
    window->ToggleFullscreen(true, false);
    // Esc in full screen closes the program rather than just leaving full screen, and the blank
    // cursor must go with it.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A burst gap no test step reaches: the tests end their bursts themselves.
constexpr int kNoQuietGap = 600000;

TEST_F(ViewerTest, FastResizeShowsOnlyTheBackgroundUntilTheDragEnds) {
    auto window = Start(AddPicture(QStringLiteral("a.png"), 20, 10));
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->IsChecked(QStringLiteral("mnuFastWindowSizing")));
    const int zoomType = window->Picture()->ZoomType();
    // With this gap a burst never ends by itself; the test ends each burst with EndBurst, starting
    // with whatever the start-up left behind.
    window->SUBCLASS().SetBurstGap(kNoQuietGap);
    window->SUBCLASS().EndBurst();
    window->resize(600, 400);
    QApplication::processEvents();
    EXPECT_FALSE(window->Sizing()); // a single resize is no drag
    // Ending the burst here makes the next two resizes start a fresh one.
    window->SUBCLASS().EndBurst();

    // Two resizes in one burst count as a drag: Sizing turns on and the zoom type drops to 3.
    window->resize(610, 410);
    window->resize(620, 420);
    QApplication::processEvents();
    EXPECT_TRUE(window->Sizing());
    EXPECT_EQ(window->Picture()->ZoomType(), 3);
    // The casts give the initializer list a single element type; during the drag every part must
    // be hidden, so only the background is painted.
    for (QWidget* part :
         {static_cast<QWidget*>(window->Picture()), static_cast<QWidget*>(window->HS()),
          static_cast<QWidget*>(window->VS()), static_cast<QWidget*>(window->Toolbar1()),
          static_cast<QWidget*>(window->statusBar())}) {
        EXPECT_TRUE(part->isHidden()) << part->objectName().toStdString();
    }
    window->resize(700, 450);
    QApplication::processEvents();
    EXPECT_NE(window->Picture()->width(), 700 - 17); // no layout while dragging

    // Ending the burst runs the layout once for the last size, 700 - 17 = 683, shows the parts
    // again and restores the zoom type read before the drag.
    window->SUBCLASS().EndBurst();
    EXPECT_FALSE(window->Sizing());
    EXPECT_FALSE(window->Picture()->isHidden());
    EXPECT_FALSE(window->Toolbar1()->isHidden());
    EXPECT_EQ(window->Picture()->width(), 700 - 17);
    EXPECT_EQ(window->Picture()->ZoomType(), zoomType);
}

TEST_F(ViewerTest, WithoutFastResizeEverySizeRunsTheLayout) {
    auto window = Start(AddPicture(QStringLiteral("a.png"), 20, 10));
    ASSERT_TRUE(window);
    // Triggering the action toggles the fast-sizing option, so the resizes below run without it.
    window->Menus().Action(QStringLiteral("mnuFastWindowSizing"))->trigger();
    window->SUBCLASS().SetBurstGap(kNoQuietGap);
    window->SUBCLASS().EndBurst();
    window->resize(610, 410);
    window->resize(620, 420);
    QApplication::processEvents();
    // The burst still counts as sizing, but the picture stays visible and is laid out to each new
    // size: 620 - 17 = 603.
    EXPECT_TRUE(window->Sizing());
    EXPECT_FALSE(window->Picture()->isHidden());
    EXPECT_EQ(window->Picture()->width(), 620 - 17);
    window->SUBCLASS().EndBurst();
    EXPECT_FALSE(window->Sizing());
}

TEST_F(ViewerTest, AutomaticZoomInAnEightHundredBySixHundredView) {
    auto window = Start(AddPicture(QStringLiteral("a.png"), 20, 10));
    ASSERT_TRUE(window);
    OrvPicture* picture = window->Picture();
    // The view is sized by hand to 800 by 600, so the fit is checked against known numbers without
    // depending on the window layout.
    picture->resize(800, 600);
    picture->SetPicture(QImage(4000, 3000, QImage::Format_RGB32));
    // The 4000 by 3000 image is larger than the view, so automatic zoom fits it to the window and
    // marks mnuZoomWindow; having the same 4:3 shape, it fills exactly 800 by 600.
    window->SetAutoZoom();
    EXPECT_TRUE(window->IsChecked(QStringLiteral("mnuZoomWindow")));
    EXPECT_EQ(picture->Zoom(), 100);
    EXPECT_EQ(picture->PictureWidth(), 800);
    EXPECT_EQ(picture->PictureHeight(), 600);

    picture->SetPicture(QImage(300, 200, QImage::Format_RGB32));
    // A 300 by 200 image already fits, so it is shown at its own size and the fit-to-window mark
    // is cleared.
    window->SetAutoZoom();
    EXPECT_FALSE(window->IsChecked(QStringLiteral("mnuZoomWindow")));
    EXPECT_EQ(picture->PictureWidth(), 300);
    EXPECT_EQ(picture->PictureHeight(), 200);
}

TEST_F(ViewerTest, ZoomMarksFollowTheMenuAndTheWheel) {
    auto window = Start(AddPicture(QStringLiteral("a.png"), 70, 40));
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->Picture()->ZoomFromOriginal());
    // Preset 1 gives 500 percent, making the 70 by 40 picture 350 pixels wide.
    window->Menus().Action(QStringLiteral("mnuZoomIndex(1)"))->trigger();
    EXPECT_EQ(window->Picture()->Zoom(), 500);
    EXPECT_TRUE(window->IsChecked(QStringLiteral("mnuZoomIndex(1)")));
    EXPECT_FALSE(window->IsChecked(QStringLiteral("mnuZoomCustom")));
    // 350 pixels wide: a step of 7.
    SendWheel(window.get(), 120);
    EXPECT_EQ(window->Picture()->Zoom(), 493);
    EXPECT_FALSE(window->IsChecked(QStringLiteral("mnuZoomIndex(1)")));
    EXPECT_TRUE(window->IsChecked(QStringLiteral("mnuZoomCustom")));
    SendWheel(window.get(), -120);
    EXPECT_EQ(window->Picture()->Zoom(), 500);
}

TEST_F(ViewerTest, TheWheelStaysWithinOneAndAThousandPercent) {
    auto window = Start(AddPicture(QStringLiteral("a.png"), 3, 2));
    ASSERT_TRUE(window);
    // From 2 percent, a step down would pass 1, so the value is held at 1, and a further notch
    // does not move it.
    window->Picture()->SetZoom(2);
    SendWheel(window.get(), 120);
    EXPECT_EQ(window->Picture()->Zoom(), 1);
    SendWheel(window.get(), 120);
    EXPECT_EQ(window->Picture()->Zoom(), 1);
    // From 999 percent the step up is held at 1000, and a further notch stays there.
    window->Picture()->SetZoom(999);
    SendWheel(window.get(), -120);
    EXPECT_EQ(window->Picture()->Zoom(), 1000);
    SendWheel(window.get(), -120);
    EXPECT_EQ(window->Picture()->Zoom(), 1000);
}

TEST_F(ViewerTest, BarsComeWithZoomAndTheArrowKeysScrollToMax) {
    auto window = Start(AddPicture(QStringLiteral("a.png"), 100, 80));
    ASSERT_TRUE(window);
    OrvPicture* picture = window->Picture();
    orv::ScrollBar* hs = window->HS();
    EXPECT_FALSE(hs->Enabled());
    // Preset 0 enlarges the 100 by 80 picture beyond the view, so both bars become enabled.
    window->Menus().Action(QStringLiteral("mnuZoomIndex(0)"))->trigger();
    ASSERT_TRUE(hs->Enabled());
    EXPECT_TRUE(window->VS()->Enabled());
    // The bar's range covers the part of the scaled picture that does not fit in the view.
    EXPECT_EQ(hs->Max(), picture->PictureWidth() - picture->width());
    EXPECT_EQ(hs->LargeChange(), 20);
    EXPECT_EQ(hs->Value(), hs->Max() / 2); // centred: offset 0

    // Holding the right arrow starts the repeater on a precise timer instead of scrolling once per
    // key event.
    QTest::keyPress(picture, Qt::Key_Right);
    EXPECT_TRUE(window->OffsetRepeater().isActive());
    EXPECT_EQ(window->OffsetRepeater().timerType(), Qt::PreciseTimer);
    int32_t previous = hs->Value();
    // Each tick moves the bar by 10 and the picture's offset follows as Max / 2 - Value; the zoom
    // drops to the fast type 3 and the HQ timer is armed.
    window->OffsetRepeater_Timer();
    EXPECT_EQ(hs->Value(), previous + 10);
    EXPECT_EQ(picture->OffsetX(), hs->Max() / 2 - hs->Value());
    EXPECT_EQ(picture->ZoomType(), 3); // fast while scrolling
    EXPECT_TRUE(window->HQTimer().isActive());
    // The loop is capped at 1000 ticks; each tick adds 10 but stops at Max, so at a value of 990
    // with a Max of 995 the next tick gives 995.
    for (int i = 0; i < 1000 && hs->Value() < hs->Max(); ++i) {
        previous = hs->Value();
        window->OffsetRepeater_Timer();
        EXPECT_EQ(hs->Value(), std::min(previous + 10, hs->Max()));
    }
    EXPECT_EQ(hs->Value(), hs->Max());
    // A tick at Max leaves the value at Max.
    window->OffsetRepeater_Timer();
    EXPECT_EQ(hs->Value(), hs->Max());
    // An auto-repeated release does not stop it; letting the key go does.
    QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(picture, &repeat);
    EXPECT_TRUE(window->OffsetRepeater().isActive());
    QTest::keyRelease(picture, Qt::Key_Right);
    EXPECT_FALSE(window->OffsetRepeater().isActive());
    EXPECT_EQ(window->ScrollDirection(), -1);

    // The HQ timer's tick brings back the quality zoom type 4 once scrolling has stopped.
    window->HQTimer_Timer();
    EXPECT_EQ(picture->ZoomType(), 4);

    // A click on the bar's arrow moves the picture the other way.
    hs->PushSmallChange(false);
    EXPECT_EQ(hs->Value(), hs->Max() - 5);
    EXPECT_EQ(picture->OffsetX(), hs->Max() / 2 - hs->Value());
    EXPECT_EQ(picture->ZoomType(), 3);

    // Dragging the picture moves the bars with it.
    picture->Offset(0, 0);
    EXPECT_EQ(hs->Value(), hs->Max() / 2);
}

TEST_F(ViewerTest, SetBackgroundColorThroughTheDialog) {
    auto window = Start(AddPicture(QStringLiteral("a.png")));
    ASSERT_TRUE(window);
    const uint32_t before = window->BackColor();
    // The answer -1 leaves the colour unchanged; the dialog is still called once, with the current
    // colour in the first custom slot and no flags.
    dialogs.QueueColorAnswer(-1);
    window->Menus().Action(QStringLiteral("mnuSetBackcolor"))->trigger();
    EXPECT_EQ(window->BackColor(), before);
    ASSERT_EQ(dialogs.Calls().size(), 1);
    EXPECT_EQ(dialogs.Calls().at(0).kind, DialogCall::Kind::ChooseColor);
    EXPECT_EQ(dialogs.Calls().at(0).colours.CustomColours[0], static_cast<int32_t>(before));
    EXPECT_EQ(dialogs.Calls().at(0).flags, 0);

    // A chosen colour is stored on the window and passed to the picture.
    dialogs.QueueColorAnswer(0x0000FF);
    window->Menus().Action(QStringLiteral("mnuSetBackcolor"))->trigger();
    EXPECT_EQ(window->BackColor(), 0x0000FFu);
    EXPECT_EQ(window->Picture()->BackColor(), 0x0000FFu);
}

// The caller takes ownership of the returned data; the tests keep it in a unique_ptr, since the
// events only borrow it.
QMimeData* FilesData(const QStringList& paths) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths) {
        urls << QUrl::fromLocalFile(path);
    }
    data->setUrls(urls);
    return data;
}

TEST_F(ViewerTest, DropsOpenTheFirstSupportedFileOnly) {
    const QString a = AddPicture(QStringLiteral("a.png"));
    const QString b = AddPicture(QStringLiteral("b.png"));
    const QString c = AddPicture(QStringLiteral("c.png"));
    const QString notes = picturesDir.filePath(QStringLiteral("notes.txt"));
    // Opening for writing is enough to create the empty text file used as an unsupported entry.
    QFile(notes).open(QIODevice::WriteOnly);
    auto window = Start(a);
    ASSERT_TRUE(window);

    // Because the list starts with an unsupported file, the drag is refused even though b follows,
    // and a drop sent anyway leaves a open.
    std::unique_ptr<QMimeData> text(FilesData({notes, b}));
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, text.get(),
                            Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &refused);
    EXPECT_FALSE(refused.isAccepted());
    QDropEvent textDrop(QPointF(5, 5), Qt::CopyAction, text.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &textDrop);
    EXPECT_EQ(window->Picture()->CurrentFile(), a);

    // With every file supported, the drag is accepted as a copy even though a move is offered too,
    // and the drop opens only the first file, c.
    std::unique_ptr<QMimeData> three(FilesData({c, b, a}));
    QDragEnterEvent accepted(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, three.get(),
                             Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &accepted);
    EXPECT_TRUE(accepted.isAccepted());
    EXPECT_EQ(accepted.dropAction(), Qt::CopyAction);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, three.get(), Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(window.get(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(window->Picture()->CurrentFile(), c);

    // Onto the picture: the same handlers.
    std::unique_ptr<QMimeData> one(FilesData({b}));
    QDragEnterEvent overPicture(QPoint(5, 5), Qt::CopyAction, one.get(), Qt::LeftButton,
                                Qt::NoModifier);
    QApplication::sendEvent(window->Picture(), &overPicture);
    EXPECT_TRUE(overPicture.isAccepted());
    QDropEvent onPicture(QPointF(5, 5), Qt::CopyAction, one.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window->Picture(), &onPicture);
    EXPECT_EQ(window->Picture()->CurrentFile(), b);
}

} // namespace
} // namespace orv::viewer
