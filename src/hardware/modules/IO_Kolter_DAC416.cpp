/*
 * Drives a card with four analog and two digital outputs, from its settings page down to the port
 * writes. TDAC416 owns one sub-port for each kind of output. Range and mode live in the analog
 * port, while the card's Chosen fields hold what the page's rows show. TakeChoices carries them
 * into the port, where SetRange turns them into pin limits. During output each port's MachEsJetzt
 * turns pin values into register writes, and returns at once while the base address is below
 * kFirstCardAddress.
 */
#include "hardware/modules/IO_Kolter_DAC416.h"

#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "hardware/framework/DRV_NT40.h"
#include "hardware/framework/DRV_Port.h"

namespace nemrix {

namespace dac416 {

TDAOutPort::TDAOutPort() {
    Name = ByLanguage("Analogausg\xE4nge", "Analogue outputs", "Sorties analogiques");
    for (int n = 1; n <= 4; ++n) {
        AddPin("DAC " + std::to_string(n) + " out", "DA" + std::to_string(n), -2.5L, 2.5L, true);
    }
    SetIsInput(false);
    // Needs the pins added above, since it only walks the existing list. With the defaults Range 0
    // and Unipolar false it gives -2.5..2.5 V.
    SetRange();
}

const std::vector<std::string>& TDAOutPort::RangeList() {
    static const std::vector<std::string> list = {"2,5 Volt", "5 Volt", "10 Volt"};
    return list;
}

// Range 1 with Unipolar set gives 0..5 V over the counts 0..65535, without it -5..5 V. A negative
// Range ends at 10 V too. Limits a user gave single pins are overwritten.
void TDAOutPort::SetRange() {
    const long double maximum = Range == 0 ? 2.5L : Range == 1 ? 5.0L : 10.0L;
    for (auto& pin : Pins) {
        pin->RawMin = 0;
        pin->RawMax = 65535;
        pin->RangeMax = maximum;
        pin->RangeMin = Unipolar ? 0.0L : -maximum;
    }
}

void TDAOutPort::MachEsJetzt() {
    if (BaseAddress < kFirstCardAddress) return;
    for (int i = 0; i < 4 && IsPinIndex(i); ++i) {
        PortOutWord(static_cast<uint16_t>(BaseAddress + 4 * i),
                    static_cast<uint16_t>(Pins[static_cast<std::size_t>(i)]->GetRawValue()));
    }
    // Has to follow the four words: written earlier, it would move the previous values to the
    // outputs.
    PortOutByte(static_cast<uint16_t>(BaseAddress + 56), 0);
}

void TDAOutPort::writeToStream(QIODevice* stream, TWriter& writer) {
    TAOutPort::writeToStream(stream, writer);
    // Range comes before Unipolar, after the base class's part; readFromStream relies on this
    // order.
    writer.WriteInteger(Range);
    writer.WriteBoolean(Unipolar);
}

void TDAOutPort::readFromStream(QIODevice* stream, TReader& reader) {
    TAOutPort::readFromStream(stream, reader);
    // The pins read back are the ones stored, with the range the user may have given them in the
    // pin dialog: the range setting gives the pins their range when it is chosen, not when read.
    Range = reader.ReadInteger();
    Unipolar = reader.ReadBoolean();
}

TDigitalOutPort::TDigitalOutPort() {
    Name = ByLanguage("Digitalausg\xE4nge", "Digital outputs", "Sorties digitales");
    AddPin("Digital 0 out", "D0", 0.0L, 5.0L, false);
    AddPin("Digital 1 out", "D1", 0.0L, 5.0L, false);
    SetIsInput(false);
}

void TDigitalOutPort::MachEsJetzt() {
    if (BaseAddress < kFirstCardAddress) return;
    PortOutByte(static_cast<uint16_t>(BaseAddress + 60), static_cast<uint8_t>(HighPinBits(*this, 0, 2)));
}

}  // namespace dac416

using namespace dac416;

TDAC416::TDAC416() {
    Name = "Kolter PCI-DAC 416/412";
    // The analog port must stay first: AnalogPort() casts element 0 without checking its type.
    SubPorts.push_back(std::make_unique<TDAOutPort>());
    SubPorts.push_back(std::make_unique<dac416::TDigitalOutPort>());
    BaseAddress = 0;
    UpdatePorts();
    BuildPinTable();
}

std::string TDAC416::Praefix() const { return "DA"; }
std::string TDAC416::BiboName() const { return "Kolter\rPCI-DAC 416/412"; }
std::string TDAC416::Beschriftung() const { return "PCI-DAC 416/412"; }

uint32_t TDAC416::RequestPortAccess() {
    return NT40().SetPortAccess(BaseAddress, static_cast<uint32_t>(BaseAddress) + 80, true);
}

void TDAC416::getKonfigData() {
    TKolterPortInterface::getKonfigData();
    if (modeList_.empty()) modeList_ = {Translate("Unipolar"), Translate("Bipolar")};
    ShowPortsInPinEditor();
    AddKolterBaseAddressRow(*this);
    ChosenRange = AnalogPort().Range;
    ChosenMode = AnalogPort().Unipolar ? 0 : 1;
    TPropScrollbox& page = ConfigPage();
    rangeCombo_ = page.AddComboRow(Translate("Bereich"), ChosenRange, TDAOutPort::RangeList(), 100);
    modeCombo_ = page.AddComboRow(Translate("Modus"), ChosenMode, modeList_, 100);
    rangeCombo_->OnChange = [this](TComboPropEditor&) { RangeChanged(); };
    modeCombo_->OnChange = [this](TComboPropEditor&) { RangeChanged(); };
}

void TDAC416::RangeChanged() {
    // The pointers are null before the page is built and again after ApplyConfig, so a call at
    // such a time changes nothing.
    if (rangeCombo_ == nullptr || modeCombo_ == nullptr) return;
    ChosenRange = rangeCombo_->ItemIndex();
    ChosenMode = modeCombo_->ItemIndex();
    TakeChoices();
}

void TDAC416::TakeChoices() {
    AnalogPort().Range = ChosenRange;
    AnalogPort().Unipolar = ChosenMode == 0;
    // Comes after both assignments, because it computes the limits from Range and Unipolar
    // together.
    AnalogPort().SetRange();
    ShowPortsInPinEditor();
}

void TDAC416::ApplyConfig() {
    BaseAddress = HexToWord(BaseAddressText);
    TakeChoices();
    BuildPinTable();
    UpdatePorts();
    TKolterPortInterface::ApplyConfig();
    rangeCombo_ = nullptr;
    modeCombo_ = nullptr;
}

void RegisterDac416() { RegisterClass<TDAC416>(); }

}  // namespace nemrix
