#pragma once
// TSerialMultimeter: a meter on a COM port of its own. The decoder owns its port object (opened by
// SetComPort), a watchdog in the GUI thread and a frame timer on the timer thread.
//
// Reception: the port's received-characters event (GUI thread, OnRxCount) sets data seen and,
// unless a gathering window is open, takes the first chunk (at most 99 bytes, up to its first
// zero byte) as the new frame and opens the window (the frame timer, 200 ms). The frame tick
// appends what arrived meanwhile (zero bytes included), decodes, closes the window and sends the
// next request. A tick that fails (port or decoder) ends that frame the same way, the frame
// emptied. Bytes arriving while the window is open stay queued for the tick.
//
// Watchdog (2000 ms): a frame since the last tick clears the flag and the missed count; otherwise
// a request goes out, the missed count rises up to 2 (channels 0.0 when it reaches 2) and data seen
// is cleared.
//
// The frame timer is stopped and joined before the port object closes or is freed (SetComPort(0),
// StopReception, destruction). A decoder whose frame tick touches members of its own stops the
// reception in its own destructor.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "hardware/framework/DRV_Com.h"
#include "hardware/framework/MMTimer.h"
#include "hardware/framework/WindowTimer.h"
#include "hardware/meters/Mm_multi.h"

namespace nemrix {

class TSerialMultimeter : public TMultimeter {
    NEMRIX_CLASS(TSerialMultimeter, TMultimeter)

public:
    static constexpr int kChunk = 99;
    static constexpr int kPortBuffer = 256;
    static constexpr uint32_t kWatchdogMs = 2000;
    static constexpr uint32_t kFrameMs = 200;

    TSerialMultimeter();
    ~TSerialMultimeter() override;

    // Opens COM number n on the decoder's port (0 closes it; the frame timer is stopped first),
    // then sends a request.
    virtual void SetComPort(int n);
    virtual void SendRequest();
    virtual void Watchdog();
    virtual void OnRxCount();
    // One tick of the frame timer.
    void FrameTimer();

    // Stops the watchdog and the frame timer (joined) and closes the port.
    void StopReception();

    TCate& Comm() { return *comm_; }
    TWindowTimer& WatchdogTimer() { return *watchdog_; }
    TMMTimer& FrameTimerObject() { return frameTimer_; }
    int PortNumber() const { return portNumber_; }
    int MissedFrames() const { return missedFrames_; }
    bool FrameReceived() const { return frameReceived_; }
    void SetFrameReceived(bool value) { frameReceived_ = value; }

    // The frame being gathered: written by the receive path, read by the decode.
    std::string Frame;

protected:
    // Writes bytes to the port (nothing while it is closed).
    void Send(const std::string& bytes);
    // Reads at most max waiting bytes (empty when none or closed).
    std::string ReadWaiting(int max);
    // The line settings of the meter's port.
    void SetLine(TBaudRate rate, TDataBits data, TParity parity, TStopBits stop);
    // Disconnects the received-characters event (polling meters).
    void DisconnectRxEvent();
    // The polling receive step of the meters read by their watchdog: nothing without a COM port;
    // reads every waiting byte in chunks of 99, lets SyncFrame drop what cannot start a frame,
    // decodes each frame of frameLength bytes and removes it, and keeps the missed count up to
    // its limit (channels 0.0 and data seen cleared at the limit).
    void PollFrames(std::size_t frameLength, int missedLimit);
    // Appends every waiting byte to the frame, in chunks of 99.
    void ReadAllWaiting();
    virtual void SyncFrame() {}

    std::atomic<int> missedFrames_{0};

private:
    std::unique_ptr<TCate> comm_;
    std::unique_ptr<TWindowTimer> watchdog_;
    TMMTimer frameTimer_;
    int portNumber_ = 0;
    std::atomic<bool> frameReceived_{false};
};

}  // namespace nemrix
