#pragma once
// Restarting a timer so that its next tick comes one full interval from now, whether or not it
// was running.

class QTimer;

namespace orv {

// Stops the timer and starts it again with its interval.
void RearmTimer(QTimer& timer);
// The same with a new interval in milliseconds.
void RearmTimer(QTimer& timer, int intervalMs);

} // namespace orv
