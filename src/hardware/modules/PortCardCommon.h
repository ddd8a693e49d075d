#pragma once
// What the drivers of I/O-port cards share: the first address at which a card is served, the
// "Basisadresse [hex]" row of their property pages, and pins set from and read into register bits.
// A pin a damaged record left out reads low and takes no value.
#include <cstdint>

#include "hardware/framework/Io_ports.h"

namespace nemrix {

// A card below this base address has no device: none of its ports is touched.
inline constexpr uint16_t kFirstCardAddress = 255;

// The edit row of the base address (4 hex digits, width 50) bound to the driver's address text.
void AddBaseAddressRow(TIOInterface& driver);

// Pins first .. first + count - 1 := 5.0 or 0.0 by bits 0 .. count - 1 of bits (through SetValue).
void SetPinsFromBits(TIOPort& port, int first, int count, uint32_t bits);
// Bit k set when pin first + k reads above 2.5, for k = 0 .. count - 1.
uint32_t HighPinBits(const TIOPort& port, int first, int count);

}  // namespace nemrix
