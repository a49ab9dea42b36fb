#include "common/ui/BusyPointer.h"

#include <QApplication>

namespace orv {

BusyPointer::BusyPointer(QWidget* widget) {
    if (widget != nullptr) {
        Cover(widget->window());
    }
}

BusyPointer::BusyPointer(WholeProgram) : m_overridden(true) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyPointer::~BusyPointer() {
    if (m_overridden) {
        QApplication::restoreOverrideCursor();
        return;
    }
    // Last covered first, so that nested pointers unwind in order.
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
        // A widget that set a pointer of its own meanwhile (the picture after a load) keeps it.
        if (it->widget.isNull() || it->widget->cursor().shape() != Qt::WaitCursor) {
            continue;
        }
        if (it->hadCursor) {
            it->widget->setCursor(it->cursor);
        } else {
            it->widget->unsetCursor();
        }
    }
}

void BusyPointer::Cover(QWidget* widget) {
    // A widget with a pointer of its own would show it over the busy one; widgets without one
    // take their parent's.
    if (widget->isWindow() || widget->testAttribute(Qt::WA_SetCursor)) {
        m_saved.push_back({widget, widget->testAttribute(Qt::WA_SetCursor), widget->cursor()});
        widget->setCursor(Qt::WaitCursor);
    }
    for (QObject* child : widget->children()) {
        auto* inner = qobject_cast<QWidget*>(child);
        // Dialogs parented to the window are windows of their own and stay as they are.
        if (inner != nullptr && !inner->isWindow()) {
            Cover(inner);
        }
    }
}

} // namespace orv
