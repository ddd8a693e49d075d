/*
 * Ties a board to its vendor control: the constructor creates the control, the ports borrow a
 * plain pointer to it, and the destructor takes that pointer back. It also supplies the device
 * number rows of the dialog and a timer check for polling.
 */
#include "hardware/boards/DeviceControlCommon.h"

#include "core/model/Props.h"
#include "core/text/TextUtils.h"
#include "core/text/Translator.h"
#include "platform/Clock.h"

namespace nemrix {

// ===================================================================================== ports

void TControlPort::AddNumberedPins(const std::string& description, const std::string& label, int count, int first,
                                   long double min, long double max) {
    // With first 1 and count 8 the suffixes run from 1 to 8; a count of 0 adds nothing.
    for (int n = first; n < first + count; ++n) {
        AddPin(description + std::to_string(n), label + std::to_string(n), min, max, false);
    }
}

// ===================================================================================== board

TControlBoard::TControlBoard(const TControlClass& control, bool dialogWithoutControl, std::string praefix,
                             std::string biboName, std::string beschriftung)
    : dialogWithoutControl_(dialogWithoutControl),
      praefix_(std::move(praefix)),
      biboName_(std::move(biboName)),
      beschriftung_(std::move(beschriftung)) {
    try {
        control_ = platform::GetActiveXHost().CreateControl(control.ClassId);
        if (control_ && control.DisableErrorsId != 0) control_->Put(control.DisableErrorsId, {true});
    } catch (...) {
        // A control that cannot be configured is no control: the board stays inert.
        control_.reset();
    }
}

TControlBoard::~TControlBoard() {
    // The ports must not outlive the control they point to.
    for (auto& port : SubPorts) {
        // SubPorts belongs to the base class and is destroyed after control_, so the ports would
        // otherwise hold a dangling pointer for a while.
        if (auto* controlPort = dynamic_cast<TControlPort*>(port.get())) controlPort->Control = nullptr;
    }
}

int TControlBoard::RunConfigDialog() {
    if (!control_) {
        ShowDriverRequiredMessage(Name);
        if (!dialogWithoutControl_) return 2;
    }
    return TIOInterface::RunConfigDialog();
}

// Reaches only the ports that exist now, so it has to run after they are added. Without a control
// they get null.
void TControlBoard::HandControlToPorts() {
    for (auto& port : SubPorts) {
        if (auto* controlPort = dynamic_cast<TControlPort*>(port.get())) controlPort->Control = control_.get();
    }
}

void TControlBoard::PutIfControl(int dispId, const QVariantList& args) {
    if (control_) control_->Put(dispId, args);
}

bool TControlBoard::PollDue(uint32_t& last, uint32_t intervalMs) {
    const uint32_t now = platform::GetClock().TickCount();
    // The tick count wraps at 32 bits. If last is 4294967290 and now is 5, last becomes 5 and the
    // wait starts over.
    if (now < last) last = now;
    // The interval must be exceeded: with last 1000 and 50 ms, tick 1050 is not due but 1051 is.
    if (now - last <= intervalMs) return false;
    last = now;
    return true;
}

void TControlBoard::AddHexDeviceRow() {
    BaseAddressText = WordToHex4(BaseAddress);
    ConfigPage().AddEditRow(Translate("Ger\xE4t") + " [hex]", BaseAddressText, 4, 50);
}

void TControlBoard::AddDecimalDeviceRow() {
    BaseAddressText = std::to_string(BaseAddress);
    ConfigPage().AddEditRow(Translate("Ger\xE4t"), BaseAddressText, 4, 50);
}

void TControlBoard::TakeHexDevice() {
    BaseAddress = HexToWord(BaseAddressText);
    UpdatePorts();
}

void TControlBoard::TakeDecimalDevice() {
    const int32_t device = StrToInt(BaseAddressText);
    // Checked before narrowing, since 65536 would otherwise become device 0.
    if (device < 0 || device > 0xFFFF) throw EConvertError(BaseAddressText);
    BaseAddress = static_cast<uint16_t>(device);
    UpdatePorts();
}

}  // namespace nemrix
