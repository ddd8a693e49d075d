/*
 * Drives an ME-630 board through function pointers that its vendor library loader names and fills.
 * The pointers start out null, so each port step tests LibraryLoaded() before it calls through
 * one. The relay port compares and writes a word, while the two input ports share one step and
 * differ only in the entry they hand to their base class. The board object owns the three ports in
 * a fixed order.
 */
#include "hardware/boards/IO_Meilhaus_ME630.h"

#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "platform/VendorLibrary.h"

namespace nemrix {

// ===================================================================================== loader

namespace me630 {
int32_t (*_me630DIGetTTLByte)(int32_t, int32_t*) = nullptr;
int32_t (*_me630DIGetOptoByte)(int32_t, int32_t*) = nullptr;
int32_t (*_me630DOSetRelayWord)(int32_t, int32_t) = nullptr;
int32_t (*_me630DIGetRelayWord)(int32_t, int32_t*) = nullptr;
}  // namespace me630

// The function-local static is built on the first call, so the order in which source files
// initialise their globals does not matter. Later calls get the same object.
platform::VendorLibrary& ME630Library() {
    using namespace me630;
    using platform::RequiredEntry;
    // Never freed; unloaded at the main window's end.
    static auto* lib = new platform::VendorLibrary(
        "ME630.dll", {
                         RequiredEntry("_me630DIGetTTLByte", _me630DIGetTTLByte),
                         RequiredEntry("_me630DIGetOptoByte", _me630DIGetOptoByte),
                         RequiredEntry("_me630DOSetRelayWord", _me630DOSetRelayWord),
                         RequiredEntry("_me630DIGetRelayWord", _me630DIGetRelayWord),
                     });
    return *lib;
}

bool LoadME630Library() { return ME630Library().Load(); }
bool ME630LibraryLoaded() { return ME630Library().Loaded(); }
void FreeME630Library() { ME630Library().Unload(); }

// ===================================================================================== ports

TME630Relais::TME630Relais() : TMeilhausPort(ME630LibraryLoaded) {
    Name = ByLanguage("Relais", "Relays", "Relais");
    AddBitPins("Relais ", "REL", 16);
    SetIsInput(false);
}

void TME630Relais::MachEsJetzt() {
    if (!LibraryLoaded()) return;
    const uint16_t w = GetPinsAsWord();
    int32_t current = 0;
    me630::_me630DIGetRelayWord(Board(), &current);
    // Only the low 16 bits count, one per relay: with w = 0x0005 a reading of 0x10005 is equal
    // after the mask and nothing is written.
    if ((current & 0xFFFF) != w) me630::_me630DOSetRelayWord(Board(), w);
    Delay(kWaitMs);
}

// Takes the address of the entry pointer, not its value: a port may be built while the pointer is
// still null, and the step then reads whatever it holds at that moment.
TME630InPort::TME630InPort(const char* caption, const char* description, const char* label, TReadEntry entry)
    : TMeilhausPort(ME630LibraryLoaded), entry_(entry) {
    Name = caption;
    AddBitPins(description, label, 8);
    SetIsInput(true);
}

void TME630InPort::MachEsJetzt() {
    if (!LibraryLoaded()) return;
    int32_t value = 0;
    (*entry_)(Board(), &value);
    SetPinsFromWord(static_cast<uint16_t>(value & 0xFF));
    Delay(kWaitMs);
}

TME630TTLIn::TME630TTLIn() : TME630InPort("Port A (TTL)", "TTL ", "A", &me630::_me630DIGetTTLByte) {}

TME630OptoIn::TME630OptoIn() : TME630InPort("Port B (Opto)", "OPTO ", "B", &me630::_me630DIGetOptoByte) {}

// ===================================================================================== board

TME630::TME630() : TMeilhausBoard(&ME630Library(), "ME630-", "Meilhaus\rME-630", "ME-630") {
    Name = "Meilhaus ME-630";
    // Relays(), TTLIn() and OptoIn() cast SubPorts 0, 1 and 2 without a check, so this order must
    // stay.
    SubPorts.push_back(std::make_unique<TME630Relais>());
    SubPorts.push_back(std::make_unique<TME630TTLIn>());
    SubPorts.push_back(std::make_unique<TME630OptoIn>());
    FinishPorts();
}

void TME630::getKonfigData() {
    TIOInterface::getKonfigData();
    ConfigPage().AddSpinRow("Board number", SelectedBoard, 0, 31, 50);
    ShowPortsInPinEditor();
}

void TME630::ApplyConfig() {
    TakeBoard();
    TIOInterface::ApplyConfig();
}

void RegisterME630Driver() { RegisterClass<TME630>(); }

}  // namespace nemrix
