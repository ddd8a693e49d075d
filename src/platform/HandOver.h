#pragma once
// Hand-overs from a thread of our own to a Qt thread through Qt's event queue, in a way that race
// checkers can follow.
//
// Qt delivers a posted event or call only after it was posted, but it orders the two with locks
// inside Qt itself, which ThreadSanitizer cannot see into (Qt is not built with it). To the checker,
// what the posting thread wrote (the event, the call's captures, the data they point to) and what
// the receiving thread reads and frees would be unordered. So the poster posts while it holds
// HandOverLock(), and the receiver takes that lock once before it touches anything handed over
// (ReceiveHandOver()): the receiver cannot take it before the poster, having posted, let it go, so
// the lock orders the two in a way every checker sees. The cost is one short lock per hand-over.
#include <QEvent>
#include <QMetaObject>
#include <QObject>

#include <mutex>
#include <utility>

namespace nemrix::platform {

std::mutex& HandOverLock();

// The receiving side: called first by whatever a hand-over delivers.
inline void ReceiveHandOver() { std::lock_guard lock(HandOverLock()); }

// Posts event to receiver (as QCoreApplication::postEvent, which takes ownership); the receiver's
// event handler calls ReceiveHandOver() before it reads the event.
void PostHandOverEvent(QObject* receiver, QEvent* event);

// Queues a call of fn in context's thread; fn runs after ReceiveHandOver(). False when Qt did not
// queue it. Whatever fn captures is freed in context's thread after the call, or without a call
// when context goes first.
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
