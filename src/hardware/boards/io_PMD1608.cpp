/*
 * Steps the PMD-1608FS, with the settings of each pin deciding how it is served. Options[0] of an
 * analog pin selects its range, and Direction of a digital line selects read or write; both are
 * looked up afresh in each step. PinDialog lets the user change them and tells the two pin kinds
 * apart by Option2, while ApplyBoardConfig sends the line directions through DPort().
 */
#include "hardware/boards/io_PMD1608.h"

#include <array>

#include "core/text/Translator.h"
#include "hardware/boards/DLL_cbw32.h"
#include "hardware/framework/Pin_edit.h"

namespace nemrix {

namespace {

// Indexed by the choice in Options[0], in step with kMaxima and RangeTexts(): choice 2 is code 14,
// 2 V and "+/- 2 V". A new range needs an entry at the same place in all three.
constexpr std::array<int32_t, 4> kCodes{1, 0, 14, 4};
constexpr std::array<long double, 4> kMaxima{10.0L, 5.0L, 2.0L, 1.0L};
constexpr uint8_t kRangeKind = 0;
constexpr uint8_t kDirectionKind = 1;

}  // namespace

TPMD1608_AInPort::TPMD1608_AInPort() {
    Name = ByLanguage("Analog IN", "Analogue IN", "Analogique IN");
    for (int n = 0; n < 8; ++n) {
        TPin& pin = AddPin(Name + std::to_string(n), "CH" + std::to_string(n), -10.0L, 10.0L, true);
        pin.RawMax = 65535;
        pin.Option2 = kRangeKind;
    }
    SetIsInput(true);
}

const std::vector<std::string>& TPMD1608_AInPort::RangeTexts() {
    static const std::vector<std::string> texts{"+/- 10 V", "+/- 5 V", "+/- 2 V", "+/- 1 V"};
    return texts;
}

int32_t TPMD1608_AInPort::ChoiceCode(int choice) {
    // A choice outside 0..3 falls back to entry 0, so choice 7 gives code 1; ChoiceMaximum does
    // the same with 10 V.
    return choice >= 0 && choice < static_cast<int>(kCodes.size()) ? kCodes[static_cast<std::size_t>(choice)]
                                                                    : kCodes[0];
}

long double TPMD1608_AInPort::ChoiceMaximum(int choice) {
    return choice >= 0 && choice < static_cast<int>(kMaxima.size()) ? kMaxima[static_cast<std::size_t>(choice)]
                                                                     : kMaxima[0];
}

void TPMD1608_AInPort::MachEsJetzt() {
    // The PinCount() bound matters for more than the loop: the pin is used below without a null
    // check.
    for (int i = 0; i < PinCount() && i < 8; ++i) {
        if (!Serving()) return;
        TPin* pin = PinOrNull(i);
        uint16_t counts = 0;
        cbw::cbAIn(Board(), i, ChoiceCode(pin->Options[0]), &counts);
        pin->SetRawValue(counts);
        Wait();
    }
}

TPMD1608_DPort::TPMD1608_DPort() {
    Name = "Digital I/O";
    for (int n = 0; n < 8; ++n) {
        TPin& pin = AddPin("DIO " + std::to_string(n), "DIO" + std::to_string(n), 0.0L, 5.0L, true);
        pin.Option2 = kDirectionKind;
    }
    SetIsInput(true);
}

void TPMD1608_DPort::MachEsJetzt() {
    for (int bit = 0; bit < PinCount() && bit < 8; ++bit) {
        if (!Serving()) return;
        TPin* pin = PinOrNull(bit);
        if (pin->Direction == 0) {
            uint16_t value = 0;
            cbw::cbDBitIn(Board(), cbw_code::kBitPort, bit, &value);
            pin->SetValue(value != 0 ? TPin::kHigh : TPin::kLow);
        } else {
            cbw::cbDBitOut(Board(), cbw_code::kBitPort, bit, pin->IsHigh() ? 1 : 0);
        }
        Wait();
    }
}

TPMD1608::TPMD1608() : TULBoard("PMD-1608FS") {
    NeededEntries = {"cbAIn"};
    SubPorts.push_back(std::make_unique<TPMD1608_AInPort>());
    SubPorts.push_back(std::make_unique<TPMD1608_Control>());
    SubPorts.push_back(std::make_unique<TPMD1608_Counter>());
    SubPorts.push_back(std::make_unique<TPMD1608_DPort>());
    FinishPorts();
}

void TPMD1608::ApplyBoardConfig() {
    // Sent only while the board is served; the steps after it run either way.
    if (Served()) cbw::cbSetConfig(2, static_cast<int32_t>(BaseAddress), 0, 7, 8);
    UpdatePorts();
    DPort().SetConfig();
    Rebuild();
}

void TPMD1608::InstallPinHandler() {
    PinEdit().OnPinSettings = [this](TPin& pin) { PinDialog(pin); };
}

void TPMD1608::PinDialog(TPin& pin) {
    if (pin.Option2 == kDirectionKind) return LineDirectionDialog(pin, 150);
    // A working copy: unless the dialog returns true, the pin keeps its stored choice and range.
    int choice = pin.Options[0];
    if (PinChoiceDialog(pin, Translate("Bereich"), TPMD1608_AInPort::RangeTexts(), 100, choice)) {
        pin.Options[0] = choice;
        pin.RangeMax = TPMD1608_AInPort::ChoiceMaximum(choice);
        // Derived from the new RangeMax, which must therefore be set first: choice 3 gives -1..1
        // V.
        pin.RangeMin = -pin.RangeMax;
        PinEdit().ShowPin(&pin);
    }
}

void RegisterPMD1608Driver() { RegisterClass<TPMD1608>(); }

}  // namespace nemrix
