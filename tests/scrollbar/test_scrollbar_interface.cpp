// The scroll bar's persistence, its dispatch table and the setters' property marks.

#include "common/PropertyBag.h"
#include "common/core/OrvError.h"
#include "scrollbar/ScrollBar.h"
#include "scrollbar/ScrollBarDispatch.h"

#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>
#include <set>

namespace orv {
namespace {

// Checks how the scroll bar saves and loads its properties through a PropertyBag, which
// "PropertyChanged" names its setters raise, and how ScrollBarDispatch finds, assigns and invokes
// members by id or by name. Each test builds its own ScrollBar, so no state carries from one test
// to the next. Solid makes small single-colour 4 x 3 images, so that picture properties can be
// compared after a round trip. ErrorNumberOf turns a thrown OrvError into its number, which lets
// error cases sit in a table next to their expected numbers.
QImage Solid(uint32_t rgb) {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(rgb));
    return image;
}

// Returns 0 when the action throws nothing, so a case that expects an error fails with a 0 instead
// of passing. Exceptions other than OrvError are not caught here and still reach the test.
int32_t ErrorNumberOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const OrvError& e) {
        return e.Number();
    }
    return 0;
}

TEST(ScrollBarPersistence, NewControlWritesOnlyWhatDiffersFromTheReadDefaults) {
    ScrollBar bar;
    PropertyBag bag;
    bar.WriteProperties(bag);
    // ShowFocus and DrawPictureOnBar default to the integer 1, which no Boolean equals; the
    // new control's BarColor (button shadow) is not the stored default (button face).
    const QVariantMap expected{
        {"ShowFocus", -1}, {"DrawPictureOnBar", -1}, {"BarColor", qlonglong{0x80000010}}};
    // The whole map is compared, so any extra key that a new control writes makes this test fail.
    EXPECT_EQ(bag.Values(), expected);
}

TEST(ScrollBarPersistence, MissingKeysReadAsTheirDefaults) {
    ScrollBar bar;
    bar.SetMax(10);
    bar.SetValue(5);
    bar.SetShowFocus(false);
    bar.SetBarColor(0x123456);
    // An empty bag resets everything the test set earlier, including Value back to 0. The timers
    // also go back to their 250 and 50 intervals.
    bar.ReadProperties({});
    EXPECT_EQ(bar.Value(), 0);
    EXPECT_EQ(bar.Max(), 32767);
    EXPECT_EQ(bar.BarColor(), 0x8000000Fu);
    EXPECT_EQ(bar.BorderColor(), 0x80000010u);
    EXPECT_EQ(bar.BackColor(), 0x8000000Fu);
    EXPECT_EQ(bar.FillColor(), 0xFFFFFFu);
    EXPECT_EQ(bar.BarDownColor(), 0xC0C0C0u);
    EXPECT_TRUE(bar.ShowFocus());
    EXPECT_TRUE(bar.DrawPictureOnBar());
    EXPECT_TRUE(bar.Border());
    EXPECT_TRUE(bar.SetValueCauseEvent());
    EXPECT_TRUE(bar.Enabled());
    EXPECT_EQ(bar.RepeatControl().interval(), 250);
    EXPECT_EQ(bar.ButtonRepeater().interval(), 50);
}

TEST(ScrollBarPersistence, EveryPropertyRoundTrips) {
    ScrollBar source;
    source.SetMax(500);
    source.SetValue(123);
    source.SetLargeChange(25);
    source.SetSmallChange(5);
    source.SetBackColor(0x010203);
    source.SetRepeatDelay(300);
    source.SetRepeatSpeedDelay(40);
    source.SetStyle(Styles::Flat);
    source.SetWheelScroll(true);
    source.SetEnabled(false);
    source.SetBarEffect(true);
    source.SetWheelSmallChange(true);
    source.SetShowFocus(false);
    source.SetDrawPictureOnBar(false);
    source.SetOrientation(gsbOrientation::Horisontal);
    source.SetBorder(false);
    source.SetSetValueCauseEvent(false);
    source.SetFillStyle(1);
    source.SetBorderColor(0x0A0B0C);
    source.SetBarColor(0x8000000C);
    source.SetFillColor(0x112233);
    source.SetPicture(Solid(0x111111));
    source.SetBarPicture(Solid(0x222222));
    source.SetButton1Picture(Solid(0x333333));
    source.SetButton2Picture(Solid(0x444444));
    source.SetButton1PictureDown(Solid(0x555555));
    source.SetButton2PictureDown(Solid(0x666666));
    source.SetBarPictureDown(Solid(0x777777));
    source.SetBarDownColor(0x0D0E0F);
    PropertyBag bag;
    source.WriteProperties(bag);
    // Every property set above differs from its read default, so each one is written: 29 keys.
    EXPECT_EQ(bag.Values().size(), 29);

    ScrollBar copy;
    copy.ReadProperties(bag);
    PropertyBag again;
    copy.WriteProperties(again);
    // The copy's bag is compared with the first bag, so any property that is read wrongly shows up
    // as a differing value.
    EXPECT_EQ(again.Values(), bag.Values());
    EXPECT_EQ(copy.RepeatControl().interval(), 300);
    EXPECT_EQ(copy.ButtonRepeater().interval(), 40);
    EXPECT_EQ(copy.Button2PictureDown(), Solid(0x666666));
}

TEST(ScrollBarPersistence, ReadValuesAreStoredWithoutChecksOrEvents) {
    ScrollBar bar;
    QSignalSpy changes(&bar, &ScrollBar::Change);
    // A system colour stored as a signed Long reads back as the same colour value.
    bar.ReadProperties(PropertyBag({{"Value", 50}, {"Max", 10}, {"BackColor", int(0x8000000C)}}));
    EXPECT_EQ(bar.Value(), 50);
    EXPECT_EQ(bar.Max(), 10);
    EXPECT_EQ(bar.BackColor(), 0x8000000Cu);
    EXPECT_EQ(changes.count(), 0);
}

TEST(ScrollBarInterface, SettersMarkTheirPropertiesAndLoweringMaxMarksValueToo) {
    ScrollBar bar;
    bar.SetValue(300);
    QSignalSpy marks(&bar, &ScrollBar::PropertyChanged);
    QSignalSpy changes(&bar, &ScrollBar::Change);
    // Lowering Max below Value 300 first clamps Value to 200, so "Value" is marked before "Max"
    // and one Change is raised.
    bar.SetMax(200);
    EXPECT_EQ(bar.Value(), 200);
    ASSERT_EQ(marks.count(), 2);
    EXPECT_EQ(marks.at(0).at(0).toString(), "Value");
    EXPECT_EQ(marks.at(1).at(0).toString(), "Max");
    EXPECT_EQ(changes.count(), 1);
    // 201 is above the new Max of 200: error 800 is thrown and no further mark is raised.
    EXPECT_EQ(ErrorNumberOf([&] { bar.SetValue(201); }), 800);
    EXPECT_EQ(marks.count(), 2);
}

TEST(ScrollBarInterface, NewDelaysReachTheTimersAtTheNextRelease) {
    ScrollBar bar;
    bar.resize(17, 100);
    bar.SetRepeatDelay(300);
    bar.SetRepeatSpeedDelay(20);
    bar.MouseDown(1, 0, 8, 95);
    // During the press the timer keeps its old 250 interval; the new delays only apply at MouseUp.
    EXPECT_EQ(bar.RepeatControl().interval(), 250);
    bar.MouseUp(1, 0, 8, 95);
    EXPECT_EQ(bar.RepeatControl().interval(), 300);
    EXPECT_EQ(bar.ButtonRepeater().interval(), 20);
    EXPECT_FALSE(bar.RepeatControl().isActive());
}

TEST(ScrollBarDispatch, MembersAreFoundByIdOrByNameInAnyLetterCase) {
    ScrollBar bar;
    bar.resize(17, 100);
    EXPECT_EQ(ScrollBarDispatch::GetIDOfName("value"), 0x68030010);
    EXPECT_EQ(ScrollBarDispatch::GetIDOfName("SETMOUSEWHEELHWNDTOPARENT"), 0x6003002F);
    EXPECT_EQ(ScrollBarDispatch::GetIDOfName("Min"), -1);
    ScrollBarDispatch::Put(bar, 0x6803000F, 4); // Max
    ScrollBarDispatch::Put(bar, "largechange", 4);
    ScrollBarDispatch::Put(bar, "Value", 2);
    QVariantList none;
    // Max 4 and LargeChange 4 on 100 pixels leave a 66-pixel track between the two 17-pixel
    // buttons. That gives a thumb of 66 * 4 / 8 = 33 pixels, with its top at 17 + 33 * 2 / 4 =
    // 33.5, rounded to 34.
    EXPECT_EQ(ScrollBarDispatch::Invoke(bar, 0x60030023, none).toInt(), 33); // GetBarHeight
    EXPECT_EQ(ScrollBarDispatch::Invoke(bar, "GetBarTop", none).toInt(), 34);
    EXPECT_EQ(ScrollBarDispatch::Invoke(bar, 0x6803000F, none).toInt(), 4);
    ScrollBarDispatch::Put(bar, "BarColor", qlonglong{0x8000000F});
    EXPECT_EQ(bar.BarColor(), 0x8000000Fu);
    EXPECT_EQ(ScrollBarDispatch::Invoke(bar, "BarColor", none).toLongLong(), 0x8000000F);

    std::set<int32_t> ids;
    for (const ScrollBarDispatch::Member& m : ScrollBarDispatch::Members()) {
        // Each member's dispid must be unique; the streamed name shows which one repeats.
        EXPECT_TRUE(ids.insert(m.dispid).second) << m.name.toStdString();
    }
    ASSERT_EQ(ScrollBarDispatch::Events().size(), 3u);
    EXPECT_EQ(ScrollBarDispatch::Events()[2].name, "nGotFocus");
    EXPECT_EQ(ScrollBarDispatch::Events()[2].dispid, 3);
}

TEST(ScrollBarDispatch, PushesTakeTheirFlagByReference) {
    ScrollBar bar;
    bar.SetSmallChange(3);
    QSignalSpy changes(&bar, &ScrollBar::Change);
    QVariantList args{true};
    // A push with the flag true increases Value by SmallChange: 0 + 3 = 3.
    ScrollBarDispatch::Invoke(bar, 0x6003002B, args);
    EXPECT_EQ(bar.Value(), 3);
    // The flag is taken by reference but stays the same after the call.
    EXPECT_EQ(args, QVariantList{true});
    QVariantList down{false};
    ScrollBarDispatch::Invoke(bar, "PushLargeChange", down);
    // With the flag false, Value drops by LargeChange, whose default of 1 takes 3 down to 2.
    EXPECT_EQ(bar.Value(), 2);
    EXPECT_EQ(changes.count(), 2);
}

TEST(ScrollBarDispatch, ErrorsReachTheCaller) {
    ScrollBar bar;
    QVariantList none;
    struct Case {
        const char* what;
        std::function<void()> call;
        int32_t number;
    };
    const Case cases[] = {
        {"Value -1", [&] { ScrollBarDispatch::Put(bar, "Value", -1); }, 800},
        {"Max 0", [&] { ScrollBarDispatch::Put(bar, 0x6803000F, 0); }, 800},
        {"unknown name", [&] { ScrollBarDispatch::Invoke(bar, "Min", none); }, 438},
        {"unknown id", [&] { ScrollBarDispatch::Invoke(bar, 0x12345, none); }, 438},
        {"function assigned", [&] { ScrollBarDispatch::Put(bar, "GetBarTop", 1); }, 383},
        {"method assigned", [&] { ScrollBarDispatch::Put(bar, "Paint", 1); }, 438},
        {"push without flag", [&] { ScrollBarDispatch::Invoke(bar, "PushSmallChange", none); },
         449},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorNumberOf(c.call), c.number) << c.what;
    }
    // None of the failed calls changed Value or Max.
    EXPECT_EQ(bar.Value(), 0);
    EXPECT_EQ(bar.Max(), 32767);
}

} // namespace
} // namespace orv
