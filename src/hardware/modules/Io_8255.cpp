/*
 * Runs an 8255 on an I/O card as four sub-ports: A, B and the two halves of C. ControlWord is the
 * master copy of the directions: it comes from the property page or the stream,
 * ApplyControlWordDirections passes it to the ports, and ClearPins writes it to the chip. Each
 * port's MachEsJetzt then moves levels between its pins and its address according to IsInputPort.
 * The order A, B, CL, CH ties together SubPorts, kInputBits, Directions and the page captions, so
 * a change to one needs the same change in the others.
 */
#include "hardware/modules/Io_8255.h"

#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "hardware/framework/DRV_NT40.h"
#include "hardware/framework/DRV_Port.h"
#include "hardware/framework/Pin_edit.h"
#include "hardware/modules/PortCardCommon.h"

namespace nemrix {

namespace {

// Builds the port name anew for the current language. The French literal is split after \xE9
// because a hexadecimal escape would otherwise swallow the following "e" as another digit.
std::string PortName(bool input, const std::string& port, const std::string& bits) {
    return input ? ByLanguage("8255 " + port + " als Eingang" + bits, "8255 " + port + " as input" + bits,
                              "8255 " + port + " comme entr\xE9" "e" + bits)
                 : ByLanguage("8255 " + port + " als Ausgang" + bits, "8255 " + port + " as output" + bits,
                              "8255 " + port + " comme sortie" + bits);
}

void AddBitPins(TIOPort& port, const std::string& name, const std::string& label, int first, int count) {
    for (int k = first; k < first + count; ++k) {
        port.AddPin(name + " - Bit " + std::to_string(k), label + std::to_string(k), 0.0L, 5.0L, false);
    }
}

}  // namespace

// ===================================================================================== ports

void T8255Port::SetAsInput() {
    SetIsInput(true);
    Name = DirectionName(true);
}

void T8255Port::SetAsOutput() {
    SetIsInput(false);
    Name = DirectionName(false);
}

std::string T8255Port::DirectionName(bool /*input*/) const { return Name; }

// The port's own address already includes its offset, so the limit is raised by the same amount.
// Port B at base + 1 is compared with kFirstCardAddress + 1, which makes all four ports decide by
// the card's base.
bool T8255Port::CardServed() const { return BaseAddress >= kFirstCardAddress + CardOffset(); }

// SetAsOutput calls the virtual DirectionName. Inside this constructor that is already the version
// of T8255PortA, so the name comes out right. The directions set by the four port constructors
// match kDefaultControlWord: 0x8A = 0x80 + 0x08 + 0x02, with B and CH as inputs.
T8255PortA::T8255PortA() {
    AddBitPins(*this, "Port A", "A", 0, 8);
    SetAsOutput();
}

std::string T8255PortA::DirectionName(bool input) const { return PortName(input, "Port A", ""); }

void T8255PortA::MachEsJetzt() {
    if (!CardServed()) return;
    if (IsInputPort) {
        SetPinsFromWord(PortInByte(BaseAddress));
    } else {
        PortOutByte(BaseAddress, static_cast<uint8_t>(GetPinsAsWord()));
    }
}

T8255PortB::T8255PortB() {
    AddBitPins(*this, "Port B", "B", 0, 8);
    SetAsInput();
}

std::string T8255PortB::DirectionName(bool input) const { return PortName(input, "Port B", ""); }

void T8255PortB::MachEsJetzt() {
    if (!CardServed()) return;
    if (IsInputPort) {
        SetPinsFromWord(PortInByte(BaseAddress));
    } else {
        PortOutByte(BaseAddress, static_cast<uint8_t>(GetPinsAsWord()));
    }
}

T8255PortCL::T8255PortCL() {
    AddBitPins(*this, "Port C", "C", 0, 4);
    SetAsOutput();
}

std::string T8255PortCL::DirectionName(bool input) const { return PortName(input, "Port C", " (Bit 0..3)"); }

void T8255PortCL::MachEsJetzt() {
    if (!CardServed()) return;
    if (IsInputPort) {
        // BaseAddress is the control register at base + 3, so one less is the port C data
        // register. The shift brings this half down to bit 0: for the upper half, a byte of 0xA0
        // becomes 0x0A, which means C5 and C7 are high.
        SetPinsFromBits(*this, 0, 4, PortInByte(static_cast<uint16_t>(BaseAddress - 1)) >> FirstBit());
        return;
    }
    // The set/reset command: bit 7 clear, bits 3..1 the port C bit, bit 0 the new level.
    const uint32_t high = HighPinBits(*this, 0, 4);
    for (int k = 0; k < 4; ++k) {
        // Example: C6 high in the upper half is k = 2, giving 2 * (2 + 4) + 1 = 13. The largest
        // value is 2 * 7 + 1 = 15, so bit 7 stays clear and the chip cannot take the byte for a
        // mode word.
        PortOutByte(BaseAddress, static_cast<uint8_t>(2 * (k + FirstBit()) + ((high >> k) & 1u)));
    }
}

T8255PortCH::T8255PortCH() {
    // The T8255PortCL constructor has run first and added bits 0..3; they must go before bits 4..7
    // are added, or the port would have eight pins.
    ClearPinList();
    AddBitPins(*this, "Port C", "C", 4, 4);
    SetAsInput();
}

std::string T8255PortCH::DirectionName(bool input) const { return PortName(input, "Port C", " (Bit 4..7)"); }

// ===================================================================================== driver

T8255Interface::T8255Interface() {
    IsLegacy = true;
    HelpContext = kHelpContext;
    Name = "8255-Chip";
    // Port() and UpdatePorts find the ports by position, so this order is fixed.
    SubPorts.push_back(std::make_unique<T8255PortA>());
    SubPorts.push_back(std::make_unique<T8255PortB>());
    SubPorts.push_back(std::make_unique<T8255PortCL>());
    SubPorts.push_back(std::make_unique<T8255PortCH>());
    BuildPinTable();
    BaseAddress = 0;
    UpdatePorts();
}

std::string T8255Interface::Praefix() const { return "8255-"; }
std::string T8255Interface::BiboName() const { return ByLanguage("8255-Port", "8255 port", "Port 8255"); }
std::string T8255Interface::Beschriftung() const { return "8255"; }

uint32_t T8255Interface::RequestPortAccess() {
    // The end is computed in 32 bits, so a base near 0xFFFF does not wrap to a small address.
    return NT40().SetPortAccess(BaseAddress, static_cast<uint32_t>(BaseAddress) + 3, true);
}

void T8255Interface::UpdatePorts() {
    SubPorts[0]->BaseAddress = BaseAddress;
    SubPorts[1]->BaseAddress = static_cast<uint16_t>(BaseAddress + 1);
    // Both halves of port C get the control register, since their writes are commands to it;
    // reading steps back to base + 2.
    SubPorts[2]->BaseAddress = static_cast<uint16_t>(BaseAddress + 3);
    SubPorts[3]->BaseAddress = static_cast<uint16_t>(BaseAddress + 3);
}

void T8255Interface::ClearPins() {
    if (BaseAddress >= kFirstCardAddress) PortOutByte(static_cast<uint16_t>(BaseAddress + 3), ControlWord);
    TTVicInterface::ClearPins();
}

void T8255Interface::SimStart() {
    TTVicInterface::SimStart();
    // The qualified name picks this class's ClearPins even if a derived class overrides it. This
    // is what sends the control word at the start of a run.
    T8255Interface::ClearPins();
}

void T8255Interface::getKonfigData() {
    TTVicInterface::getKonfigData();
    if (directionList_.empty()) directionList_ = {Translate("Eingang"), Translate("Ausgang")};
    ShowPortsInPinEditor();
    AddBaseAddressRow(*this);
    // Index 0 is input here and in directionList_, so the two must keep the same order. The values
    // are loaded even when the rows are left out below, so that ApplyConfig rebuilds the same
    // control word.
    for (std::size_t p = 0; p < Directions.size(); ++p) Directions[p] = (ControlWord & kInputBits[p]) ? 0 : 1;
    if (EditedInRuntimeMode || EditedWhileRunning) return;

    TPropScrollbox& page = ConfigPage();
    page.AddCaptionRow(Translate("Richtung"));
    const char* const captions[] = {"Port A", "Port B", "Port CL", "Port CH"};
    for (std::size_t p = 0; p < Directions.size(); ++p) {
        TComboPropEditor* row = page.AddComboRow(captions[p], Directions[p], directionList_, 100);
        // A change applies at once: the pin dialog shows the port with its new direction.
        row->OnChange = [this, p](TComboPropEditor& sender) {
            if (sender.ItemIndex() != 0) {
                Port(static_cast<int>(p)).SetAsOutput();
            } else {
                Port(static_cast<int>(p)).SetAsInput();
            }
            ShowPortsInPinEditor();
        };
    }
}

void T8255Interface::ApplyConfig() {
    TTVicInterface::ApplyConfig();
    // The word is built from the flag up, so bits of earlier directions do not linger. Directions
    // {0, 0, 1, 1} give 0x80 + 0x10 + 0x02 = 0x92. Base address and word must both be set before
    // the ports are updated from them.
    ControlWord = kModeSetFlag;
    BaseAddress = HexToWord(BaseAddressText);
    for (std::size_t p = 0; p < Directions.size(); ++p) {
        if (Directions[p] == 0) ControlWord |= kInputBits[p];
    }
    ApplyControlWordDirections();
    UpdatePorts();
    BuildPinTable();
}

void T8255Interface::ApplyControlWordDirections() {
    for (std::size_t p = 0; p < kInputBits.size(); ++p) {
        if (ControlWord & kInputBits[p]) {
            Port(static_cast<int>(p)).SetAsInput();
        } else {
            Port(static_cast<int>(p)).SetAsOutput();
        }
    }
}

void T8255Interface::writeToStream(QIODevice* stream, TWriter& writer) {
    TTVicInterface::writeToStream(stream, writer);
    // The control word follows the base record, and readFromStream must take it at the same place.
    writer.WriteInteger(int32_t{ControlWord});
}

void T8255Interface::readFromStream(QIODevice* stream, TReader& reader) {
    TTVicInterface::readFromStream(stream, reader);
    ControlWord = static_cast<uint8_t>(reader.ReadInteger());
    // The ports take the directions of the stored control word (their names follow the language).
    ApplyControlWordDirections();
    BuildPinTable();
}

void Register8255Interface() { RegisterClass<T8255Interface>(); }

}  // namespace nemrix
