/*
 * Drives the analog outputs of an Open Layers board. The base class supplies the dialog page and
 * the run; this code adds the subsystem rows and the range handler and sends a pin's value when it
 * differs from the last one sent. That last value lives in the pin's ScratchValue, which the run
 * start resets before the first step.
 */
#include "hardware/boards/Io_DT_OpenLayer_DA_Subsystem.h"

#include <limits>

#include "hardware/boards/DLL_Oldaapi32.h"

namespace nemrix {

TOpenLayer_DA_Port::TOpenLayer_DA_Port() {
    Name = "D/A Subsystem";
    UseTemplate("AO", "Analog OUT ", -10.0L, 10.0L, true, 1, 0, 2);
}

TOpenLayer_DA::TOpenLayer_DA()
    : TOpenLayerDevice(std::make_unique<TOpenLayer_DA_Port>(), "DTDA-", "Open Layers\rAnalog OUT", "D/A") {}

void TOpenLayer_DA::getKonfigData() {
    TOpenLayerDevice::getKonfigData();
    AddSubsystemRows(true, 32);
    InstallRangeHandler();
}

void TOpenLayer_DA::ConfigureSubsystem() { ConfigureAnalog(olda::kAnalogOut, false); }

void TOpenLayer_DA::SimStart() {
    // A value no output takes: unequal to every value, itself included.
    for (auto& pin : Port().Pins) pin->ScratchValue = std::numeric_limits<long double>::quiet_NaN();
    TOpenLayerDevice::SimStart();
}

std::vector<std::string> TOpenLayer_DA::SubsystemEntries() const {
    std::vector<std::string> entries = AnalogEntries(false);
    entries.push_back("olDaPutSingleValue");
    return entries;
}

void TOpenLayer_DA::StepSubsystem() {
    for (int c = 0; c < Port().PinCount(); ++c) {
        TPin& pin = *Port().Pins[static_cast<std::size_t>(c)];
        const long double value = pin.GetValue();
        if (value == pin.ScratchValue) continue;
        pin.ScratchValue = value;
        const long double gain = pin.Factor;
        // The count of value / gain; the pin keeps its value.
        const long double kept = pin.Value;
        // The gain sent along is the factor, so the count is taken of the divided value: 5 with
        // factor 2 is converted as 2.5. A factor of 0 leaves the value undivided.
        if (gain != 0.0L) pin.Value = value / gain;
        auto count = static_cast<uint32_t>(pin.GetRawValue());
        pin.Value = kept;
        // The sign bit is flipped for other encodings: with SignBit() 0x800 and RawMaximum()
        // 0xFFF, count 0x800 becomes 0x000.
        if (Encoding != olda::kStraightBinary) count = (count ^ SignBit()) & RawMaximum();
        olda::olDaPutSingleValue(SubsystemHandle, static_cast<int32_t>(count), static_cast<uint32_t>(c),
                                 static_cast<double>(gain));
        // Channels not reached keep their old ScratchValue, so a later step still sees their
        // change.
        if (!Wait()) return;
    }
}

void RegisterOpenLayerDADriver() { RegisterClass<TOpenLayer_DA>(); }

}  // namespace nemrix
