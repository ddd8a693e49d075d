#pragma once
// The Metex family: one 14-character block per displayed value (mode word, number with sign,
// unit, line end), asked for with "D". TME32 sends its request from a timer of its own 400 ms
// after it is asked for.
#include "hardware/meters/Mm_srial.h"

namespace nemrix {

class TMetex : public TSerialMultimeter {
    NEMRIX_CLASS(TMetex, TSerialMultimeter)

public:
    static constexpr std::size_t kBlock = 14;
    // Type 0: 1200 baud, 7 data bits, 2 stop bits, one value; type 1: 9600 baud, four values.
    // Other types keep the serial defaults. The last channel is the over-range flag.
    explicit TMetex(int type = 0);
    // Opens the port (sending "D") and sends "D" once more.
    void SetComPort(int n) override;

protected:
    void DecodeFrame() override;
    int type_;
};

class TME32 : public TMetex {
    NEMRIX_CLASS(TME32, TMetex)

public:
    static constexpr uint32_t kRequestDelayMs = 400;
    // Type 4: 2400 baud; types 5 and 11: 600 baud and a 400 ms gathering window.
    explicit TME32(int type = 4);
    ~TME32() override;
    // Arms the request timer, whose tick writes "D".
    void SendRequest() override;
    TMMTimer& RequestTimer() { return requestTimer_; }

private:
    TMMTimer requestTimer_;
};

}  // namespace nemrix
