/*
 * Passes changes of one input value on to another program's window as a message. Calculate
 * compares the input with the last value handled, looks up the window by its class and sends the
 * chosen function number with the rounded value. SimStart resets that last value, so a run begins
 * with a fresh comparison. The function number is an index into the label list shown in the dialog
 * and is stored in the record.
 */
#include "components/system/Bt_sendmessage.h"

#include <cmath>

#include "components/system/SpeakerSymbol.h"
#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "platform/WindowMessages.h"

namespace nemrix {

namespace {

constexpr char kWindowClass[] = "TSonivelta";

}  // namespace

TBtSendMessage::TBtSendMessage() {
    TypeTag = "SNVT";
    HelpContext = kHelpContext;
    HasDialog = true;
    SetInputCount(1);
    SetOutputCount(0);
}

void TBtSendMessage::Calculate() {
    const long double v = GetInputValue(0);
    // The value is remembered below even when it was out of range or no window was found, so it is
    // not tried again in later steps; the next send needs a changed input.
    if (v == LastValue) return;
    // Both limits are excluded and tested before rounding, so 65535 is not sent, while 65534.6 is
    // sent as 65535. The range also keeps the conversion to int32_t from overflowing.
    if (v > -kLimit && v < kLimit) {
        // The window is looked up at each send and no handle is kept, so the receiver may be
        // started or closed during a run.
        const platform::THwnd window = platform::FindWindow(kWindowClass);
        if (window != 0) {
            platform::SendMessage(window, platform::WM_USER, FunctionNumber,
                                  static_cast<int32_t>(std::nearbyint(v)));
        }
    }
    LastValue = v;
}

// With the start value as last value, a first input of 0 counts as a change and is sent; a first
// input of exactly -30000 does not.
void TBtSendMessage::SimStart() { LastValue = kStartValue; }

void TBtSendMessage::NameInputPins() {
    if (!Inputs.empty()) Inputs[0]->PinLabel = "E";
}

void TBtSendMessage::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    DrawSpeakerSymbol(canvas, *this);
}

std::vector<std::string> SendMessageFunctionLabels() {
    const std::string l = Translate("Links");
    const std::string r = Translate("Rechts");
    // A label's position is the function number sent as wParam, so the order is fixed and the
    // length must stay kFunctionCount. Entry 33, the default, becomes "33 - Power On/Off".
    const std::vector<std::string> labels = {
        "Freq. " + l + " +", "Freq. " + l + " -", "Freq. " + r + " +", "Freq. " + r + " -",
        "Freq. " + l + " +1Hz", "Freq. " + l + " -1Hz", "Freq. " + r + " +1Hz", "Freq. " + r + " -1Hz",
        "Freq. " + l + "=" + r, "Vol. " + l + " +", "Vol. " + l + " -", "Vol. " + r + " +", "Vol. " + r + " -",
        "Vol. " + l + " +0,1%", "Vol. " + l + " -0,1%", "Vol. " + r + " +0,1%", "Vol. " + r + " -0,1%",
        "Vol. " + l + "=" + r, l + "  0dB", l + " -3dB", l + " -6dB", l + " -10dB", l + " -20dB", l + " -30dB",
        "Mute " + l, r + "  0dB", r + " -3dB", r + " -6dB", r + " -10dB", r + " -20dB", r + " -30dB", "Mute " + r,
        "dB " + l + "=" + r, "Power On/Off", "Mod. Start", "Mod. Stop", "Mod. Loop", "Mod. FM", "Mod. AM",
        "Mod. Noise", "Freq. " + l, "Freq. " + r, "Vol. " + l, "Vol. " + r, "Phase " + l + "/" + r, "LFO Mode",
        "LFO Duration", "Mod. Freq. Max.", "Mod. Freq. Min.", "Mod. AM %", "Freq. Mode " + l, "Freq. Mode " + r,
        "Wave " + l, "Wave " + r};
    std::vector<std::string> entries;
    entries.reserve(labels.size());
    for (std::size_t i = 0; i < labels.size(); ++i) entries.push_back(std::to_string(i) + " - " + labels[i]);
    return entries;
}

int TBtSendMessage::EditProperties() {
    TPropDialog& dialog = ComponentDialog(*this);
    TPropScrollbox& page = dialog.Page();
    int index = FunctionNumber;
    page.AddComboRow(Translate("Funktion") + " [wparam]", index, SendMessageFunctionLabels(), 160);
    TOptionRows options(page, *this, 160);
    const int result = dialog.ShowModal();
    if (result == 1) options.Apply();
    if (index >= 0 && index < kFunctionCount) FunctionNumber = static_cast<uint16_t>(index);
    return result;
}

std::string TBtSendMessage::GetTypeName() const { return "Sonivelta 2.0\rmessage"; }

std::string TBtSendMessage::GetHintText() {
    return TGrundBT::GetHintText() + "\rMSG = " + std::to_string(FunctionNumber);
}

void TBtSendMessage::WriteToStream(QIODevice* stream, TWriter& writer) {
    TGrundBT::WriteToStream(stream, writer);
    // Splitting by hand fixes the byte order whatever the machine's: 33 is stored as 0x21, 0x00,
    // and ReadFromStream joins the bytes the same way.
    const uint8_t raw[2] = {static_cast<uint8_t>(FunctionNumber & 0xFF), static_cast<uint8_t>(FunctionNumber >> 8)};
    writer.Write(raw, sizeof raw);
}

void TBtSendMessage::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TGrundBT::ReadFromStream(stream, reader, version);
    uint8_t raw[2] = {};
    reader.Read(raw, sizeof raw);
    FunctionNumber = static_cast<uint16_t>(raw[0] | raw[1] << 8);
}

}  // namespace nemrix
