#pragma once
// The run's compact step data, built when the run preparation has finished. Components that can
// say their whole step as a table of levels over how many inputs read high (the gates:
// TIOBauteil::HighCountLevels) are stepped from small records laid out in step order, without a
// virtual call; every other component keeps its Calculate.
//
// The values of the compact outputs live in one contiguous array owned by the run, in step
// order, so that a compact component reads an input with one load from that array (or, for an
// input driven by another component, from that output's pin) and writes its output with one
// store. Every write also lands in the output pin's Value, so that the pins, the wires' live
// levels, the hints, the retained states and every other component read exactly what the run
// computed, at any moment of the step.
//
// A component takes the compact path only where the result is the same to the bit: its output
// is alone on its net and no text pin, no input is read through a text pin's text, and at most
// 31 inputs. The program belongs to one preparation: preparing, resolving or joining the nets
// again, or changing a pin's inversion, drops it, and the board steps through Calculate again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace nemrix {

class TPlatine;
class TBauteilPin;

// The values of one run's compact outputs. Slot 0 holds the level an unconnected input reads.
struct TCompactValues {
    std::vector<long double> Slots;
};

// One compact component: its inputs are Inputs[FirstInput, FirstInput + InputCount).
struct TCompactGate {
    uint32_t FirstInput = 0;
    uint32_t InputCount = 0;
    uint32_t Levels = 0;      // bit k: the output (after its inversion) with k high inputs
    uint32_t InvertMask = 0;  // bit k: input k is inverted
    bool ReadsPins = false;   // some input is driven by a component outside the compact path
    long double* Slot = nullptr;
    TBauteilPin* Pin = nullptr;
};

// The compact step of one board: for every entry of Components, the index of its record in Gates,
// or kCalculate.
struct TCompactStep {
    static constexpr uint32_t kCalculate = 0xFFFFFFFFu;

    std::shared_ptr<TCompactValues> Values;
    std::vector<uint32_t> Order;
    std::vector<TCompactGate> Gates;
    // Where input i reads: a slot of Values, or Values' slot 0 for an unconnected input.
    std::vector<const long double*> Inputs;
    // Parallel to Inputs where a record ReadsPins: the driving pin outside the compact path (read
    // through NetValue), or nullptr.
    std::vector<const TBauteilPin*> InputPins;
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
