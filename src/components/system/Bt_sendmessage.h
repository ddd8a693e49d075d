#pragma once
// The window-message component: remote-controls the two-channel signal generator "Sonivelta"
// through window messages (platform/WindowMessages). Whenever the value of its input "E" changes,
// it sends WM_USER with the chosen function number as wParam and the value, rounded to the nearest
// integer (halves to even), as lParam, when -65535 < value < 65535. With no generator listening
// the message goes nowhere.
#include <cstdint>
#include <string>
#include <vector>

#include "core/model/GrundBT.h"

namespace nemrix {

class TBtSendMessage : public TGrundBT {
    NEMRIX_CLASS(TBtSendMessage, TGrundBT)

public:
    static constexpr int kHelpContext = 18565;
    static constexpr int kFunctionCount = 54;
    static constexpr long double kStartValue = -30000.0L;
    static constexpr long double kLimit = 65535.0L;

    TBtSendMessage();

    uint16_t FunctionNumber = 33;  // "Power On/Off"
    long double LastValue = kStartValue;

    void Calculate() override;
    void SimStart() override;
    void NameInputPins() override;
    void Paint(QPainter* canvas) override;
    // One drop-down row "Funktion [wparam]" with the 54 numbered functions, then the options
    // block (its name row 160 wide).
    int EditProperties() override;
    std::string GetTypeName() const override;
    // The common hint, a CR and "MSG = " with the function number.
    std::string GetHintText() override;
    // After the base record: the function number as 2 raw bytes, little-endian.
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;
};

// The dialog's entries: "0 - Freq. Left +" … in the current language.
std::vector<std::string> SendMessageFunctionLabels();

}  // namespace nemrix
