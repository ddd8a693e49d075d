#pragma once
// TME8254: one counter (0 .. 29) of the 8254 counter chips on a Meilhaus ME-1400, ME-4600 or
// ME-8100 board, through the counter entries of that board's library. The counter loader heads
// this unit: it keeps one library object per board kind, apart from the board drivers' loaders of
// the same files, so that unloading a board's library never takes the counter's entries along.
//
// The board loads its entries at the first start of a run (not when it is made). A falling edge
// of "|LD" loads the start value "I" (clamped to 0 .. 65535, nearest integer with halves to even)
// in the chosen mode; "Z" reads the count every step, followed by a 10 ms wait.
//
// GUI thread only.
#include <cstdint>

#include "hardware/boards/MeilhausCommon.h"

namespace nemrix {

enum class TME8254Kind : uint8_t { ME1400 = 0, ME4600 = 1, ME8100 = 2 };

// The counter entries of one board kind, null while they are not loaded.
struct TMECounterEntries {
    int32_t (*Write)(int32_t board, int32_t counter, int32_t mode, int32_t value) = nullptr;
    int32_t (*Read)(int32_t board, int32_t counter, int32_t* value) = nullptr;
    int32_t (*InitSrc)(int32_t board, int32_t counter, int32_t source) = nullptr;  // ME-1400 only
};
const TMECounterEntries& MECounterEntries(int kind);

// 1 when the kind's entries are loaded (already or now), 0 when not (or for a kind outside 0..2).
int LoadMECounterLibrary(int kind);
bool MECounterLibraryLoaded(int kind);
platform::VendorLibrary& MECounterLibrary(int kind);

// What both ports of the counter share: kind, counter and mode, handed over by UpdatePorts.
class TME8254Port : public TMeilhausPort {
    NEMRIX_CLASS(TME8254Port, TMeilhausPort)
public:
    uint8_t Kind = 0;
    int32_t Counter = 0;
    uint8_t Mode = 0;

protected:
    TME8254Port();
    bool EntriesLoaded() const { return MECounterLibraryLoaded(Kind); }
    const TMECounterEntries& Entries() const { return MECounterEntries(Kind); }
};

// "I" (start value) and "|LD" (load on the falling edge).
class TME8254LadeRegister : public TME8254Port {
    NEMRIX_CLASS(TME8254LadeRegister, TME8254Port)
public:
    TME8254LadeRegister();
    void MachEsJetzt() override;
    // The value the counter is loaded with: clamped to 0 .. 65535, nearest with halves to even.
    static int32_t StartValue(long double value);
    // The mode as the kind's write entry takes it.
    int32_t ModeCode() const;

    bool LastLoad = false;  // the "|LD" state of the last step; kept from run to run
};

// "Z": the count.
class TME8254CounterRegister : public TME8254Port {
    NEMRIX_CLASS(TME8254CounterRegister, TME8254Port)
public:
    static constexpr double kWaitMs = 10.0;
    TME8254CounterRegister();
    void MachEsJetzt() override;
};

class TME8254 : public TMeilhausBoard {
    NEMRIX_CLASS(TME8254, TMeilhausBoard)
public:
    // The library of the board kind, which a packaged project carries.
    std::vector<std::string> PackageLibraries() const override;
    TME8254();
    TME8254LadeRegister& LoadPort() const { return static_cast<TME8254LadeRegister&>(*SubPorts[0]); }
    TME8254CounterRegister& CountPort() const { return static_cast<TME8254CounterRegister&>(*SubPorts[1]); }

    // Loads the kind's counter entries; missing, the driver-required warning.
    bool CheckLibrary() override;
    // No library check before the dialog.
    int RunConfigDialog() override;
    void getKonfigData() override;
    void ApplyConfig() override;
    void UpdatePorts() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;

    uint8_t Kind = 0;
    int32_t Counter = 0;
    uint8_t Mode = 0;
    uint8_t Source = 0;

    // Dialog copies.
    int DialogKind = 0;
    int DialogCounter = 0;
    int DialogMode = 0;
    int DialogSource = 0;

protected:
    // The clock source of a ME-1400 counter.
    void StartBoard() override;
    void ReadRecord(QIODevice* stream, TReader& reader) override;
};

void RegisterME8254Driver();

}  // namespace nemrix
