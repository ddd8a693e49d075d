/*
 * Two PCI cards are driven here by direct port access. A port's constructor lays out its pins and
 * name; its MachEsJetzt then moves values between those pins and registers counted from
 * BaseAddress, and does nothing while that address lies below kFirstCardAddress. The card classes
 * own the ports in SubPorts and carry type, address and oscillator between the configuration page,
 * the stream and the hardware. A change of type replaces the port objects, so a pointer to a port
 * or pin does not outlive it.
 */
#include "hardware/modules/IO_Kolter_PCI_Digital.h"

#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "hardware/framework/DRV_NT40.h"
#include "hardware/framework/DRV_Port.h"

namespace nemrix {

namespace {

uint16_t At(uint16_t base, int offset) { return static_cast<uint16_t>(base + offset); }

// Replaces the port's pins by count pins "<description>n" / "<label>n", n from first on.
void SetPins(TIOPort& port, const std::string& description, const std::string& label, int first, int count,
             bool input) {
    // Clearing first makes the pin index start at 0 whatever number the labels start with: with
    // first = 1 and count = 16, index 0 is "R1" and index 15 is "R16".
    port.ClearPinList();
    for (int n = first; n < first + count; ++n) {
        port.AddPin(description + std::to_string(n), label + std::to_string(n), 0.0L, 5.0L, false);
    }
    port.SetIsInput(input);
}

// The two input bytes at base + 4 and base + 5 into the 16 pins; inverted for opto couplers.
void ReadInputBytes(TIOPort& port, bool inverted) {
    if (port.BaseAddress < kFirstCardAddress) return;
    for (int i = 0; i < 2; ++i) {
        const uint32_t byte = PortInByte(At(port.BaseAddress, 4 + i));
        // byte is held in 32 bits, so the complement needs the mask: 0x0F becomes 0xFFFFFFF0 and
        // then 0xF0. The byte at base + 4 fills pins 0 to 7, the one at base + 5 pins 8 to 15.
        SetPinsFromBits(port, 8 * i, 8, inverted ? ~byte & 0xFFu : byte);
    }
}

}  // namespace

// ===================================================================================== digital card

TRel16Port::TRel16Port() {
    SetPins(*this, ByLanguage("Relais ", "Relay ", "Relais "), "R", 1, 16, false);
    Name = ByLanguage("16 Relaisausg\xE4nge", "16 Relay outputs", "16 sorties relais");
}

// TTTL16OutPort and TOpto16OutPort inherit this write unchanged, so a change here reaches the TTL
// and opto outputs as well as the relays.
void TRel16Port::MachEsJetzt() {
    if (BaseAddress < kFirstCardAddress) return;
    PortOutWord(BaseAddress, GetPinsAsWord());
}

TRel8Port::TRel8Port() {
    SetPins(*this, ByLanguage("Relais ", "Relay ", "Relais "), "Re", 1, 8, false);
    Name = ByLanguage("8 Relaisausg\xE4nge", "8 Relay outputs", "8 sorties relais");
}

void TRel8Port::MachEsJetzt() {
    if (BaseAddress < kFirstCardAddress) return;
    // The register is written as a word here too; the mask keeps its upper byte 0.
    PortOutWord(BaseAddress, static_cast<uint16_t>(GetPinsAsWord() & 0xFF));
}

TTTL16OutPort::TTTL16OutPort() {
    SetPins(*this, "DATA-OUT ", "DO", 0, 16, false);
    Name = ByLanguage("16 TTL-Ausg\xE4nge", "16 TTL outputs", "16 sorties TTL");
}

TOpto16OutPort::TOpto16OutPort() {
    SetPins(*this, ByLanguage("Optokanal ", "Output ", "Sortie "), "OA", 0, 16, false);
    Name = ByLanguage("16 Optoausg\xE4nge", "16 Digital outputs", "16 sorties digitales");
}

TOpto16InPort::TOpto16InPort() {
    // The French text is split after \xE9 because a hex escape takes in all hex digits that
    // follow: the e would otherwise become part of the character code. The names below with \xE9
    // before an e need the same split.
    SetPins(*this, ByLanguage("Optokanal ", "Input ", "Entr\xE9" "e "), "OI", 0, 16, true);
    Name = ByLanguage("16 Optoeing\xE4nge", "16 Digital inputs", "16 entr\xE9" "es digitales");
}

void TOpto16InPort::MachEsJetzt() { ReadInputBytes(*this, true); }

TTTL16InPort::TTTL16InPort() {
    SetPins(*this, "DATA-IN ", "DI", 0, 16, true);
    Name = ByLanguage("16 TTL-Eing\xE4nge", "16 TTL inputs", "16 entr\xE9" "es TTL");
}

void TTTL16InPort::MachEsJetzt() { ReadInputBytes(*this, false); }

TPCIDigitalkarte::TPCIDigitalkarte() {
    Name = ByLanguage("Digitale Kolter PCI-Karte", "Digital Kolter PCI card", "Carte digitale PCI Kolter");
    BaseAddress = 0;
    BuildPorts(CardType);
    BuildPinTable();
}

const std::vector<std::string>& TPCIDigitalkarte::TypeList() {
    static const std::vector<std::string> list = {"8 REL", "16 REL", "16 REL / 16 OPTO-IN", "16 IN  / 16 OUT (TTL)",
                                                  "16 IN  / 16 OUT (OPTO)"};
    return list;
}

void TPCIDigitalkarte::BuildPorts(int type) {
    FreePorts();
    // Recorded for a type outside the list as well, so EnsurePorts compares with what was last
    // asked for and does not build the empty set again.
    builtType_ = type;
    switch (type) {
        case 0:
            SubPorts.push_back(std::make_unique<TRel8Port>());
            break;
        case 1:
            SubPorts.push_back(std::make_unique<TRel16Port>());
            break;
        case 2:
            SubPorts.push_back(std::make_unique<TRel16Port>());
            SubPorts.push_back(std::make_unique<TOpto16InPort>());
            break;
        case 3:
            SubPorts.push_back(std::make_unique<TTTL16InPort>());
            SubPorts.push_back(std::make_unique<TTTL16OutPort>());
            break;
        case 4:
            SubPorts.push_back(std::make_unique<TOpto16InPort>());
            SubPorts.push_back(std::make_unique<TOpto16OutPort>());
            break;
        default:
            break;
    }
    UpdatePorts();
}

void TPCIDigitalkarte::EnsurePorts(int type) {
    if (type != builtType_) BuildPorts(type);
}

void TPCIDigitalkarte::TypeChanged() {
    if (AtDesignTime() && typeCombo_ != nullptr) {
        CardType = typeCombo_->ItemIndex();
        EnsurePorts(CardType);
    }
    ShowPortsInPinEditor();
}

std::string TPCIDigitalkarte::Praefix() const { return "PCI-D-"; }
std::string TPCIDigitalkarte::BiboName() const {
    return ByLanguage("Kolter\rPCI-Digitalkarte", "Kolter\rPCI-digital card", "Carte digitale PCI\rKolter");
}
std::string TPCIDigitalkarte::Beschriftung() const { return "Kolter PCI-Digital"; }

uint32_t TPCIDigitalkarte::RequestPortAccess() {
    // Six addresses cover the output word at base and base + 1 and the input bytes at + 4 and + 5.
    // The end is added in 32 bits and does not wrap: 0xFFFE gives 0x10003.
    return NT40().SetPortAccess(BaseAddress, static_cast<uint32_t>(BaseAddress) + 5, true);
}

void TPCIDigitalkarte::getKonfigData() {
    TKolterPortInterface::getKonfigData();
    ShowPortsInPinEditor();
    // Set whether or not a type row follows: without a row during a run, ApplyConfig reads this
    // value back and so keeps the type and its ports.
    ChosenType = CardType;
    typeCombo_ = nullptr;
    if (AtDesignTime()) {
        typeCombo_ = ConfigPage().AddComboRow(Translate("Typ"), ChosenType, TypeList(), 160);
        typeCombo_->OnChange = [this](TComboPropEditor&) { TypeChanged(); };
    }
    AddKolterBaseAddressRow(*this);
}

void TPCIDigitalkarte::ApplyConfig() {
    BaseAddress = HexToWord(BaseAddressText);
    CardType = ChosenType;
    EnsurePorts(CardType);
    BuildPinTable();
    // EnsurePorts skips BuildPorts, and the UpdatePorts in it, when the type is unchanged; this
    // call covers the case where the page changed just the address.
    UpdatePorts();
    TKolterPortInterface::ApplyConfig();
    typeCombo_ = nullptr;
}

void TPCIDigitalkarte::writeToStream(QIODevice* stream, TWriter& writer) {
    writer.WriteInteger(CardType);
    TKolterPortInterface::writeToStream(stream, writer);
}

void TPCIDigitalkarte::readFromStream(QIODevice* stream, TReader& reader) {
    const int32_t type = reader.ReadInteger();
    // Checked before the card is changed: a stored type outside 0 to 4 throws while the old type
    // and ports are still in place.
    if (type < 0 || type >= kTypeCount) throw InvalidPropertyValue();
    CardType = type;
    // BuildPorts and not EnsurePorts: loading starts from new ports even when the type is the
    // same, so no earlier pin settings remain.
    BuildPorts(CardType);
    TKolterPortInterface::readFromStream(stream, reader);
}

// ===================================================================================== counter card

TCounter1CounterPort::TCounter1CounterPort() {
    SetPins(*this, ByLanguage("Z\xE4hler ", "Counter ", "Compteur "), "Z", 1, 3, true);
    Name = ByLanguage("Z\xE4hlereing\xE4nge", "Counter inputs", "Entr\xE9" "es compteur");
}

// Each counter's block of 32 registers: a read of the block latches the count, its bytes follow
// at + 4, + 8 and + 12, and a byte other than 0 at + 16 makes it negative.
void TCounter1CounterPort::MachEsJetzt() {
    if (BaseAddress < kFirstCardAddress) return;
    for (int i = 0; i < 3 && IsPinIndex(i); ++i) {
        const uint16_t block = At(BaseAddress, 32 * i);
        PortInByte(block);
        const uint32_t low = PortInByte(At(block, 4));
        const uint32_t middle = PortInByte(At(block, 8));
        const uint32_t high = PortInByte(At(block, 12));
        // The count is a magnitude from 0 to 16777215 with its sign kept apart, not two's
        // complement: low 16, middle 2 and high 1 give 16 + 512 + 65536 = 66064, or -66064 when
        // the sign byte is set.
        const long double count = static_cast<long double>(low + 256u * middle + 65536u * high);
        const bool negative = PortInByte(At(block, 16)) != 0;
        Pins[static_cast<std::size_t>(i)]->SetValue(negative ? -count : count);
    }
}

TCounter1DigitalPort::TCounter1DigitalPort() {
    SetPins(*this, "Out ", "DIO", 1, 3, false);
    Name = ByLanguage("Digitalausg\xE4nge", "Digital outputs", "Sorties digitales");
}

void TCounter1DigitalPort::MachEsJetzt() {
    if (BaseAddress < kFirstCardAddress) return;
    PortOutByte(At(BaseAddress, 252), static_cast<uint8_t>(GetPinsAsWord() & 0xFF));
}

TCounter1::TCounter1() {
    Name = "Kolter PCI-COUNTER";
    SubPorts.push_back(std::make_unique<TCounter1CounterPort>());
    SubPorts.push_back(std::make_unique<TCounter1DigitalPort>());
    BaseAddress = 0xC000;
    UpdatePorts();
    BuildPinTable();
}

const std::vector<std::string>& TCounter1::OscillatorList() {
    static const std::vector<std::string> list = {"Ext. via [21]", "4 MHz (Option)", "20MHz"};
    return list;
}

std::string TCounter1::Praefix() const { return "CNT"; }
std::string TCounter1::BiboName() const { return "Kolter\rPCI-Counter"; }
std::string TCounter1::Beschriftung() const { return "CNT"; }

uint32_t TCounter1::RequestPortAccess() {
    return NT40().SetPortAccess(BaseAddress, static_cast<uint32_t>(BaseAddress) + 255, true);
}

void TCounter1::ClearPins() {
    if (BaseAddress < kFirstCardAddress) return;
    // The list index is written one higher, so 0, 1 and 2 become 1, 2 and 3; the default of 2
    // writes 3.
    PortOutByte(At(BaseAddress, 248), static_cast<uint8_t>(Oscillator + 1));
    // Writing 0 to the first register of a block clears its counter; reading that same register
    // latches the count instead.
    for (int i = 0; i < 3; ++i) PortOutByte(At(BaseAddress, 32 * i), 0);
    TKolterPortInterface::ClearPins();
}

void TCounter1::SimStart() {
    TKolterPortInterface::SimStart();
    TCounter1::ClearPins();
}

void TCounter1::getKonfigData() {
    TKolterPortInterface::getKonfigData();
    ShowPortsInPinEditor();
    AddKolterBaseAddressRow(*this);
    ChosenOscillator = Oscillator;
    ConfigPage().AddComboRow(Translate("Oszillator"), ChosenOscillator, OscillatorList(), 100);
}

void TCounter1::ApplyConfig() {
    BaseAddress = HexToWord(BaseAddressText);
    // Kept in the object here; the card gets it when ClearPins writes the register.
    Oscillator = ChosenOscillator;
    UpdatePorts();
    TKolterPortInterface::ApplyConfig();
}

void TCounter1::writeToStream(QIODevice* stream, TWriter& writer) {
    TKolterPortInterface::writeToStream(stream, writer);
    writer.WriteInteger(Oscillator);
}

void TCounter1::readFromStream(QIODevice* stream, TReader& reader) {
    TKolterPortInterface::readFromStream(stream, reader);
    const int32_t oscillator = reader.ReadInteger();
    // The base class has read its part by now, so a bad index throws with that part already loaded
    // and Oscillator unchanged.
    if (oscillator < 0 || oscillator >= static_cast<int32_t>(OscillatorList().size())) throw InvalidPropertyValue();
    Oscillator = oscillator;
}

void RegisterKolterPciDigitalCards() {
    RegisterClass<TPCIDigitalkarte>();
    RegisterClass<TCounter1>();
}

}  // namespace nemrix
