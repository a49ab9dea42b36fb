/*
 * Checks FullScreen's toggle logic: Toggle takes a force flag and the window's placement, reports
 * Enter, StayOn or Leave, and keeps the placement to restore, which later forced calls while on do
 * not overwrite.
 */
#include "viewer/FullScreen.h"

#include <gtest/gtest.h>

namespace orv::viewer {
namespace {

using Change = FullScreen::Change;

TEST(FullScreen, ToggleTurnsOverAndForceKeepsItOn) {
    FullScreen state;
    const FullScreen::Placement anywhere{false, QRect(0, 0, 10, 10), QRect(0, 0, 10, 10)};
    EXPECT_EQ(state.Toggle(true, anywhere), Change::Enter);
    EXPECT_TRUE(state.On());
    EXPECT_EQ(state.Toggle(true, anywhere), Change::StayOn);
    EXPECT_TRUE(state.On());
    EXPECT_EQ(state.Toggle(false, anywhere), Change::Leave);
    EXPECT_FALSE(state.On());
    // Off again, an unforced toggle enters, the same as a forced one did at the start.
    EXPECT_EQ(state.Toggle(false, anywhere), Change::Enter);
}

TEST(FullScreen, RemembersThePlacementFromBeforeFullScreen) {
    const QRect normal(40, 50, 600, 400);
    const QRect maximised(0, 0, 1920, 1040);
    const QRect screen(0, 0, 1920, 1080);
    FullScreen state;
    state.Toggle(false, {true, maximised, normal});
    EXPECT_TRUE(state.SavedMaximised());
    // Maximised, so the third field, the normal geometry, is the one saved.
    EXPECT_EQ(state.SavedGeometry(), normal); // a maximised window: its normal geometry
    // Forced again while on: the full-screen placement is not taken for the one to restore.
    state.Toggle(true, {false, screen, screen});
    EXPECT_TRUE(state.SavedMaximised());
    EXPECT_EQ(state.SavedGeometry(), normal);
    state.Toggle(false, {false, screen, screen});
    // Not maximised this time, so the second field, the window's own rectangle, is saved and the
    // empty third field does not matter.
    state.Toggle(false, {false, normal, QRect()});
    EXPECT_FALSE(state.SavedMaximised());
    EXPECT_EQ(state.SavedGeometry(), normal);
}

} // namespace
} // namespace orv::viewer
