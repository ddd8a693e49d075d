#pragma once
// Meters that send each displayed digit as one byte (the digit in the low four bits; 10 shows as
// ":" and 15 as "?"), with a function code, a range code and flag bytes. The number is rebuilt as
// the display shows it, the point placed from a (function, range) table, the unit taken from the
// function and its prefix letter from a second table.
//
// The frame decoders are pure functions (the USB twins of these meters call them too): they
// answer false for a frame they do not accept and otherwise fill a TDigitReading.
#include <string>

#include "hardware/meters/Mm_srial.h"

namespace nemrix {

struct TDigitReading {
    std::string Display;
    double Value = 0.0;
    bool Overrange = false;   // the over-range flag of the frame
    double Second = 0.0;      // the VC 870's second display (0.0 without one)
};

// The character of a digit byte: "0" plus its low four bits.
char DigitChar(uint8_t byte);
// The digits of count bytes from first on.
std::string DigitText(const std::string& frame, std::size_t first, std::size_t count);

bool DecodeVC9x0Frame(const std::string& frame, TDigitReading& out);
bool DecodeUT803Frame(const std::string& frame, TDigitReading& out);
bool DecodeVC850Frame(const std::string& frame, TDigitReading& out);
// One 14-byte block.
bool DecodeUT61EBlock(const std::string& block, TDigitReading& out);
bool DecodeUT70DFrame(const std::string& frame, TDigitReading& out);
bool DecodeUT70BFrame(const std::string& frame, TDigitReading& out);

// The VC 870 skips the frame after every change of function, range or second-display flag (the
// first frame after construction included), so it keeps those three.
class TVC870Decoding {
public:
    bool Decode(const std::string& frame, TDigitReading& out);

private:
    uint8_t function_ = 0;
    uint8_t range_ = 0;
    bool second_ = false;
};

using TDigitDecoder = bool (*)(const std::string& frame, TDigitReading& out);

// A coded-digit meter on the base reception, asking for nothing: each frame decoded by its decode
// function; the value into channel 1 and, on a meter with an over-range channel (then the second
// of two), the over-range flag as 5.0 / 0.0.
class TCodedDigitMeter : public TSerialMultimeter {
    NEMRIX_CLASS(TCodedDigitMeter, TSerialMultimeter)
public:
    explicit TCodedDigitMeter(TDigitDecoder decoder = nullptr, bool overrangeChannel = true);
    void SendRequest() override {}

protected:
    void DecodeFrame() override;
    // Publishes a decoded reading.
    void Publish(const TDigitReading& reading);

private:
    TDigitDecoder decoder_;
    bool overrangeChannel_;
};

class TVC9x0 : public TCodedDigitMeter {
    NEMRIX_CLASS(TVC9x0, TCodedDigitMeter)
public:
    explicit TVC9x0(int type = 21);
};

class TUT803 : public TCodedDigitMeter {
    NEMRIX_CLASS(TUT803, TCodedDigitMeter)
public:
    explicit TUT803(int type = 27);
};

// The UT803 with no parity.
class TUT803II : public TUT803 {
    NEMRIX_CLASS(TUT803II, TUT803)
public:
    explicit TUT803II(int type = 32);
};

class TVC850 : public TCodedDigitMeter {
    NEMRIX_CLASS(TVC850, TCodedDigitMeter)
public:
    explicit TVC850(int type = 31);
};

class TVC870 : public TCodedDigitMeter {
    NEMRIX_CLASS(TVC870, TCodedDigitMeter)
public:
    explicit TVC870(int type = 30);
    ~TVC870() override { StopReception(); }

protected:
    void DecodeFrame() override;

private:
    TVC870Decoding decoding_;
};

// Consumes 14-byte blocks; the first chunk of a reception is appended to what waits.
class TUT61E : public TCodedDigitMeter {
    NEMRIX_CLASS(TUT61E, TCodedDigitMeter)
public:
    static constexpr std::size_t kBlock = 14;
    explicit TUT61E(int type = 33);
    // With the port open: DTR on, RTS off.
    void SendRequest() override;
    void OnRxCount() override;

protected:
    void DecodeFrame() override;
};

class TUT70D : public TCodedDigitMeter {
    NEMRIX_CLASS(TUT70D, TCodedDigitMeter)
public:
    explicit TUT70D(int type = 28);
    // The single byte 0x89.
    void SendRequest() override;
};

class TUT70B : public TCodedDigitMeter {
    NEMRIX_CLASS(TUT70B, TCodedDigitMeter)
public:
    explicit TUT70B(int type = 29);
};

}  // namespace nemrix
