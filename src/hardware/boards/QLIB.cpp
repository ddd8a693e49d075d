/*
 * Holds the process-wide procedure pointers of the card library, the one loader object that knows
 * them by name, and the table of card-type names. The pointers start as null and are handed to the
 * loader when it is first asked for; a load through it has to succeed before a caller goes through
 * any of them. As the entries are optional, a successful load does not prove that a given one
 * exists. The name lookup needs no library.
 */
#include "hardware/boards/QLIB.h"

#include "platform/VendorLibrary.h"

namespace nemrix {

namespace qlib {
// Opening yields the handle that the channel entries take as their first argument, and 0 means
// that no card was opened.
uint32_t (*QAPIExtOpenCard)(uint32_t, uint32_t) = nullptr;
void (*QAPIExtCloseCard)(uint32_t) = nullptr;
void (*QAPIExtWriteDO1)(uint32_t, uint32_t, uint32_t, uint32_t) = nullptr;
void (*QAPIExtWriteDO8)(uint32_t, uint32_t, uint32_t, uint32_t) = nullptr;
void (*QAPIExtWriteDO16)(uint32_t, uint32_t, uint32_t, uint32_t) = nullptr;
void (*QAPIExtWriteDO32)(uint32_t, uint32_t, uint32_t, uint32_t) = nullptr;
// The 64-bit value is passed as two 32-bit halves, low half first, hence one parameter more than
// its narrower siblings; QAPIExtReadDI64 returns its reading in one piece.
void (*QAPIExtWriteDO64)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) = nullptr;
uint32_t (*QAPIExtReadDI1)(uint32_t, uint32_t, uint32_t) = nullptr;
uint32_t (*QAPIExtReadDI8)(uint32_t, uint32_t, uint32_t) = nullptr;
uint32_t (*QAPIExtReadDI16)(uint32_t, uint32_t, uint32_t) = nullptr;
uint32_t (*QAPIExtReadDI32)(uint32_t, uint32_t, uint32_t) = nullptr;
uint64_t (*QAPIExtReadDI64)(uint32_t, uint32_t, uint32_t) = nullptr;
void (*QAPIExtWriteDA)(uint32_t, uint32_t, uint32_t, uint32_t) = nullptr;
void (*QAPIExtLatchDA)(uint32_t) = nullptr;
int32_t (*QAPIExtReadAD)(uint32_t, uint32_t, uint32_t) = nullptr;
void (*QAPIGetLastErrorStringEx)(char*, uint32_t) = nullptr;
}  // namespace qlib

// Builds the loader on the first call and gives the same object ever after, so the load state is
// shared by all callers. Each entry name must stand beside its own pointer: the 1 to 32 bit write
// entries have one signature, so the compiler would not notice two of them swapped.
platform::VendorLibrary& QLib32Library() {
    using platform::OptionalEntry;
    using namespace qlib;
    // Never freed: the library stays until the process ends.
    static auto* lib = new platform::VendorLibrary(
        "QLIB32.dll", {
                          OptionalEntry("QAPIExtOpenCard", QAPIExtOpenCard),
                          OptionalEntry("QAPIExtCloseCard", QAPIExtCloseCard),
                          OptionalEntry("QAPIExtWriteDO1", QAPIExtWriteDO1),
                          OptionalEntry("QAPIExtWriteDO8", QAPIExtWriteDO8),
                          OptionalEntry("QAPIExtWriteDO16", QAPIExtWriteDO16),
                          OptionalEntry("QAPIExtWriteDO32", QAPIExtWriteDO32),
                          OptionalEntry("QAPIExtWriteDO64", QAPIExtWriteDO64),
                          OptionalEntry("QAPIExtReadDI1", QAPIExtReadDI1),
                          OptionalEntry("QAPIExtReadDI8", QAPIExtReadDI8),
                          OptionalEntry("QAPIExtReadDI16", QAPIExtReadDI16),
                          OptionalEntry("QAPIExtReadDI32", QAPIExtReadDI32),
                          OptionalEntry("QAPIExtReadDI64", QAPIExtReadDI64),
                          OptionalEntry("QAPIExtWriteDA", QAPIExtWriteDA),
                          OptionalEntry("QAPIExtLatchDA", QAPIExtLatchDA),
                          OptionalEntry("QAPIExtReadAD", QAPIExtReadAD),
                          OptionalEntry("QAPIGetLastErrorStringEx", QAPIGetLastErrorStringEx),
                      },
        {"libqlib.so"});
    return *lib;
}

bool LoadQLib32Library() { return QLib32Library().Load(); }

// Asks for the state without starting a load, so it suits checks that must not touch the library.
bool QLib32LibraryLoaded() { return QLib32Library().Loaded(); }

// The position in the table is the card-type number, for example 62 gives "USBOPTOREL16". A name
// inserted or removed in the middle would shift every later code.
std::string QLibCardTypeName(int code) {
    static const char* const kNames[] = {
    "PAR8DA", "UNITIMER", "PAR12AD", "PDAC4", "PAD12", "sPAD16", "PAD12DAC4", "PAD16DAC4", "PUNIREL", "ADGVT12",
    "ADGVT16", "PAR16AD", "PREL8", "PREL16", "POPTOREL16", "POPTO16IN", "PWDOG", "POPTOLCA", "WATCHDOG", "PTTL24IO",
    "PROTO1", "PROTO2", "PAR8R", "PAR8O", "PAR48IO", "PAR2DA", "DAC4", "OPTORELTTL", "OPTOREL16", "OPTOMOS",
    "OPTOLCALC", "OPTOLCA", "OPTO16IN", "DAC4UI", "DAC16BITDUAL", "ADI1", "ADI2", "AD12BIT", "C3X32BIT", "R220V",
    "REL16", "REL8", "REL8UM", "TIMER9", "TIMER9LCA", "TTL24IO", "WATCHDOG3", "MFB51", "TAP13PCI", "TAP13ISA",
    "USBWDOG1", "USBWDOG2", "USBWDOG3", "GPIB", "PCIGPIB", "USBGPIB", "PCITTL32", "PCIOPTOREL16", "PCIOPTO16IO",
    "PCIOPTO16IOLC", "PCIREL16", "PCIPROTO", "USBOPTOREL16", "USBOPTO16IO", "USBREL8", "USBOPTO8", "PCIAD16DAC4",
    "USBREL8LC", "USBOPTO8LC", "LOGICANALYZER", "TASTMAUS1", "PCIWDOG3", "PCIWDOG4", "USBOPTOREL32", "USBOPTOIO32",
    "PCIEXT64", "PCITTL64", "USBFLASH", "USBAD8LC", "USBOPTOIN64", "USBOPTOOUT64", "USBREL64", "PCITTL64FIFO",
    "PCIDAC416", "USBAD8DAC2", "SEROPTOREL32", "SERREL64", "ETHOPTOREL32", "ETHREL64", "USBOPTOREL8", "USBOPTOIO8",
    "USBAD8DAC214", "USBTTL24", "ETHOPTO64IN", "ETHOPTO64OUT", "ETHOPTO32IO", "ETHOPTOREL16", "ETHOPTO16IO",
    "ETHOPTOREL8", "ETHOPTO8IO", "SEROPTO64IN", "SEROPTO64OUT", "SEROPTO32IO", "SEROPTOREL16", "SEROPTO16IO",
    "SEROPTOREL8", "SEROPTO8IO", "USBPROTO1", "USBCAN1", "USBSPIMON", "USBSPIANA", "USBCOUNTER1", "PCIEXPTTL128",
    "PCIEXPPROTO1",
    };
    // Counted from the table itself, 114 names at present, so a name appended at the end needs no
    // other change.
    constexpr int kCount = static_cast<int>(sizeof kNames / sizeof kNames[0]);
    // The code is signed, so both bounds are tested: -1 and 114 both give "RESERVED".
    return code >= 0 && code < kCount ? kNames[code] : "RESERVED";
}

}  // namespace nemrix
