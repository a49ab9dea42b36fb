#pragma once
// Stepping through the pictures of the shown folder. A step selects an entry of the file list,
// whose click loads it; Next and Previous wrap around the ends, First and Last go to them. While
// a step runs, Navigating() is true, so that what the load does can tell a walk through the
// folder from a picture the user opened.

#include <cstdint>
#include <vector>

namespace orv::viewer {

class FileList;

class FolderNavigation {
public:
    explicit FolderNavigation(FileList& list) : m_list(list) {}

    // The entry a step forward or back leads to from index in a list of count entries; -1 when
    // it leads nowhere (an empty list, or back from no selection).
    static int16_t NextIndex(int16_t count, int16_t index);
    static int16_t PreviousIndex(int16_t count, int16_t index);

    // The steps; false when the list is empty and nothing was tried.
    bool Next();
    bool Previous();
    void First();
    void Last();

    // Selects an entry without loading it (the list follows a file shown otherwise).
    void SelectOnly(int16_t index);
    bool SelectingOnly() const { return m_selectOnly; }

    bool Navigating() const { return m_navigating; }
    // The navigation state a load answering an earlier request sees; returns the state before.
    bool SetNavigating(bool navigating);

    // The entries worth decoding ahead, likeliest first: the next one, then the previous one,
    // each once; none without a selection or with fewer than two entries.
    std::vector<int16_t> Neighbours() const;

private:
    // Selects index as a step of the navigation.
    void Step(int16_t index);

    FileList& m_list;
    bool m_navigating = false;
    bool m_selectOnly = false;
};

} // namespace orv::viewer
