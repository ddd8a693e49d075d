/*
 * Copies register bits onto a run of port pins and gathers pin levels back into bits, skipping
 * indexes the port lacks.
 */
#include "hardware/modules/PortCardCommon.h"

#include "core/model/Props.h"
#include "core/text/Translator.h"

namespace nemrix {

void AddBaseAddressRow(TIOInterface& driver) {
    driver.ConfigPage().AddEditRow(Translate("Basisadresse") + " [hex]", driver.BaseAddressText, 4, 50);
}

// With first 8, count 3 and bits 0b101, pins 8 and 10 go high and pin 9 goes low; count must not
// exceed 32.
void SetPinsFromBits(TIOPort& port, int first, int count, uint32_t bits) {
    for (int k = 0; k < count; ++k) {
        if (port.IsPinIndex(first + k)) port.Pins[static_cast<std::size_t>(first + k)]->SetDigital((bits >> k) & 1u);
    }
}

uint32_t HighPinBits(const TIOPort& port, int first, int count) {
    uint32_t bits = 0;
    for (int k = 0; k < count; ++k) {
        if (port.IsPinIndex(first + k) && port.Pins[static_cast<std::size_t>(first + k)]->IsHigh()) bits |= 1u << k;
    }
    return bits;
}

}  // namespace nemrix
