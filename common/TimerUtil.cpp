#include "common/TimerUtil.h"

#include <QTimer>

namespace orv {

void RearmTimer(QTimer& timer) {
    RearmTimer(timer, timer.interval());
}

void RearmTimer(QTimer& timer, int intervalMs) {
    // start() on a running timer would also restart it; stopping first makes the order of a
    // disable and an enable explicit for a timer that was stopped on purpose.
    timer.stop();
    timer.start(intervalMs);
}

} // namespace orv
