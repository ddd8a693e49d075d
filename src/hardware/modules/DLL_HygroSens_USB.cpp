/*
 * Sets up one loader and one table of procedure pointers for each of three board libraries, and
 * searches the USB indexes for a board by its identification. The tables are separate because the
 * libraries export the same names, and sharing one would let a second load overwrite the first
 * one's pointers. A search needs its library loaded beforehand; it opens an index just long enough
 * to read the identification, so the caller has to open the board again to use it.
 */
#include "hardware/modules/DLL_HygroSens_USB.h"

#include <initializer_list>
#include <vector>

#include "platform/VendorLibrary.h"

namespace nemrix {

namespace {

using platform::RequiredEntry;
using platform::VendorEntry;

// The entries every one of the three libraries has.
std::vector<VendorEntry> CoreEntries(THygroSensEntries& e) {
    return {RequiredEntry("OpenDevice", e.OpenDevice), RequiredEntry("CloseDevice", e.CloseDevice),
            RequiredEntry("SetDeviceEnabled", e.SetDeviceEnabled),
            RequiredEntry("SetDeviceDisabled", e.SetDeviceDisabled),
            RequiredEntry("GetDeviceError", e.GetDeviceError)};
}

// Takes the core list by value, so the caller's temporary can be extended and handed back without
// touching a shared list.
std::vector<VendorEntry> With(std::vector<VendorEntry> entries, std::initializer_list<VendorEntry> more) {
    entries.insert(entries.end(), more.begin(), more.end());
    return entries;
}

}  // namespace

// Never freed: each library stays until it is unloaded or the process ends.
THygroSensLibrary& USB8IO() {
    // The three statics are initialised in this order on the first call: the loader needs the
    // table's fields, and the board record refers to both.
    static auto* entries = new THygroSensEntries();
    static auto* library = new platform::VendorLibrary(
        "USB8IO.DLL", With(CoreEntries(*entries), {RequiredEntry("PB_ReadByte", entries->PB_ReadByte)}));
    static auto* board = new THygroSensLibrary{*entries, *library, kUSB8IOTypeCode};
    return *board;
}

THygroSensLibrary& USB32IO() {
    static auto* entries = new THygroSensEntries();
    static auto* library = new platform::VendorLibrary(
        "USB32IO.DLL", With(CoreEntries(*entries), {RequiredEntry("PB_WriteBlockInc", entries->PB_WriteBlockInc),
                                                    RequiredEntry("PB_ReadBlockInc", entries->PB_ReadBlockInc)}));
    static auto* board = new THygroSensLibrary{*entries, *library, kUSB32IOTypeCode};
    return *board;
}

THygroSensLibrary& USB8IOADD() {
    static auto* entries = new THygroSensEntries();
    static auto* library = new platform::VendorLibrary(
        "USB8IOADD.DLL", With(CoreEntries(*entries), {RequiredEntry("PB_ReadByte", entries->PB_ReadByte),
                                                      RequiredEntry("I2C_ReadBlock", entries->I2C_ReadBlock),
                                                      RequiredEntry("I2C_WriteBlock", entries->I2C_WriteBlock)}));
    static auto* board = new THygroSensLibrary{*entries, *library, kUSB8IOADDTypeCode};
    return *board;
}

bool LoadUSB8IOLibrary() { return USB8IO().Library.Load(); }
bool LoadUSB32IOLibrary() { return USB32IO().Library.Load(); }
bool LoadUSB8IOADDLibrary() { return USB8IOADD().Library.Load(); }
void FreeUSB8IOLibrary() { USB8IO().Library.Unload(); }
void FreeUSB32IOLibrary() { USB32IO().Library.Unload(); }

// Returns the first index whose identification fits. For a USB32IO board with card number 3 that
// is 0x200 + 3 = 0x203.
uint8_t FindBoard(const THygroSensLibrary& library, int card,
                  const std::function<bool(uint8_t index, uint16_t& id)>& held) {
    if (!library.Library.Loaded()) return kNoHygroSensBoard;
    const THygroSensEntries& e = library.Entries;
    char driverName[] = "EZUSB";
    for (int i = 0; i < kHygroSensIndexes; ++i) {
        const auto index = static_cast<uint8_t>(i);
        // An empty held function is skipped by the short circuit, so every index is then probed. A
        // held index is judged by its remembered id and passed over if that differs, because
        // closing it would cut off the drivers using it.
        if (uint16_t heldId = 0; held && held(index, heldId)) {
            if (heldId == library.TypeCode + card) return index;
            continue;
        }
        const uint16_t id = e.OpenDevice(index, driverName, 0, 0);
        // The error has to be asked before CloseDevice, as it describes the last call on that
        // index. An index that failed to open is not closed.
        if (e.GetDeviceError(index) != 0) continue;
        e.CloseDevice(index);
        if (id == library.TypeCode + card) return index;
    }
    return kNoHygroSensBoard;
}

}  // namespace nemrix
