#pragma once
// The busy pointer over one window for the lifetime of the object. Only that window and the
// widgets inside it show it: dialogs and other windows opened meanwhile keep their normal
// pointer, so a question asked during long work is never covered by the busy pointer.

#include <QCursor>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace orv {

class BusyPointer {
public:
    // Any widget of the window; nullptr shows nothing.
    explicit BusyPointer(QWidget* widget);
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
};

} // namespace orv
