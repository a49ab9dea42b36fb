#pragma once
// Drives a modal dialog from a test: the action runs once, as soon as a dialog is the active
// modal widget (shown by exec), from the dialog's own event loop. A dialog may run pending
// events before it is shown, so the driver checks on every pass of the event loop instead of
// acting on the first one.

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>
#include <utility>

namespace orv::testing {

class ModalDialogDriver {
public:
    explicit ModalDialogDriver(std::function<void(QDialog&)> action) : m_action(std::move(action)) {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                m_timer.stop();
                m_action(*dialog);
            }
        });
        m_timer.start();
    }

private:
    std::function<void(QDialog&)> m_action;
    QTimer m_timer;
};

} // namespace orv::testing
