#pragma once
// Hand-overs from threads of our own (tick sources, workers, port event threads) to the
// application's GUI thread, in a way that race checkers can follow.
//
// Qt's own cross-thread queue (postEvent, queued calls) orders a post before its delivery with
// locks inside Qt, which ThreadSanitizer cannot see into (Qt is not built with it); it even sees
// the two threads shift Qt's internal event list as unordered writes. So the calls go through a
// queue of our own instead: a list under a std::mutex, and an eventfd that wakes the GUI thread,
// where a socket notifier runs the queued calls in order. The eventfd only wakes; what is handed
// over is published by the mutex.
//
// Where that queue cannot be had (no application, or a receiver outside the GUI thread), the
// calls still go through Qt's queue, posted under HandOverLock(), and the receiver takes that lock
// before it touches anything handed over (ReceiveHandOver()).
#include <QEvent>
#include <QMetaObject>
#include <QObject>

#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

class QSocketNotifier;

namespace nemrix::platform {

class THandOverQueue {
public:
    // The GUI thread's queue, made on the first call from that thread: nullptr before that when
    // called from another thread, and without an application or an eventfd. A queue once made
    // stays valid for the process's life (after the application's end it drops what it gets).
    static THandOverQueue* ForApplication();
    // ForApplication() when called from the GUI thread, else nullptr.
    static THandOverQueue* ForCurrentThread();

    // Queues fn to run in the GUI thread, after everything queued before it; from the GUI thread
    // itself fn runs at once. key tags the call for Discard (nullptr: none). Whatever fn captures
    // is freed in the GUI thread, or in the calling thread when the application has ended.
    void Post(const void* key, std::function<void()> fn);
    // Drops the queued calls tagged key; from the GUI thread.
    void Discard(const void* key);

    THandOverQueue(const THandOverQueue&) = delete;
    THandOverQueue& operator=(const THandOverQueue&) = delete;

private:
    THandOverQueue(int fd, std::thread::id owner);
    void Wake();
    void Drain();
    static void CloseApplicationQueue();

    const int fd_;
    const std::thread::id owner_;
    QSocketNotifier* notifier_ = nullptr;  // GUI thread only
    std::mutex mutex_;                     // guards what follows
    std::deque<std::pair<const void*, std::function<void()>>> calls_;
    bool closed_ = false;
    THandOverQueue* closedNext_ = nullptr;  // the queue closed before this one (GUI thread only)
};

// Runs fn in the GUI thread: through the application's queue when there is one, else through Qt's
// queue (see above). False when there is no application to run it.
bool PostToApplication(std::function<void()> fn);

std::mutex& HandOverLock();

// The receiving side of a hand-over through Qt's queue: called first by whatever it delivers.
inline void ReceiveHandOver() { std::lock_guard lock(HandOverLock()); }

// Posts event to receiver through Qt's queue (as QCoreApplication::postEvent, which takes
// ownership); the receiver's event handler calls ReceiveHandOver() before it reads the event.
void PostHandOverEvent(QObject* receiver, QEvent* event);

// Queues a call of fn in context's thread through Qt's queue; fn runs after ReceiveHandOver().
// False when Qt did not queue it.
template <class Fn>
bool PostHandOverCall(QObject* context, Fn&& fn) {
    std::lock_guard lock(HandOverLock());
    return QMetaObject::invokeMethod(
        context,
        [fn = std::forward<Fn>(fn)]() mutable {
            ReceiveHandOver();
            fn();
        },
        Qt::QueuedConnection);
}

}  // namespace nemrix::platform
