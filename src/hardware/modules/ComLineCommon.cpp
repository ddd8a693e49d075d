/*
 * Switches and reads the modem lines of a COM port for converters, and supplies the driver bases
 * for both roads. On the register road DTR and RTS changes meet in WriteModemControl, which keeps
 * the shadow, while break has its own register and is read back each time. The register-road
 * driver holds one base address and copies it to its sub-ports.
 */
#include "hardware/modules/ComLineCommon.h"

#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "hardware/framework/DRV_NT40.h"
#include "hardware/framework/DRV_Port.h"
#include "hardware/modules/Io_clab.h"
#include "hardware/modules/ModuleSerial.h"

namespace nemrix {

// ===================================================================================== register road

void TUartLines::SetModemControlBit(uint8_t bit, bool on) {
    // From a shadow of 0, DTR on writes 01, RTS on then 03, DTR off then 02. The other road keeps
    // whatever further bits the register already holds.
    const uint8_t current = writing_.wholeValues ? shadow_ : PortInByte(Register(kUartModemControl));
    WriteModemControl(static_cast<uint8_t>(on ? current | bit : current & ~bit));
}

void TUartLines::WriteModemControl(uint8_t value) {
    shadow_ = value;
    for (int n = 0; n < writing_.repeats; ++n) PortOutByte(Register(kUartModemControl), value);
    if (writing_.pause) Pause();
}

void TUartLines::SetBreak(bool on) {
    const uint8_t current = PortInByte(Register(kUartLineControl));
    // With 03 in the register, on writes 43 and the following off writes 00: the mask drops the
    // low four bits along with the break bit.
    PortOutByte(Register(kUartLineControl), static_cast<uint8_t>(on ? current | kLcrBreak : current & kLcrBreakOffMask));
}

bool TUartLines::Cts() { return (PortInByte(Register(kUartModemStatus)) & kMsrCts) != 0; }

bool TUartLines::Dsr() { return (PortInByte(Register(kUartModemStatus)) & kMsrDsr) != 0; }

void TUartLines::Pause() {
    PortInByte(Register(kUartData));
    PortInByte(Register(kUartData));
}

TComRegisterInterface::TComRegisterInterface(uint16_t lastRegister) : lastRegister_(lastRegister) {
    IsLegacy = true;
    InputCount = 0;
    BaseAddress = kDefaultComBase;
}

uint32_t TComRegisterInterface::RequestPortAccess() {
    // The end address is inclusive: base 03F8 with last register 6 asks for 03F8 to 03FE.
    return NT40().SetPortAccess(BaseAddress, static_cast<uint32_t>(BaseAddress) + lastRegister_, true);
}

void TComRegisterInterface::getKonfigData() {
    TTVicInterface::getKonfigData();
    ShowPortsInPinEditor();
    TPropScrollbox& page = ConfigPage();
    page.AddCaptionRow("COM1=03F8 COM2=02F8 COM3=03E8 COM4=02E8");
    page.AddEditRow(Translate("Adresse") + " [COM]", BaseAddressText, 4, 50);
}

void TComRegisterInterface::ApplyConfig() {
    TTVicInterface::ApplyConfig();
    // The text must be parsed before UpdatePorts, which hands the new number to the sub-ports.
    BaseAddress = HexToWord(BaseAddressText);
    UpdatePorts();
}

void TComRegisterInterface::UpdatePorts() {
    for (auto& port : SubPorts) port->BaseAddress = BaseAddress;
}

// ===================================================================================== line road

TCate* OpenComm(const TSerialPort& port) {
    // The pointer is borrowed; the port keeps ownership.
    return port.Comm && port.Comm->IsOpen() ? port.Comm.get() : nullptr;
}

void TComLineInterface::writeToStream(QIODevice* stream, TWriter& writer) {
    WriteRecordWithComByte(*this, stream, writer);
}

void TComLineInterface::readFromStream(QIODevice* stream, TReader& reader) {
    ReadRecordWithComByte(*this, stream, reader);
}

TComLineAInPort::TComLineAInPort() {
    SetIsInput(true);
    Name = AnalogInputsName();
}

std::string HyphenedAnalogInputsName() {
    // The French literal is split because a hex escape takes every hex digit that follows, so the
    // "e" would otherwise join E9.
    return ByLanguage("Analog-Eing\xE4nge", "Analogue inputs", "Entr\xE9" "es analogiques");
}

TPin& AddRawPin(TIOPort& port, const std::string& description, const std::string& label, long double rangeMin,
                long double rangeMax, uint16_t rawMax) {
    TPin& pin = port.AddPin(description, label, rangeMin, rangeMax, true);
    pin.RawMin = 0;
    pin.RawMax = rawMax;
    return pin;
}

}  // namespace nemrix
