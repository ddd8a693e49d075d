#include "platform/HandOver.h"

#include <QCoreApplication>

namespace nemrix::platform {

std::mutex& HandOverLock() {
    static std::mutex lock;
    return lock;
}

void PostHandOverEvent(QObject* receiver, QEvent* event) {
    std::lock_guard lock(HandOverLock());
    QCoreApplication::postEvent(receiver, event);
}

}  // namespace nemrix::platform
