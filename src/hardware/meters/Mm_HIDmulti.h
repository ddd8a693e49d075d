#pragma once
// THIDMultimeter: the base of the meters behind a USB HID serial bridge. The driver's port hands
// it the open device; a poll timer in the GUI thread (200 ms, running from construction) sends a
// request and reads the reports, and does nothing while no device is open. Channels are named in
// German whatever the language ("Kanal 1" / "K1"); "valid" is the data-seen flag of the store.
#include <string>

#include "hardware/framework/WindowTimer.h"
#include "hardware/meters/Mm_multi.h"
#include "platform/HidDevice.h"

namespace nemrix {

class THIDMultimeter : public TMeterChannels {
    NEMRIX_CLASS(THIDMultimeter, TMeterChannels)

public:
    static constexpr uint32_t kPollMs = 200;

    THIDMultimeter();
    ~THIDMultimeter() override;

    void SetKanalAnz(int n) { SetChannelCount(n, true); }
    bool Valid() const { return DataSeen(); }
    void SetValid(bool valid) { SetDataSeen(valid); }

    // Request, then report read; nothing without a device.
    virtual void PollTick();
    virtual void SendRequest() {}
    virtual void ReadReport() {}
    // Configures the bridge (run start).
    virtual void InitDevice() {}

    platform::HidHandle DeviceHandle = platform::kNoHidHandle;
    TWindowTimer& PollTimer() { return pollTimer_; }
    std::string Frame;

private:
    TWindowTimer pollTimer_;
};

}  // namespace nemrix
