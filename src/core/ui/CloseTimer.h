#pragma once
// The main window's deferred close: closing during a run stops the run and starts this timer;
// when it fires it switches itself off and closes the window again, one interval later.
#include <QObject>
#include <QTimer>
#include <functional>

namespace nemrix {

class TCloseTimer : public QObject {
    Q_OBJECT
public:
    static constexpr int kInterval = 1000;

    // closeAgain closes the main window once more (which then asks to save as usual).
    explicit TCloseTimer(std::function<void()> closeAgain, QObject* parent = nullptr);

    void Start() { timer_.start(); }
    bool Enabled() const { return timer_.isActive(); }
    // The timer's handler.
    void CloseTimerTimer();

private:
    QTimer timer_;
    std::function<void()> closeAgain_;
};

}  // namespace nemrix
