/*
 * Turns the fixed-width text blocks of these meters into channel values and a display text. The
 * base reception gathers the answer in Frame, and DecodeFrame splits it into one block per value
 * channel, the last channel being the over-range flag. The two classes share the decoder and
 * differ in line settings and in how the request goes out.
 */
#include "hardware/meters/Mm_Metex.h"

namespace nemrix {

TMetex::TMetex(int type) : type_(type) {
    if (type == 0) SetLine(TBaudRate::___1200, TDataBits::_7, TParity::None, TStopBits::_2);
    if (type == 1) SetLine(TBaudRate::___9600, TDataBits::_7, TParity::None, TStopBits::_2);
    SetKanalAnz(type == 1 ? 5 : 2);
    NameOverrangeChannel();
}

void TMetex::SetComPort(int n) {
    TSerialMultimeter::SetComPort(n);
    SendRequest();
}

void TMetex::DecodeFrame() {
    const int blocks = KanalAnz() - 1;
    // Five channels mean four blocks, so 4 * 14 = 56 characters are needed; a frame of another
    // length changes nothing.
    if (blocks < 1 || Frame.size() != std::size_t(blocks) * kBlock) return;
    long double factor = 1.0L;
    const std::string first = Frame.substr(0, kBlock);
    for (int i = 1; i <= blocks; ++i) {
        const std::string block = Frame.substr(std::size_t(i - 1) * kBlock, kBlock);
        std::string display = first;
        if (display.find("TM") != std::string::npos || display.find("TE") != std::string::npos) {
            const std::size_t c = display.find('C');
            // The degree sign overwrites the character before the C, so the text keeps its length.
            if (c != std::string::npos && c > 0) display[c - 1] = kDegree;
        }
        while (display.find("DB") != std::string::npos) display[display.find('D')] = 'd';
        Display() = display;
        if (i == 1) {
            const bool over = display.find("OL") != std::string::npos || display.find("O.L") != std::string::npos;
            Value(KanalAnz()) = over ? 5.0 : 0.0;
        }
        // An over-range first block sets the flag to 5.0, and the value channels then keep their
        // last readings.
        if (Value(KanalAnz()) < 2.5) {
            const std::string unit = TrimText(Chars(block, 10, 13));
            // A block without a unit reuses the factor of the block before it.
            if (!unit.empty()) factor = PrefixFactor(unit);
            Value(i) = static_cast<double>(MeterTextValue(TrimText(Chars(block, 3, 9))) * factor);
        }
    }
}

TME32::TME32(int type) : TMetex(type) {
    if (type == 4) SetLine(TBaudRate::___2400, TDataBits::_7, TParity::None, TStopBits::_2);
    if (type == 5 || type == 11) {
        SetLine(TBaudRate::____600, TDataBits::_7, TParity::None, TStopBits::_2);
        FrameTimerObject().SetInterval(400);
    }
    requestTimer_.SetInterval(kRequestDelayMs);
    requestTimer_.SetResolution(10);
    requestTimer_.SetOnTimer([this](TMMTimer& timer) {
        // Switching itself off makes the timer a one-shot: one arming, one request.
        timer.SetEnabled(false);
        Send("D");
    });
}

TME32::~TME32() {
    requestTimer_.SetEnabled(false);
    StopReception();
}

void TME32::SendRequest() { requestTimer_.SetEnabled(true); }

}  // namespace nemrix
