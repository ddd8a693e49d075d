/*
 * Connects the pins of two BMC boards to a device control and provides the board base and word
 * output port that the meM-ADfo builds on. FinishPorts hands the control to the ports, which then
 * read and write it by member number. At run start the outputs forget what they last wrote, so
 * their first step writes; after that only changes go out.
 */
#include "hardware/boards/io_BMC_memADDA.h"

#include <algorithm>

#include "core/text/Translator.h"
#include "platform/Clock.h"

namespace nemrix {

// ===================================================================================== ports

TBMCMEMADDA_AIN::TBMCMEMADDA_AIN() {
    // The literal is split because \xE9 would otherwise take the following e as a further hex
    // digit.
    Name = ByLanguage("Analogeing\xE4nge", "Analogue inputs", "Entr\xE9" "es analogiques");
    AddNumberedPins(ByLanguage("Analog IN", "Analogue IN", "Analogue IN"), "AI", 16, 1, -5.0L, 5.0L);
    SetIsInput(true);
}

void TBMCMEMADDA_AIN::MachEsJetzt() {
    for (int n = 1; n <= PinCount(); ++n) {
        // Channels count from 1, pins from 0.
        SetPinValue(n - 1, Get(MemAnalogDispId::AnalogIn, {n}).toFloat());
    }
}

TBMCMEMADDA_AOUT::TBMCMEMADDA_AOUT() {
    Name = ByLanguage("Analogausg\xE4nge", "Analogue outputs", "Sorties analogiques");
    AddPin(ByLanguage("Analog OUT1", "Analogue OUT1", "Analogique OUT1"), "AO1", -5.0L, 5.0L, false);
    SetIsInput(false);
}

void TBMCMEMADDA_AOUT::SimStart() {
    TControlPort::SimStart();
    // Lies outside ±5, so no limited value equals it and the first step writes.
    LastValue = -99.0L;
}

void TBMCMEMADDA_AOUT::MachEsJetzt() {
    // Limited before the comparison: a pin going from 6 to 7 gives 5 both times and causes no
    // second write.
    const long double value = std::clamp(GetPinValue(0), -kLimit, kLimit);
    if (value == LastValue) return;
    Put(MemAnalogDispId::AnalogOut, {1, static_cast<float>(value)});
    LastValue = value;
}

void TBMCMemWordOutPort::SimStart() {
    TControlPort::SimStart();
    // A word is 0..65535, so the first comparison of a run cannot match, even with all outputs
    // off.
    LastWord = -1;
}

void TBMCMemWordOutPort::MachEsJetzt() {
    const uint16_t word = GetPinsAsWord();
    if (word == LastWord) return;
    Put(MemAnalogDispId::PortOut, {Int16Arg(port_), static_cast<int>(word)});
    LastWord = word;
}

TBMCMEMADDA_DIN::TBMCMEMADDA_DIN() {
    Name = ByLanguage("Digitaleing\xE4nge", "Digital inputs", "Entr\xE9" "es digitales");
    AddNumberedPins("DIn ", "DI", 4, 1, 0.0L, 5.0L);
    SetIsInput(true);
}

void TBMCMEMADDA_DIN::MachEsJetzt() {
    SetPinsFromWord(static_cast<uint16_t>(Get(MemAnalogDispId::PortIn, {Int16Arg(1)}).toInt() & 0xFF));
}

TBMCMEMADDA_DOUT::TBMCMEMADDA_DOUT() : TBMCMemWordOutPort(2) {
    Name = ByLanguage("Digitalausg\xE4nge", "Digital outputs", "Sorties digitales");
    AddNumberedPins("DOut ", "DO", 4, 1, 0.0L, 5.0L);
    SetIsInput(false);
}

// ===================================================================================== board

TBMCMemBoard::TBMCMemBoard(const char* classId, std::string praefix, std::string biboName, std::string beschriftung)
    : TControlBoard({classId, MemAnalogDispId::DisableErrors}, false, std::move(praefix), std::move(biboName),
                    std::move(beschriftung)) {
    IsLegacy = true;
}

// Call once the sub-ports are complete: UpdatePorts is empty here, so a port added later would not
// get the control from it.
void TBMCMemBoard::FinishPorts() {
    HandControlToPorts();
    BaseAddress = 0;
    PutIfControl(MemAnalogDispId::CardId, {0});
    BuildPinTable();
}

void TBMCMemBoard::getKonfigData() {
    TIOInterface::getKonfigData();
    AddHexDeviceRow();
    ShowPortsInPinEditor();
}

void TBMCMemBoard::ApplyConfig() {
    TIOInterface::ApplyConfig();
    TakeHexDevice();
    BuildPinTable();
}

void TBMCMemBoard::SimStart() {
    TIOInterface::SimStart();
    // Replaces the address 0 that FinishPorts sent with the current one.
    PutIfControl(MemAnalogDispId::CardId, {static_cast<int>(BaseAddress)});
    ClearPins();
    lastPoll_ = platform::GetClock().TickCount();
}

void TBMCMemBoard::MachEsJetzt() {
    // Without a control the whole step is skipped, the base step included.
    if (Control() == nullptr) return;
    if (PollDue(lastPoll_, kPollIntervalMs)) Control()->Call(MemAnalogDispId::PollDevice);
    TIOInterface::MachEsJetzt();
}

TBMCMEMADDA::TBMCMEMADDA() : TBMCMEMADDA("meM-ADDA-", "BMC\rmeM-ADDA", "BMC meM-ADDA") {}

// biboName is copied, not moved, since the body still needs it for Name.
TBMCMEMADDA::TBMCMEMADDA(std::string praefix, std::string biboName, std::string beschriftung)
    : TBMCMemBoard(kMemAddaClassId, std::move(praefix), biboName, std::move(beschriftung)) {
    Name = biboName;
    // The order fixes the indexes that AIn, AOut, DIn and DOut use.
    SubPorts.push_back(std::make_unique<TBMCMEMADDA_AIN>());
    SubPorts.push_back(std::make_unique<TBMCMEMADDA_AOUT>());
    SubPorts.push_back(std::make_unique<TBMCMEMADDA_DIN>());
    SubPorts.push_back(std::make_unique<TBMCMEMADDA_DOUT>());
    FinishPorts();
}

TBMC_USB_AD12::TBMC_USB_AD12() : TBMCMEMADDA("USB-AD12-", "BMC\rUSB-AD12", "BMC USB-AD12") {}

void RegisterMemADDADrivers() {
    RegisterClass<TBMCMEMADDA>();
    RegisterClass<TBMC_USB_AD12>();
}

}  // namespace nemrix
