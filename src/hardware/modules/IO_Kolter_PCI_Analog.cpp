/*
 * Drives a family of PCI analog cards through one class whose sub-ports depend on the card type.
 * BuildPorts makes the ports for a type, and EnsurePorts calls it only when the type differs from
 * the one built last. The input port supplies the conversion steps, the output and digital ports
 * write or read their registers in MachEsJetzt. The jumper range is held by the card and passed to
 * the input port by SetRange, again after each rebuild. Type and range come first in the stream,
 * because the ports must exist before the base class reads its part.
 */
#include "hardware/modules/IO_Kolter_PCI_Analog.h"

#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "hardware/framework/DRV_NT40.h"
#include "hardware/framework/DRV_Port.h"

namespace nemrix {

namespace pcianalog {

namespace {

uint16_t At(uint16_t base, int offset) { return static_cast<uint16_t>(base + offset); }

}  // namespace

TADInPort::TADInPort() {
    const std::string description = ByLanguage("Analog ", "Analogue ", "Analogique ");
    for (int n = 0; n < kChannels; ++n) {
        AddPin(description + std::to_string(n), "A" + std::to_string(n), -10.0L, 10.0L, false);
    }
    SetIsInput(true);
    SetRange(0);
}

// The position in this list is the index into kRanges in SetRange and the value stored as
// JumperRange, so the order must stay the same in all three.
const std::vector<std::string>& TADInPort::RangeList() {
    static const std::vector<std::string> list = {"+/- 10,0 V", "0...10,0 V", "+/-  5,0 V",
                                                  "0 .. 5,0 V", "0 .. 2,5 V", "0 .. 25 mA (Shunt)"};
    return list;
}

// An unknown index gives the pins -10..10 V, yet JumperRange keeps the index as passed. Index 5 is
// the shunt range, whose limits 0..25 are milliamperes and not volts.
void TADInPort::SetRange(int index) {
    static constexpr long double kRanges[kRangeCount][2] = {{-10.0L, 10.0L}, {0.0L, 10.0L}, {-5.0L, 5.0L},
                                                            {0.0L, 5.0L},    {0.0L, 2.5L},  {0.0L, 25.0L}};
    JumperRange = index;
    const bool known = index >= 0 && index < kRangeCount;
    for (auto& pin : Pins) {
        pin->RawMin = 0;
        pin->RawMax = 65535;
        pin->RangeMin = known ? kRanges[index][0] : -10.0L;
        pin->RangeMax = known ? kRanges[index][1] : 10.0L;
    }
}

// Ready while bit 0 of base + 1 is set.
bool TADInPort::ConversionReady() { return (PortInByte(At(BaseAddress, 1)) & 0x01) != 0; }

// Writing 1 to base brings the high byte there, writing 3 the low byte.
uint16_t TADInPort::ReadConversion() {
    // Each write chooses which byte the next read of the same address returns, so writes and reads
    // must stay paired. High byte 0x12 and low byte 0x34 give 0x12 * 256 + 0x34 = 0x1234.
    PortOutByte(BaseAddress, 1);
    const uint16_t high = PortInByte(BaseAddress);
    PortOutByte(BaseAddress, 3);
    const uint16_t low = PortInByte(BaseAddress);
    return static_cast<uint16_t>(high * 256 + low);
}

void TADInPort::SelectChannel(uint8_t channel) {
    PortOutByte(At(BaseAddress, 4), channel);
    // Gives the input time to settle after the switch; BuildPorts sets the time by card type.
    Delay(SettlingMs);
}

// The start pulse.
void TADInPort::StartConversion() {
    // Uses the register that ReadConversion also writes to choose a byte, so the two must not be
    // interleaved.
    PortOutByte(BaseAddress, 1);
    PortOutByte(BaseAddress, 0);
}

TDAOutPort::TDAOutPort() {
    for (const char channel : {'A', 'B', 'C', 'D'}) {
        TPin& pin = AddPin(std::string("DAC ") + channel + " out", std::string("DA") + channel, -10.0L, 10.0L, false);
        pin.RawMax = 4095;
    }
    SetIsInput(false);
}

void TDAOutPort::MachEsJetzt() {
    if (BaseAddress < kFirstCardAddress) return;
    for (int i = 0; i < 4 && IsPinIndex(i); ++i) {
        const int32_t raw = Pins[static_cast<std::size_t>(i)]->GetRawValue();
        // The 12-bit count is split over two registers, eight addresses apart per channel. Count
        // 0xABC on channel A puts 0xBC at base + 32 and 0x0A at base + 36. Channel D uses base +
        // 56 and base + 60, the last address RequestPortAccess asks for.
        PortOutByte(At(BaseAddress, 32 + 8 * i), static_cast<uint8_t>(raw & 0xFF));
        PortOutByte(At(BaseAddress, 36 + 8 * i), static_cast<uint8_t>(raw >> 8));
    }
    // The value is dropped, so the read is done for its effect on the card. It stays behind the
    // writes of all channels.
    PortInByte(At(BaseAddress, 29));
}

TDigitalOutPort::TDigitalOutPort() {
    AddPin("Digital Out", "DO", 0.0L, 5.0L, false);
    SetIsInput(false);
}

void TDigitalOutPort::MachEsJetzt() {
    if (BaseAddress < kFirstCardAddress || !IsPinIndex(0)) return;
    PortOutByte(At(BaseAddress, 16), Pins[0]->IsHigh() ? 1 : 0);
}

TDigitalInPort::TDigitalInPort() {
    AddPin("Digital In", "DI", 0.0L, 5.0L, false);
    SetIsInput(true);
}

void TDigitalInPort::MachEsJetzt() {
    if (BaseAddress < kFirstCardAddress || !IsPinIndex(0)) return;
    // Only bit 1 counts: a read of 0x02 or 0xFF makes the pin high, 0x01 or 0xFD low.
    Pins[0]->SetDigital((PortInByte(At(BaseAddress, 17)) & 0x02) != 0);
}

}  // namespace pcianalog

using namespace pcianalog;

TPCIAnalogkarte::TPCIAnalogkarte() {
    Name = ByLanguage("Analoge Kolter PCI-Karte", "Analogue Kolter PCI card", "Carte analogique PCI Kolter");
    BaseAddress = 0;
    // Called directly and not through EnsurePorts, whose comparison could skip the first build.
    BuildPorts(CardType);
    BuildPinTable();
}

const std::vector<std::string>& TPCIAnalogkarte::TypeList() {
    static const std::vector<std::string> list = {"PCI-AD", "PCI-AD/DA", "PCI-DA", "PCI-ADGVT"};
    return list;
}

// The old ports are destroyed first, so pointers from InputPort() and settings made on the pins do
// not survive a call. Where a type has inputs they are added first, as InputPort() looks only at
// the front. An unknown type leaves the card without ports.
void TPCIAnalogkarte::BuildPorts(int type) {
    FreePorts();
    builtType_ = type;
    auto addInputs = [this](double settlingMs) {
        auto port = std::make_unique<TADInPort>();
        port->Name = ByLanguage("Analogeing\xE4nge", "Analogue inputs", "Entr\xE9" "es analogiques");
        port->SettlingMs = settlingMs;
        SubPorts.push_back(std::move(port));
    };
    auto addOutputs = [this] {
        auto port = std::make_unique<TDAOutPort>();
        port->Name = ByLanguage("Analogausg\xE4nge", "Analogue outputs", "Sorties analogiques");
        SubPorts.push_back(std::move(port));
    };
    auto addDigital = [this] {
        auto out = std::make_unique<TDigitalOutPort>();
        out->Name = ByLanguage("Digitalausgang", "Digital output", "Sortie digitale");
        SubPorts.push_back(std::move(out));
        auto in = std::make_unique<TDigitalInPort>();
        in->Name = ByLanguage("Digitaleingang", "Digital input", "Entr\xE9" "e digitale");
        SubPorts.push_back(std::move(in));
    };
    switch (type) {
        case 0:
            addInputs(0.05);
            addDigital();
            break;
        case 1:
            addInputs(0.05);
            addOutputs();
            addDigital();
            break;
        case kTypeDA:
            addOutputs();
            addDigital();
            break;
        case kTypeADGVT:
            // This type waits 0.3 ms after a channel switch, six times as long as the other input
            // types.
            addInputs(0.3);
            break;
        default:
            break;
    }
    UpdatePorts();
}

// Null for a card without ports and for kTypeDA, whose first port is an output port; callers have
// to check.
TADInPort* TPCIAnalogkarte::InputPort() const {
    return SubPorts.empty() ? nullptr : dynamic_cast<TADInPort*>(SubPorts.front().get());
}

void TPCIAnalogkarte::EnsurePorts(int type) {
    if (type != builtType_) BuildPorts(type);
}

// Also run by getKonfigData to fill the pin editor. Outside design time there is no type row, so
// the type stays as it is and only the range is passed on.
void TPCIAnalogkarte::TypeChanged() {
    if (AtDesignTime() && typeCombo_ != nullptr) {
        CardType = typeCombo_->ItemIndex();
        EnsurePorts(CardType);
    }
    // Freshly built inputs start with range 0, so the card's range has to be set again here.
    if (CardType != kTypeDA && InputPort() != nullptr) InputPort()->SetRange(JumperRange);
    if (rangeCombo_ != nullptr) {
        if (rangeCombo_->ItemIndex() != JumperRange) rangeCombo_->SetItemIndex(JumperRange);
        rangeCombo_->SetEnabled(CardType != kTypeDA);
    }
    ShowPortsInPinEditor();
}

void TPCIAnalogkarte::RangeChanged() {
    // For kTypeDA JumperRange is left alone, so going back to a type with inputs brings back the
    // earlier range.
    if (CardType == kTypeDA || rangeCombo_ == nullptr) return;
    JumperRange = rangeCombo_->ItemIndex();
    if (InputPort() != nullptr) InputPort()->SetRange(JumperRange);
    ShowPortsInPinEditor();
}

std::string TPCIAnalogkarte::Praefix() const { return "PCI-A-"; }
std::string TPCIAnalogkarte::BiboName() const {
    return ByLanguage("Kolter\rPCI-Analogkarte", "Kolter\rPCI-AD/DA card", "Carte PCI-AN/NA\rKolter");
}
std::string TPCIAnalogkarte::Beschriftung() const {
    return ByLanguage("Kolter PCI-Analog", "Kolter PCI-AD/DA", "Kolter PCI-AN/NA");
}

uint32_t TPCIAnalogkarte::RequestPortAccess() {
    return NT40().SetPortAccess(BaseAddress, static_cast<uint32_t>(BaseAddress) + 60, true);
}

void TPCIAnalogkarte::getKonfigData() {
    TKolterPortInterface::getKonfigData();
    ShowPortsInPinEditor();
    TPropScrollbox& page = ConfigPage();
    ChosenType = CardType;
    ChosenRange = JumperRange;
    // The type row is made only at design time; without this reset a pointer from an earlier page
    // could remain.
    typeCombo_ = nullptr;
    if (AtDesignTime()) {
        typeCombo_ = page.AddComboRow(Translate("Typ"), ChosenType, TypeList(), 130);
        typeCombo_->OnChange = [this](TComboPropEditor&) { TypeChanged(); };
    }
    AddKolterBaseAddressRow(*this);
    rangeCombo_ = page.AddComboRow(Translate("Bereich") + " [Jumper]", ChosenRange, TADInPort::RangeList(), 130);
    rangeCombo_->OnChange = [this](TComboPropEditor&) { RangeChanged(); };
    // Called once both rows exist, since the two handlers read the combos and write to them.
    TypeChanged();
    RangeChanged();
}

void TPCIAnalogkarte::ApplyConfig() {
    BaseAddress = HexToWord(BaseAddressText);
    CardType = ChosenType;
    // Does nothing if TypeChanged has already built this type while the page was open, so those
    // ports are kept.
    EnsurePorts(CardType);
    if (CardType != kTypeDA) {
        JumperRange = ChosenRange;
        if (InputPort() != nullptr) InputPort()->SetRange(JumperRange);
    }
    BuildPinTable();
    UpdatePorts();
    TKolterPortInterface::ApplyConfig();
    typeCombo_ = nullptr;
    rangeCombo_ = nullptr;
}

void TPCIAnalogkarte::writeToStream(QIODevice* stream, TWriter& writer) {
    // Written ahead of the base class's part, in contrast to the other cards: the reader must know
    // the type to have the right ports ready.
    writer.WriteInteger(CardType);
    writer.WriteInteger(JumperRange);
    TKolterPortInterface::writeToStream(stream, writer);
}

void TPCIAnalogkarte::readFromStream(QIODevice* stream, TReader& reader) {
    const int32_t type = reader.ReadInteger();
    // Checked before anything is changed, so a bad type leaves the present ports and CardType as
    // they were.
    if (type < 0 || type >= kTypeCount) throw InvalidPropertyValue();
    // The ports of the type it has stay: a dialog cancelled during a run reads the driver back on
    // the ports the run started.
    EnsurePorts(type);
    CardType = type;
    JumperRange = reader.ReadInteger();
    // Comes before the base class reads, so whatever that restores on the pins takes precedence
    // over the jumper's limits.
    if (CardType != kTypeDA && InputPort() != nullptr) InputPort()->SetRange(JumperRange);
    TKolterPortInterface::readFromStream(stream, reader);
}

void RegisterPciAnalogkarte() { RegisterClass<TPCIAnalogkarte>(); }

}  // namespace nemrix
