#pragma once
// The busy pointer for the lifetime of the object. Over one window, only that window and the
// widgets inside it show it: dialogs and other windows opened meanwhile keep their normal
// pointer, so a question asked during long work is never covered by the busy pointer. Over the
// whole program it is the toolkit's override pointer, which every window shows.

#include <QCursor>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace orv {

class BusyPointer {
public:
    // Any widget of the window; nullptr shows nothing.
    explicit BusyPointer(QWidget* widget);
    // Over every window: for work under a modal dialog that asks nothing until it ends.
    struct WholeProgram {};
    explicit BusyPointer(WholeProgram);
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    struct Saved {
        QPointer<QWidget> widget;
        bool hadCursor = false;
        QCursor cursor;
    };
    void Cover(QWidget* widget);
    std::vector<Saved> m_saved;
    bool m_overridden = false;
};

} // namespace orv
