/*
 * Drives a parallel port through its three registers: data at the base address, status at +1 and
 * control at +2. In each step the output port turns pin levels into the data and control bytes,
 * and the input port turns the status byte into pin levels. The driver takes the base address from
 * the hex text of its property page and passes it to both ports with UpdatePorts. Below address
 * 255 neither port touches the hardware.
 */
#include "hardware/framework/Io_lpt.h"

#include <algorithm>

#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "hardware/framework/DRV_NT40.h"
#include "hardware/framework/DRV_Port.h"

namespace nemrix {

namespace {

// Ports below this address are never touched: the driver has no device.
constexpr uint16_t kFirstServedAddress = 255;

// Pins a damaged record left out read as 0.0.
long double ValueOf(const TIOPort& port, int index) {
    return port.IsPinIndex(index) ? port.Pins[static_cast<std::size_t>(index)]->GetValue() : 0.0L;
}

// The level must lie above the threshold; a value equal to it is low. A missing pin reads 0.0 and
// so counts as low.
bool High(const TIOPort& port, int index) { return ValueOf(port, index) > TPin::kThreshold; }

void SetIfPin(TIOPort& port, int index, bool high) {
    if (port.IsPinIndex(index)) port.Pins[static_cast<std::size_t>(index)]->SetValue(high ? TPin::kHigh : TPin::kLow);
}

}  // namespace

std::string LptInterfaceName() {
    return ByLanguage("LPT-Port", "LPT port", "Port LPT");
}

// ===================================================================================== ports

TLPTInterfaceDOutPort::TLPTInterfaceDOutPort() {
    ClearPinList();
    for (int n = 0; n < 8; ++n) {
        AddPin("Pin " + std::to_string(n + 2) + "  - DATA " + std::to_string(n), "D" + std::to_string(n), 0.0L, 5.0L,
               false);
    }
    AddPin("Pin 14 - AUTOFEED", "AF", 0.0L, 5.0L, false);
    AddPin("Pin 16 - INIT", "IT", 0.0L, 5.0L, false);
    AddPin("Pin 17 - SELECT IN", "SLI", 0.0L, 5.0L, false);
    SetIsInput(false);
}

// At base 0x378 the data byte goes to 0x378 and the control byte to 0x37A. Pins D0 and D3 high
// give the data byte 0x09.
void TLPTInterfaceDOutPort::MachEsJetzt() {
    if (BaseAddress < kFirstServedAddress) return;
    uint8_t data = 0;
    for (int i = 0; i < 8; ++i) {
        if (High(*this, i)) data = static_cast<uint8_t>(data | (1u << i));
    }
    PortOutByte(BaseAddress, data);

    const uint16_t controlPort = static_cast<uint16_t>(BaseAddress + 2);
    // The upper four control bits are read back and kept, because they are not pin lines; the
    // lower four are rebuilt from the pins. AUTOFEED and SELECT IN are inverted by the port
    // hardware, so their bits are set when the pin is low. With AF and IT high and SLI low, the
    // lower half becomes 0x0C.
    uint8_t control = static_cast<uint8_t>(PortInByte(controlPort) & 0xF0);  // strobe (bit 0) written 0
    if (!High(*this, kAutoFeed)) control |= 0x02;
    if (High(*this, kInit)) control |= 0x04;
    if (!High(*this, kSelectIn)) control |= 0x08;
    PortOutByte(controlPort, control);
}

void TLPTInterfaceDOutPort::readFromStream(QIODevice* stream, TReader& reader) {
    TDOutPort::readFromStream(stream, reader);
    // Must follow the base read, which fills the pins from the record. MachEsJetzt finds pins by
    // index, and an extra "STR" pin would shift those behind it.
    RemoveStrobePins(*this);
}

void RemoveStrobePins(TIOPort& port) {
    auto& pins = port.Pins;
    pins.erase(std::remove_if(pins.begin(), pins.end(), [](const auto& pin) { return pin->Label == "STR"; }),
               pins.end());
}

TLPTInterfaceDInPort::TLPTInterfaceDInPort() {
    ClearPinList();
    AddPin("Pin 15 - ERROR", "ERR", 0.0L, 5.0L, false);
    AddPin("Pin 13 - SELECT", "SLT", 0.0L, 5.0L, false);
    AddPin("Pin 12 - PE", "PE", 0.0L, 5.0L, false);
    AddPin("Pin 10 - ACK", "ACK", 0.0L, 5.0L, false);
    AddPin("Pin 11 - BUSY", "BSY", 0.0L, 5.0L, false);
    SetIsInput(true);
}

// Pin indexes follow the order of the AddPin calls in the constructor. At base 0x378 the status is
// read from 0x379; a value of 0x58 sets ERR, SLT, ACK and BSY high and PE low.
void TLPTInterfaceDInPort::MachEsJetzt() {
    if (BaseAddress < kFirstServedAddress) return;
    const uint8_t status = PortInByte(static_cast<uint16_t>(BaseAddress + 1));
    SetIfPin(*this, 0, status & 0x08);
    SetIfPin(*this, 1, status & 0x10);
    SetIfPin(*this, 2, status & 0x20);
    SetIfPin(*this, 3, status & 0x40);
    SetIfPin(*this, 4, !(status & 0x80));  // BUSY is inverted on the line
}

// ===================================================================================== driver

TLPTInterface::TLPTInterface() {
    Name = LptInterfaceName();
    IsLegacy = true;
    HelpContext = kHelpContext;
    SubPorts.push_back(std::make_unique<TLPTInterfaceDOutPort>());
    SubPorts.push_back(std::make_unique<TLPTInterfaceDInPort>());
    BuildPinTable();
    // The component's inputs are the pins the output port sends to the connector, hence its pin
    // count.
    InputCount = TLPTInterfaceDOutPort::kPinCount;
    BaseAddress = 0;
    UpdatePorts();
}

std::string TLPTInterface::Praefix() const { return "LPT"; }
std::string TLPTInterface::BiboName() const { return LptInterfaceName(); }
std::string TLPTInterface::Beschriftung() const { return LptInterfaceName(); }

void TLPTInterface::getKonfigData() {
    TTVicInterface::getKonfigData();
    ShowPortsInPinEditor();
    AddLptAddressRows(*this);
}

void AddLptAddressRows(TIOInterface& driver) {
    TPropScrollbox& page = driver.ConfigPage();
    page.AddCaptionRow("LPT1=0378 LPT2=0278 LPT3=03BC");
    // The row edits BaseAddressText, not the address itself; ApplyConfig converts it.
    page.AddEditRow(Translate("Adresse") + " [LPT]", driver.BaseAddressText, 4, 50);
}

void TLPTInterface::ApplyConfig() {
    TTVicInterface::ApplyConfig();
    // The text is read as hexadecimal, so "0378" gives 888. UpdatePorts has to come after it, or
    // the ports would go on using the previous address.
    BaseAddress = HexToWord(BaseAddressText);
    UpdatePorts();
}

uint32_t TLPTInterface::RequestPortAccess() {
    // The range starts at the data register and takes in status and control, which both ports
    // access. For 0x378 the bounds passed are 0x378 and 0x37B.
    return NT40().SetPortAccess(BaseAddress, static_cast<uint32_t>(BaseAddress) + 3, true);
}

void TLPTInterface::BuildInfoLines() {
    InfoLines.clear();
    // Same limit as kFirstServedAddress: addresses 0 to 254 mean no device, so "keine" is shown
    // exactly when the ports stay idle.
    if (BaseAddress <= 254) {
        InfoLines.push_back(Name + ": keine");
    } else if (BaseAddress == 0x378) {
        InfoLines.push_back(Name + ": LPT 1");
    } else if (BaseAddress == 0x278) {
        InfoLines.push_back(Name + ": LPT 2");
    }
}

void RegisterLptInterface() { RegisterClass<TLPTInterface>(); }

}  // namespace nemrix
