/*
 * Sends the states of four relay pins to an FTDI chip as one inverted byte. SimStart resets the
 * chip and arms the long first interval; MachEsJetzt then waits for the interval, builds the byte
 * and writes it when it differs from LastWritten.
 */
#include "hardware/boards/io_TCTEC_Super4Rel.h"

#include "hardware/modules/D2xxBinding.h"
#include "platform/VendorLibrary.h"

namespace nemrix {

using namespace d2xx;

TSuper4Rel_Port::TSuper4Rel_Port() {
    Name = "Relays";
    for (int n = 1; n <= 4; ++n) AddPin("REL " + std::to_string(n), "REL" + std::to_string(n), 0.0L, 5.0L, false);
    SetIsInput(false);
}

TSuper4Rel::TSuper4Rel() {
    Name = "Super-4";
    DescriptionFilter = "TCTEC USB RELAY";
    NeededEntries = {"FT_SetBitMode"};
    IsLegacy = false;
    InputCount = 0;
    SubPorts.push_back(std::make_unique<TSuper4Rel_Port>());
    BuildPinTable();
    UpdatePorts();
}

std::string TSuper4Rel::Praefix() const { return "SUP4"; }

void TSuper4Rel::SimStart() {
    if (!LoadDriver()) return;
    TFTDIDevice::SimStart();
    if (Handle != nullptr) Ftd2xx().ResetDevice(Handle);
    // A run that ended on 0xFE leaves 0x01 here, so an unchanged 0xFE is written again.
    LastWritten = static_cast<uint8_t>(~LastWritten);
    Interval = kFirstWriteMs;
    BitMode = true;
    TimeElapsed(kWriteIntervalMs);
}

void TSuper4Rel::MachEsJetzt() {
    if (!Running || !TimeElapsed(Interval)) return;
    Interval = kWriteIntervalMs;
    // REL1 and REL3 on give the mask 0x05 and the byte 0xFA.
    uint8_t value = static_cast<uint8_t>(~(Relays().GetPinsAsWord() & 0x0F));
    const TD2xxEntries& api = Ftd2xx();
    if (value == LastWritten || Handle == nullptr || api.SetBitMode == nullptr) return;
    // The mask 0xFF makes all eight lines outputs.
    if (BitMode) api.SetBitMode(Handle, 0xFF, FT_BITMODE_ASYNC_BITBANG);
    DWORD written = 0;
    api.Write(Handle, &value, 1, &written);
    LastWritten = value;
}

void RegisterSuper4RelDriver() { RegisterClass<TSuper4Rel>(); }

}  // namespace nemrix
