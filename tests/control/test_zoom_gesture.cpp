// The arithmetic of the mouse and keyboard gestures and the input codes, as tables.

#include "picturebox/control/InputCodes.h"
#include "picturebox/control/ZoomGesture.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(DragOffset, LimitsByExcessAndCentring) {
    struct Case {
        double displayed, client, d;
        bool centered;
        int32_t expected;
    };
    const Case cases[] = {
        {100, 100, 37, true, 0},      // fits exactly: stays at 0
        {80, 100, -15, false, 0},     // smaller than the client
        {300, 100, 50, true, 50},     // inside [-100, 100]
        {300, 100, 150, true, 100},   // limited to E/2
        {300, 100, -150, true, -100}, // limited to -E/2
        {300, 100, 20, false, 0},     // not centred: [-E, 0]
        {300, 100, -250, false, -200},
        {301, 100, 120, true, 100}, // limit 100.5 rounds half to even
        {303, 100, 120, true, 102}, // limit 101.5 rounds half to even
        {300, 100, 10.5, true, 10}, // d rounded half to even
        {300, 100, 11.5, true, 12},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DragOffset(c.displayed, c.client, c.d, c.centered), c.expected)
            << c.displayed << " " << c.client << " " << c.d << " " << c.centered;
    }
}

TEST(ZoomGesture, ThresholdAndZoomTable) {
    EXPECT_FALSE(ZoomGestureQualifies(300, 296, false));
    EXPECT_TRUE(ZoomGestureQualifies(300, 295, false));
    EXPECT_TRUE(ZoomGestureQualifies(300, 305, false));
    EXPECT_TRUE(ZoomGestureQualifies(300, 299, true)); // a running gesture follows every move

    struct Case {
        int16_t startZoom;
        int32_t startY;
        double y;
        int16_t min, max;
        int16_t expected;
    };
    const Case cases[] = {
        {100, 300, 294, 1, 1000, 106}, // six pixels up: six percent more
        {100, 300, 310, 1, 1000, 90},    {995, 300, 280, 1, 1000, 1000}, // clamped to the maximum
        {5, 300, 320, 1, 1000, 1},                                       // clamped to the minimum
        {100, 300, 250, 50, 40, 50}, // the minimum wins over a smaller maximum
        {100, 300, 350, 50, 40, 50},     {100, 300, 299.5, 1, 1000, 100}, // 0.5 rounds to even
        {100, 300, 298.5, 1, 1000, 102},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GestureZoom(c.startZoom, c.startY, c.y, c.min, c.max), c.expected)
            << c.startZoom << " " << c.y;
    }
}

TEST(KeypadZoom, StepsAndLimits) {
    struct Case {
        int16_t zoom, key, factor, min, max, expected;
    };
    const Case cases[] = {
        {100, kKeyAdd, 10, 1, 1000, 110},
        {995, kKeyAdd, 10, 1, 1000, 1000},
        {990, kKeyAdd, 10, 1, 1000, 1000},
        {100, kKeySubtract, 10, 1, 1000, 90},
        {5, kKeySubtract, 10, 1, 1000, 1},
        {11, kKeySubtract, 10, 1, 1000, 1},
        {100, 65, 10, 1, 1000, 100},
        {32000, kKeyAdd, 1000, 1, 32767, 32767},
        {-32000, kKeySubtract, 1000, -32768, 1000, -32768},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeypadZoom(c.zoom, c.key, c.factor, c.min, c.max), c.expected)
            << c.zoom << " " << c.key;
    }
}

TEST(InputCodes, KeypadKeysOnlyGiveKeypadCodes) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        int16_t expected;
    };
    const Case cases[] = {
        {Qt::Key_Plus, Qt::KeypadModifier, 107}, {Qt::Key_Minus, Qt::KeypadModifier, 109},
        {Qt::Key_Plus, Qt::NoModifier, 187},     {Qt::Key_Minus, Qt::NoModifier, 189},
        {Qt::Key_Plus, Qt::ShiftModifier, 187},  {Qt::Key_5, Qt::KeypadModifier, 101},
        {Qt::Key_5, Qt::NoModifier, 53},         {Qt::Key_A, Qt::ShiftModifier, 65},
        {Qt::Key_PageDown, Qt::NoModifier, 34},  {Qt::Key_Left, Qt::KeypadModifier, 37},
        {Qt::Key_F5, Qt::NoModifier, 116},       {Qt::Key_Escape, Qt::NoModifier, 27},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VirtualKeyCode(c.key, c.modifiers), c.expected) << c.key;
    }
    EXPECT_EQ(ShiftState(Qt::ShiftModifier | Qt::AltModifier), 5);
    EXPECT_EQ(ShiftState(Qt::ControlModifier | Qt::KeypadModifier), 2);
    EXPECT_EQ(MouseButtonsCode(Qt::LeftButton | Qt::RightButton), 3);
    EXPECT_EQ(MouseButtonCode(Qt::MiddleButton), 4);
}

} // namespace
} // namespace orv
