// The Print command of the main window: Ctrl+P and the menu hand the current picture and the
// folder's other pictures to the print dialog; an empty folder list does nothing; a failure
// shows the not-available message only when printing is not possible here.

#include "ViewerFixture.h"
#include "common/core/OrvError.h"
#include "printing/PrintService.h"

#include <QAction>
#include <QApplication>
#include <QTest>

namespace orv::viewer {
namespace {

using testing::ViewerTest;

// Records the lists handed over; fails when told to.
class RecordingPrintService : public printing::PrintService {
public:
    RecordingPrintService() { m_previous = printing::SetPrintService(this); }
    ~RecordingPrintService() override { printing::SetPrintService(m_previous); }

    bool Available() override { return available; }
    void ShowPrintDialog(const QStringList& files, QWidget*) override {
        calls.append(files);
        pointerBusy = QApplication::overrideCursor() != nullptr;
        if (fail) {
            throw OrvError(429, "Cannot create the dialog");
        }
    }

    bool available = true;
    bool fail = false;
    bool pointerBusy = false;
    QList<QStringList> calls;

private:
    printing::PrintService* m_previous = nullptr;
};

TEST_F(ViewerTest, CtrlPHandsTheCurrentPictureFirstThenTheOthers) {
    QStringList pictures;
    for (int i = 1; i <= 10; ++i) {
        pictures << AddPicture(QStringLiteral("p%1.png").arg(i));
    }
    auto window = Start(pictures[4]);
    ASSERT_TRUE(window);
    RecordingPrintService service;
    QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(service.calls.size(), 1);
    QStringList expected = pictures;
    expected.move(4, 0);
    EXPECT_EQ(service.calls[0], expected);
    EXPECT_FALSE(service.pointerBusy);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The menu entry and the toolbar button run the same command.
    window->Menus().Action(QStringLiteral("mnuPrint"))->trigger();
    window->Toolbar1_ButtonClick(QStringLiteral("print"));
    ASSERT_EQ(service.calls.size(), 3);
    EXPECT_EQ(service.calls[1], expected);
    EXPECT_EQ(service.calls[2], expected);

    window->PrintPictures(true);
    EXPECT_EQ(service.calls.last(), QStringList{pictures[4]});
}

TEST_F(ViewerTest, PrintWithAnEmptyFolderListDoesNothing) {
    auto window = Start(QString());
    ASSERT_TRUE(window);
    ASSERT_EQ(window->File1().ListCount(), 0);
    RecordingPrintService service;
    window->mnuPrint_Click();
    EXPECT_TRUE(service.calls.isEmpty());
    EXPECT_TRUE(dialogs.Calls().isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ViewerTest, PrintFailureShowsTheMessageOnlyWhenPrintingIsNotAvailable) {
    auto window = Start(AddPicture(QStringLiteral("a.png")));
    ASSERT_TRUE(window);
    RecordingPrintService service;
    service.fail = true;
    dialogs.ClearCalls();
    window->mnuPrint_Click();
    EXPECT_EQ(service.calls.size(), 1);
    EXPECT_TRUE(dialogs.Calls().isEmpty());

    service.available = false;
    window->mnuPrint_Click();
    EXPECT_EQ(dialogs.MsgBoxTexts(), QStringList{QString::fromLatin1(printing::kTextNotAvailable)});
    EXPECT_EQ(dialogs.Calls()[0].style, kMbExclamation);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
} // namespace orv::viewer
