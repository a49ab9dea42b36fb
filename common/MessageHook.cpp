/*
 * Watches one object at a time as its event filter and passes each of its events to NewMessage,
 * whose cancel flag decides whether the event is swallowed.
 */
#include "common/MessageHook.h"

namespace orv {

MessageHook::~MessageHook() {
    if (m_target) {
        m_target->removeEventFilter(this);
    }
}

void MessageHook::Attach(QObject* target, bool attach) {
    if (target == nullptr) {
        return;
    }
    if (!attach) {
        if (m_target == target) {
            m_target->removeEventFilter(this);
            m_target = nullptr;
        }
        return;
    }
    // Only one target is watched, so the earlier target's filter is removed first.
    if (m_target) {
        m_target->removeEventFilter(this);
    }
    m_target = target;
    target->installEventFilter(this);
}

bool MessageHook::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_target) {
        return false;
    }
    bool cancel = false;
    emit NewMessage(watched, event, cancel);
    return cancel;
}

} // namespace orv
