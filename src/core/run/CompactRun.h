#pragma once
// The run's compact step data, built when the run preparation has finished. Components whose
// whole step their compact form says (TIOBauteil::CompactForm: the gates' table of levels over
// how many inputs read high, the arithmetic components' value operations, the multiplexers'
// selection) are stepped from small records laid out in step order, without a virtual call;
// every other component keeps its Calculate.
//
// The values of the compact outputs live in one contiguous array owned by the run, in step
// order, so that a compact component reads an input with one load from that array (or, for an
// input driven by another component, from that output's pin) and writes an output with one
// store. An output that a component outside the compact path reads is written into its pin as
// well, in the step; every other output's pin is brought up to date from the array only when
// something looks at it outside the step (BringPinsUpToDate: the live display, the wire hint,
// the display refresh, retained states, the end of the run, components or pins going away), in
// one pass over the records, so that every reader still sees exactly what the run computed.
//
// A component takes the compact path only where the result is the same to the bit: its outputs
// are alone on their nets and no text pins, it has the pins its form expects, and at most 31
// inputs. The program belongs to one preparation: preparing, resolving or joining the nets
// again, or changing a pin's inversion, drops it, and the board steps through Calculate again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/model/CompactForm.h"

namespace nemrix {

class TPlatine;
class TBauteilPin;

// The values of one run's compact outputs. Slot 0 holds the level an unconnected input reads
// (high), slot 1 the value it reads (0).
struct TCompactValues {
    std::vector<long double> Slots;
    // Beside every slot that only ever holds a level (slot 0, the outputs of gates and
    // multiplexers), 1 where the slot reads high (v >= the threshold), so that a gate whose inputs
    // all read such slots reads one byte per input; 0 beside every other slot.
    std::vector<uint8_t> Levels;
    // A step has written slots whose pins it left alone since the pins were last brought up to date.
    bool PinsBehind = false;
};

// One compact component, 20 bytes. The records of a board lie in step order, and so do their
// inputs (Inputs, InputPins) and output slots: a record's inputs follow the previous record's,
// and its slots too (one, or two for Select), so that a step walks all of them front to back.
#pragma pack(push, 4)
struct TCompactRecord {
    // HighCount: bit k the output (after its inversion) with k high inputs; Select: the index of
    // its TCompactSelect in Selects; Quotient: the index of its value for a zero divisor in
    // Constants.
    uint32_t Levels = 0;
    uint32_t InvertMask = 0;  // bit k: input k is inverted
    uint8_t InputCount = 0;   // at most kMaxCompactInputs
    TCompactForm::TKind Kind = TCompactForm::TKind::HighCount;
    bool ReadsPins : 1 = false;  // some input is driven by a component outside the compact path
    // A component outside the compact path reads an output: the step writes its pin too.
    bool StoresPins : 1 = false;
    // A gate (HighCount) whose inputs all read slots of levels and no pin: it reads their bytes.
    bool ReadsLevels : 1 = false;
    uint8_t InvertOutputs = 0; // bit j: output j is inverted (not HighCount: folded into Levels)
    // The output of the record's first slot (Select: output 1 "Q"; "/Q" has the slot after it).
    TBauteilPin* Pin = nullptr;
};
#pragma pack(pop)

// What a multiplexer's record needs beyond the record.
struct TCompactSelect {
    uint32_t Selects = 0;         // the number of select inputs (1 to 4)
    TBauteilPin* Pin2 = nullptr;  // the output "/Q"
};

// The compact step of one board: for every entry of Components, one bit of Compact, set where
// the component steps from the next record, clear where it keeps its Calculate.
struct TCompactStep {
    static constexpr uint32_t kMaxCompactInputs = 31;

    std::shared_ptr<TCompactValues> Values;
    long double* Slots = nullptr;  // Values->Slots.data()
    uint8_t* Levels = nullptr;     // Values->Levels.data()
    uint32_t FirstSlot = 0;        // the slot of the board's first record
    std::size_t ComponentCount = 0;  // the entries of Components the program was made for
    std::vector<uint64_t> Compact;   // bit i % 64 of word i / 64: component i steps compactly
    std::vector<TCompactRecord> Records;
    // The slot input k of a record reads: a compact output's, or slot 0 or 1 for an unconnected
    // input.
    std::vector<uint32_t> Inputs;
    // For the records that ReadsPins, one place per input: the driving pin outside the compact
    // path (read through NetValue), or nullptr where the input reads its slot.
    std::vector<const TBauteilPin*> InputPins;
    std::vector<TCompactSelect> Selects;
    std::vector<long double> Constants;

    bool IsCompact(std::size_t i) const { return ((Compact[i / 64] >> (i % 64)) & 1u) != 0; }
};

// Builds the compact step of the main board and of every board inside it (each board's program
// in its CompactProgram). The compact outputs' slots start with their pins' values.
void BuildCompactRun(TPlatine& root);
// Drops the compact step of the board and of every board inside it (a program whose step is
// running is freed when that step has ended).
void DropCompactRun(TPlatine& board);
// One step of the board's Components in order through its program (the program must match
// Components; Step checks it).
void RunCompactStep(TPlatine& board, const TCompactStep& program);

// Writes the values of the compact outputs that the steps since the last call left in the run's
// array alone into their pins, on the main board of the given board and every board inside it;
// nothing when no step left any behind.
void BringPinsUpToDate(TPlatine& board);

// While one is held (the run control holds one around its steps), a step of the main board leaves
// the pins to the readers outside the step; without one, the step brings them up to date at its
// end, for the caller that steps the board itself and looks at the pins next.
class TPinsLeftToReaders {
public:
    TPinsLeftToReaders();
    ~TPinsLeftToReaders();
    TPinsLeftToReaders(const TPinsLeftToReaders&) = delete;
    TPinsLeftToReaders& operator=(const TPinsLeftToReaders&) = delete;

    static bool Held();
};

// Memory the compact step of the board and of every board inside it holds (bytes).
std::size_t CompactRunBytes(const TPlatine& board);

}  // namespace nemrix
