#include "app/TerminationClose.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QSocketNotifier>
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

void CloseTarget() {
    if (g_target) {
        g_pending = false;
        QMetaObject::invokeMethod(g_target, "close", Qt::QueuedConnection);
    } else {
        g_pending = true;
    }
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
