#pragma once
// Meters that send the state of their display segments: every segment and annunciator is one bit.
// Seven segment bits (a b c d e f g = 1 2 4 8 16 32 64) make a digit through a pattern table ("/"
// for an unknown pattern, and the number then reads " O.L"); sign, points, prefix letters and units
// come from their bits. The MS-1280 sends packed decimal digits, framed and flagged the same way.
//
// Frame decoders are pure functions (the USB twin of the VC 8x0 calls its decoder too).
#include <string>

#include "hardware/meters/Mm_srial.h"

namespace nemrix {

struct TSegmentReading {
    std::string Display;
    double Value = 0.0;
};

// VC 8x0: more than 13 bytes, byte 13 0xE8 or 0xE1 (temperature); false otherwise.
bool DecodeVC8x0Frame(const std::string& frame, TSegmentReading& out);
// The 14-byte frames of the DT 4000 ZC and VA18B (whose first byte lies in 0x10..0x1F).
bool DecodeDT4000Frame(const std::string& frame, bool temperatureUnit, TSegmentReading& out);

class TVC8x0 : public TSerialMultimeter {
    NEMRIX_CLASS(TVC8x0, TSerialMultimeter)
public:
    explicit TVC8x0(int type = 14);
    void SendRequest() override {}

protected:
    void DecodeFrame() override;
};

// Character pairs framed by "]", received by an event of its own; the frame after a change of
// the decimal point is skipped.
class THC608 : public TSerialMultimeter {
    NEMRIX_CLASS(THC608, TSerialMultimeter)
public:
    static constexpr int kReadMax = 1000;
    static constexpr std::size_t kMaxWithoutEnd = 4096;
    explicit THC608(int type = 15);
    void SendRequest() override {}
    void OnRxCount() override;
    const std::string& ReceiveBuffer() const { return buffer_; }
    // Every complete character pair (c0, c1) of text as the byte (c1 * 16 + c0) mod 256.
    static std::string PairsToBytes(const std::string& text);

protected:
    void DecodeFrame() override;

private:
    std::string buffer_;
    int pointIndex_ = 0;
};

// Frames of 14 bytes; a first byte outside 0x10..0x1F is dropped.
class TDT_4000ZC : public TSerialMultimeter {
    NEMRIX_CLASS(TDT_4000ZC, TSerialMultimeter)
public:
    static constexpr uint32_t kWatchdogMs = 3000;
    explicit TDT_4000ZC(int type = 20);
    void SendRequest() override {}
    // Reads every waiting byte; a complete frame is decoded and the whole frame cleared with it.
    void OnRxCount() override;

protected:
    void DecodeFrame() override;
    void SyncFrame() override;
};

class TVA18B : public TSerialMultimeter {
    NEMRIX_CLASS(TVA18B, TSerialMultimeter)
public:
    static constexpr uint32_t kPollMs = 300;
    static constexpr int kMissedLimit = 10;
    static constexpr std::size_t kFrame = 14;
    explicit TVA18B(int type = 24);
    void SendRequest() override {}
    void Watchdog() override { PollFrames(kFrame, kMissedLimit); }

protected:
    void DecodeFrame() override;
    void SyncFrame() override;
};

// Frames of exactly 9 bytes; the receive event only opens the gathering window.
class TMetexMS1280 : public TSerialMultimeter {
    NEMRIX_CLASS(TMetexMS1280, TSerialMultimeter)
public:
    static constexpr std::size_t kFrame = 9;
    explicit TMetexMS1280(int type = 23);
    ~TMetexMS1280() override { StopReception(); }
    void OnRxCount() override;

protected:
    void DecodeFrame() override;
};

}  // namespace nemrix
