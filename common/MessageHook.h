#pragma once
// A message hook on one widget: an event filter that reports every event of the widget it is
// attached to before the widget sees it, with a cancel flag. An event whose flag is left false
// goes on to the widget; a cancelled one is swallowed. It stands for window subclassing: the
// scroll bar sees the mouse-wheel messages of its own window or of its container through it,
// the viewer those of its main window.

#include <QEvent>
#include <QObject>
#include <QPointer>

namespace orv {

class MessageHook : public QObject {
    Q_OBJECT
public:
    explicit MessageHook(QObject* parent = nullptr) : QObject(parent) {}
    ~MessageHook() override;

    // attach true: report the events of target (detaching from any earlier one first);
    // attach false: stop reporting the events of target when it is the one attached.
    void Attach(QObject* target, bool attach);
    QObject* Target() const { return m_target.data(); }

signals:
    // Raised for every event of the attached object; set cancel to swallow the event.
    void NewMessage(QObject* target, QEvent* event, bool& cancel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QObject> m_target;
};

} // namespace orv
