/*
 * Runs a counter/timer of an Open Layers board. Seven dialog choices are turned into library codes
 * and set once when the subsystem is configured, after which the counter starts. In the steps the
 * two input pins are compared with their last values, a change restarts the counter with the new
 * setting, and then the event count is read into the third pin. The choices are held as plain
 * indices, so the settings table, the dialog and the stream depend on one common order.
 */
#include "hardware/boards/Io_DT_OpenLayer_CT_Subsystem.h"

#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "hardware/boards/DLL_Oldaapi32.h"

namespace nemrix {

using namespace olda;

namespace {

// Pin positions, in the order in which the port's constructor adds the pins; the two must change
// together.
enum { kFrequency, kPulseWidth, kCount };

// Gives 18 entries whose index is added to the base code 400: "Internal" is 400, "External" 401
// and "Extra 1" 402.
std::vector<std::string> ClockSources() {
    std::vector<std::string> list = {"Internal", "External"};
    for (int n = 1; n <= 16; ++n) list.push_back("Extra " + std::to_string(n));
    return list;
}

const std::vector<std::string>& Edges() {
    static const std::vector<std::string> list = {"Gate rising", "Gate falling", "Clock rising", "Clock falling"};
    return list;
}

}  // namespace

// Both orders count: the position of a setting selects its entry in Choices and its call in
// ConfigureSubsystem, and the position of a text is the number added to the base. A text inserted
// in the middle would shift the codes of those behind it and change the meaning of stored choices.
const std::array<TOpenLayerCTSetting, 7>& OpenLayerCTSettings() {
    static const std::array<TOpenLayerCTSetting, 7> settings = {{
        {"Mode", 700,
         {"Event counting", "Continuous pulse output", "One-Shot", "Repetitive one-shot", "Up/down counting",
          "Edge-to-edge measurement", "Cont. Edge-to-edge measurement"}},
        {"Clock Source", 400, ClockSources()},
        {"Gate Type", 500,
         {"Software", "High-Level", "Low-Level", "High-Edge", "Low-Edge", "Any level", "High-Level debounced",
          "Low-Level debounced", "High-Edge debounced", "Low-Edge debounced", "Level debounced"}},
        {"Cascade", 900, {"Enabled", "Disabled"}},
        {"Pulse Type", 600, {"High-to-Low", "Low-to-High"}},
        {"Start Edge", 750, Edges()},
        {"Stop Edge", 750, Edges()},
    }};
    return settings;
}

TOpenLayer_CT_Port::TOpenLayer_CT_Port() {
    Name = "Counter/Timer Subsystem";
    // Starts from an empty list so that the three pins get the positions 0 to 2 that StepSubsystem
    // uses.
    ClearPinList();
    AddPin("Output frequency [Hz]", "FRQ", 0.0L, 1e12L, false).Direction = 1;
    AddPin("Pulse width [%]", "PW", 0.0L, 100.0L, false).Direction = 1;
    AddPin("Count", "CNT", 0.0L, 1.0L, false).Direction = 0;
}

TOpenLayer_CT::TOpenLayer_CT()
    : TOpenLayerDevice(std::make_unique<TOpenLayer_CT_Port>(), "DTCT-", "Open Layers\rCounter/Timer", "CNT") {}

void TOpenLayer_CT::getKonfigData() {
    SettingRows.fill(nullptr);
    TOpenLayerDevice::getKonfigData();
    AddSubsystemRows(false, 0);
    TPropScrollbox& page = ConfigPage();
    const auto& settings = OpenLayerCTSettings();
    for (std::size_t k = 0; k < settings.size(); ++k) {
        // Index 5 is "Start Edge", the first of the two edge settings, so the caption stands above
        // that pair.
        if (k == 5) page.AddCaptionRow("Edge-to-edge measurement");
        SettingRows[k] = page.AddComboRow(settings[k].caption, Choices[k], settings[k].choices, 180);
    }
}

void TOpenLayer_CT::ApplyConfig() {
    SettingRows.fill(nullptr);
    TOpenLayerDevice::ApplyConfig();
}

void TOpenLayer_CT::writeToStream(QIODevice* stream, TWriter& writer) {
    TOpenLayerDevice::writeToStream(stream, writer);
    for (int32_t choice : Choices) writer.WriteInteger(choice);
}

void TOpenLayer_CT::ReadRecord(QIODevice* stream, TReader& reader) {
    TOpenLayerDevice::ReadRecord(stream, reader);
    // The seven numbers follow the base record, as writeToStream puts them there. They are taken
    // over without a range check of their own, so the table's bases and the stored indices alone
    // decide the codes passed on.
    for (int32_t& choice : Choices) choice = reader.ReadInteger();
}

// The handle is fetched first because the calls after it work on it. The settings are then made
// before olDaConfig, which puts them into effect, and olDaStart comes last.
void TOpenLayer_CT::ConfigureSubsystem() {
    olDaGetDASS(DeviceHandle, kCounterTimer, static_cast<uint32_t>(ElementNumber), &SubsystemHandle);
    const auto& settings = OpenLayerCTSettings();
    // For example, "Low-Level" is choice 2 of the gate type, so 500 + 2 = 502 is passed.
    const auto code = [&](std::size_t k) { return settings[k].base + static_cast<uint32_t>(Choices[k]); };
    olDaSetCTMode(SubsystemHandle, code(0));
    olDaSetClockSource(SubsystemHandle, code(1));
    olDaSetGateType(SubsystemHandle, code(2));
    olDaSetCascadeMode(SubsystemHandle, code(3));
    olDaSetPulseType(SubsystemHandle, code(4));
    olDaSetMeasureStartEdge(SubsystemHandle, code(5));
    olDaSetMeasureStopEdge(SubsystemHandle, code(6));
    olDaConfig(SubsystemHandle);
    olDaStart(SubsystemHandle);
}

void TOpenLayer_CT::SimStart() {
    // The board is opened afresh: a frequency or pulse width other than 0 is set by the first step.
    for (auto& pin : Port().Pins) pin->ScratchValue = 0.0L;
    TOpenLayerDevice::SimStart();
}

void TOpenLayer_CT::SimStop() {
    // The stop is sent only with the library loaded, a board chosen and both handles present, so a
    // run that never got that far skips it. The base class follows afterwards, as the stop still
    // needs the subsystem handle.
    if (Oldaapi32LibraryLoaded() && BaseAddress != 0 && DeviceHandle != 0 && SubsystemHandle != 0) {
        olDaStop(SubsystemHandle);
    }
    TOpenLayerDevice::SimStop();
}

// Names the library functions this class calls; a call added to the class needs its name here too.
std::vector<std::string> TOpenLayer_CT::SubsystemEntries() const {
    return {"olDaGetDASS",        "olDaSetCTMode",           "olDaSetClockSource",     "olDaSetGateType",
            "olDaSetCascadeMode", "olDaSetPulseType",        "olDaSetMeasureStartEdge", "olDaSetMeasureStopEdge",
            "olDaConfig",         "olDaStart",               "olDaStop",                "olDaSetClockFrequency",
            "olDaSetPulseWidth",  "olDaReadEvents"};
}

void TOpenLayer_CT::StepSubsystem() {
    TOpenLayerPort& port = Port();
    // A damaged record may have left fewer pins.
    if (port.PinCount() < 3) return;
    // Returns true at once when the pin is unchanged. Otherwise it remembers the value, stops the
    // counter, sets the value, configures and starts again, and passes on the result of Wait;
    // false ends the whole step. If both inputs change in one step, the counter is restarted
    // twice.
    const auto restartWith = [&](TPin& pin, int32_t (*set)(uint32_t, double)) {
        const long double value = pin.GetValue();
        if (value == pin.ScratchValue) return true;
        pin.ScratchValue = value;
        olDaStop(SubsystemHandle);
        set(SubsystemHandle, static_cast<double>(value));
        olDaConfig(SubsystemHandle);
        olDaStart(SubsystemHandle);
        return Wait();
    };
    if (!restartWith(*port.Pins[kFrequency], olDaSetClockFrequency)) return;
    if (!restartWith(*port.Pins[kPulseWidth], olDaSetPulseWidth)) return;
    uint32_t count = 0;
    // Read after the possible restarts, so the count shown belongs to the counter as it is now
    // set.
    olDaReadEvents(SubsystemHandle, &count);
    port.Pins[kCount]->SetValue(static_cast<long double>(count));
    Wait();
}

void RegisterOpenLayerCTDriver() { RegisterClass<TOpenLayer_CT>(); }

}  // namespace nemrix
