#include "app/TerminationClose.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace nemrix {

namespace {

int g_signalPipe[2] = {-1, -1};
QPointer<QWidget> g_target;
bool g_pending = false;

extern "C" void OnTerminationSignal(int) {
    const char byte = 1;
    // Only async-signal-safe work here: the event loop does the rest.
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[0], &byte, 1);
}

// A program ending on a signal waits for no one: an open dialog is cancelled, and a question
// (whether to save the project first, above all) is answered No, so that nothing is saved that
// the user did not ask for.
bool EndModalWindow() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return false;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        if (box->button(QMessageBox::No) != nullptr) {
            box->done(QMessageBox::No);
        } else if (box->escapeButton() != nullptr) {
            box->escapeButton()->click();
        } else {
            box->done(QMessageBox::Cancel);
        }
    } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
    } else {
        modal->close();
    }
    return true;
}

void CloseTarget() {
    if (!g_target) {
        g_pending = true;
        return;
    }
    g_pending = false;
    // Every 50 ms until the window is gone: modal windows are ended first (the close waits for
    // them), then the window is closed; a run still going is stopped by the close, which is
    // asked again once it has ended.
    static QTimer* ending = nullptr;
    if (ending == nullptr) {
        ending = new QTimer(QCoreApplication::instance());
        ending->setInterval(50);
        QObject::connect(ending, &QTimer::timeout, [] {
            if (EndModalWindow()) return;
            // A hidden window (the runtime's) is closed the same way.
            if (!g_target || g_target->close()) ending->stop();
        });
    }
    ending->start();
    if (!EndModalWindow()) QMetaObject::invokeMethod(g_target, "close", Qt::QueuedConnection);
}

}  // namespace

void InstallTerminationClose() {
    if (g_signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char buffer[16];
        [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[1], buffer, sizeof buffer);
        CloseTarget();
    });
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

void SetTerminationTarget(QWidget* mainWindow) {
    g_target = mainWindow;
    if (g_pending) CloseTarget();
}

}  // namespace nemrix
