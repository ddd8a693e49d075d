#pragma once
// The program's application object. An exception that leaves an event handler (a slot, a timer,
// a window's event) is caught where the event was handed over, goes to the program's standard
// error report (HandleApplicationException: a message box with its text, and the standard error
// stream) and the event loop goes on; nothing the handler threw ends the program. An exception
// in another thread's handler is reported by the main thread.
#include <QApplication>

namespace nemrix {

class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace nemrix
