/*
 * Sends pin values to the PMD-31xx boards, writing an analog channel only when its value differs
 * from the last one sent. That last value sits in the pin's ScratchValue, where NaN means nothing
 * has been sent yet. Options[0] selects both the library's range code and the pin's limits, so
 * ChoiceCode, ApplyChoice and RangeTexts must agree on the meaning of each choice. PinDialog
 * serves analog outputs and digital lines alike.
 */
#include "hardware/boards/io_PMD_31xx.h"

#include <cmath>
#include <limits>

#include "core/text/Translator.h"
#include "hardware/boards/DLL_cbw32.h"
#include "hardware/framework/Pin_edit.h"

namespace nemrix {

namespace {

constexpr uint8_t kAnalogKind = 0;

}  // namespace

TPMD_UOutPort::TPMD_UOutPort(int channels) {
    Name = Translate("Analog");
    for (int n = 0; n < channels; ++n) {
        TPin& pin = AddPin(Translate("Kanal") + " " + std::to_string(n), "CH" + std::to_string(n), 0.0L, 10.0L, true);
        pin.Option2 = kAnalogKind;
        // Nothing sent yet: the first value always goes out.
        pin.ScratchValue = std::numeric_limits<long double>::quiet_NaN();
    }
    SetIsInput(false);
}

void TPMD_UOutPort::readFromStream(QIODevice* stream, TReader& reader) {
    // The base reads first, so no last value taken from the stream can outlive the reset below.
    TULPort::readFromStream(stream, reader);
    // What the board's outputs hold is not known: each channel sends its first value.
    for (auto& pin : Pins) pin->ScratchValue = std::numeric_limits<long double>::quiet_NaN();
}

const std::vector<std::string>& TPMD_UOutPort::RangeTexts() {
    static const std::vector<std::string> texts{"0...10V", "+/- 10V", "0...20 mA"};
    return texts;
}

int32_t TPMD_UOutPort::ChoiceCode(int choice) {
    switch (choice) {
        case 1: return 1;
        case 2: return 204;
        // Choice 0 and any unknown choice end here, matching the 0..10 limits ApplyChoice sets for
        // them.
        default: return 100;
    }
}

void TPMD_UOutPort::ApplyChoice(TPin& pin) {
    pin.RangeMin = pin.Options[0] == 1 ? -10.0L : 0.0L;
    pin.RangeMax = pin.Options[0] == 2 ? 20.0L : 10.0L;
}

void TPMD_UOutPort::MachEsJetzt() {
    for (int i = 0; i < PinCount(); ++i) {
        if (!Serving()) return;
        TPin& pin = *Pins[static_cast<std::size_t>(i)];
        const long double value = pin.GetValue();
        // NaN equals nothing, so a fresh channel passes. An unchanged one skips both library calls
        // and the wait.
        if (value == pin.ScratchValue) continue;
        // Noted before the wait, from the same reading that is sent: if the circuit changes the
        // pin meanwhile, the next step sees a difference.
        pin.ScratchValue = value;
        const int32_t code = ChoiceCode(pin.Options[0]);
        uint16_t counts = 0;
        cbw::cbFromEngUnits(Board(), code, static_cast<float>(value), &counts);
        cbw::cbAOut(Board(), i, code, counts);
        Wait();
    }
}

TPMD_DIOPort::TPMD_DIOPort() : TULLinePort(Translate("Digital"), "DIO") {}

TPMD_31xx::TPMD_31xx() : TULBoard("RedLab PMD 31xx") {
    NeededEntries = {"cbAOut", "cbFromEngUnits"};
    // UOutPort() and DIOPort() cast indices 2 and 3, so the order of these ports must stay.
    SubPorts.push_back(std::make_unique<TPMDCounterControlPort>());
    SubPorts.push_back(std::make_unique<TPMDCounterPort>());
    SubPorts.push_back(std::make_unique<TPMD_UOutPort>(16));
    SubPorts.push_back(std::make_unique<TPMD_DIOPort>());
    FinishPorts();
}

void TPMD_31xx::ApplyBoardConfig() {
    UpdatePorts();
    DIOPort().ConfigureLines();
    Rebuild();
}

void TPMD_31xx::InstallPinHandler() {
    PinEdit().OnPinSettings = [this](TPin& pin) { PinDialog(pin); };
}

void TPMD_31xx::PinDialog(TPin& pin) {
    // A pin not marked as a line is treated as an analog output.
    if (pin.Option2 == TULLinePort::kLineKind) return LineDirectionDialog(pin, 120);
    int choice = pin.Options[0];
    if (PinChoiceDialog(pin, Translate("Bereich") + " ( InstaCal )", TPMD_UOutPort::RangeTexts(), 120, choice)) {
        pin.Options[0] = choice;
    }
    // Set from the stored choice however the dialog closed.
    TPMD_UOutPort::ApplyChoice(pin);
    PinEdit().ShowPin(&pin);
}

void RegisterPMD31xxDriver() { RegisterClass<TPMD_31xx>(); }

}  // namespace nemrix
