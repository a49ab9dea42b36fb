#pragma once
// A scroll bar placed in a shown host widget, so that resizes and input reach it as they do in
// a window, with short repeat delays so that auto-repeat tests finish quickly.

#include "common/PropertyBag.h"
#include "scrollbar/ScrollBar.h"

#include <QPoint>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace orv::testing {

class ScrollBarFixture : public ::testing::Test {
protected:
    void SetUp() override {
        host.resize(300, 300);
        bar = new ScrollBar(&host);
        // Delays reach the timers through a property load (or a release), as in a host.
        bar->ReadProperties(PropertyBag({{"RepeatDelay", 20}, {"RepeatSpeedDelay", 10}}));
        bar->setGeometry(0, 0, 17, 100);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    // Presses and holds the left button at a client point of the bar.
    void Press(int x, int y) { QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(x, y)); }
    void Move(int x, int y) { QTest::mouseMove(bar, QPoint(x, y)); }
    void Release(int x, int y) { QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(x, y)); }

    // Waits for n more ticks of the repeat timer (each tick's step has run when it returns).
    void WaitRepeats(int n) {
        QSignalSpy ticks(&bar->ButtonRepeater(), &QTimer::timeout);
        while (ticks.count() < n) {
            ASSERT_TRUE(ticks.wait(2000)) << "the repeat timer stopped";
        }
    }

    QWidget host;
    ScrollBar* bar = nullptr;
};

} // namespace orv::testing
