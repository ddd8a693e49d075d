/*
 * Moves data between circuit pins and an I/O port, one transfer per falling clock. SetPinValue
 * watches the clock and only marks a transfer; MachEsJetzt then lets the data port do the access.
 * The drivers differ in the data port, width and direction they hand to Build, and the clock index
 * and input count are derived from these.
 */
#include "hardware/protocols/Io_wport.h"

#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "hardware/framework/DRV_NT40.h"
#include "hardware/framework/DRV_Port.h"
#include "hardware/protocols/Io_rport.h"
#include "hardware/protocols/Io_rwprt.h"
#include "hardware/protocols/Io_wwprt.h"

namespace nemrix {

// The literal is split because the e after \xE9 is itself a hex digit and would be taken into the
// escape.
std::string PortRegisterDataPortName() { return ByLanguage("Daten", "Data", "Donn\xE9" "es"); }

// Pins are added in ascending order, so that the pin index equals the bit number.
void AddRegisterDataPins(TIOPort& port, int count, const std::string& description, bool input) {
    port.ClearPinList();
    for (int n = 0; n < count; ++n) port.AddPin(description + std::to_string(n), "D" + std::to_string(n), 0.0L, 5.0L, false);
    port.SetIsInput(input);
    port.Name = PortRegisterDataPortName();
}

// Bits of 5 set D0 and D2 high and the others low. The limit of 32 keeps the shift within the
// width of the word.
void SetDataPinsFromBits(TIOPort& port, uint32_t bits) {
    for (std::size_t i = 0; i < port.Pins.size() && i < 32; ++i) {
        port.Pins[i]->SetValue((bits >> i) & 1u ? TPin::kHigh : TPin::kLow);
    }
}

// ===================================================================================== base

void TPortRegisterInterface::Build(std::unique_ptr<TIOPort> dataPort, int dataCount, bool writer,
                                   const std::string& name) {
    Name = name;
    // Width and direction must be stored before ComponentInputCount is called, which computes from
    // both: 9 for TwPort, 1 for TrPort.
    dataCount_ = dataCount;
    writer_ = writer;
    HelpContext = kHelpContext;
    SubPorts.push_back(std::move(dataPort));
    BuildPinTable();
    InputCount = ComponentInputCount();
    BaseAddress = 0;
    UpdatePorts();
}

// The clock is caught here and not passed on, since no pin of the table stands for it. Two falling
// edges before the next MachEsJetzt still give one transfer. A reader ignores all indices but its
// clock.
void TPortRegisterInterface::SetPinValue(int index, long double value) {
    if (index == ClockIndex()) {
        const bool level = value > TPin::kThreshold;
        if (ClockLevel && !level) TransferPending = true;
        ClockLevel = level;
        return;
    }
    if (writer_) TTVicInterface::SetPinValue(index, value);
}

void TPortRegisterInterface::SetPinWired(int index, bool wired) {
    if (writer_ && index >= 0 && index < dataCount_) TTVicInterface::SetPinWired(index, wired);
}

std::string TPortRegisterInterface::InputPinLabel(int index) {
    if (index == ClockIndex()) return "|CK";
    return writer_ ? TTVicInterface::InputPinLabel(index) : std::string();
}

void TPortRegisterInterface::MachEsJetzt() {
    if (!TransferPending) return;
    if (!SubPorts.empty()) SubPorts[0]->MachEsJetzt();
    TransferPending = false;
}

void TPortRegisterInterface::SimStart() {
    // Starting from a low level, a clock that is low at the start gives no edge; it must first
    // rise and then fall.
    ClockLevel = false;
    TransferPending = false;
    TTVicInterface::SimStart();
}

// Held in 32 bits, the end of a 16-bit register at base FFFF is 10000 hex and does not wrap to 0.
uint32_t TPortRegisterInterface::RequestPortAccess() {
    const uint32_t last = static_cast<uint32_t>(BaseAddress) + (dataCount_ > 8 ? 1u : 0u);
    return NT40().SetPortAccess(BaseAddress, last, true);
}

void TPortRegisterInterface::getKonfigData() {
    TTVicInterface::getKonfigData();
    ShowPortsInPinEditor();
    ConfigPage().AddEditRow(Translate("Adresse") + " [hex]", BaseAddressText, 4, 50);
}

void TPortRegisterInterface::ApplyConfig() {
    // The hex text is turned into the number first, so that UpdatePorts and the base class work
    // with the new address.
    BaseAddress = HexToWord(BaseAddressText);
    UpdatePorts();
    TTVicInterface::ApplyConfig();
    InputCount = ComponentInputCount();
}

void TPortRegisterInterface::readFromStream(QIODevice* stream, TReader& reader) {
    TTVicInterface::readFromStream(stream, reader);
    InputCount = ComponentInputCount();
}

// ===================================================================================== TwPort

TwPortDOutPort::TwPortDOutPort() { AddRegisterDataPins(*this, 8, "Bit ", false); }

void TwPortDOutPort::MachEsJetzt() {
    if (BaseAddress < kFirstRegisterAddress) return;
    // The pins are collected as a word; only the low eight bits go to the port.
    PortOutByte(BaseAddress, static_cast<uint8_t>(GetPinsAsWord() & 0xFF));
}

TwPort::TwPort() {
    Build(std::make_unique<TwPortDOutPort>(), 8, true,
          ByLanguage("8-Bit-Register (write)", "Port write (8 bit)", "Ecriture port (8 bits)"));
}

std::string TwPort::Praefix() const { return "WPort8-"; }
std::string TwPort::BiboName() const { return ByLanguage("Port-WRITE", "Port-WRITE", "Port-Ecriture"); }
std::string TwPort::Beschriftung() const { return BiboName(); }

void RegisterPortRegisterInterfaces() {
    RegisterClass<TwPort>();
    RegisterClass<TrPort>();
    RegisterClass<TwPort16>();
    RegisterClass<TrPort16>();
}

}  // namespace nemrix
