// The dialog service: the scripted double, the style numbers, and the toolkit message box.

#include "common/DialogService.h"
#include "common/TimerUtil.h"
#include "common/testing/ScriptedDialogService.h"
#include "common/ui/QtDialogService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

namespace orv {
namespace {

// Each test of this fixture holds a ScriptedDialogService as a member, which becomes the current
// service while the test runs (see the nesting test below), so the free dialog functions reach
// m_dialogs. The program title is set so that empty titles resolve to a known text, and it is
// cleared afterwards for the tests that follow.
class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override { SetProgramTitle(QStringLiteral("Orv View")); }
    void TearDown() override { SetProgramTitle(QString()); }
    ScriptedDialogService m_dialogs;
};

// Queued answers come out in order: the first call gets kIdNo and the second gets kIdCancel. The
// style is recorded as the single number its added parts make. An empty title is recorded as the
// program title, and a given title is kept.
TEST_F(DialogsTest, MsgBoxRecordsTheCallAndAnswersFromTheQueue) {
    m_dialogs.QueueMsgBoxAnswer(kIdNo);
    m_dialogs.QueueMsgBoxAnswer(kIdCancel);
    EXPECT_EQ(MsgBox(QStringLiteral("Delete?"), kMbYesNo + kMbQuestion), kIdNo);
    EXPECT_EQ(Dialogs().MsgBox(QStringLiteral("Save?"), kMbYesNoCancel, QStringLiteral("Own")),
              kIdCancel);
    ASSERT_EQ(m_dialogs.Calls().size(), 2);
    const DialogCall& first = m_dialogs.Calls()[0];
    EXPECT_EQ(first.kind, DialogCall::Kind::MsgBox);
    EXPECT_EQ(first.text, QStringLiteral("Delete?"));
    EXPECT_EQ(first.style, 36);
    EXPECT_EQ(first.title, QStringLiteral("Orv View")); // an empty title is the program's
    EXPECT_EQ(m_dialogs.Calls()[1].title, QStringLiteral("Own"));
    EXPECT_EQ(m_dialogs.MsgBoxTexts(),
              (QStringList{QStringLiteral("Delete?"), QStringLiteral("Save?")}));
}

// With nothing queued, the double answers with the button the style makes default. That is the
// first button unless a DefaultButton part picks another. A default past the last button falls
// back to the first, as the OK-only box with DefaultButton2 shows.
TEST_F(DialogsTest, EmptyQueueAnswersWithTheDefaultButton) {
    const std::pair<int32_t, int32_t> cases[] = {
        {kMbOKOnly + kMbCritical, kIdOK},
        {kMbOKCancel, kIdOK},
        {kMbAbortRetryIgnore + kMbDefaultButton3, kIdIgnore},
        {kMbYesNoCancel + kMbDefaultButton3, kIdCancel},
        {kMbYesNo + kMbExclamation, kIdYes},
        {kMbYesNo + kMbDefaultButton2, kIdNo},
        {kMbRetryCancel, kIdRetry},
        {kMbOKOnly + kMbDefaultButton2, kIdOK}, // no second button
    };
    for (const auto& [style, expected] : cases) {
        SCOPED_TRACE(style);
        EXPECT_EQ(MsgBox(QStringLiteral("?"), style), expected);
    }
}

// The Escape answer is Cancel wherever a Cancel button exists, No for Yes/No and OK for an OK-only
// box. MsgBoxButtons and MsgBoxIcon each pull their own part out of a summed style and ignore the
// other parts.
TEST(DialogStyles, EscapeAnswerAndParts) {
    EXPECT_EQ(MsgBoxEscapeAnswer(kMbOKOnly), kIdOK);
    EXPECT_EQ(MsgBoxEscapeAnswer(kMbOKCancel), kIdCancel);
    EXPECT_EQ(MsgBoxEscapeAnswer(kMbYesNo), kIdNo);
    EXPECT_EQ(MsgBoxEscapeAnswer(kMbYesNoCancel + kMbQuestion), kIdCancel);
    EXPECT_EQ(MsgBoxEscapeAnswer(kMbRetryCancel), kIdCancel);
    EXPECT_EQ(MsgBoxButtons(kMbYesNo + kMbInformation + kMbDefaultButton2), kMbYesNo);
    EXPECT_EQ(MsgBoxIcon(kMbYesNo + kMbInformation + kMbDefaultButton2), kMbInformation);
}

// The first queued answer has spaces around it and a filter index of 2. The path comes back
// trimmed and the index is written back through the reference, while the call records the index as
// it was passed (1). The second queued answer is empty, which stands for a cancelled dialog.
TEST_F(DialogsTest, FileDialogRecordsArgumentsAndHandsBackTheFilterIndex) {
    m_dialogs.QueueFileDialogAnswer(QStringLiteral("  /p/a b.png  "), 2);
    m_dialogs.QueueFileDialogAnswer(QString());
    int32_t index = 1;
    EXPECT_EQ(FileDialog(QStringLiteral("JPEG|*.jpg|PNG|*.png"), nullptr, QStringLiteral("/p"),
                         QString(), 0, true, index, QStringLiteral("a")),
              QStringLiteral("/p/a b.png"));
    EXPECT_EQ(index, 2);
    ASSERT_EQ(m_dialogs.Calls().size(), 1);
    const DialogCall& call = m_dialogs.Calls()[0];
    EXPECT_EQ(call.kind, DialogCall::Kind::FileDialog);
    EXPECT_EQ(call.pattern, QStringLiteral("JPEG|*.jpg|PNG|*.png"));
    EXPECT_EQ(call.initialDir, QStringLiteral("/p"));
    EXPECT_EQ(call.title, QStringLiteral("Orv View"));
    EXPECT_TRUE(call.saveDialog);
    EXPECT_EQ(call.filterIndex, 1);
    EXPECT_EQ(call.fileName, QStringLiteral("a"));

    EXPECT_EQ(FileDialog(QStringLiteral("All|*.*"), nullptr, QString(), QStringLiteral("Open"), 0,
                         false, index, QString()),
              QString());
    EXPECT_EQ(index, 2); // a cancelled dialog keeps the index in use
    EXPECT_EQ(FileDialog(QString(), nullptr, QString(), QString(), 0, false, index, QString()),
              QString()); // empty queue: cancelled
}

// An unqueued BrowseFolder returns an empty path. The colour dialog returns the queued colour
// together with the custom colours passed in, unchanged. With nothing queued it returns -1 as the
// colour. Each call records the colours it was given.
TEST_F(DialogsTest, BrowseFolderAndColourDialog) {
    m_dialogs.QueueBrowseFolderAnswer(QStringLiteral("/target"));
    EXPECT_EQ(BrowseFolder(nullptr, QStringLiteral("Copy file to..")), QStringLiteral("/target"));
    EXPECT_EQ(BrowseFolder(nullptr, QString()), QString());
    EXPECT_EQ(m_dialogs.Calls()[0].title, QStringLiteral("Copy file to.."));

    ColourDialogColours colours;
    colours.CustomColours[0] = 0x00123456;
    colours.CustomColours[1] = static_cast<int32_t>(0x8000000F);
    m_dialogs.QueueColorAnswer(0x0000FF00);
    const ColourDialogColours chosen = ChooseColorDialog(nullptr, colours, 0);
    EXPECT_EQ(chosen.Colour, 0x0000FF00);
    EXPECT_EQ(chosen.CustomColours, colours.CustomColours);
    EXPECT_EQ(ChooseColorDialog(nullptr, colours, 0).Colour, -1);
    EXPECT_EQ(m_dialogs.Calls().back().colours.CustomColours[0], 0x00123456);
}

// Each ScriptedDialogService becomes current when constructed and puts its predecessor back when
// destroyed, so nested doubles unwind in reverse order to the toolkit service.
TEST(DialogService, DoublesNestAndRestoreTheirPredecessor) {
    DialogService* const toolkit = &Dialogs();
    {
        ScriptedDialogService outer;
        EXPECT_EQ(&Dialogs(), &outer);
        {
            ScriptedDialogService inner;
            EXPECT_EQ(&Dialogs(), &inner);
        }
        EXPECT_EQ(&Dialogs(), &outer);
    }
    EXPECT_EQ(&Dialogs(), toolkit);
}

// With no program title set, an empty title falls back to the name QCoreApplication holds.
TEST(DialogService, EmptyTitleFallsBackToTheApplicationName) {
    ScriptedDialogService dialogs;
    SetProgramTitle(QString());
    MsgBox(QStringLiteral("x"));
    EXPECT_EQ(dialogs.Calls()[0].title, QCoreApplication::applicationName());
}

// The pattern alternates description and wildcard parts, separated by bars. Semicolons between
// wildcards become spaces inside the parentheses. An empty pattern, or a lone text without a
// wildcard part, gives no filters.
TEST(QtDialogService, NameFiltersOfPattern) {
    EXPECT_EQ(
        NameFiltersOfPattern(QStringLiteral("Pictures|*.jpg;*.png|All files|*.*")),
        (QStringList{QStringLiteral("Pictures (*.jpg *.png)"), QStringLiteral("All files (*.*)")}));
    EXPECT_TRUE(NameFiltersOfPattern(QString()).isEmpty());
    EXPECT_TRUE(NameFiltersOfPattern(QStringLiteral("odd")).isEmpty());
}

// Clicks a button of the toolkit's message box once it is shown, and checks its caption.
struct ShownBox {
    QString title;
    QString text;
    // These start values differ from the plain-text format every case expects, so a box that was
    // never inspected fails the format check.
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// The single-shot lambda runs only once the event loop turns, which happens inside the modal
// MsgBox. It then finds the box as the active modal widget, records what it shows, and clicks the
// wanted button, or rejects the box for NoButton as Escape would. An ASSERT inside the lambda
// leaves only the lambda.
int32_t AnswerToolkitBox(int32_t style, QMessageBox::StandardButton button, ShownBox* shown) {
    QTimer::singleShot(0, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown->title = box->windowTitle();
        shown->text = box->text();
        shown->format = box->textFormat();
        shown->icon = box->icon();
        if (button == QMessageBox::NoButton) {
            box->reject();
        } else {
            ASSERT_NE(box->button(button), nullptr);
            box->button(button)->click();
        }
    });
    SetProgramTitle(QStringLiteral("Orv View"));
    const int32_t answer = Dialogs().MsgBox(QStringLiteral("<b>/p/a.jpg</b>\r\nCode 5"), style);
    SetProgramTitle(QString());
    return answer;
}

TEST(QtDialogService, MessageBoxMapsButtonsIconsAndTitle) {
    // SetDialogService(nullptr) is expected to hand back null here, so real toolkit boxes are
    // opened rather than a scripted double.
    ASSERT_EQ(SetDialogService(nullptr), nullptr);
    struct Case {
        int32_t style;
        QMessageBox::StandardButton button;
        int32_t answer;
        QMessageBox::Icon icon;
    };
    // Exclamation maps to the Warning icon and OK-only to no icon. Rejecting the OK/Cancel box
    // answers kIdCancel. Every box must show the CRLF turned into a single newline and the markup
    // as plain text.
    const Case cases[] = {
        {kMbYesNo + kMbQuestion, QMessageBox::No, kIdNo, QMessageBox::Question},
        {kMbYesNoCancel + kMbExclamation, QMessageBox::Yes, kIdYes, QMessageBox::Warning},
        {kMbRetryCancel + kMbCritical, QMessageBox::Retry, kIdRetry, QMessageBox::Critical},
        {kMbOKCancel + kMbInformation, QMessageBox::NoButton, kIdCancel, QMessageBox::Information},
        {kMbOKOnly, QMessageBox::Ok, kIdOK, QMessageBox::NoIcon},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        ShownBox shown;
        EXPECT_EQ(AnswerToolkitBox(c.style, c.button, &shown), c.answer);
        EXPECT_EQ(shown.title, QStringLiteral("Orv View"));
        EXPECT_EQ(shown.icon, c.icon);
        EXPECT_EQ(shown.text, QStringLiteral("<b>/p/a.jpg</b>\nCode 5"));
        EXPECT_EQ(shown.format, Qt::PlainText);
    }
}

// RearmTimer without an interval keeps the timer's own one. Given an interval, it sets it, and a
// later rearm without one keeps that 30. Restarting a running timer still leads to one timeout, so
// exactly two fire in all.
TEST(Timers, RearmTimerRestartsAStoppedOrRunningTimer) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.setInterval(20);
    QSignalSpy spy(&timer, &QTimer::timeout);
    RearmTimer(timer);
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), 20);
    ASSERT_TRUE(spy.wait(5000));

    RearmTimer(timer, 30);
    RearmTimer(timer);
    EXPECT_EQ(timer.interval(), 30);
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_EQ(spy.count(), 2);
}

} // namespace
} // namespace orv
