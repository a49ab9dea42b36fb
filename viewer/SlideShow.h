#pragma once
// The slide show's timing: whether the show runs, its delay, and the timer that asks for the
// next picture. The window shows the state and takes the step.

#include <QTimer>
#include <functional>

namespace orv::viewer {

class SlideShow {
public:
    // step is called each time the next picture is due.
    explicit SlideShow(std::function<void()> step);

    bool Running() const { return m_running; }
    // Starts the show over a folder of fileCount pictures; false, and nothing changes, when
    // there are none.
    bool Start(int fileCount);
    void Stop();

    // The delay between pictures in milliseconds.
    int Interval() const { return m_interval; }
    // A running show's next picture comes one full new delay from now.
    void SetInterval(int intervalMs);

    // After a step the user took: the next picture comes one full delay from now.
    void Restart();

    const QTimer& Timer() const { return m_timer; }
    QTimer& Timer() { return m_timer; }

private:
    // Starts the timer unless the delay is 0 or less (only a hand-edited setting holds one): a
    // zero interval would load pictures back to back as fast as they decode.
    void Arm();

    QTimer m_timer;
    int m_interval = 5000;
    bool m_running = false;
};

} // namespace orv::viewer
