/*
 * Samples the analog inputs of an Open Layers board, one channel after the other, and converts the
 * library's counts into pin values. The base device handles opening and timing; this class adds
 * the single ended or differential choice, which is kept in the first pin's Option1, and the
 * reading step.
 */
#include "hardware/boards/Io_DT_OpenLayer_AD_Subsystem.h"

#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "hardware/boards/DLL_Oldaapi32.h"

namespace nemrix {

TOpenLayer_AD_Port::TOpenLayer_AD_Port() {
    Name = "A/D Subsystem";
    UseTemplate("AI", "Analog IN ", -10.0L, 10.0L, true, 0, 0, 8);
}

TOpenLayer_AD::TOpenLayer_AD()
    : TOpenLayerDevice(std::make_unique<TOpenLayer_AD_Port>(), "DTAD-", "Open Layers\rAnalog IN", "A/D") {}

void TOpenLayer_AD::getKonfigData() {
    ModeRow = nullptr;
    TOpenLayerDevice::getKonfigData();
    AddSubsystemRows(true, 32);
    const TOpenLayerPort& port = Port();
    mode_ = port.PinCount() > 0 && port.Pins[0]->Option1 == 1 ? 1 : 0;
    ModeRow = ConfigPage().AddComboRow(Translate("Modus"), mode_, {"single ended", "differential"}, 120);
    InstallRangeHandler();
}

void TOpenLayer_AD::ApplyConfig() {
    // Noted before the pointer is cleared: without an open dialog mode_ may be out of date and
    // must not overwrite the stored flag.
    const bool rows = ModeRow != nullptr;
    ModeRow = nullptr;
    TOpenLayerDevice::ApplyConfig();
    if (rows && Port().PinCount() > 0) Port().Pins[0]->Option1 = mode_ == 1 ? 1 : 0;
}

void TOpenLayer_AD::ConfigureSubsystem() { ConfigureAnalog(olda::kAnalogIn, true); }

std::vector<std::string> TOpenLayer_AD::SubsystemEntries() const {
    std::vector<std::string> entries = AnalogEntries(true);
    entries.push_back("olDaGetSingleValue");
    return entries;
}

void TOpenLayer_AD::StepSubsystem() {
    for (int c = 0; c < Port().PinCount(); ++c) {
        TPin& pin = *Port().Pins[static_cast<std::size_t>(c)];
        const long double gain = pin.Factor;
        int32_t value = 0;
        olda::olDaGetSingleValue(SubsystemHandle, &value, static_cast<uint32_t>(c), static_cast<double>(gain));
        auto count = static_cast<uint32_t>(value);
        // Shifts two's complement counts to offset binary. With 12 bits, sign bit 0x800 and
        // maximum 0xFFF, -2048 becomes 0, 0 becomes 0x800 and 2047 becomes 0xFFF.
        if (Encoding != olda::kStraightBinary) count = (count ^ SignBit()) & RawMaximum();
        pin.SetRawValue(static_cast<uint16_t>(count & 0xFFFFu));
        // The count was taken with the gain applied, so dividing gives the voltage at the input; a
        // factor of 0 is left undivided.
        if (gain != 0.0L) pin.Value /= gain;
        if (!Wait()) return;
    }
}

void RegisterOpenLayerADDriver() { RegisterClass<TOpenLayer_AD>(); }

}  // namespace nemrix
