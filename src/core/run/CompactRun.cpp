#include "core/run/CompactRun.h"

#include <cstring>
#include <unordered_map>

#include "core/board/BT_Makro.h"
#include "core/board/Schaltung.h"
#include "core/model/BauteilPin.h"
#include "core/model/Iobt.h"

namespace nemrix {

namespace {

constexpr uint32_t kMaxCompactInputs = 31;

// Programs dropped while a compact step runs (a component let messages through) live on until
// the outermost compact step has ended.
int g_stepsRunning = 0;
std::vector<std::shared_ptr<TCompactStep>> g_retired;

class TRunningStep {
public:
    TRunningStep() { ++g_stepsRunning; }
    ~TRunningStep() {
        if (--g_stepsRunning == 0 && !g_retired.empty()) g_retired.clear();
    }
    TRunningStep(const TRunningStep&) = delete;
    TRunningStep& operator=(const TRunningStep&) = delete;
};

// The boards in the order a step of the main board runs them: a board, then the inner boards of
// its macros in Macros order, each with its own macros after it.
void BoardsInStepOrder(TPlatine& board, std::vector<TPlatine*>& boards) {
    boards.push_back(&board);
    for (TMakro* macro : board.Macros) {
        if (TPlatine* inner = macro->InnerBoard()) BoardsInStepOrder(*inner, boards);
    }
}

// The output a compact record drives, or nullptr when the component keeps its Calculate.
TBauteilPin* CompactOutput(const TIOBauteil& component, uint32_t& levels) {
    if (component.Outputs.empty() || component.Inputs.size() > kMaxCompactInputs) return nullptr;
    if (!component.HighCountLevels(levels)) return nullptr;
    TBauteilPin* out = component.Outputs[0].get();
    // A shared net sums or ORs the joined outputs; a text pin is read through its text.
    if (out->JoinedOutputs.size() > 1 || out->IsTextPin()) return nullptr;
    return out;
}

void WriteLevel(long double* target, bool high) {
    // The level copied as 16 bytes, as SetOutputBool writes it.
    if (high) {
        std::memcpy(target, &TIOBauteil::kPinHigh, sizeof(long double));
    } else {
        std::memcpy(target, &TIOBauteil::kPinLow, sizeof(long double));
    }
}

bool InputHigh(long double v, uint32_t invertMask, uint32_t k) {
    return (v >= TIOBauteil::kPinThreshold) != (((invertMask >> k) & 1u) != 0);
}

void StepGate(const TCompactStep& program, const TCompactGate& gate) {
    const long double* const* inputs = program.Inputs.data() + gate.FirstInput;
    uint32_t high = 0;
    if (!gate.ReadsPins) [[likely]] {
        for (uint32_t k = 0; k < gate.InputCount; ++k) high += InputHigh(*inputs[k], gate.InvertMask, k) ? 1u : 0u;
    } else {
        const TBauteilPin* const* pins = program.InputPins.data() + gate.FirstInput;
        for (uint32_t k = 0; k < gate.InputCount; ++k) {
            const long double v = pins[k] != nullptr ? pins[k]->NetValue() : *inputs[k];
            high += InputHigh(v, gate.InvertMask, k) ? 1u : 0u;
        }
    }
    const bool level = ((gate.Levels >> high) & 1u) != 0;
    WriteLevel(gate.Slot, level);
    WriteLevel(&gate.Pin->Value, level);
}

}  // namespace

void BuildCompactRun(TPlatine& root) {
    DropCompactRun(root);
    std::vector<TPlatine*> boards;
    BoardsInStepOrder(root, boards);

    // The compact outputs and their slots, in step order.
    std::unordered_map<const TBauteilPin*, uint32_t> slotOf;
    std::vector<TBauteilPin*> slotPins{nullptr};
    for (TPlatine* board : boards) {
        for (TIOBauteil* component : board->Components) {
            uint32_t levels = 0;
            TBauteilPin* out = CompactOutput(*component, levels);
            if (out == nullptr) continue;
            slotOf.emplace(out, static_cast<uint32_t>(slotPins.size()));
            slotPins.push_back(out);
        }
    }
    if (slotPins.size() == 1) return;  // nothing to step compactly

    auto values = std::make_shared<TCompactValues>();
    values->Slots.resize(slotPins.size());
    values->Slots[0] = TIOBauteil::kPinHigh;
    for (std::size_t s = 1; s < slotPins.size(); ++s) values->Slots[s] = slotPins[s]->Value;
    long double* slots = values->Slots.data();

    for (TPlatine* board : boards) {
        auto program = std::make_shared<TCompactStep>();
        program->Values = values;
        program->Order.reserve(board->Components.size());
        for (TIOBauteil* component : board->Components) {
            uint32_t levels = 0;
            TBauteilPin* out = CompactOutput(*component, levels);
            if (out == nullptr) {
                program->Order.push_back(TCompactStep::kCalculate);
                continue;
            }
            TCompactGate gate;
            gate.FirstInput = static_cast<uint32_t>(program->Inputs.size());
            gate.InputCount = static_cast<uint32_t>(component->Inputs.size());
            // SetOutputBool: the output is high when the result differs from its inversion.
            const uint32_t all = (uint32_t{2} << gate.InputCount) - 1u;
            gate.Levels = out->Inverted ? (~levels & all) : (levels & all);
            gate.Slot = slots + slotOf.at(out);
            gate.Pin = out;
            for (uint32_t k = 0; k < gate.InputCount; ++k) {
                const TBauteilPin& pin = *component->Inputs[k];
                if (pin.Inverted) gate.InvertMask |= uint32_t{1} << k;
                const long double* read = slots;  // unconnected: reads high
                const TBauteilPin* readPin = nullptr;
                if (pin.Source != nullptr) {
                    auto it = slotOf.find(pin.Source);
                    if (it != slotOf.end()) {
                        read = slots + it->second;
                    } else {
                        readPin = pin.Source;
                        gate.ReadsPins = true;
                    }
                }
                program->Inputs.push_back(read);
                program->InputPins.push_back(readPin);
            }
            program->Order.push_back(static_cast<uint32_t>(program->Gates.size()));
            program->Gates.push_back(gate);
        }
        program->Inputs.shrink_to_fit();
        program->InputPins.shrink_to_fit();
        board->CompactProgram = std::move(program);
    }
}

void DropCompactRun(TPlatine& board) {
    if (g_stepsRunning > 0 && board.CompactProgram != nullptr) {
        g_retired.push_back(std::move(board.CompactProgram));
    }
    board.CompactProgram.reset();
    for (const auto& object : board.Objects) {
        auto* macro = dynamic_cast<TMakro*>(object.get());
        if (macro != nullptr && macro->InnerBoard() != nullptr) DropCompactRun(*macro->InnerBoard());
    }
}

void RunCompactStep(TPlatine& board, const TCompactStep& program) {
    const TRunningStep running;
    const std::size_t count = program.Order.size();
    for (std::size_t i = 0; i < count; ++i) {
        const uint32_t g = program.Order[i];
        if (g == TCompactStep::kCalculate) {
            // Indexes, not iterators: a component may let messages through (a driver that waits).
            if (i < board.Components.size()) board.Components[i]->Calculate();
        } else {
            StepGate(program, program.Gates[g]);
        }
    }
}

std::size_t CompactRunBytes(const TPlatine& board) {
    std::size_t bytes = 0;
    if (const TCompactStep* program = board.CompactProgram.get()) {
        bytes += sizeof(TCompactStep) + program->Order.capacity() * sizeof(uint32_t) +
                 program->Gates.capacity() * sizeof(TCompactGate) +
                 program->Inputs.capacity() * sizeof(const long double*) +
                 program->InputPins.capacity() * sizeof(const TBauteilPin*);
        if (board.RootBoard == nullptr || board.RootBoard == &board) {
            bytes += program->Values->Slots.capacity() * sizeof(long double);
        }
    }
    for (const auto& object : board.Objects) {
        const auto* macro = dynamic_cast<const TMakro*>(object.get());
        if (macro != nullptr && macro->InnerBoard() != nullptr) bytes += CompactRunBytes(*macro->InnerBoard());
    }
    return bytes;
}

}  // namespace nemrix
