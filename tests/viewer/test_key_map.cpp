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
    // Keyed on the same triple FindKeyBinding is asked with: modifier mask, key code and press or
    // release; a failed insert means two bindings share it.
    std::set<std::tuple<int16_t, int16_t, bool>> seen;
    for (const KeyBinding& binding : KeyBindings()) {
        EXPECT_TRUE(seen.insert({binding.shift, binding.key, binding.release}).second)
            << "shift " << binding.shift << " key " << binding.key;
        // Only these four actions name a menu entry to run, so each of them must carry a command
        // and every other action a null one.
        const bool namesEntry = binding.action == WindowAction::Run ||
                                binding.action == WindowAction::RunIfUsable ||
                                binding.action == WindowAction::Trigger ||
                                binding.action == WindowAction::CopyToSameTarget;
        EXPECT_EQ(binding.command != nullptr, namesEntry) << "key " << binding.key;
    }
}

TEST(KeyMap, ModifiersMustMatchExactly) {
    // Each row holds the lookup triple, whether a binding should exist, and if so its action and
    // command; for unbound rows the action and command are not checked.
    const struct {
        int16_t shift;
        int16_t key;
        bool release;
        bool bound;
        WindowAction action;
        const char* command;
    } cases[] = {
        {0, 'I', false, true, WindowAction::Trigger, "mnuShowInfoBar"},
        {kCtrlMask, 'I', false, true, WindowAction::Run, "mnuInvert"},
        {kAltMask, 'I', false, true, WindowAction::Run, "mnuResize"},
        {kCtrlMask | kAltMask, 'I', false, false, WindowAction::Run, nullptr},
        {0, kVkDelete, false, true, WindowAction::DeleteToTrash, nullptr},
        {kShiftMask, kVkDelete, false, true, WindowAction::DeleteForGood, nullptr},
        {kCtrlMask, 'S', false, true, WindowAction::RunIfUsable, "mnuSave"},
        {kCtrlMask | kShiftMask, 'S', false, true, WindowAction::RunIfUsable, "mnuSaveAs"},
        {0, kVkPageDown, false, true, WindowAction::ShowNext, nullptr},
        {kShiftMask, kVkPageDown, false, false, WindowAction::Run, nullptr},
        {0, kVkLeft, false, true, WindowAction::ScrollLeft, nullptr},
        {kCtrlMask, kVkLeft, false, true, WindowAction::Run, "mnuRotateLeft"},
        {0, kVkLeft, true, true, WindowAction::StopScrolling, nullptr},
        {0, 'M', true, true, WindowAction::ContextMenu, nullptr},
        {0, 'M', false, false, WindowAction::Run, nullptr},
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
        // EXPECT_STREQ counts two null pointers as equal, so rows without a command check that the
        // binding's command is null too.
        EXPECT_STREQ(binding->command, c.command);
    }
}

} // namespace
} // namespace orv::viewer
