#include "hardware/boards/io_PMD_31xx.h"

#include <cmath>
#include <limits>

#include "core/text/Translator.h"
#include "hardware/boards/DLL_cbw32.h"
#include "hardware/framework/Pin_edit.h"

namespace nemrix {

namespace {

constexpr uint8_t kAnalogKind = 0;
constexpr uint8_t kLineKind = 1;
constexpr uint8_t kNoLevel = 2;  // no level sent yet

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

const std::vector<std::string>& TPMD_UOutPort::RangeTexts() {
    static const std::vector<std::string> texts{"0...10V", "+/- 10V", "0...20 mA"};
    return texts;
}

int32_t TPMD_UOutPort::ChoiceCode(int choice) {
    switch (choice) {
        case 1: return 1;
        case 2: return 204;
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
        if (value == pin.ScratchValue) continue;
        pin.ScratchValue = value;
        const int32_t code = ChoiceCode(pin.Options[0]);
        uint16_t counts = 0;
        cbw::cbFromEngUnits(Board(), code, static_cast<float>(value), &counts);
        cbw::cbAOut(Board(), i, code, counts);
        Wait();
    }
}

TPMD_DIOPort::TPMD_DIOPort() {
    Name = Translate("Digital");
    for (int n = 0; n < 8; ++n) {
        TPin& pin = AddPin("Digital IO" + std::to_string(n), "DIO" + std::to_string(n), 0.0L, 5.0L, true);
        pin.Option2 = kLineKind;
        pin.ScratchState = kNoLevel;
    }
    SetIsInput(true);
}

void TPMD_DIOPort::MachEsJetzt() {
    if (!Serving()) return;
    for (int line = 0; line < PinCount() && line < 8; ++line) {
        TPin& pin = *Pins[static_cast<std::size_t>(line)];
        if (pin.Direction == 0) {
            uint16_t value = 0;
            cbw::cbDBitIn(Board(), cbw_code::kBitPort, line, &value);
            pin.SetValue(value != 0 ? TPin::kHigh : TPin::kLow);
        } else {
            const uint8_t high = pin.IsHigh() ? 1 : 0;
            if (high == pin.ScratchState) continue;
            pin.ScratchState = high;
            cbw::cbDBitOut(Board(), cbw_code::kBitPort, line, high);
        }
    }
    Wait();
}

TPMD_31xx::TPMD_31xx() : TULBoard("RedLab PMD 31xx") {
    SubPorts.push_back(std::make_unique<TPMDCounterControlPort>());
    SubPorts.push_back(std::make_unique<TPMDCounterPort>());
    SubPorts.push_back(std::make_unique<TPMD_UOutPort>(16));
    SubPorts.push_back(std::make_unique<TPMD_DIOPort>());
    FinishPorts();
}

void TPMD_31xx::ApplyBoardConfig() {
    if (Cbw32LibraryLoaded()) {
        const TIOPort& lines = DIOPort();
        for (int line = 0; line < lines.PinCount() && line < 8; ++line) {
            const bool input = lines.Pins[static_cast<std::size_t>(line)]->Direction == 0;
            cbw::cbDConfigBit(static_cast<int32_t>(BaseAddress), cbw_code::kBitPort, line, DirectionCode(input));
        }
    }
    Rebuild();
}

void TPMD_31xx::InstallPinHandler() {
    PinEdit().OnPinSettings = [this](TPin& pin) { PinDialog(pin); };
}

void TPMD_31xx::PinDialog(TPin& pin) {
    if (pin.Option2 == kLineKind) {
        int direction = pin.Direction == 1 ? 1 : 0;
        if (PinChoiceDialog(pin, Translate("Richtung"), {Translate("Eingang"), Translate("Ausgang")}, 120,
                            direction)) {
            pin.Direction = static_cast<uint8_t>(direction);
        }
        return;
    }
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
