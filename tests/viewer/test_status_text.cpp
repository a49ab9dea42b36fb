/*
 * Checks the text that StatusPanels and InfoLine build from a PictureFacts value. listIndex is
 * zero-based, so index 2 of 12 shows as "3/12". The size of 63181 bytes becomes 61.70 KB because
 * 63181 / 1024 is about 61.70. Facts left at their defaults give a dash for the position, a blank
 * type panel and an empty size panel.
 */
#include "viewer/StatusText.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace orv::viewer {
namespace {

TEST(StatusText, PanelsAndInfoLineOfTheThirdOfTwelve) {
    // Fixes the default locale to US English, so that the decimal point expected in "61.70" does
    // not depend on the machine's locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    PictureFacts facts;
    facts.currentFile = QStringLiteral("/pictures/a.jpg");
    facts.listIndex = 2;
    facts.listCount = 12;
    facts.width = 800;
    facts.height = 600;
    facts.zoom = 100;
    facts.fileBytes = 63181;
    const auto panels = StatusPanels(facts);
    EXPECT_EQ(panels[0], QStringLiteral(" 3/12 "));
    EXPECT_EQ(panels[1], QStringLiteral(" 800 x 600 "));
    EXPECT_EQ(panels[2], QStringLiteral(" 100% "));
    EXPECT_EQ(panels[3], QStringLiteral(" JPG "));
    EXPECT_EQ(panels[4], QStringLiteral(" 61.70 KB "));
    EXPECT_EQ(InfoLine(facts),
              QStringLiteral("[3/12] /pictures/a.jpg - (61.70 KB) [800 x 600] @ 100 %"));
}

TEST(StatusText, NoSelectionNoExtensionNoFile) {
    PictureFacts facts;
    facts.currentFile = QStringLiteral("/pictures/noext");
    const auto panels = StatusPanels(facts);
    // Default facts have no selection, so the position panel is a dash; a name without an
    // extension leaves only the two padding spaces; no file size leaves the size panel empty.
    EXPECT_EQ(panels[0], QStringLiteral(" - "));
    EXPECT_EQ(panels[3], QStringLiteral("  "));
    EXPECT_EQ(panels[4], QString());
    EXPECT_TRUE(InfoLine(facts).startsWith(QStringLiteral("[-] /pictures/noext - (-)")));
}

} // namespace
} // namespace orv::viewer
