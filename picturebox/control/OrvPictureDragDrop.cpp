// Drag and drop on the control as the OLE events: dropping onto it (OLEDropMode Manual) and
// dragging from it (OLEDrag).

#include "picturebox/control/InputCodes.h"
#include "picturebox/control/OleDataObject.h"
#include "picturebox/control/OrvPicture.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

namespace orv {

namespace {

// Drop effects: 0 none, 1 copy, 2 move, 4 link.
constexpr int32_t kEffectNone = 0;
constexpr int32_t kEffectCopy = 1;
constexpr int32_t kEffectMove = 2;
constexpr int32_t kEffectLink = 4;

// OLEDragOver states.
constexpr int16_t kStateEnter = 0;
constexpr int16_t kStateLeave = 1;
constexpr int16_t kStateOver = 2;

// Each Qt action flag sets its effect bit, so a source offering copy and move gives 1 | 2 = 3, and
// an empty set gives 0.
int32_t EffectsOf(Qt::DropActions actions) {
    int32_t effect = kEffectNone;
    if (actions.testFlag(Qt::CopyAction)) {
        effect |= kEffectCopy;
    }
    if (actions.testFlag(Qt::MoveAction)) {
        effect |= kEffectMove;
    }
    if (actions.testFlag(Qt::LinkAction)) {
        effect |= kEffectLink;
    }
    return effect;
}

// Only bits 1, 2 and 4 are read: 7 gives copy, move and link, while 8 gives no action at all.
Qt::DropActions ActionsOf(int32_t effect) {
    Qt::DropActions actions;
    if ((effect & kEffectCopy) != 0) {
        actions |= Qt::CopyAction;
    }
    if ((effect & kEffectMove) != 0) {
        actions |= Qt::MoveAction;
    }
    if ((effect & kEffectLink) != 0) {
        actions |= Qt::LinkAction;
    }
    return actions;
}

// The one action a drop carries out: copy before move before link, among those allowed.
Qt::DropAction FirstActionOf(int32_t effect) {
    // ActionsOf is applied to the whole mask, so 6 (move and link) yields MoveAction, and 0 or a
    // mask with none of the three bits yields IgnoreAction.
    for (Qt::DropAction action : {Qt::CopyAction, Qt::MoveAction, Qt::LinkAction}) {
        if (ActionsOf(effect).testFlag(action)) {
            return action;
        }
    }
    return Qt::IgnoreAction;
}

// Raises OLEDragOver for an enter or move and accepts the effect the handler leaves.
template <typename Event>
void DragOver(OrvPicture& control, Event* event, int16_t state) {
    OleDataObject data(event->mimeData());
    int32_t effect = EffectsOf(event->possibleActions());
    int16_t button = MouseButtonsCode(event->buttons());
    int16_t shift = ShiftState(event->modifiers());
    // The position is in the control's own coordinates, passed as floats like the mouse events.
    float x = static_cast<float>(event->position().x());
    float y = static_cast<float>(event->position().y());
    emit control.OLEDragOver(data, effect, button, shift, x, y, state);
    // Masking with the source's offered actions keeps the handler from choosing an effect the
    // source does not allow: a handler leaving 4 when the source offers 3 gives 0, and the event
    // is ignored.
    const Qt::DropAction action = FirstActionOf(effect & EffectsOf(event->possibleActions()));
    if (action == Qt::IgnoreAction) {
        // Ignoring the enter event makes Qt send no further move or drop events for this drag;
        // ignoring a move event refuses the drop at that position.
        event->ignore();
    } else {
        event->setDropAction(action);
        event->accept();
    }
}

} // namespace

void OrvPicture::SetOLEDragMode(int16_t mode) {
    m_oleDragMode = mode;
    MarkChanged("OLEDragMode");
}

void OrvPicture::SetOLEDropMode(int16_t mode) {
    m_oleDropMode = mode;
    // Qt delivers drag events only when drops are accepted, so in any mode other than Manual none
    // of the OLE drop events fire.
    setAcceptDrops(mode == DropModeManual);
    MarkChanged("OLEDropMode");
}

void OrvPicture::dragEnterEvent(QDragEnterEvent* event) {
    DragOver(*this, event, kStateEnter);
}

void OrvPicture::dragMoveEvent(QDragMoveEvent* event) {
    DragOver(*this, event, kStateOver);
}

void OrvPicture::dragLeaveEvent(QDragLeaveEvent* event) {
    // Qt tells nothing about the data or the pointer when a drag leaves.
    OleDataObject data(nullptr);
    // Every argument is zero; only the state tells the handler that the drag has left.
    int32_t effect = kEffectNone;
    int16_t button = 0;
    int16_t shift = 0;
    float x = 0;
    float y = 0;
    int16_t state = kStateLeave;
    emit OLEDragOver(data, effect, button, shift, x, y, state);
    event->accept();
}

void OrvPicture::dropEvent(QDropEvent* event) {
    OleDataObject data(event->mimeData());
    int32_t effect = EffectsOf(event->possibleActions());
    int16_t button = MouseButtonsCode(event->buttons());
    int16_t shift = ShiftState(event->modifiers());
    float x = static_cast<float>(event->position().x());
    float y = static_cast<float>(event->position().y());
    emit OLEDragDrop(data, effect, button, shift, x, y);
    // The same narrowing as DragOver applies: the action left after OLEDragDrop is what the
    // source's exec call receives as the result.
    const Qt::DropAction action = FirstActionOf(effect & EffectsOf(event->possibleActions()));
    if (action == Qt::IgnoreAction) {
        event->ignore();
    } else {
        event->setDropAction(action);
        event->accept();
    }
}

void OrvPicture::OLEDrag() {
    auto* mime = new QMimeData;
    OleDataObject data(mime, mime);
    // Copy and move (3) are offered unless the OLEStartDrag handler changes the mask it receives.
    int32_t allowed = kEffectCopy | kEffectMove;
    emit OLEStartDrag(data, allowed);
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    // Each time the action the target would accept changes, OLEGiveFeedback is raised with that
    // action's effect, and defaultCursor starts as true.
    connect(drag, &QDrag::actionChanged, this, [this](Qt::DropAction action) {
        int32_t effect = EffectsOf(action);
        bool defaultCursor = true;
        emit OLEGiveFeedback(effect, defaultCursor);
    });
    // exec blocks until the drag ends and returns IgnoreAction when it is cancelled or dropped
    // where nothing accepts it, so OLECompleteDrag then gets 0.
    const Qt::DropAction done = drag->exec(ActionsOf(allowed), Qt::CopyAction);
    int32_t effect = EffectsOf(done);
    emit OLECompleteDrag(effect);
}

} // namespace orv
