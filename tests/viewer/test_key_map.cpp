// The key map: each key with its exact modifiers leads to one action.

#include "picturebox/control/InputCodes.h"
#include "viewer/KeyMap.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <tuple>

namespace orv::viewer {
namespace {

TEST(KeyMap, EachKeyAndModifiersHaveOneBinding) {
    std::set<std::tuple<int16_t, int16_t, bool>> seen;
    for (const KeyBinding& binding : KeyBindings()) {
        EXPECT_TRUE(seen.insert({binding.shift, binding.key, binding.release}).second)
            << "shift " << binding.shift << " key " << binding.key;
        const bool namesEntry =
            binding.action == KeyAction::Run || binding.action == KeyAction::RunIfUsable ||
            binding.action == KeyAction::Trigger || binding.action == KeyAction::CopyToSameTarget;
        EXPECT_EQ(binding.command != nullptr, namesEntry) << "key " << binding.key;
    }
}

TEST(KeyMap, ModifiersMustMatchExactly) {
    const struct {
        int16_t shift;
        int16_t key;
        bool release;
        bool bound;
        KeyAction action;
        const char* command;
    } cases[] = {
        {0, 'I', false, true, KeyAction::Trigger, "mnuShowInfoBar"},
        {kCtrlMask, 'I', false, true, KeyAction::Run, "mnuInvert"},
        {kAltMask, 'I', false, true, KeyAction::Run, "mnuResize"},
        {kCtrlMask | kAltMask, 'I', false, false, KeyAction::Run, nullptr},
        {0, kVkDelete, false, true, KeyAction::DeleteToTrash, nullptr},
        {kShiftMask, kVkDelete, false, true, KeyAction::DeleteForGood, nullptr},
        {kCtrlMask, 'S', false, true, KeyAction::RunIfUsable, "mnuSave"},
        {kCtrlMask | kShiftMask, 'S', false, true, KeyAction::RunIfUsable, "mnuSaveAs"},
        {0, kVkPageDown, false, true, KeyAction::ShowNext, nullptr},
        {kShiftMask, kVkPageDown, false, false, KeyAction::Run, nullptr},
        {0, kVkLeft, false, true, KeyAction::ScrollLeft, nullptr},
        {kCtrlMask, kVkLeft, false, true, KeyAction::Run, "mnuRotateLeft"},
        {0, kVkLeft, true, true, KeyAction::StopScrolling, nullptr},
        {0, 'M', true, true, KeyAction::ContextMenu, nullptr},
        {0, 'M', false, false, KeyAction::Run, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.shift) + " " + std::to_string(c.key));
        const KeyBinding* binding = FindKeyBinding(c.shift, c.key, c.release);
        if (!c.bound) {
            EXPECT_EQ(binding, nullptr);
            continue;
        }
        ASSERT_NE(binding, nullptr);
        EXPECT_EQ(binding->action, c.action);
        EXPECT_STREQ(binding->command, c.command);
    }
}

} // namespace
} // namespace orv::viewer
