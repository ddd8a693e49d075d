#pragma once
// What the drivers' run start and their dialogs tell the run beyond their own operations: whose
// word a driver gives (DriverNoticeDue, Io_ports.h) and which drivers' dialogs reach their devices
// themselves.
#include <string>

namespace nemrix {

class TClassInfo;
class TIOInterface;

// While one lives, the drivers' words to the user are the given component's (its preparation, its
// start and its stop): a word it gave at the run start is not given again when it stops and starts
// again inside the run, whatever caption it names then (a driver renamed in the run). Outside
// every source a word is known by its caption.
class TDriverNoticeSource {
public:
    explicit TDriverNoticeSource(const void* component);
    ~TDriverNoticeSource();
    TDriverNoticeSource(const TDriverNoticeSource&) = delete;
    TDriverNoticeSource& operator=(const TDriverNoticeSource&) = delete;

private:
    const void* previous_;
};

// Drivers of the class (and its descendants) have a property dialog that reaches the device
// itself (an upload through a port of its own choosing): during a run such a driver lets its
// device go while that dialog is open.
void MarkDialogUsesDevice(const TClassInfo& driverClass);
bool DialogUsesDevice(const TIOInterface& driver);

}  // namespace nemrix
