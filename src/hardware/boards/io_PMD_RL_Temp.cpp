/*
 * Brings the readings of the thermocouple modules onto circuit pins and sends a counter reset out.
 * Each board constructor adds its ports in a fixed order, because the typed accessors index
 * SubPorts, and then calls FinishModule. During a run, MachEsJetzt of a temperature or voltage
 * port passes a one-second gate before it calls ReadPin for its pins, whereas the counter port
 * works at every step it serves. PinDialog stores a temperature's unit and filter in the pin's
 * Options, where the next reading picks them up.
 */
#include "hardware/boards/io_PMD_RL_Temp.h"

#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "hardware/boards/DLL_cbw32.h"
#include "hardware/framework/Pin_edit.h"
#include "platform/Clock.h"

namespace nemrix {

namespace {

constexpr uint32_t kReadingIntervalMs = 1000;

uint32_t Ticks() { return platform::GetClock().TickCount(); }

// True when a second has passed since `last`, which then becomes now. A tick count that went back
// (it wrapped) starts the second anew.
bool SecondPassed(uint32_t& last) {
    // With last = 5000 the answer at 5999 is false; at 6300 it is true and last becomes 6300, so
    // the next reading is due at 7300 and late steps are not made up in a burst. After a wrap from
    // 4294967000 to 200, last becomes 200 and the difference 0.
    const uint32_t now = Ticks();
    if (now < last) last = now;
    if (now - last < kReadingIntervalMs) return false;
    last = now;
    return true;
}

// A unit a damaged file left outside the list reads as Celsius.
int32_t Scale(const TPin& pin) { return pin.Options[0] >= 0 && pin.Options[0] <= 2 ? pin.Options[0] : 0; }

bool Filtered(const TPin& pin) { return pin.Options[1] == TPMD_Temp_Temp::kFilterOption; }

}  // namespace

// ===================================================================================== ports

void TRLSecondPort::SimStart() {
    TULPort::SimStart();
    // Without this stamp the gate would measure from the previous run, and the first step could
    // read at once.
    LastReading = Ticks();
}

void TRLSecondPort::MachEsJetzt() {
    if (!Serving() || !SecondPassed(LastReading)) return;
    for (int i = 0; i < PinCount(); ++i) ReadPin(i, *Pins[static_cast<std::size_t>(i)]);
}

TPMD_Temp_Temp::TPMD_Temp_Temp(int thermocouples, int coldJunctions) : ColdJunctionPins(coldJunctions) {
    const std::string t = Translate("Temperatur");
    Name = t;
    auto add = [&](const std::string& description, const std::string& label) {
        TPin& pin = AddPin(description, label, -10000.0L, 10000.0L, true);
        pin.Option2 = rl_kind::kTemperature;
    };
    // The cold-junction pins must follow the thermocouples, since Channel tells them apart by
    // position alone. With 8 and 2 the labels are T0 to T7, CJC0 and CJC1; with 4 and 1 they are
    // T0 to T3 and a plain CJC.
    for (int n = 0; n < thermocouples; ++n) add(t + " " + std::to_string(n), "T" + std::to_string(n));
    if (coldJunctions == 1) {
        add(t + " CJC", "CJC");
    } else {
        for (int n = 0; n < coldJunctions; ++n) add(t + " CJC" + std::to_string(n), "CJC" + std::to_string(n));
    }
    SetIsInput(true);
}

const std::vector<std::string>& TPMD_Temp_Temp::ScaleTexts() {
    static const std::vector<std::string> texts{"Celsius", "Fahrenheit", "Kelvin"};
    return texts;
}

int32_t TPMD_Temp_Temp::Channel(int index) const {
    // With 10 pins, 2 of them cold junctions, pin 9 gives 128 + (9 - 8) = 129; with 5 pins and 1
    // cold junction, pin 4 gives 128.
    const int thermocouples = PinCount() - ColdJunctionPins;
    return index < thermocouples ? index : kFirstColdJunction + (index - thermocouples);
}

void TPMD_Temp_Temp::ReadPin(int index, TPin& pin) {
    float value = 0.0f;
    cbw::cbTIn(Board(), Channel(index), Scale(pin), &value, Filtered(pin) ? kFilterOption : 0);
    pin.SetValue(value);
}

void TPMD_Temp_Temp::readFromStream(QIODevice* stream, TReader& reader) {
    TRLSecondPort::readFromStream(stream, reader);
    for (auto& pin : Pins) pin->Option2 = rl_kind::kTemperature;
}

TPMD_Temp_AIN::TPMD_Temp_AIN() {
    Name = Translate("Analog");
    for (int n = 0; n < 4; ++n) {
        TPin& pin = AddPin(Translate("Spannung") + " " + std::to_string(n), "V" + std::to_string(n), -10.0L, 10.0L,
                           true);
        pin.RawMin = 0;
        pin.RawMax = 65535;
        pin.Option2 = rl_kind::kVoltage;
    }
    SetIsInput(true);
}

void TPMD_Temp_AIN::ReadPin(int index, TPin& pin) {
    float volts = 0.0f;
    cbw::cbVIn(Board(), index, 0, &volts, 0);
    pin.SetValue(volts);
}

TPMD_Temp_Counter::TPMD_Temp_Counter() {
    Name = "Counter";
    SetIsInput(true);
    // MachEsJetzt finds both pins by position: the count first, the reset second. The upper limit
    // is 2^32 - 1, the largest 32-bit count.
    TPin& count = AddPin("Counter value", "CNT", 0.0L, 4294967295.0L, false);
    count.Option2 = rl_kind::kCounter;
    count.Direction = 0;
    TPin& reset = AddPin("Counter reset", "|RST", 0.0L, 5.0L, false);
    reset.Option2 = rl_kind::kCounter;
    reset.Direction = 1;
    reset.ScratchState = 0;
}

void TPMD_Temp_Counter::MachEsJetzt() {
    if (!Serving() || PinCount() < 2) return;
    TPin& count = *Pins[0];
    TPin& reset = *Pins[1];
    // Only a change from high to low loads zero: levels 0, 1, 1, 0 over four steps reset once, at
    // the fourth. The count is read afterwards, so that same step already sees the counter after
    // its reset.
    const uint8_t high = reset.IsHigh() ? 1 : 0;
    if (high != reset.ScratchState) {
        reset.ScratchState = high;
        if (high == 0) cbw::cbCLoad32(Board(), 1, 0);
    }
    uint32_t value = 0;
    cbw::cbCIn32(Board(), 1, &value);
    count.SetValue(static_cast<long double>(value));
    Wait();
}

// ===================================================================================== boards

TPMD_Temp::TPMD_Temp(const std::string& name, bool standardPorts) : TULBoard(name) {
    NeededEntries = {"cbTIn"};
    if (!standardPorts) return;
    SubPorts.push_back(std::make_unique<TPMD_Temp_Temp>());
    auto lines = std::make_unique<TPMD_Temp_PortA>();
    // Taken before the move, which empties the unique_ptr but leaves the port itself where it is.
    TULLinePort& own = *lines;
    SubPorts.push_back(std::move(lines));
    FinishModule(own);
}

void TPMD_Temp::FinishModule(TULLinePort& lines) {
    lines_ = &lines;
    FinishPorts();
}

void TPMD_Temp::ApplyBoardConfig() {
    UpdatePorts();
    if (lines_ != nullptr) lines_->ConfigureLines();
    Rebuild();
}

void TPMD_Temp::InstallPinHandler() {
    PinEdit().OnPinSettings = [this](TPin& pin) { PinDialog(pin); };
}

void TPMD_Temp::PinDialog(TPin& pin) {
    switch (pin.Option2) {
        case rl_kind::kVoltage:
            PinRowsDialog(pin, [](TPropScrollbox& page) { page.AddCaptionRow("To be configured with InstaCal!"); });
            return;
        case rl_kind::kLine:
            LineDirectionDialog(pin, 120);
            return;
        case rl_kind::kTemperature: {
            // The dialog edits copies, so cancelling leaves the pin as it was. A stored unit
            // outside 0 to 2 appears as Celsius and is replaced in the pin once the user confirms.
            int scale = Scale(pin);
            bool filter = Filtered(pin);
            const bool ok = PinRowsDialog(pin, [&](TPropScrollbox& page) {
                page.AddComboRow(Translate("Einheit"), scale, TPMD_Temp_Temp::ScaleTexts(), 120);
                page.AddCheckRow(Translate("Filter"), filter);
            });
            if (ok) {
                pin.Options[0] = scale;
                pin.Options[1] = filter ? TPMD_Temp_Temp::kFilterOption : 0;
            }
            return;
        }
        default:
            return;  // the counter's pins have no settings
    }
}

TPMD_RLTempAI::TPMD_RLTempAI() : TPMD_Temp("RL TEMP/TC-AI", false) {
    NeededEntries = {"cbTIn", "cbVIn"};
    // TempPort, VoltagePort and CounterPort cast SubPorts 0, 1 and 3 to fixed types, so this order
    // must stay.
    SubPorts.push_back(std::make_unique<TPMD_Temp_Temp4>());
    SubPorts.push_back(std::make_unique<TPMD_Temp_AIN>());
    auto lines = std::make_unique<TPMD_Temp_PortA>();
    TULLinePort& own = *lines;
    SubPorts.push_back(std::move(lines));
    SubPorts.push_back(std::make_unique<TPMD_Temp_Counter>());
    FinishModule(own);
}

void RegisterPMDTempDrivers() {
    RegisterClass<TPMD_Temp>();
    RegisterClass<TPMD_RL5201>();
    RegisterClass<TPMD_RL5203>();
    RegisterClass<TPMD_RLTempAI>();
}

}  // namespace nemrix
