/*
 * Moves values between the driver's pins and the vendor library and decides when its devices are
 * opened and closed. The steps shown here return early unless Serving() holds, then pass the card
 * address and raw codes to the library and wait. The analog and PWM outputs keep the last code in
 * the pin's ScratchValue to detect a change. Boards enter a shared user list at start and leave it
 * at stop or destruction; that list keeps a restart of one board from disturbing the others.
 */
#include "hardware/boards/io_Velleman_K8061_USB.h"

#include "core/run/RunServices.h"
#include "hardware/boards/DLL_Velleman_K8061.h"
#include "hardware/framework/RunSharers.h"
#include "platform/VendorLibrary.h"

namespace nemrix {

namespace {

constexpr int kChannels = 8;

const TVellemanLink kLink{K8061LibraryLoaded, TK8061::kWaitMs};

// The boards of a run on the library's open devices.
TRunSharers& K8061Users() {
    // One list for the whole process, built on first use, so it does not depend on the
    // initialisation order of other statics.
    static TRunSharers users;
    return users;
}

}  // namespace

// ===================================================================================== ports

TK8061_AInPort::TK8061_AInPort()
    : TVellemanPort(kLink, TVellemanChannel::AnalogIn, "AI", kChannels, 10.0L, true, true, 1023) {}

void TK8061_AInPort::MachEsJetzt() {
    if (!Serving()) return;
    long data[kChannels] = {};
    k8061::ReadAllAnalog(CardAddress(), data);
    for (int i = 0; i < kChannels; ++i) {
        // Only the low 16 bits reach the pin: 1023 stays 1023, while a negative long would wrap,
        // -1 becoming 65535.
        if (TPin* pin = PinOrNull(i)) pin->SetRawValue(static_cast<uint16_t>(data[i] & 0xFFFF));
    }
    Wait();
}

TK8061_DInPort::TK8061_DInPort()
    : TVellemanPort(kLink, TVellemanChannel::DigitalIn, "DI", kChannels, 5.0L, false, true, 255) {}

void TK8061_DInPort::MachEsJetzt() {
    if (!Serving()) return;
    SetPinsFromWord(static_cast<uint16_t>(k8061::ReadAllDigital(CardAddress()) & 0xFFFF));
    Wait();
}

TK8061_AOutPort::TK8061_AOutPort()
    : TVellemanPort(kLink, TVellemanChannel::AnalogOut, "AO", kChannels, 10.0L, true, false, 255) {}

void TK8061_AOutPort::SimStart() {
    TIOPort::SimStart();
    if (TPin* first = PinOrNull(0)) first->ScratchValue = -1.0L;
}

void TK8061_AOutPort::MachEsJetzt() {
    if (!Serving()) return;
    long codes[kChannels] = {};
    bool changed = false;
    for (int i = 0; i < kChannels; ++i) {
        TPin* pin = PinOrNull(i);
        if (pin == nullptr) continue;
        codes[i] = pin->GetRawValue();
        // The loop runs on after a change, because the call needs all eight codes and every
        // changed pin must remember its own. If only AO3 goes from 100 to 101, all eight codes are
        // still sent; a missing pin sends 0.
        if (static_cast<long double>(codes[i]) != pin->ScratchValue) {
            pin->ScratchValue = codes[i];
            changed = true;
        }
    }
    if (changed) k8061::OutputAllAnalog(CardAddress(), codes);
    Wait();
}

TK8061_DOutPort::TK8061_DOutPort() : TVellemanDOutPort(kLink, 255) {}

void TK8061_DOutPort::WriteMask(uint16_t mask) { k8061::OutputAllDigital(CardAddress(), mask); }

TK8061_PWMPort::TK8061_PWMPort() : TVellemanPort(kLink, TVellemanChannel::AnalogOut, "PWM", 0, 0.0L, false, false) {
    Name = "PWM";
    AddPin("Pulse width [%]", "PWM", 0.0L, 100.0L, false).RawMax = 1023;
    SetIsInput(false);
}

void TK8061_PWMPort::SimStart() {
    TIOPort::SimStart();
    if (TPin* pin = PinOrNull(0)) pin->ScratchValue = -1.0L;
}

void TK8061_PWMPort::MachEsJetzt() {
    if (!Serving()) return;
    TPin* pin = PinOrNull(0);
    if (pin == nullptr) return;
    const int32_t raw = pin->GetRawValue();
    if (static_cast<long double>(raw) == pin->ScratchValue) return;
    pin->ScratchValue = raw;
    k8061::OutputPWM(CardAddress(), raw);
    Wait();
}

// ===================================================================================== driver

TK8061::TK8061() : TVellemanBoard("Velleman K8061", 7) {
    // The push order is fixed by the accessors in the header, which cast SubPorts[0] to
    // SubPorts[4] to these types without a check.
    SubPorts.push_back(std::make_unique<TK8061_AInPort>());
    SubPorts.push_back(std::make_unique<TK8061_DInPort>());
    SubPorts.push_back(std::make_unique<TK8061_AOutPort>());
    SubPorts.push_back(std::make_unique<TK8061_DOutPort>());
    SubPorts.push_back(std::make_unique<TK8061_PWMPort>());
    FinishPorts();
}

std::string TK8061::Praefix() const { return "K8061-"; }
// Its USB support file is Windows-only: the library is all the board needs here.
std::vector<std::string> TK8061::PackageLibraries() const { return {K8061Library().WindowsName()}; }

void TK8061::SimStart() {
    if (!K8061Library().LoadOrReport(Name)) return;
    // Started again inside the run beside other boards: the devices the library opened are theirs
    // as well and stay as they are.
    const bool first = K8061Users().Join(this);
    // At an ordinary run start each board makes the open calls, even if another joined before it.
    // Only a restart inside the run with another user present skips them.
    if (first || !RunRestarting()) {
        for (int i = 0; i < kOpenCalls; ++i) k8061::OpenDevice();
    }
    UpdatePorts();
    TIOInterface::SimStart();
}

TK8061::~TK8061() { K8061Users().Leave(this); }

void TK8061::SimStop() {
    // The ports stop first, while the devices are still open.
    TIOInterface::SimStop();
    const bool othersUse = K8061Users().Leave(this);
    if (othersUse && RunRestarting()) return;
    // At a full stop several boards come through here; one that finds the library already unloaded
    // has nothing left to close.
    if (K8061LibraryLoaded()) {
        k8061::CloseDevices();
        FreeK8061Library();
    }
}

void RegisterK8061Driver() { RegisterClass<TK8061>(); }

}  // namespace nemrix
