/*
 * Reads 16 analog channels and writes 4 digital lines of a device whose address is kept in
 * OpenName. SimStart hands the control, or null, to both ports, and Serving decides in each step
 * whether a port works. The input range lives in the analog port, where the dialog and the stream
 * use it directly.
 */
#include "hardware/boards/IO_BMC_iM_AD25a.h"

#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"

namespace nemrix {

TBMC_AD25A_AInPort::TBMC_AD25A_AInPort() {
    Name = "AIN";
    AddNumberedPins("Anal. In", "An", 16, 1, 0.0L, 10.0L);
    SetIsInput(true);
}

void TBMC_AD25A_AInPort::MachEsJetzt() {
    if (!Serving()) return;
    // Running is tested again for each channel because the run can end during a wait; a full pass
    // waits 16 times 25 ms, or 400 ms.
    for (int n = 1; n <= PinCount() && Running; ++n) {
        SetPinValue(n - 1, Get(LibadxDispId::AnalogIn, {n, RangeIndex}).toFloat());
        Delay(kWaitMs);
    }
}

TBMC_AD25A_Digital1bis4::TBMC_AD25A_Digital1bis4() {
    Name = "DOUT";
    AddNumberedPins("DOUT ", "D", 4, 1, 0.0L, 5.0L);
    SetIsInput(false);
}

void TBMC_AD25A_Digital1bis4::MachEsJetzt() {
    if (!Serving()) return;
    for (int k = 0; k < PinCount() && Running; ++k) {
        TPin& pin = *Pins[static_cast<std::size_t>(k)];
        const bool high = pin.IsHigh();
        // An unchanged line skips the wait as well, so one change among the four costs 25 ms.
        if (high == (pin.ScratchState != 0)) continue;
        Put(LibadxDispId::DigitalOutLine, {1, k, high});
        pin.ScratchState = high ? 1 : 0;
        Delay(kWaitMs);
    }
}

TBMC_AD25A::TBMC_AD25A() : TLibadxBoard("iM-", "BMC\riM-AD25a", "0.0.0.0") {
    IsLegacy = true;
    Name = "BMC iM-AD25a";
    SubPorts.push_back(std::make_unique<TBMC_AD25A_AInPort>());
    SubPorts.push_back(std::make_unique<TBMC_AD25A_Digital1bis4>());
    BuildPinTable();
}

void TBMC_AD25A::getKonfigData() {
    TIOInterface::getKonfigData();
    TPropScrollbox& page = ConfigPage();
    page.AddEditRow(Translate("Adresse") + " (IP)", OpenName, 15, 120);
    page.AddCaptionRow(Translate("Spannung"));
    // The row works on the port's own field, so ApplyConfig has no copy to write back.
    page.AddComboRow(Translate("Bereich"), AIn().RangeIndex, {"+/-  5.12 V", "+/- 10.24 V"}, 130);
    ShowPortsInPinEditor();
}

void TBMC_AD25A::ApplyConfig() {
    TIOInterface::ApplyConfig();
    UpdatePorts();
    BuildPinTable();
}

void TBMC_AD25A::writeToStream(QIODevice* stream, TWriter& writer) {
    TIOInterface::writeToStream(stream, writer);
    writer.WriteString(OpenName);
    writer.WriteInteger(AIn().RangeIndex);
}

void TBMC_AD25A::readFromStream(QIODevice* stream, TReader& reader) {
    TIOInterface::readFromStream(stream, reader);
    std::string address = reader.ReadString();
    const int32_t range = reader.ReadInteger();
    // Stored only after both values were read, so a failed read does not pair a new address with
    // the old range.
    OpenName = std::move(address);
    AIn().RangeIndex = range;
    UpdatePorts();
    BuildPinTable();
}

void TBMC_AD25A::SimStart() {
    HandToPorts(AcquireControl(false));
    TIOInterface::SimStart();
}

void RegisterAD25ADriver() { RegisterClass<TBMC_AD25A>(); }

}  // namespace nemrix
