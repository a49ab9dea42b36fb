// The window-free parts of the main window's layout, scrolling, cursor hiding and outside
// commands.

#include "viewer/CursorIdle.h"
#include "viewer/OutsideCommands.h"
#include "viewer/ScrollMath.h"
#include "viewer/WindowLayout.h"

#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace orv::viewer {
namespace {

// Metrics shared by the layout tests for an 800 x 600 client. toolbarVisible is left at its
// default, which the first test shows gives the with-toolbar case.
LayoutMetrics Normal800x600() {
    LayoutMetrics m;
    m.clientWidth = 800;
    m.clientHeight = 600;
    m.toolbarHeight = 26;
    m.lineHeight = 2;
    m.vsWidth = 17;
    m.hsHeight = 17;
    m.statusHeight = 20;
    m.buttonsWidth = 74;
    m.buttonsHeight = 26;
    m.procHeight = 20;
    m.infoHeight = 17;
    return m;
}

TEST(WindowLayout, WithToolbarThePictureStartsUnderTheLine) {
    const WindowLayout l = ComputeWindowLayout(Normal800x600());
    EXPECT_EQ(l.layoutCase, LayoutCase::WithToolbar);
    // The picture starts at 28, below the 26-pixel toolbar and the 2-pixel line; its width is 800
    // − 17 = 783 for the vertical bar, and its height is 600 − 65 = 535.
    EXPECT_EQ(l.picture, QRect(0, 28, 783, 600 - (26 + 17 + 20 + 2)));
    EXPECT_EQ(l.line, QRect(0, 26, 800, 2));
    EXPECT_EQ(l.hs, QRect(0, 28 + 535, 783, 17));
    EXPECT_EQ(l.vs, QRect(783, 28, 17, 600 - 20 - 17 - 26));
    // The status area sits at 600 − 20 = 580, the full client width.
    EXPECT_EQ(l.proc, QRect(0, 580, 800, 20));
    // The bars meet the status bar: nothing of the client is left uncovered below them.
    EXPECT_EQ(l.hs.bottom() + 1, l.proc.top());
}

TEST(WindowLayout, WithoutToolbarThePictureStartsAtTheTopEdge) {
    LayoutMetrics m = Normal800x600();
    m.toolbarVisible = false;
    const WindowLayout l = ComputeWindowLayout(m);
    EXPECT_EQ(l.layoutCase, LayoutCase::WithoutToolbar);
    // Without the toolbar there is no line, so the picture starts at 0 and is 783 wide and 600 −
    // 17 − 20 = 563 high.
    EXPECT_EQ(l.picture, QRect(0, 0, 783, 600 - 17 - 20));
    EXPECT_TRUE(l.line.isNull());
    EXPECT_EQ(l.vs, QRect(783, 0, 17, 563));
    EXPECT_EQ(l.hs, QRect(0, 563, 783, 17));
}

TEST(WindowLayout, FullScreenAndStartUp) {
    LayoutMetrics m = Normal800x600();
    m.fullScreen = true;
    WindowLayout l = ComputeWindowLayout(m);
    // Full screen gives the picture the whole client and shows no scroll bars.
    EXPECT_EQ(l.picture, QRect(0, 0, 800, 600));
    // The button panel is placed top right at 800 − 74 = 726.
    EXPECT_EQ(l.buttons, QRect(726, 0, 74, 26));
    EXPECT_EQ(l.proc, QRect(0, 580, 800, 20));
    // The info line is placed at 600 − 17 = 583, so it overlaps the lower part of the 20-pixel
    // status area that starts at 580.
    EXPECT_EQ(l.info, QRect(0, 583, 800, 17));
    EXPECT_TRUE(l.hs.isNull() && l.vs.isNull());

    m.fullScreen = false;
    m.startupLock = true;
    l = ComputeWindowLayout(m);
    // With the startup lock, a cover fills the client and no picture rectangle is given.
    EXPECT_EQ(l.layoutCase, LayoutCase::Starting);
    EXPECT_EQ(l.cover, QRect(0, 0, 800, 600));
    EXPECT_TRUE(l.picture.isNull());
}

// The cases fit value = range / 2 − offset with integer halving: 201 / 2 = 100, so an offset of 0
// gives 100, and the value 201 maps back to the offset 100 − 201 = −101.
TEST(ScrollMath, BarValueAndOffsetMeetInTheMiddle) {
    EXPECT_EQ(BarValueForOffset(201, 0), 100);
    EXPECT_EQ(BarValueForOffset(200, 100), 0);
    EXPECT_EQ(BarValueForOffset(200, -100), 200);
    EXPECT_EQ(OffsetForBarValue(201, 201), -101);
    // The conversion back and forth is exact for values across the whole range 0 to 201.
    for (int v : {0, 7, 100, 201}) {
        EXPECT_EQ(BarValueForOffset(201, OffsetForBarValue(201, v)), v);
    }
}

// An arrow step moves by 10 and is held within 0 and max.
TEST(ScrollMath, ArrowStepsStopAtTheEnds) {
    struct Case {
        int32_t value, max;
        bool forward;
        int32_t expected;
    };
    const Case cases[] = {{0, 95, true, 10},
                          {90, 95, true, 95},
                          {95, 95, true, 95},
                          {15, 95, false, 5},
                          {5, 95, false, 0},
                          {0, 95, false, 0},
                          {2147483640, 2147483647, true, 2147483647}};
    for (const Case& c : cases) {
        EXPECT_EQ(ArrowScrollValue(c.value, c.max, c.forward), c.expected)
            << c.value << (c.forward ? " +" : " -");
    }
}

TEST(ScrollMath, WheelStepsAndLimits) {
    // The cases fit a step of the width divided by 50, rounded half to even and never below 1: 350
    // gives 7, 125 gives 2.5 and then 2, 175 gives 3.5 and then 4, and 3 gives 1.
    EXPECT_EQ(WheelZoomStep(350), 7);
    EXPECT_EQ(WheelZoomStep(125), 2); // 2.5 rounds to even
    EXPECT_EQ(WheelZoomStep(175), 4); // 3.5 rounds to even
    EXPECT_EQ(WheelZoomStep(3), 1);   // a very narrow picture still moves by 1
    EXPECT_EQ(WheelZoomStep(0), 1);
    // A positive delta lowers the zoom by the step (500 − 7 = 493), a negative one raises it, and
    // the result stays within 1 and 1000.
    EXPECT_EQ(WheelZoom(500, 120, 350), 493);
    EXPECT_EQ(WheelZoom(500, -120, 350), 507);
    EXPECT_EQ(WheelZoom(3, 120, 350), 1);
    EXPECT_EQ(WheelZoom(998, -120, 350), 1000);
    // With a width of 2000000 the step is 40000, yet both ends still hold at 1000 and 1.
    EXPECT_EQ(WheelZoom(1000, -120, 2000000), 1000);
    EXPECT_EQ(WheelZoom(1, 120, 2000000), 1);
    EXPECT_EQ(WheelZoom(42, 0, 350), 42);
}

// Start hides the cursor at once. A hide comes exactly 3000 ms after the last activity: shown at
// 10150, still shown at 13149, hidden at 13150.
TEST(CursorIdle, HidesAfterThreeStillSecondsAndComesBackOnAnElevenPixelMove) {
    CursorIdle idle;
    idle.Start(10000, {100, 100});
    EXPECT_TRUE(idle.Hidden());
    EXPECT_EQ(idle.Tick(10050, {100, 100}, false), CursorIdle::Change::None);
    // A move under 11 pixels in both directions is no activity.
    EXPECT_EQ(idle.Tick(10100, {110, 90}, false), CursorIdle::Change::None);
    EXPECT_EQ(idle.Tick(10150, {121, 90}, false), CursorIdle::Change::Show);
    EXPECT_FALSE(idle.Hidden());
    EXPECT_EQ(idle.Tick(13149, {121, 90}, false), CursorIdle::Change::None);
    EXPECT_EQ(idle.Tick(13150, {121, 90}, false), CursorIdle::Change::Hide);
    // A move of 11 pixels in y, from 90 to 101, counts as activity again.
    EXPECT_EQ(idle.Tick(13200, {121, 101}, false), CursorIdle::Change::Show);
    // Busy (over the panel, another window in front, the menu open) keeps it shown.
    EXPECT_EQ(idle.Tick(20000, {121, 101}, true), CursorIdle::Change::None);
    // The busy tick at 20000 restarts the count, so the hide comes at 23000 and not at 22999.
    EXPECT_EQ(idle.Tick(22999, {121, 101}, false), CursorIdle::Change::None);
    EXPECT_EQ(idle.Tick(23000, {121, 101}, false), CursorIdle::Change::Hide);
}

TEST(CursorIdle, OverThePanelInTheTopRightCorner) {
    const QRect panel(726, 0, 74, 26);
    // The panel's left edge at x = 726 does not count as over it, although the QRect contains that
    // column; y = 26 lies below the 26-pixel-high panel.
    EXPECT_TRUE(CursorIdle::OverPanel({727, 25}, panel));
    EXPECT_FALSE(CursorIdle::OverPanel({726, 10}, panel));
    EXPECT_FALSE(CursorIdle::OverPanel({790, 26}, panel));
}

// The extension is looked up as text inside the pattern, without regard to case: "jp" is found
// within "*.jpg", and a name without an extension passes too. Only the last path component counts,
// so "p.png" as a folder does not make notes.txt supported.
TEST(OutsideCommands, SupportedFileIsAContainmentTestOnThePattern) {
    const QString pattern = QStringLiteral("*.jpg;*.png;*.tif");
    EXPECT_TRUE(IsSupportedFile(QStringLiteral("/p/a.jpg"), pattern));
    EXPECT_TRUE(IsSupportedFile(QStringLiteral("/p/A.JPG"), pattern));
    EXPECT_TRUE(IsSupportedFile(QStringLiteral("/p/a.jp"), pattern));
    EXPECT_TRUE(IsSupportedFile(QStringLiteral("/p/noextension"), pattern));
    EXPECT_FALSE(IsSupportedFile(QStringLiteral("/p/notes.txt"), pattern));
    EXPECT_FALSE(IsSupportedFile(QStringLiteral("/p.png/notes.txt"), pattern));
}

// A raw client of the server, driven without blocking so that the server's event loop runs.
class ServerTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The socket path depends on dir being declared first, and the path contains a space.
    QString path = dir.filePath(QStringLiteral("Orv View.System"));
    // Declared last, so it is destroyed first, which closes the server before the temporary folder
    // is removed.
    OutsideCommandServer server;
};

// Frames a command as a 4-byte big-endian length followed by the text.
QByteArray Message(const QByteArray& text) {
    char header[4];
    qToBigEndian<quint32>(static_cast<quint32>(text.size()), header);
    return QByteArray(header, 4) + text;
}

TEST_F(ServerTest, AcknowledgesThenRaisesExecute) {
    ASSERT_TRUE(server.Listen(path));
    QSignalSpy executed(&server, &OutsideCommandServer::Execute);
    QLocalSocket client;
    client.connectToServer(path);
    ASSERT_TRUE(client.waitForConnected(2000));
    // Sent in two pieces: the server waits for the whole message.
    const QByteArray message = Message("\"/p/a b.jpg\"");
    client.write(message.left(3));
    client.flush();
    client.write(message.mid(3));
    client.flush();
    // The spy's wait runs the event loop, which lets the server read both pieces and raise
    // Execute.
    ASSERT_TRUE(executed.wait(5000));
    EXPECT_EQ(executed.at(0).at(0).toString(), QStringLiteral("\"/p/a b.jpg\""));
    client.waitForReadyRead(2000);
    // The server answers with a single byte of value 1 after the command.
    EXPECT_EQ(client.readAll(), QByteArray(1, '\1'));
}

TEST_F(ServerTest, AnOversizedMessageIsCutOffUnread) {
    ASSERT_TRUE(server.Listen(path));
    QSignalSpy executed(&server, &OutsideCommandServer::Execute);
    QLocalSocket client;
    QSignalSpy closed(&client, &QLocalSocket::disconnected);
    client.connectToServer(path);
    ASSERT_TRUE(client.waitForConnected(2000));
    char header[4];
    // The header announces one byte more than kMaxCommandBytes and no body follows; the server
    // must drop the connection and raise no Execute.
    qToBigEndian<quint32>(kMaxCommandBytes + 1, header);
    client.write(header, 4);
    client.flush();
    ASSERT_TRUE(closed.wait(5000));
    EXPECT_EQ(executed.count(), 0);
}

TEST_F(ServerTest, AStaleSocketIsTakenOverAndALiveOneIsLeftAlone) {
    // A socket file nobody listens on, as a viewer that was killed leaves it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // Must be shorter than sun_path so that a terminating zero remains; the {} initialization
    // zeroes sun_path, and memcpy leaves that zero in place.
    ASSERT_LT(static_cast<size_t>(name.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(path));

    EXPECT_TRUE(server.Listen(path)) << server.ErrorString().toStdString();
    OutsideCommandServer second;
    // A second server on a path that is live must fail, and the first must keep listening.
    EXPECT_FALSE(second.Listen(path));
    EXPECT_TRUE(server.IsListening());
}

} // namespace
} // namespace orv::viewer
