/*
 * Builds the base-address edit row and moves a card's converter on by at most one action per call,
 * reading a finished result before it selects or starts anything.
 */
#include "hardware/modules/KolterCardCommon.h"

#include "core/model/Props.h"
#include "core/text/Translator.h"

namespace nemrix {

void AddKolterBaseAddressRow(TIOInterface& driver) {
    driver.ConfigPage().AddEditRow(std::string(ByLanguage("Basisadresse", "Port address", "Adresse port")) + " [hex]",
                                   driver.BaseAddressText, 4, 50);
}

void TKolterConversionPort::MachEsJetzt() {
    if (BaseAddress < kFirstCardAddress) return;
    const bool ready = ConversionReady();
    if (ready && Selected && Started) {
        // Clearing both flags here makes the next call select the following channel.
        ResetConversion();
        const uint16_t raw = ReadConversion();
        if (IsPinIndex(Channel)) Pins[Channel]->SetRawValue(raw);
    } else if (!Selected) {
        // Channel 15 wraps to 0, since (15 + 1) % 16 = 0.
        Channel = static_cast<uint8_t>((Channel + 1) % kChannels);
        Selected = true;
        SelectChannel(Channel);
    } else if (!Started) {
        Started = true;
        StartConversion();
    }
}

}  // namespace nemrix
