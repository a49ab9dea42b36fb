// The main window's commands reached through keys, the toolbar and the menus.

#include "ViewerFixture.h"
#include "common/core/OrvError.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace orv::viewer {
namespace {

using testing::ViewerTest;

// Flips each colour channel to 255 minus its value, so (200, 100, 50) becomes (55, 155, 205); qRgb
// makes the result opaque. Applying it twice gives the colour back, so a second inversion can be
// detected by the return to the original.
QRgb Inverted(QRgb c) {
    return qRgb(255 - qRed(c), 255 - qGreen(c), 255 - qBlue(c));
}

// Each press is followed by a check. If one press reached the command twice, the picture would be
// inverted twice and the check after the first press would see the original colour instead of the
// inverted one.
TEST_F(ViewerTest, AKeyReachesItsCommandOnceWhetherTheControlHasTheFocusOrNot) {
    const QString a = AddPicture(QStringLiteral("a.png"), 20, 10);
    auto window = Start(a);
    ASSERT_TRUE(window);
    // The colour of pixel (0, 0) before any key; every later check compares against it.
    const QRgb original = window->Picture()->GetPicture().pixel(0, 0);
    // Through the picture control's KeyDown event.
    QTest::keyClick(window->Picture(), Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(window->Picture()->GetPicture().pixel(0, 0), Inverted(original));
    // Through the window.
    QTest::keyClick(window.get(), Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(window->Picture()->GetPicture().pixel(0, 0), original);
    // Ctrl+Alt+I matches nothing: modifiers are compared for equality.
    QTest::keyClick(window.get(), Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(window->Picture()->GetPicture().pixel(0, 0), original);
}

// The picture starts 20 x 10. Ctrl+Right turns it a quarter, so its original width becomes the old
// height, 10. Ctrl+Left turns it back to a width of 20.
TEST_F(ViewerTest, RotateKeysTurnThePicture) {
    auto window = Start(AddPicture(QStringLiteral("a.png"), 20, 10));
    ASSERT_TRUE(window);
    QTest::keyClick(window.get(), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(window->Picture()->OrgPictureWidth(), 10);
    QTest::keyClick(window.get(), Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(window->Picture()->OrgPictureWidth(), 20);
}

TEST_F(ViewerTest, EscClosesTheWindow) {
    auto window = Start(AddPicture(QStringLiteral("a.png")));
    ASSERT_TRUE(window);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    // Closing only hides the window here; the test checks visibility and nothing else.
    EXPECT_FALSE(window->isVisible());
}

TEST_F(ViewerTest, MagnifyButtonSetsHundredPercentAndItsArrowHoldsTheZoomMenu) {
    auto window = Start(AddPicture(QStringLiteral("a.png"), 20, 10));
    ASSERT_TRUE(window);
    // The zoom starts at 250 so that the button click has to change it.
    window->Picture()->SetZoom(250);
    QToolButton* magnify = window->ToolbarButton(QStringLiteral("magnify"));
    magnify->click();
    EXPECT_EQ(window->Picture()->Zoom(), 100);
    // After the click at 100 percent, the zoom menu entry that is checked is mnuZoomIndex(2).
    EXPECT_TRUE(window->IsChecked(QStringLiteral("mnuZoomIndex(2)")));
    EXPECT_EQ(magnify->menu(), window->Menus().Menu(QStringLiteral("mnuZoom")));
    // With MenuButtonPopup, a click on the button's face runs its own action and the arrow part
    // opens the attached menu.
    EXPECT_EQ(magnify->popupMode(), QToolButton::MenuButtonPopup);
}

// The repeat entry stays disabled until a filter has run. Its caption then takes the filter's name
// and keeps it after a repeat.
TEST_F(ViewerTest, RepeatRunsTheLastFilterAgainUnderItsCaption) {
    auto window = Start(AddPicture(QStringLiteral("a.png"), 20, 10));
    ASSERT_TRUE(window);
    QAction* repeat = window->Menus().Action(QStringLiteral("mnuRepeatLastFilter"));
    EXPECT_FALSE(repeat->isEnabled());
    // Counts every ProcessInit the picture emits, so one run of the filter can be measured against
    // the next.
    QSignalSpy inits(window->Picture(), &OrvPicture::ProcessInit);
    window->Menus().Action(QStringLiteral("mnuUnSharp"))->trigger();
    EXPECT_TRUE(repeat->isEnabled());
    EXPECT_EQ(repeat->text(), QStringLiteral("Un-Sharp Comp."));
    // The number of ProcessInit signals one Un-Sharp run emits. It must be above zero, otherwise
    // the doubling check below proves nothing.
    const int afterFirst = inits.count();
    EXPECT_GT(afterFirst, 0);
    QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
    // Ctrl+F must run the same filter once more, so the count doubles; for example 3 signals after
    // the menu run become 6 after the key.
    EXPECT_EQ(inits.count(), 2 * afterFirst);
    EXPECT_EQ(repeat->text(), QStringLiteral("Un-Sharp Comp."));
}

// Automatic zoom is turned off and the zoom is taken from the original, so the zoom values set
// below apply to the picture's real pixels and are not replaced.
TEST_F(ViewerTest, ResampleToZoomRules) {
    auto window = Start(AddPicture(QStringLiteral("a.png"), 20, 10));
    ASSERT_TRUE(window);
    window->Menus().Action(QStringLiteral("mnuAutomaticZoom"))->setChecked(false);
    window->Picture()->SetZoomFromOriginal(true);
    window->Picture()->SetZoom(100);
    QSignalSpy pictures(window->Picture(), &OrvPicture::PictureChanged);
    // At 100 percent the shown size equals the original size, so resampling leaves the width at
    // 20.
    window->mnuResampleToZoom_Click();
    EXPECT_EQ(window->Picture()->OrgPictureWidth(), 20); // shown at natural size: nothing to do
    window->Picture()->SetZoom(200);
    window->mnuResampleToZoom_Click();
    // At 200 percent the 20 x 10 picture is resampled to 40 x 20, and the zoom drops back to 100
    // because the new pixels already have the shown size.
    EXPECT_EQ(window->Picture()->OrgPictureWidth(), 40);
    EXPECT_EQ(window->Picture()->Zoom(), 100);
    window->Picture()->SetZoom(7600); // 3040 x 1520 shown
    window->mnuResampleToZoom_Click();
    // The refusal is read from the last recorded message box, and the picture keeps its 40-pixel
    // width.
    EXPECT_EQ(dialogs.MsgBoxTexts().last(),
              QStringLiteral("Image size cannot exceed 3000 x 3000 pxiels."));
    EXPECT_EQ(window->Picture()->OrgPictureWidth(), 40);
}

TEST_F(ViewerTest, WebSafePaletteFromTheProgramFolder) {
    auto window = Start(AddPicture(QStringLiteral("a.png"), 20, 10));
    ASSERT_TRUE(window);
    // There is no PAL folder beside the program yet, so the first Ctrl+W can only show the loading
    // error.
    QTest::keyClick(window.get(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(dialogs.MsgBoxTexts(), QStringList{QStringLiteral("Error loading palette!")});
    QDir().mkpath(programDir.filePath(QStringLiteral("PAL")));
    // The palette file is copied from the build folder named by ORV_BIN_DIR into the program
    // folder's PAL subfolder, where the command looks for it.
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("ORV_BIN_DIR") + QStringLiteral("/PAL/216ie.pal"),
                            programDir.filePath(QStringLiteral("PAL/216ie.pal"))));
    QTest::keyClick(window.get(), Qt::Key_W, Qt::ControlModifier);
    // The second press must add no message, so the list still holds just the first error.
    EXPECT_EQ(dialogs.MsgBoxTexts().size(), 1);
    const QRgb c = window->Picture()->GetPicture().pixel(5, 5);
    // Each channel of the sampled pixel is checked on its own, and the failing value is printed
    // next to the failure.
    for (int channel : {qRed(c), qGreen(c), qBlue(c)}) {
        EXPECT_EQ(channel % 51, 0) << channel; // web-safe levels are multiples of 51
    }
}

TEST_F(ViewerTest, AnErrorOfTheControlIsShownAndTheProgramGoesOn) {
    auto window = Start(AddPicture(QStringLiteral("a.png"), 20, 10));
    ASSERT_TRUE(window);
    // RunControlCall returns false when the call throws an OrvError. The window shows the error's
    // text, then a line break, then "Code" and the number, and records the box style 16.
    EXPECT_FALSE(window->RunControlCall([] { throw OrvError(5, "Bad size", "OrvPicture"); }));
    EXPECT_EQ(dialogs.MsgBoxTexts().last(), QStringLiteral("Bad size\r\nCode 5"));
    EXPECT_EQ(dialogs.Calls().last().style, 16);
}

} // namespace
} // namespace orv::viewer

namespace orv::viewer {
namespace {

using testing::ViewerTest;

// Counts the context menus that open, closing each at once.
class MenuWatcher : public QObject {
public:
    // The close is queued with a zero-delay timer instead of being called inside the signal. It
    // therefore runs when the event loop next turns, after the menu has finished opening, and the
    // test does not stay inside an open popup.
    explicit MenuWatcher(QMenu* menu) : m_menu(menu) {
        connect(menu, &QMenu::aboutToShow, this, [this] {
            ++shown;
            QTimer::singleShot(0, m_menu, &QMenu::close);
        });
    }
    // How many times the watched menu has started to open; the tests compare it with the number of
    // popups they expect.
    int shown = 0;

private:
    // The watched menu. It is the timer's context object, so a queued close is dropped if the menu
    // is destroyed first.
    QMenu* m_menu;
};

// A plain right click opens the file menu once. A right-button drag of 30 pixels upward changes
// the zoom, and the menu count staying at 1 shows the drag is told apart from a click.
TEST_F(ViewerTest, RightClickOpensTheContextMenuButARightDragZoomDoesNot) {
    auto window = Start(AddPicture(QStringLiteral("a.png"), 20, 10));
    ASSERT_TRUE(window);
    OrvPicture* picture = window->Picture();
    MenuWatcher watcher(window->Menus().FileMenu());
    const QPoint at(picture->width() / 2, picture->height() / 2);

    QTest::mouseClick(picture, Qt::RightButton, Qt::NoModifier, at);
    EXPECT_EQ(watcher.shown, 1);
    // After the menu has closed, ZoomType must be back to 4.
    EXPECT_EQ(picture->ZoomType(), 4); // put back after the menu closed

    const int16_t zoom = picture->Zoom();
    QTest::mousePress(picture, Qt::RightButton, Qt::NoModifier, at);
    // The move event is built by hand. Its own button is none while its held buttons contain the
    // right button, which is the state of a drag in progress.
    QMouseEvent move(QEvent::MouseMove, QPointF(at.x(), at.y() - 30), picture->mapToGlobal(at),
                     Qt::NoButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(picture, &move);
    QTest::mouseRelease(picture, Qt::RightButton, Qt::NoModifier, QPoint(at.x(), at.y() - 30));
    EXPECT_NE(picture->Zoom(), zoom);
    EXPECT_EQ(watcher.shown, 1);
}

// On the window background at (2, 2), a right click opens the file menu without any dialog. A left
// double-click opens one file dialog and opens no menu.
TEST_F(ViewerTest, TheWindowBackgroundOffersTheFileMenuAndTheOpenDialog) {
    auto window = Start(AddPicture(QStringLiteral("a.png"), 20, 10));
    ASSERT_TRUE(window);
    MenuWatcher watcher(window->Menus().FileMenu());
    QTest::mouseClick(window.get(), Qt::RightButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_EQ(watcher.shown, 1);
    EXPECT_TRUE(dialogs.Calls().isEmpty());

    QTest::mouseDClick(window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    ASSERT_EQ(dialogs.Calls().size(), 1);
    EXPECT_EQ(dialogs.Calls()[0].kind, DialogCall::Kind::FileDialog);
    EXPECT_EQ(watcher.shown, 1);
}

} // namespace
} // namespace orv::viewer
