/*
 * Drives four ISA cards, each a card class that owns its sub-ports and passes them its base
 * address. The two converter ports supply the steps of a conversion (select channel, start, ready,
 * read) and leave their sequence to TKolterConversionPort. The output ports and the opto inputs do
 * their register work in MachEsJetzt instead. Settings chosen on a page reach ports and pins in
 * ApplyConfig, and the streamed values restore them on loading. The converter cards also reset a
 * pending conversion when a run starts.
 */
#include "hardware/modules/IO_Kolter_ISA.h"

#include "core/model/Props.h"
#include "core/run/RunServices.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "hardware/framework/DRV_NT40.h"
#include "hardware/framework/DRV_Port.h"

namespace nemrix {

namespace {

// The sum is cut to 16 bits, so an address past 0xFFFF wraps: 0xFFFF with offset 2 gives 1.
uint16_t At(uint16_t base, int offset) { return static_cast<uint16_t>(base + offset); }

}  // namespace

// ===================================================================================== AD12LC

TAD12AInPort::TAD12AInPort() {
    // The French literal is split after \xE9 because a hex escape takes in all hex digits that
    // follow: unsplit, the next letter e would become part of the character code.
    Name = ByLanguage("Analogeing\xE4nge", "Analogue inputs", "Entr\xE9" "es analogiques");
    const std::string description = ByLanguage("Analog ", "Analogue ", "Analogique ");
    for (int n = 0; n < kChannels; ++n) {
        AddPin(description + std::to_string(n), "A" + std::to_string(n), 0.0L, 5.0L, false);
    }
    SetIsInput(true);
    SetPolarity(true);
}

// Count 0 stands for 0 V and 4095 for 5 V when unipolar, for -2.5 V and 2.5 V when bipolar. The
// limits of all pins are replaced, so the pins must exist before the call.
void TAD12AInPort::SetPolarity(bool unipolar) {
    Unipolar = unipolar;
    for (auto& pin : Pins) {
        pin->RawMin = 0;
        pin->RawMax = 4095;
        pin->RangeMin = unipolar ? 0.0L : -2.5L;
        pin->RangeMax = unipolar ? 5.0L : 2.5L;
    }
}

// Ready while bit 7 of base + 2 is clear.
bool TAD12AInPort::ConversionReady() { return (PortInByte(At(BaseAddress, 2)) & 0x80) == 0; }

uint16_t TAD12AInPort::ReadConversion() {
    const uint16_t high = PortInByte(At(BaseAddress, 6));
    const uint16_t low = PortInByte(At(BaseAddress, 7));
    // The first byte holds the upper eight bits of the count, the upper half of the second byte
    // the lower four. With 0xAB and 0xC7 the result is 0xAB0 + 0xC = 0xABC; the largest is 255 *
    // 16 + 15 = 4095.
    return static_cast<uint16_t>(high * 16 + (low >> 4));
}

void TAD12AInPort::SelectChannel(uint8_t channel) { PortOutByte(At(BaseAddress, 1), channel); }

// Reading base + 4 starts the conversion.
void TAD12AInPort::StartConversion() { PortInByte(At(BaseAddress, 4)); }

void TAD12AInPort::writeToStream(QIODevice* stream, TWriter& writer) {
    TKolterConversionPort::writeToStream(stream, writer);
    writer.WriteBoolean(Unipolar);
}

void TAD12AInPort::readFromStream(QIODevice* stream, TReader& reader) {
    TKolterConversionPort::readFromStream(stream, reader);
    // Goes through SetPolarity rather than setting the flag alone, so the pin limits follow the
    // stored polarity whatever the base class has read before.
    SetPolarity(reader.ReadBoolean());
}

TAD12DigitalPort::TAD12DigitalPort() {
    for (std::size_t n = 0; n < Pins.size(); ++n) Pins[n]->Label = "P" + std::to_string(n + 1);
    // Agrees with the card's initial ControlWord 0x98, in which kInputBit is set.
    SetAsInput();
}

std::string TAD12DigitalPort::DirectionName(bool /*input*/) const { return "IO-Port"; }

TAD12LC::TAD12LC() {
    Name = "Kolter AD12LC";
    // AnalogPort() and DigitalPort() cast elements 0 and 1 unchecked, so this order is fixed.
    SubPorts.push_back(std::make_unique<TAD12AInPort>());
    SubPorts.push_back(std::make_unique<TAD12DigitalPort>());
    BaseAddress = 0;
    UpdatePorts();
    BuildPinTable();
}

std::string TAD12LC::Praefix() const { return "AD12-"; }
std::string TAD12LC::BiboName() const { return "Kolter\rAD12LC"; }
std::string TAD12LC::Beschriftung() const { return "Kolter - AD12LC"; }

uint32_t TAD12LC::RequestPortAccess() {
    return NT40().SetPortAccess(BaseAddress, static_cast<uint32_t>(BaseAddress) + 7, true);
}

void TAD12LC::ClearPins() {
    // Outside a run, or without a card address, the base class's clearing is skipped as well, not
    // just the register write.
    if (!Running || BaseAddress < kFirstCardAddress) return;
    AnalogPort().ResetConversion();
    PortOutByte(At(BaseAddress, 3), static_cast<uint8_t>(ControlWord));
    TKolterPortInterface::ClearPins();
}

void TAD12LC::SimStart() {
    TKolterPortInterface::SimStart();
    // The qualified name calls this class's version directly, without virtual dispatch.
    TAD12LC::ClearPins();
}

void TAD12LC::getKonfigData() {
    TKolterPortInterface::getKonfigData();
    if (polarityList_.empty()) {
        polarityList_ = {Translate("Unipolar"), Translate("Bipolar")};
        directionList_ = {Translate("Eingang"), Translate("Ausgang")};
    }
    ShowPortsInPinEditor();
    AddKolterBaseAddressRow(*this);
    Polarity = AnalogPort().Unipolar ? 0 : 1;
    // The direction is not kept separately: it is read out of kInputBit of the control word each
    // time the page opens.
    Direction = (ControlWord & kInputBit) ? 0 : 1;
    TPropScrollbox& page = ConfigPage();
    page.AddComboRow(Translate("Analog"), Polarity, polarityList_, 100);
    page.AddComboRow(Translate("Digital"), Direction, directionList_, 100);
}

void TAD12LC::ApplyConfig() {
    // Built afresh from 0x88 on each call. That value lacks kInputBit, so the addition below acts
    // like setting the bit: 0x88 + 0x10 = 0x98 for input. Adding to the old word instead could
    // carry into the next bit.
    ControlWord = kOutputControlWord;
    BaseAddress = HexToWord(BaseAddressText);
    AnalogPort().SetPolarity(Polarity == 0);
    if (Direction == 0) ControlWord += kInputBit;
    ApplyDirection();
    BuildPinTable();
    UpdatePorts();
    TKolterPortInterface::ApplyConfig();
    // In a window of the run the card goes on converting with its readings: a card whose settings
    // changed is started again as the window closes, and its start clears it.
    if (!RunWindowOpen()) ClearPins();
}

// Changes only the port object. The card itself learns the direction when ClearPins writes the
// control word to base + 3.
void TAD12LC::ApplyDirection() {
    if (ControlWord & kInputBit) {
        DigitalPort().SetAsInput();
    } else {
        DigitalPort().SetAsOutput();
    }
}

void TAD12LC::writeToStream(QIODevice* stream, TWriter& writer) {
    TKolterPortInterface::writeToStream(stream, writer);
    writer.WriteInteger(ControlWord);
}

void TAD12LC::readFromStream(QIODevice* stream, TReader& reader) {
    TKolterPortInterface::readFromStream(stream, reader);
    ControlWord = reader.ReadInteger();
    // Only the control word is stored, so the digital port's direction has to be derived from it
    // again before the pin table is built.
    ApplyDirection();
    BuildPinTable();
}

// ===================================================================================== Opto-3

namespace {

// One row per bit number. The numbering follows no single step: outputs alternate 11, 30, 12, 31
// up to OA7 on 33, then OA8 is on 34 and connector pin 15 is left out. The inputs likewise leave
// out 6. Hence a table instead of a formula.
struct TOptoPin {
    const char* outPin;
    const char* inPin;
};
// The connector pin of each output OA0..OA15 and input OI0..OI15.
constexpr TOptoPin kOptoPins[16] = {
    {"11", "2"},  {"30", "21"}, {"12", "3"},  {"31", "22"}, {"13", "4"},  {"32", "23"}, {"14", "5"},  {"33", "24"},
    {"34", "25"}, {"16", "7"},  {"35", "26"}, {"17", "8"},  {"36", "27"}, {"18", "9"},  {"37", "28"}, {"19", "10"},
};

}  // namespace

TOpto3DOutPort::TOpto3DOutPort() {
    // Drops whatever pins the base class may have made, so that list index n is output OAn and
    // matches both the table row and the bit in the output word.
    ClearPinList();
    for (int n = 0; n < 16; ++n) {
        AddPin(std::string("Pin ") + kOptoPins[n].outPin, "OA" + std::to_string(n), 0.0L, 5.0L, false);
    }
    SetIsInput(false);
    Name = ByLanguage("Digitalausg\xE4nge", "Digital outputs", "Sorties digitales");
}

void TOpto3DOutPort::MachEsJetzt() {
    if (BaseAddress < kFirstCardAddress) return;
    // Both opto ports write 0 to base + 4 before they touch their data registers; keep this write
    // first.
    PortOutByte(At(BaseAddress, 4), 0);
    PortOutWord(At(BaseAddress, 2), GetPinsAsWord());
}

TOpto3DInPort::TOpto3DInPort() {
    ClearPinList();
    for (int n = 0; n < 16; ++n) {
        AddPin(std::string("Pin ") + kOptoPins[n].inPin, "OI" + std::to_string(n), 0.0L, 5.0L, false);
    }
    SetIsInput(true);
    Name = ByLanguage("Digitaleing\xE4nge", "Digital inputs", "Entr\xE9" "es digitales");
}

// The opto inputs are inverted: a set bit is a low pin.
void TOpto3DInPort::MachEsJetzt() {
    if (BaseAddress < kFirstCardAddress) return;
    PortOutByte(At(BaseAddress, 4), 0);
    // Byte 0 fills pins 0..7 and byte 1 pins 8..15. The complement is taken on a value widened to
    // int, so the mask is needed to drop the upper ones: a read of 0xF0 becomes 0x0F, not
    // 0xFFFFFF0F.
    for (int i = 0; i < 2; ++i) SetPinsFromBits(*this, 8 * i, 8, ~PortInByte(At(BaseAddress, i)) & 0xFFu);
}

TOpto3::TOpto3() {
    Name = ByLanguage("Kolter Opto-3 Karte", "Kolter Opto-3 card", "Carte Kolter Opto-3");
    SubPorts.push_back(std::make_unique<TOpto3DOutPort>());
    SubPorts.push_back(std::make_unique<TOpto3DInPort>());
    BaseAddress = 0;
    UpdatePorts();
    BuildPinTable();
}

std::string TOpto3::Praefix() const { return "Opto3-"; }
std::string TOpto3::BiboName() const { return "Kolter\rOpto3"; }
std::string TOpto3::Beschriftung() const { return "Kolter - Opto3"; }

uint32_t TOpto3::RequestPortAccess() {
    return NT40().SetPortAccess(BaseAddress, static_cast<uint32_t>(BaseAddress) + 6, true);
}

void TOpto3::getKonfigData() {
    TKolterPortInterface::getKonfigData();
    ShowPortsInPinEditor();
    AddKolterBaseAddressRow(*this);
}

void TOpto3::ApplyConfig() {
    BaseAddress = HexToWord(BaseAddressText);
    UpdatePorts();
    TKolterPortInterface::ApplyConfig();
}

// ===================================================================================== ADGVT

TADGVTAInPort::TADGVTAInPort() {
    Name = ByLanguage("ADGVT Analogeing\xE4nge", "ADGVT analogue inputs", "Entr\xE9" "es analogiques ADGVT");
    const std::string description = ByLanguage("Kanal ", "Channel ", "Canal ");
    for (int n = 1; n <= kChannels; ++n) {
        AddPin(description + std::to_string(n), "K" + std::to_string(n), -10.0L, 10.0L, false);
    }
    SetIsInput(true);
    SetRange(2);
}

// An index outside 0..2 falls back to 2, so kLimits is never read out of bounds: index 5 gives
// Range 2 and -10..10 V. The lowest range is exactly 10/3 V, which the list shows rounded as 3.3.
void TADGVTAInPort::SetRange(int index) {
    static constexpr long double kLimits[kRangeCount] = {10.0L / 3.0L, 5.0L, 10.0L};
    Range = index >= 0 && index < kRangeCount ? index : 2;
    for (auto& pin : Pins) {
        pin->RawMin = 0;
        pin->RawMax = 65535;
        pin->RangeMin = -kLimits[Range];
        pin->RangeMax = kLimits[Range];
    }
}

// Clock goes through here too, so every clock step costs six port writes. A start pulse of three
// steps makes 18 writes. Reading one count takes 3 + 16 * 2 = 35 steps, that is 210 writes, which
// matters when the run time of a scan is judged.
void TADGVTAInPort::Write(uint16_t port, uint8_t value) {
    for (int i = 0; i < kWriteRepeats; ++i) PortOutByte(port, value);
}

// Ready while bit 0 of base is clear.
bool TADGVTAInPort::ConversionReady() { return (PortInByte(BaseAddress) & 0x01) == 0; }

// Sixteen clocks shift the count out, most significant bit first; only a byte of exactly FF is a 1.
uint16_t TADGVTAInPort::ReadConversion() {
    Clock(1);
    Clock(3);
    Clock(1);
    uint16_t value = 0;
    for (int bit = 0; bit < 16; ++bit) {
        Clock(3);
        // The sample is taken between Clock(3) and Clock(1), while the bit's clock is at 3.
        // Shifting before adding puts the first sample in bit 15 in the end: FF once and then
        // fifteen other bytes gives 0x8000.
        value = static_cast<uint16_t>((value << 1) | (PortInByte(BaseAddress) == 0xFF ? 1 : 0));
        Clock(1);
    }
    return value;
}

// The channel is written to the same address from which the ready bit and the serial data are
// read.
void TADGVTAInPort::SelectChannel(uint8_t channel) { Write(BaseAddress, channel); }

// The start pulse on the clock register.
void TADGVTAInPort::StartConversion() {
    Clock(0);
    Clock(2);
    Clock(0);
}

void TADGVTAInPort::writeToStream(QIODevice* stream, TWriter& writer) {
    TKolterConversionPort::writeToStream(stream, writer);
    writer.WriteInteger(Range);
}

void TADGVTAInPort::readFromStream(QIODevice* stream, TReader& reader) {
    TKolterConversionPort::readFromStream(stream, reader);
    const int32_t range = reader.ReadInteger();
    // Checked here because SetRange would quietly turn a bad stored index into 2; loading is meant
    // to fail instead.
    if (range < 0 || range >= kRangeCount) throw InvalidPropertyValue();
    SetRange(range);
}

TADGVT::TADGVT() {
    Name = "Kolter ADGVT";
    SubPorts.push_back(std::make_unique<TADGVTAInPort>());
    BaseAddress = 0x300;
    UpdatePorts();
    BuildPinTable();
}

const std::vector<std::string>& TADGVT::RangeList() {
    static const std::vector<std::string> list = {"+/- 3.3 Volt", "+/- 5 Volt", "+/- 10 Volt"};
    return list;
}

std::string TADGVT::Praefix() const { return "ADGVT-"; }
std::string TADGVT::BiboName() const { return "Kolter\rADGVT 12/16 (ISA)"; }
std::string TADGVT::Beschriftung() const { return "Kolter - ADGVT 12/16 Bit"; }

uint32_t TADGVT::RequestPortAccess() {
    if (BaseAddress < kFirstCardAddress) return 0;
    return NT40().SetPortAccess(BaseAddress, static_cast<uint32_t>(BaseAddress) + 1, true);
}

void TADGVT::UpdatePorts() { Port().BaseAddress = BaseAddress; }

void TADGVT::ClearPins() {
    // Unlike TAD12LC this asks only for a card address, not whether a run is on.
    if (BaseAddress < kFirstCardAddress) return;
    Port().ResetConversion();
    TKolterPortInterface::ClearPins();
}

void TADGVT::SimStart() {
    TKolterPortInterface::SimStart();
    TADGVT::ClearPins();
}

void TADGVT::getKonfigData() {
    TKolterPortInterface::getKonfigData();
    ShowPortsInPinEditor();
    AddKolterBaseAddressRow(*this);
    // The row is given the port's own Range, with no separate Chosen field in between.
    ConfigPage().AddComboRow(Translate("Bereich"), Port().Range, RangeList(), 160);
}

void TADGVT::ApplyConfig() {
    BaseAddress = HexToWord(BaseAddressText);
    // Not a call without effect: Range may already hold the new choice from the page, while the
    // pins still have the old limits. SetRange brings the limits in line and also checks the
    // index.
    Port().SetRange(Port().Range);
    TKolterPortInterface::ApplyConfig();
    UpdatePorts();
    BuildPinTable();
}

// ===================================================================================== DAC-4

TDAC4AOutPort::TDAC4AOutPort() {
    Name = ByLanguage("DAC4 Analogausg\xE4nge", "DAC4 Analogue outputs", "Sorties analogiques DAC4");
    const std::string description = ByLanguage("Kanal ", "Channel ", "Canal ");
    for (int n = 1; n <= 4; ++n) {
        TPin& pin = AddPin(description + std::to_string(n), "K" + std::to_string(n), -10.0L, 10.0L, false);
        // Narrows the count range to 12 bits, so that the full 10 V is reached at 4095.
        pin.RawMax = 4095;
    }
    SetIsInput(false);
}

// The four words, then a read of base, which moves them to the outputs together.
void TDAC4AOutPort::MachEsJetzt() {
    if (BaseAddress < kFirstCardAddress) return;
    for (int i = 0; i < 4 && IsPinIndex(i); ++i) {
        PortOutWord(At(BaseAddress, 2 * i), static_cast<uint16_t>(Pins[static_cast<std::size_t>(i)]->GetRawValue()));
    }
    // The value read is dropped; the access itself is what matters. It must come after the words
    // at base, base + 2, base + 4 and base + 6, or the outputs would take over old values.
    PortInByte(BaseAddress);
}

TDAC4::TDAC4() {
    Name = "Kolter DAC4";
    SubPorts.push_back(std::make_unique<TDAC4AOutPort>());
    BaseAddress = kFixedAddress;
    UpdatePorts();
    BuildPinTable();
}

std::string TDAC4::Praefix() const { return "DAC4-"; }
std::string TDAC4::BiboName() const { return "Kolter\rDAC-4"; }
std::string TDAC4::Beschriftung() const { return "DAC-4"; }

uint32_t TDAC4::RequestPortAccess() {
    return NT40().SetPortAccess(BaseAddress, static_cast<uint32_t>(BaseAddress) + 8, true);
}

void TDAC4::SimStart() {
    TKolterPortInterface::SimStart();
    ClearPins();
}

void TDAC4::ApplyConfig() {
    // BaseAddressText is not read here, as the address is fixed and no page offers a row for it.
    UpdatePorts();
    TKolterPortInterface::ApplyConfig();
}

std::string TDAC4::InfoText() {
    // The \r characters separate the lines of the message; each language has the same four lines.
    return ByLanguage(
        "4 Analogausg\xE4nge\rAusgangsspannung: -10V..+10V\rAufl\xF6sung: 12 Bit\rBasisadresse:   $300 (fest)",
        "4 Anlogue outputs\rOutput range: -10V..+10V\rResolution: 12 Bit\rPort address:   $300 (fixed)",
        "4 sorties analogiques\rPlage sortie: -10V..+10V\rR\xE9solution: 12 Bits\rAdresse port:   $300 (fixed)");
}

int TDAC4::RunConfigDialog() {
    ShowDriverMessage("Kolter DAC-4", InfoText());
    return 1;
}

void RegisterKolterIsaCards() {
    RegisterClass<TAD12LC>();
    RegisterClass<TOpto3>();
    RegisterClass<TADGVT>();
    RegisterClass<TDAC4>();
}

}  // namespace nemrix
