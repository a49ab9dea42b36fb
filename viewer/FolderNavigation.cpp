/*
 * Each step goes through FileList::SetListIndex, so the picture is loaded inside the list's Click
 * handler while the flags here are set. Each flag is saved and put back around the call. A step
 * started from inside a handler therefore leaves the outer value as it was.
 */
#include "viewer/FolderNavigation.h"

#include "viewer/FileList.h"

#include <utility>

namespace orv::viewer {

int16_t FolderNavigation::NextIndex(int16_t count, int16_t index) {
    if (count <= 0) {
        return -1;
    }
    // No selection (-1) leads to 0, and the last entry wraps: count 5 and index 4 give 0.
    return index < count - 1 ? static_cast<int16_t>(index + 1) : int16_t{0};
}

int16_t FolderNavigation::PreviousIndex(int16_t count, int16_t index) {
    if (count <= 0 || index < 0) {
        return -1;
    }
    // Index 0 wraps to the end: count 5 gives 4.
    return index == 0 ? static_cast<int16_t>(count - 1) : static_cast<int16_t>(index - 1);
}

void FolderNavigation::Step(int16_t index) {
    const bool before = std::exchange(m_navigating, true);
    // -1 selects nothing, but Previous still returns true when the list has entries and nothing is
    // selected.
    if (index >= 0) {
        m_list.SetListIndex(index);
    }
    m_navigating = before;
}

bool FolderNavigation::Next() {
    if (m_list.ListCount() <= 0) {
        return false;
    }
    Step(NextIndex(m_list.ListCount(), m_list.ListIndex()));
    return true;
}

bool FolderNavigation::Previous() {
    if (m_list.ListCount() <= 0) {
        return false;
    }
    Step(PreviousIndex(m_list.ListCount(), m_list.ListIndex()));
    return true;
}

// First and Last do not set the navigating flag, so Navigating() keeps whatever value it had
// during their load.
void FolderNavigation::First() {
    if (m_list.ListCount() > 0) {
        m_list.SetListIndex(0);
    }
}

void FolderNavigation::Last() {
    const int16_t last = static_cast<int16_t>(m_list.ListCount() - 1);
    if (last >= 0) {
        m_list.SetListIndex(last);
    }
}

void FolderNavigation::SelectOnly(int16_t index) {
    const bool before = std::exchange(m_selectOnly, true);
    m_list.SetListIndex(index);
    m_selectOnly = before;
}

bool FolderNavigation::SetNavigating(bool navigating) {
    return std::exchange(m_navigating, navigating);
}

std::vector<int16_t> FolderNavigation::Neighbours() const {
    const int16_t count = m_list.ListCount();
    const int16_t index = m_list.ListIndex();
    std::vector<int16_t> neighbours;
    if (index < 0 || count < 2) {
        return neighbours;
    }
    neighbours.push_back(NextIndex(count, index));
    const int16_t previous = PreviousIndex(count, index);
    // With two entries both ways lead to the same one: count 2 and index 0 give next 1 and
    // previous 1, listed once.
    if (previous != neighbours.front()) {
        neighbours.push_back(previous);
    }
    return neighbours;
}

} // namespace orv::viewer
