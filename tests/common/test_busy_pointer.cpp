// The busy pointer over one window: its widgets show it, a dialog opened meanwhile does not,
// and everything gets its own pointer back, unless it set a new one meanwhile. Over the whole
// program it is the override pointer, and nested ones unwind to none.

#include "common/ui/BusyPointer.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(BusyPointer, CoversOneWindowAndGivesEveryPointerBack) {
    QWidget window;
    auto* plain = new QLabel(&window);
    auto* own = new QLabel(&window);
    own->setCursor(Qt::SizeAllCursor);
    auto* changing = new QLabel(&window);
    changing->setCursor(Qt::CrossCursor);
    auto* dialog = new QDialog(&window);
    {
        const BusyPointer busy(plain);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(window.cursor().shape(), Qt::WaitCursor);
        EXPECT_EQ(plain->cursor().shape(), Qt::WaitCursor); // inherited
        EXPECT_EQ(own->cursor().shape(), Qt::WaitCursor);
        EXPECT_EQ(dialog->cursor().shape(), Qt::ArrowCursor);
        {
            const BusyPointer nested(&window);
            EXPECT_EQ(own->cursor().shape(), Qt::WaitCursor);
        }
        EXPECT_EQ(own->cursor().shape(), Qt::WaitCursor);
        changing->setCursor(Qt::PointingHandCursor);
    }
    EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(own->cursor().shape(), Qt::SizeAllCursor);
    EXPECT_EQ(changing->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(plain->testAttribute(Qt::WA_SetCursor));
}

TEST(BusyPointer, OverTheWholeProgramNestsAndUnwindsToNone) {
    {
        const BusyPointer outer(BusyPointer::WholeProgram{});
        {
            const BusyPointer inner(BusyPointer::WholeProgram{});
            ASSERT_NE(QApplication::overrideCursor(), nullptr);
            EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
} // namespace orv
