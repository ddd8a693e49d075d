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
// store. Every write also lands in the output pin's Value, so that the pins, the wires' live
// levels, the hints, the retained states and every other component read exactly what the run
// computed, at any moment of the step.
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
};

// One compact component: its inputs are Inputs[FirstInput, FirstInput + InputCount). 32 bytes,
// so that two share a cache line.
struct TCompactRecord {
    uint32_t FirstInput = 0;
    // HighCount: bit k the output (after its inversion) with k high inputs; Select: the index of
    // its TCompactSelect in Selects; Quotient: the index of its value for a zero divisor in
    // Constants.
    uint32_t Levels = 0;
    uint32_t InvertMask = 0;  // bit k: input k is inverted
    // The slot of output 0; Select: of output 1 "Q", with output 0 "/Q" in the slot after it.
    uint32_t Slot = 0;
    uint8_t InputCount = 0;   // at most kMaxCompactInputs
    TCompactForm::TKind Kind = TCompactForm::TKind::HighCount;
    bool ReadsPins = false;    // some input is driven by a component outside the compact path
    uint8_t InvertOutputs = 0; // bit j: output j is inverted (not HighCount: folded into Levels)
    // ReadsPins: the driving pins of its inputs are InputPins[FirstPin, FirstPin + InputCount).
    uint32_t FirstPin = 0;
    TBauteilPin* Pin = nullptr;   // the output of Slot
};

// What a multiplexer's record needs beyond the record.
struct TCompactSelect {
    uint32_t Selects = 0;         // the number of select inputs (1 to 4)
    TBauteilPin* Pin2 = nullptr;  // the output "/Q"
};

// The compact step of one board: for every entry of Components, the index of its record in
// Records, or kCalculate.
struct TCompactStep {
    static constexpr uint32_t kCalculate = 0xFFFFFFFFu;
    static constexpr uint32_t kMaxCompactInputs = 31;

    std::shared_ptr<TCompactValues> Values;
    long double* Slots = nullptr;  // Values->Slots.data()
    std::vector<uint32_t> Order;
    std::vector<TCompactRecord> Records;
    // The slot input i reads: a compact output's, or slot 0 or 1 for an unconnected input.
    std::vector<uint32_t> Inputs;
    // For the records that ReadsPins, one place per input: the driving pin outside the compact
    // path (read through NetValue), or nullptr where the input reads its slot.
    std::vector<const TBauteilPin*> InputPins;
    std::vector<TCompactSelect> Selects;
    std::vector<long double> Constants;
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

// Memory the compact step of the board and of every board inside it holds (bytes).
std::size_t CompactRunBytes(const TPlatine& board);

}  // namespace nemrix
