/*
 * Runs calls from other threads in the GUI thread, in the order they were queued. Post() appends
 * to a list under mutex_ and then raises the eventfd counter; the socket notifier answers with
 * Drain(), which empties the list. The queue comes into being when the GUI thread first asks for
 * it, so that has to happen before other threads can obtain it. The application's end closes the
 * queue but keeps the object, because a thread may still hold the pointer.
 */
#include "platform/HandOver.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

namespace nemrix::platform {

namespace {

std::atomic<THandOverQueue*> g_applicationQueue{nullptr};
// Queues of ended applications, chained through closedNext_: threads may still hold them, so
// they stay allocated, and reachable from here until the process ends (a leak checker sees them
// held, not lost).
THandOverQueue* g_closedQueues = nullptr;

bool OnApplicationThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

}  // namespace

THandOverQueue::THandOverQueue(int fd, std::thread::id owner) : fd_(fd), owner_(owner) {}

THandOverQueue* THandOverQueue::ForApplication() {
    if (THandOverQueue* queue = g_applicationQueue.load(std::memory_order_acquire)) return queue;
    // Only the GUI thread gets past here, so two threads cannot both create a queue.
    if (!OnApplicationThread()) return nullptr;
    const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0) return nullptr;
    auto* queue = new THandOverQueue(fd, std::this_thread::get_id());
    queue->notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read);
    QObject::connect(queue->notifier_, &QSocketNotifier::activated, [queue] { queue->Drain(); });
    qAddPostRoutine(&THandOverQueue::CloseApplicationQueue);
    // Stored last, so a thread that loads the pointer sees the notifier and its connection
    // complete.
    g_applicationQueue.store(queue, std::memory_order_release);
    return queue;
}

THandOverQueue* THandOverQueue::ForCurrentThread() { return OnApplicationThread() ? ForApplication() : nullptr; }

void THandOverQueue::CloseApplicationQueue() {
    THandOverQueue* queue = g_applicationQueue.exchange(nullptr, std::memory_order_acq_rel);
    if (queue == nullptr) return;
    // Destroyed after the lock is released: a captured object's destructor may call Discard(),
    // which takes mutex_ itself.
    std::deque<std::pair<const void*, std::function<void()>>> dropped;
    {
        std::lock_guard lock(queue->mutex_);
        queue->closed_ = true;
        dropped.swap(queue->calls_);
    }
    delete queue->notifier_;
    queue->notifier_ = nullptr;
    queue->closedNext_ = g_closedQueues;
    g_closedQueues = queue;
}

void THandOverQueue::Post(const void* key, std::function<void()> fn) {
    // Such a call overtakes whatever other threads have queued.
    if (std::this_thread::get_id() == owner_) {
        fn();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;  // fn is freed here, after the lock
        calls_.emplace_back(key, std::move(fn));
    }
    Wake();
}

void THandOverQueue::Discard(const void* key) {
    std::deque<std::pair<const void*, std::function<void()>>> dropped;
    {
        std::lock_guard lock(mutex_);
        for (auto it = calls_.begin(); it != calls_.end();) {
            if (it->first == key) {
                dropped.push_back(std::move(*it));
                it = calls_.erase(it);
            } else {
                ++it;
            }
        }
    }
}

void THandOverQueue::Wake() {
    const uint64_t one = 1;
    ssize_t written;
    do {
        written = ::write(fd_, &one, sizeof one);
    } while (written < 0 && errno == EINTR);
    // EAGAIN: the counter is at its limit, so the GUI thread is woken anyway.
}

void THandOverQueue::Drain() {
    // The counter is cleared before the list is emptied. Three posts may leave it at 3, and one
    // read resets it to 0. A post arriving after the read raises it again; reading last could
    // swallow the wake of a call just queued.
    uint64_t count = 0;
    while (::read(fd_, &count, sizeof count) < 0 && errno == EINTR) {
    }
    for (;;) {
        // Calls are taken one by one and run unlocked, so fn may itself call Discard() and still
        // stop calls behind it.
        std::function<void()> fn;
        {
            std::lock_guard lock(mutex_);
            if (calls_.empty()) return;
            fn = std::move(calls_.front().second);
            calls_.pop_front();
        }
        try {
            fn();
        } catch (...) {
            Wake();  // what is left runs at the next pass
            throw;
        }
    }
}

bool PostToApplication(std::function<void()> fn) {
    if (THandOverQueue* queue = THandOverQueue::ForApplication()) {
        queue->Post(nullptr, std::move(fn));
        return true;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return false;
    return PostHandOverCall(app, std::move(fn));
}

std::mutex& HandOverLock() {
    static std::mutex lock;
    return lock;
}

void PostHandOverEvent(QObject* receiver, QEvent* event) {
    std::lock_guard lock(HandOverLock());
    QCoreApplication::postEvent(receiver, event);
}

}  // namespace nemrix::platform
