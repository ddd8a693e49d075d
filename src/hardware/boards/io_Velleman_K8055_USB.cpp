/*
 * Exchanges pin values with a K8055 card on USB through k8055d calls. A port's step checks
 * Serving, makes its library call, stores the outcome and then waits; the run may end during that
 * wait, so state has to be stored before it. Analog outputs and counter resets go out on a change,
 * while inputs and counters are read in every served step. Boards share one user list, which
 * SimStart and SimStop consult so that a board restarted inside a run does not close a card others
 * still use.
 */
#include "hardware/boards/io_Velleman_K8055_USB.h"

#include "core/run/RunServices.h"
#include "hardware/boards/DLL_Velleman_K8055d.h"
#include "hardware/framework/RunSharers.h"
#include "platform/VendorLibrary.h"

#include <array>

namespace nemrix {

namespace {

// Unlike the K8000 link, this one has a pause, which the ports take through Wait after an
// exchange.
const TVellemanLink kLink{K8055LibraryLoaded, TK8055::kWaitMs};

// The boards of a run on the library's open cards.
TRunSharers& K8055Users() {
    static TRunSharers users;
    return users;
}

}  // namespace

// ===================================================================================== ports

TK8055_AInPort::TK8055_AInPort() : TVellemanPort(kLink, TVellemanChannel::AnalogIn, "AI", 2, 5.0L, true, true) {}

void TK8055_AInPort::MachEsJetzt() {
    if (!Serving()) return;
    const std::array<long, 2> data = k8055d::ReadBothAnalog();
    for (int i = 0; i < 2; ++i) {
        if (TPin* pin = PinOrNull(i)) pin->SetRawValue(static_cast<uint16_t>(data[i] & 0xFFFF));
    }
    Wait();
}

TK8055_DInPort::TK8055_DInPort() : TVellemanPort(kLink, TVellemanChannel::DigitalIn, "DI", 5, 5.0L, false, true) {}

void TK8055_DInPort::MachEsJetzt() {
    if (!Serving()) return;
    SetPinsFromWord(static_cast<uint16_t>(k8055d::ReadAllDigital() & 0xFFFF));
    Wait();
}

TK8055_AOutPort::TK8055_AOutPort() : TVellemanPort(kLink, TVellemanChannel::AnalogOut, "AO", 2, 5.0L, true, false) {}

void TK8055_AOutPort::SimStart() {
    TIOPort::SimStart();
    // Makes the first step write both outputs, even zeros, unless both codes happen to be 0xFFFF.
    LastWritten[0] = LastWritten[1] = 0xFFFF;
}

void TK8055_AOutPort::MachEsJetzt() {
    if (!Serving()) return;
    // A missing pin sends 0, because the library call needs a value for both channels.
    uint16_t raw[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        if (TPin* pin = PinOrNull(i)) raw[i] = static_cast<uint16_t>(pin->GetRawValue());
    }
    // One call carries both outputs, so a change of either rewrites the pair: going from 10 and 20
    // to 10 and 21 sends 10 and 21.
    if (raw[0] == LastWritten[0] && raw[1] == LastWritten[1]) return;
    k8055d::OutputAllAnalog(raw[0], raw[1]);
    LastWritten[0] = raw[0];
    LastWritten[1] = raw[1];
    Wait();
}

TK8055_DOutPort::TK8055_DOutPort() : TVellemanDOutPort(kLink) {}

// Only the transfer is specific to this card; the step itself comes from TVellemanDOutPort.
void TK8055_DOutPort::WriteMask(uint16_t mask) { k8055d::WriteAllDigital(mask); }

TK8055_CInPort::TK8055_CInPort() : TVellemanPort(kLink, TVellemanChannel::Counter, "C", 2, 65535.0L, true, true) {}

void TK8055_CInPort::MachEsJetzt() {
    if (!Serving()) return;
    for (int i = 0; i < 2; ++i) {
        const long count = k8055d::ReadCounter(i + 1);
        // The count is set as the pin's value, not as a raw code, so no scaling from a code
        // applies.
        if (TPin* pin = PinOrNull(i)) pin->SetValue(static_cast<long double>(count));
    }
    Wait();
}

TK8055_CCPort::TK8055_CCPort() : TVellemanPort(kLink, TVellemanChannel::CounterReset, "/RC", 2, 5.0L, false, false) {}

void TK8055_CCPort::SimStart() {
    TIOPort::SimStart();
    // Both pins count as high before the first step, so a pin already low at the start resets its
    // counter then.
    WasLow[0] = WasLow[1] = false;
}

void TK8055_CCPort::MachEsJetzt() {
    for (int i = 0; i < 2; ++i) {
        // Checked for each counter: the wait after the first may end the run.
        if (!Serving()) return;
        const TPin* pin = PinOrNull(i);
        if (pin == nullptr) continue;
        const bool low = pin->GetValue() < TPin::kThreshold;
        // The reset acts on the falling edge. The sequence high, low, low, high resets once: the
        // second low is skipped here, and the return to high just updates WasLow and waits.
        if (low == WasLow[i]) continue;
        if (low) k8055d::ResetCounter(i + 1);
        WasLow[i] = low;
        Wait();
    }
}

// ===================================================================================== driver

TK8055::TK8055() : TVellemanBoard("Velleman K8055", 3) {
    SubPorts.push_back(std::make_unique<TK8055_AInPort>());
    SubPorts.push_back(std::make_unique<TK8055_DInPort>());
    SubPorts.push_back(std::make_unique<TK8055_AOutPort>());
    SubPorts.push_back(std::make_unique<TK8055_DOutPort>());
    SubPorts.push_back(std::make_unique<TK8055_CInPort>());
    SubPorts.push_back(std::make_unique<TK8055_CCPort>());
    FinishPorts();
}

std::string TK8055::Praefix() const { return "UIO"; }
std::vector<std::string> TK8055::PackageLibraries() const { return {K8055Library().WindowsName()}; }

void TK8055::SimStart() {
    // Leaving before Join keeps a board without its library from counting as a user.
    if (!K8055Library().LoadOrReport(Name)) return;
    // Started again inside the run beside other boards, the board's card is still open: only a
    // card address changed meanwhile is opened.
    const bool first = K8055Users().Join(this);
    // A board restarted beside others at address 1 opens nothing if the address is still 1, but
    // opens card 2 if it was changed to 2. OpenedAddress survives the early return in SimStop for
    // this comparison.
    if (first || !RunRestarting() || BaseAddress != OpenedAddress) k8055d::OpenDevice(BaseAddress);
    OpenedAddress = BaseAddress;
    UpdatePorts();
    TIOInterface::SimStart();
}

// Takes a board deleted without a stop off the list, so later starts and stops do not count it.
TK8055::~TK8055() { K8055Users().Leave(this); }

void TK8055::SimStop() {
    TIOInterface::SimStop();
    // The library closes its current card, which may be another board's: a board stopped to be
    // started again inside the run leaves it to the boards that still run.
    const bool othersUse = K8055Users().Leave(this);
    if (othersUse && RunRestarting()) return;
    // No card has address -1, so the next start opens its card again.
    OpenedAddress = -1;
    // SimStop can also reach a board whose library did not load, hence the check.
    if (K8055LibraryLoaded()) k8055d::CloseDevice();
}

void RegisterK8055Driver() { RegisterClass<TK8055>(); }

}  // namespace nemrix
