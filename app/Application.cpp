/*
 * Puts Qt's event delivery inside a try block, so that an exception from a handler becomes a
 * report and the event counts as not handled.
 */
#include "app/Application.h"

#include <QThread>
#include <exception>

#include "uikit/KitStartup.h"

namespace nemrix {

namespace {

void Report(std::exception_ptr error) {
    try {
        HandleApplicationException(error);
    } catch (...) {
        // The report itself failed: the event loop still goes on.
    }
}

}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Keeps the exception alive after this catch block has ended; the queued report below runs
        // later, when the main thread's event loop reaches it.
        std::exception_ptr error = std::current_exception();
        if (QThread::currentThread() == thread()) {
            Report(error);
        } else {
            QMetaObject::invokeMethod(this, [error] { Report(error); }, Qt::QueuedConnection);
        }
        return false;
    }
}

}  // namespace nemrix
