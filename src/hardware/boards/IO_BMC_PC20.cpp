/*
 * Drives a PC16 or PC20 card through its device control. UpdatePorts hands the control to the
 * ports, and SimStart tells it the card number, the input range and the group directions before
 * the base start. In each step a port passes through Begin and then moves all its channels in one
 * loop. The direction of a digital group is kept in its port's IsInputPort, which the dialog, the
 * stream, SimStart and the port's step share.
 */
#include "hardware/boards/IO_BMC_PC20.h"

#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"

namespace nemrix {

// ===================================================================================== ports

bool TBMC_PC20Port::Begin() {
    // A port without a control leaves before the wait, so it costs the step no time.
    if (Control == nullptr) return false;
    Delay(kWaitMs);
    return true;
}

TBMC_PC20_AInPort::TBMC_PC20_AInPort() {
    Name = ByLanguage("Analogeing\xE4nge", "Analogue inputs", "Entr\xE9" "es analogiques");
    AddNumberedPins(ByLanguage("Analog In", "Analogue In", "Analogique In"), "An", 16, 1, 0.0L, 10.0L);
    SetIsInput(true);
}

void TBMC_PC20_AInPort::MachEsJetzt() {
    if (!Begin()) return;
    // The control counts channels from 1 and the pin list from 0: channel 1 fills pin 0 and
    // channel 16 fills pin 15.
    for (int n = 1; n <= PinCount(); ++n) SetPinValue(n - 1, Get(PC20DispId::AnalogIn, {Int16Arg(n)}).toDouble());
}

TBMC_PC20_AOutPort::TBMC_PC20_AOutPort() {
    Name = ByLanguage("Analogausg\xE4nge", "Analogue outputs", "Sorties analogiques");
    AddNumberedPins(ByLanguage("Analog Out", "Analogue Out", "Analogique Out"), "AO", 2, 1, 0.0L, 10.0L);
    SetIsInput(false);
}

void TBMC_PC20_AOutPort::MachEsJetzt() {
    if (!Begin()) return;
    for (int n = 1; n <= PinCount(); ++n) {
        Put(PC20DispId::AnalogOut, {Int16Arg(n), static_cast<double>(GetPinValue(n - 1))});
    }
}

TBMC_PC20_DigitalPort::TBMC_PC20_DigitalPort(int first) : first_(first) {
    // The group that starts at 9 is named with "9..16", and its pins are numbered from 9 as well.
    const std::string lines = std::to_string(first) + ".." + std::to_string(first + 7);
    Name = ByLanguage("Digital ", "Digital ", "Digitale ") + lines;
    AddNumberedPins(ByLanguage("Digital ", "Digital ", "Digitale "), "D", 8, first, 0.0L, 5.0L);
    SetIsInput(true);
}

void TBMC_PC20_DigitalPort::MachEsJetzt() {
    if (!Begin()) return;
    for (int k = 0; k < PinCount(); ++k) {
        const QVariant line = Int16Arg(first_ + k);
        TPin& pin = *Pins[static_cast<std::size_t>(k)];
        if (IsInputPort) {
            // Only a number above 0 counts as high.
            pin.SetDigital(Get(PC20DispId::Digital, {line}).toInt() > 0);
        } else {
            Put(PC20DispId::Digital, {line, pin.IsHigh() ? 1 : 0});
        }
    }
}

// ===================================================================================== board

TBMC_PC20::TBMC_PC20()
    : TControlBoard({kPC20ClassId, 0}, true, "PC20-", "BMC\rPC16/PC20", "BMC-PC16/PC20") {
    IsLegacy = true;
    Name = "BMC-PC20";
    // The order matters: AIn, AOut and Digital find their ports by position, with the digital
    // groups at 2 to 5.
    SubPorts.push_back(std::make_unique<TBMC_PC20_AInPort>());
    SubPorts.push_back(std::make_unique<TBMC_PC20_AOutPort>());
    SubPorts.push_back(std::make_unique<TBMC_PC20_Digital1bis8>());
    SubPorts.push_back(std::make_unique<TBMC_PC20_Digital9bis16>());
    SubPorts.push_back(std::make_unique<TBMC_PC20_Digital17bis24>());
    SubPorts.push_back(std::make_unique<TBMC_PC20_Digital25bis32>());
    UpdatePorts();
    BuildPinTable();
}

// Runs after each apply, load and start, so the ports get the board's present control every time.
void TBMC_PC20::UpdatePorts() {
    TIOInterface::UpdatePorts();
    HandControlToPorts();
}

void TBMC_PC20::getKonfigData() {
    TIOInterface::getKonfigData();
    TPropScrollbox& page = ConfigPage();
    AddDecimalDeviceRow();
    page.AddCaptionRow(Translate("Spannung"));
    DialogRange = RangeIndex;
    page.AddComboRow(Translate("Bereich") + " [Jumper]", DialogRange, {"10 V", " 5 V", " 2 V", " 1 V"}, 130);
    // The direction rows appear only when the board is edited neither while running nor in runtime
    // mode. The flag tells ApplyConfig whether DialogDirections was filled for this dialog.
    directionRowsShown_ = !EditedWhileRunning && !EditedInRuntimeMode;
    if (directionRowsShown_) {
        page.AddCaptionRow(Translate("Richtung"));
        const std::vector<std::string> choices{Translate("Eingang"), Translate("Ausgang")};
        const char* groups[4] = {" [01..08]", " [09..16]", " [17..24]", " [25..32]"};
        for (int i = 0; i < 4; ++i) {
            DialogDirections[i] = Digital(i).IsInputPort ? 0 : 1;
            page.AddComboRow(Translate("Digital") + groups[i], DialogDirections[i], choices, 130);
        }
    }
    ShowPortsInPinEditor();
}

void TBMC_PC20::ApplyConfig() {
    // A device text that is no number raises the conversion error before anything changed.
    TakeDecimalDevice();
    TIOInterface::ApplyConfig();
    if (DialogRange >= 0 && DialogRange <= 3) RangeIndex = DialogRange;
    // Without the rows the copies may be left from an earlier dialog, so the groups keep their
    // directions.
    if (directionRowsShown_) {
        for (int i = 0; i < 4; ++i) Digital(i).SetIsInput(DialogDirections[i] == 0);
    }
    // Cleared so that a further apply without a new dialog does not use the same copies again.
    directionRowsShown_ = false;
    UpdatePorts();
    BuildPinTable();
}

void TBMC_PC20::writeToStream(QIODevice* stream, TWriter& writer) {
    TIOInterface::writeToStream(stream, writer);
    writer.WriteInteger(RangeIndex);
    for (int i = 0; i < 4; ++i) writer.WriteBoolean(Digital(i).IsInputPort);
}

void TBMC_PC20::readFromStream(QIODevice* stream, TReader& reader) {
    TIOInterface::readFromStream(stream, reader);
    const int32_t range = reader.ReadInteger();
    if (range < 0 || range > 3) throw InvalidPropertyValue();
    // The range is checked and all four directions are read before anything is stored, so a
    // failure here leaves the range and the groups as they were.
    bool inputs[4];
    for (bool& input : inputs) input = reader.ReadBoolean();
    RangeIndex = range;
    for (int i = 0; i < 4; ++i) Digital(i).SetIsInput(inputs[i]);
    UpdatePorts();
    BuildPinTable();
}

void TBMC_PC20::SimStart() {
    if (BaseAddress == 0) return;
    // Without a control only the settings are skipped; the base start still runs, and the ports
    // return from Begin.
    if (Control() != nullptr) {
        Control()->Put(PC20DispId::CardId, {static_cast<int>(BaseAddress)});
        Control()->Put(PC20DispId::AnalogInRange, {RangeIndex});
        for (int i = 0; i < 4; ++i) {
            Control()->Put(PC20DispId::Dir_Pin01to08 + i, {Digital(i).IsInputPort ? 0 : 1});
        }
    }
    UpdatePorts();
    TIOInterface::SimStart();
}

void RegisterPC20Driver() { RegisterClass<TBMC_PC20>(); }

}  // namespace nemrix
