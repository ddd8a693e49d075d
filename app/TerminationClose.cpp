#include "app/TerminationClose.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QMessageBox>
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
QPointer<QSocketNotifier> g_notifier;
QPointer<QTimer> g_ending;
QPointer<QWidget> g_target;
bool g_pending = false;
// A close of the target is asked for or under way (its questions run event loops of their own).
bool g_closing = false;

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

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

// Closes the target from the event loop, never from inside the timer's own handling: a question
// the close asks runs an event loop in which the timer must go on answering.
void AskTargetToClose() {
    if (g_closing || !g_target) return;
    g_closing = true;
    QTimer::singleShot(0, g_target.data(), [] {
        // A modal window that came up meanwhile (a long read's progress inside a handler that is
        // still running) is ended first; the close is asked again on the next round.
        if (QApplication::activeModalWidget() != nullptr) {
            g_closing = false;
            return;
        }
        const bool closed = g_target && g_target->close();
        g_closing = false;
        if (closed && g_ending) g_ending->stop();
    });
}

void CloseTarget() {
    if (!g_target) {
        g_pending = true;
        return;
    }
    g_pending = false;
    // Every 50 ms until the window is gone: modal windows are ended first (the close waits for
    // them), then the window is asked to close; a run still going is stopped by the close, which
    // is asked again once it has ended. A hidden window (the runtime's) is closed the same way.
    if (!g_ending) {
        g_ending = new QTimer(QCoreApplication::instance());
        g_ending->setInterval(50);
        QObject::connect(g_ending, &QTimer::timeout, [] {
            if (EndModalWindow()) return;
            if (!g_target) {
                g_ending->stop();
                return;
            }
            AskTargetToClose();
        });
    }
    g_ending->start();
    if (!EndModalWindow()) AskTargetToClose();
}

}  // namespace

void InstallTerminationClose() {
    if (g_signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) return;
    g_notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(g_notifier, &QSocketNotifier::activated, g_notifier, [] {
        char buffer[16];
        [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[1], buffer, sizeof buffer);
        CloseTarget();
    });
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals) ::sigaction(signal, &action, nullptr);
}

void SetTerminationTarget(QWidget* mainWindow) {
    g_target = mainWindow;
    if (g_pending) CloseTarget();
}

void RemoveTerminationClose() {
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals) ::sigaction(signal, &action, nullptr);
    delete g_notifier;
    delete g_ending;
    for (int& end : g_signalPipe) {
        if (end >= 0) ::close(end);
        end = -1;
    }
    g_target = nullptr;
    g_pending = false;
    g_closing = false;
}

}  // namespace nemrix
