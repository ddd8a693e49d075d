/*
 * Runs the request and reply cycle of a meter on a COM port. The first received bytes open a
 * gathering window, the frame tick collects the rest, decodes and asks for the next reading, and
 * the watchdog repeats the request when no frame came. Meters that are polled use PollFrames
 * instead, which cuts fixed-length frames from the gathered bytes. Frame is shared by the receive
 * event and the tick, and the enabled state of the frame timer decides whose turn it is.
 */
#include "hardware/meters/Mm_srial.h"

#include <cstring>

#include "hardware/framework/WindowTimer.h"

namespace nemrix {

TSerialMultimeter::TSerialMultimeter() {
    SetFrameReceived(false);
    comm_ = std::make_unique<TCate>();
    comm_->SetReadBufferSize(kPortBuffer);
    comm_->SetWriteBufferSize(kPortBuffer);
    comm_->SetMultimeter(true);
    comm_->SetParity(TParity::None);
    comm_->OnRxChar = [this](TCustomComm*, int32_t) { OnRxCount(); };
    watchdog_ = std::make_unique<TWindowTimer>();
    watchdog_->SetInterval(kWatchdogMs);
    watchdog_->SetOnTimer([this] { Watchdog(); });
    watchdog_->SetEnabled(true);
    Frame.clear();
    missedFrames_ = 0;
    SetKanalAnz(1);
    SetDataSeen(false);
    frameTimer_.SetInterval(kFrameMs);
    frameTimer_.SetResolution(10);
    frameTimer_.SetOnTimer([this](TMMTimer&) { FrameTimer(); });
}

TSerialMultimeter::~TSerialMultimeter() { StopReception(); }

void TSerialMultimeter::StopReception() {
    watchdog_->SetEnabled(false);
    // The tick reads from the port, so the timer has to stop before the port closes.
    frameTimer_.SetEnabled(false);
    comm_->OnRxChar = nullptr;
    comm_->Close();
}

void TSerialMultimeter::SetComPort(int n) {
    if (n == 0) frameTimer_.SetEnabled(false);
    comm_->SetPort(static_cast<TPort>(n));
    portNumber_ = n;
    SendRequest();
}

void TSerialMultimeter::SendRequest() { Send("D"); }

void TSerialMultimeter::Send(const std::string& bytes) {
    if (!comm_->IsOpen() || bytes.empty()) return;
    comm_->Write(bytes.data(), static_cast<int32_t>(bytes.size()));
}

std::string TSerialMultimeter::ReadWaiting(int max) {
    int32_t n = comm_->InQueCount();
    if (n > max) n = max;
    if (n <= 0) return {};
    std::string bytes(static_cast<std::size_t>(n), '\0');
    const int32_t got = comm_->Read(bytes.data(), n);
    bytes.resize(static_cast<std::size_t>(std::max(got, 0)));
    return bytes;
}

void TSerialMultimeter::SetLine(TBaudRate rate, TDataBits data, TParity parity, TStopBits stop) {
    comm_->SetBaudRate(rate);
    comm_->SetDatabits(data);
    comm_->SetParity(parity);
    comm_->SetStopbits(stop);
}

void TSerialMultimeter::DisconnectRxEvent() { comm_->OnRxChar = nullptr; }

void TSerialMultimeter::OnRxCount() {
    SetDataSeen(true);
    if (frameTimer_.Enabled()) return;
    const std::string chunk = ReadWaiting(kChunk);
    // Frame must be filled before the timer starts, because from then on the tick on the timer
    // thread appends to it.
    Frame.assign(chunk.c_str());  // the first chunk ends at its first zero byte
    frameTimer_.SetEnabled(true);
}

void TSerialMultimeter::FrameTimer() {
    try {
        Frame += ReadWaiting(kChunk);
        // Set before decoding, so a frame that fails to decode still counts as a sign of life for
        // the watchdog.
        SetFrameReceived(true);
        Decode();
    } catch (...) {
        Frame.clear();
    }
    // The window closes before the request goes out; a reply arriving while it was still open
    // would not start a new frame in OnRxCount.
    frameTimer_.SetEnabled(false);
    try {
        SendRequest();
    } catch (...) {
        // The watchdog asks again.
    }
}

void TSerialMultimeter::ReadAllWaiting() {
    for (;;) {
        const std::string chunk = ReadWaiting(kChunk);
        if (chunk.empty()) break;
        Frame += chunk;
    }
}

void TSerialMultimeter::Watchdog() {
    if (FrameReceived()) {
        SetFrameReceived(false);
        missedFrames_ = 0;
        return;
    }
    SendRequest();
    // The first silent tick clears data seen but keeps the values; the second in a row zeroes
    // them, about 4 s into the silence. The count then stays at 2, so further silent ticks zero
    // them again.
    if (missedFrames_ < 2) ++missedFrames_;
    if (missedFrames_ == 2) ZeroValues();
    SetDataSeen(false);
}

void TSerialMultimeter::PollFrames(std::size_t frameLength, int missedLimit) {
    if (portNumber_ == 0) return;
    ReadAllWaiting();
    SyncFrame();
    bool received = false;
    // Leftover bytes wait for the next poll: with a length of 14, 30 waiting bytes give two
    // decodes and leave 2. The length must be above 0, or the loop would not end.
    while (Frame.size() >= frameLength) {
        SetDataSeen(true);
        SetFrameReceived(true);
        received = true;
        Decode();
        Frame.erase(0, std::min(frameLength, Frame.size()));
    }
    if (received || FrameReceived()) {
        SetFrameReceived(false);
        missedFrames_ = 0;
        return;
    }
    if (missedFrames_ < missedLimit) ++missedFrames_;
    if (missedFrames_ >= missedLimit) {
        ZeroValues();
        SetDataSeen(false);
    }
}

}  // namespace nemrix
