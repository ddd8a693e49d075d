/*
 * Reads a balance that answers a request with a short fixed-column text, giving the weight and a
 * ready flag.
 */
#include "hardware/meters/Mm_Sartorius.h"

#include "core/text/Translator.h"

namespace nemrix {

TSartoriusWaage::TSartoriusWaage(int type) {
    if (type == 12) SetLine(TBaudRate::___1200, TDataBits::_7, TParity::Odd, TStopBits::_1);
    SetKanalAnz(2);
}

void TSartoriusWaage::SetKanalAnz(int n) {
    TSerialMultimeter::SetKanalAnz(n);
    // The names are set after the base call, and only when the second channel exists.
    if (n < 2) return;
    NameChannel(1, ByLanguage("Wert", "Value", "Valeur"), "Z");
    NameChannel(2, "Ready", "RDY");
}

void TSartoriusWaage::SendRequest() { Send("\x1B" "P\r\n"); }

void TSartoriusWaage::SetComPort(int n) {
    TSerialMultimeter::SetComPort(n);
    SendRequest();
}

void TSartoriusWaage::DecodeFrame() {
    const std::string block = Frame.substr(0, 13);
    double value = MeterTextValue(TrimText(Chars(block, 3, 10)));
    // The sign stands apart from the digits, so it is applied after the number is parsed.
    if (!block.empty() && block[0] == '-') value = -value;
    Value(1) = value;
    Value(2) = TrimText(Chars(block, 12, 13)).empty() ? 0.0 : 5.0;
}

}  // namespace nemrix
