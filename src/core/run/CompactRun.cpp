#include "core/run/CompactRun.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <utility>

#include "core/board/BT_Makro.h"
#include "core/board/RunPinValues.h"
#include "core/board/Schaltung.h"
#include "core/model/BauteilPin.h"
#include "core/model/Iobt.h"

namespace nemrix {

namespace {

constexpr uint32_t kMaxCompactInputs = TCompactStep::kMaxCompactInputs;
static_assert(sizeof(TCompactRecord) == 20, "records packed: three to a cache line");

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

using TKind = TCompactForm::TKind;

constexpr uint32_t kUnconnectedLevel = 0;  // the slot an unconnected input reads as a level
constexpr uint32_t kUnconnectedValue = 1;  // the slot it reads as a value
constexpr uint32_t kFirstOutputSlot = 2;

bool IsValueOperation(TKind kind) {
    return kind == TKind::Sum || kind == TKind::Difference || kind == TKind::Product || kind == TKind::Quotient;
}

// A compact output: alone on its net (a shared net sums or ORs the joined outputs) and no text
// pin (read through its text).
bool PlainOutput(const TBauteilPin& pin) { return !pin.JoinedOutputs.Shared() && !pin.IsTextPin(); }

// The outputs a compact record of the component drives, in slot order (none when the component
// keeps its Calculate).
struct TCompactOutputs {
    TCompactForm Form;
    TBauteilPin* Pins[2] = {nullptr, nullptr};
    int Count = 0;
};

TCompactOutputs CompactOutputs(const TIOBauteil& component) {
    TCompactOutputs result;
    const std::size_t inputs = component.Inputs.size();
    if (component.Outputs.empty() || inputs > kMaxCompactInputs) return result;
    TCompactForm& form = result.Form;
    if (!component.CompactForm(form)) return result;
    if (form.Kind == TKind::HighCount || IsValueOperation(form.Kind)) {
        // Without inputs the value operations read an input outside the list: Calculate knows.
        if (IsValueOperation(form.Kind) && inputs == 0) return result;
        TBauteilPin* out = component.Outputs[0].get();
        if (!PlainOutput(*out)) return result;
        result.Pins[0] = out;
        result.Count = 1;
    } else if (form.Kind == TKind::Select) {
        if (form.Selects < 1 || form.Selects > 4) return result;
        if (inputs != 1u + static_cast<unsigned>(form.Selects) + (1u << form.Selects)) return result;
        if (component.Outputs.size() != 2) return result;
        TBauteilPin* q = component.Outputs[1].get();
        TBauteilPin* qn = component.Outputs[0].get();
        if (!PlainOutput(*q) || !PlainOutput(*qn)) return result;
        result.Pins[0] = q;
        result.Pins[1] = qn;
        result.Count = 2;
    }
    return result;
}

// A compact output's pin and its slot.
struct TPinSlot {
    const TBauteilPin* pin;
    uint32_t slot;
};

// The slot of a compact output's pin in the list sorted by pin; 0 (no output's slot) for any
// other pin or none.
uint32_t SlotOf(const std::vector<TPinSlot>& slotOf, const TBauteilPin* pin) {
    if (pin == nullptr) return 0;
    const auto at = std::lower_bound(slotOf.begin(), slotOf.end(), pin,
                                     [](const TPinSlot& entry, const TBauteilPin* p) {
                                         return std::less<const TBauteilPin*>()(entry.pin, p);
                                     });
    return at != slotOf.end() && at->pin == pin ? at->slot : 0;
}

// The two levels a Boolean output takes, each copied as 16 bytes, as SetOutputBool writes it.
alignas(16) constexpr long double kLevels[2] = {TIOBauteil::kPinLow, TIOBauteil::kPinHigh};

void WriteLevel(long double* target, bool high) { std::memcpy(target, &kLevels[high ? 1 : 0], sizeof(long double)); }

bool InputHigh(long double v, uint32_t invertMask, uint32_t k) {
    return (v >= TIOBauteil::kPinThreshold) != (((invertMask >> k) & 1u) != 0);
}

// Where a step of the board's records stands: the next record's inputs, its inputs' driving
// pins (used by records that ReadsPins) and its first output slot.
struct TWalk {
    long double* slots;
    uint8_t* levels;
    const uint32_t* inputs;
    const TBauteilPin* const* pins;
    long double* out;
};

// A level written into its slot and the byte beside it.
void WriteLevel(const TWalk& walk, long double* target, bool high) {
    WriteLevel(target, high);
    walk.levels[target - walk.slots] = high ? 1 : 0;
}

// What input k of the record reads: GetInputValue's value before its inversion.
inline long double InputValue(const TWalk& walk, const TCompactRecord& record, uint32_t k) {
    if (record.ReadsPins) {
        if (const TBauteilPin* pin = walk.pins[k]) return pin->NetValue();
    }
    return walk.slots[walk.inputs[k]];
}

// A gate with an input driven outside the compact path (the usual gate steps inside the walk).
void StepHighCount(const TWalk& walk, const TCompactRecord& gate) {
    const uint32_t count = gate.InputCount;
    uint32_t high = 0;
    for (uint32_t k = 0; k < count; ++k) high += InputHigh(InputValue(walk, gate, k), gate.InvertMask, k) ? 1u : 0u;
    const bool level = ((gate.Levels >> high) & 1u) != 0;
    WriteLevel(walk, walk.out, level);
    if (gate.StoresPins) WriteLevel(&gate.Pin->Value, level);
}

// The arithmetic components: the operation the components' own step computes (ValueOperation),
// over the values their step reads, the result written as SetOutputValue writes it. Records with
// an inverted pin or an input read through a pin take their own function, so that the common one
// keeps its values in registers.
template <TKind K>
[[gnu::noinline]] void StepValueInverted(const TCompactStep& program, const TWalk& walk, const TCompactRecord& record) {
    const auto read = [&](int k) {
        const auto i = static_cast<uint32_t>(k);
        const long double v = InputValue(walk, record, i);
        return ((record.InvertMask >> i) & 1u) != 0 ? NegatedValue(v) : v;
    };
    const long double byZero = K == TKind::Quotient ? program.Constants[record.Levels] : 0.0L;
    const long double x = SettledValue(ValueOperation<K>(static_cast<int>(record.InputCount), read, byZero));
    const long double out = (record.InvertOutputs & 1u) != 0 ? NegatedValue(x) : x;
    *walk.out = out;
    if (record.StoresPins) record.Pin->Value = out;
}

template <TKind K>
void StepValue(const TCompactStep& program, const TWalk& walk, const TCompactRecord& record) {
    if (record.ReadsPins || record.InvertMask != 0 || (record.InvertOutputs & 1u) != 0) [[unlikely]] {
        StepValueInverted<K>(program, walk, record);
        return;
    }
    const uint32_t* inputs = walk.inputs;
    const long double* slots = walk.slots;
    const auto read = [inputs, slots](int k) { return slots[inputs[k]]; };
    const long double byZero = K == TKind::Quotient ? program.Constants[record.Levels] : 0.0L;
    const long double x = ValueOperation<K>(static_cast<int>(record.InputCount), read, byZero);
    *walk.out = x;
    if (record.StoresPins) record.Pin->Value = x;
}

// The multiplexers: "Q" := enabled and the selected data input high, "/Q" its opposite.
void StepSelect(const TCompactStep& program, const TWalk& walk, const TCompactRecord& record) {
    const auto high = [&](uint32_t k) { return InputHigh(InputValue(walk, record, k), record.InvertMask, k); };
    const TCompactSelect& select = program.Selects[record.Levels];
    bool q = false;
    if (high(0)) {
        uint32_t selection = 0;
        for (uint32_t s = 0; s < select.Selects; ++s) {
            if (high(1 + s)) selection |= uint32_t{1} << s;
        }
        q = high(1 + select.Selects + selection);
    }
    const bool qLevel = q != ((record.InvertOutputs & 2u) != 0);
    const bool qnLevel = !q != ((record.InvertOutputs & 1u) != 0);
    WriteLevel(walk, walk.out, qLevel);
    WriteLevel(walk, walk.out + 1, qnLevel);
    if (record.StoresPins) {
        WriteLevel(&record.Pin->Value, qLevel);
        WriteLevel(&select.Pin2->Value, qnLevel);
    }
}

// Every record but the usual gate: one call, out of the walk's loop, that steps the record and
// moves the walk past it.
[[gnu::noinline]] void StepOther(const TCompactStep& program, TWalk& walk, const TCompactRecord& record) {
    switch (record.Kind) {
        case TKind::HighCount: StepHighCount(walk, record); break;
        case TKind::Sum: StepValue<TKind::Sum>(program, walk, record); break;
        case TKind::Difference: StepValue<TKind::Difference>(program, walk, record); break;
        case TKind::Product: StepValue<TKind::Product>(program, walk, record); break;
        case TKind::Quotient: StepValue<TKind::Quotient>(program, walk, record); break;
        case TKind::Select: StepSelect(program, walk, record); break;
    }
    walk.inputs += record.InputCount;
    if (record.ReadsPins) walk.pins += record.InputCount;
    walk.out += record.Kind == TKind::Select ? 2 : 1;
}

// The first component from i on (and at most count) whose bit in compact differs from `set`.
std::size_t EndOfRun(const uint64_t* compact, std::size_t i, std::size_t count, bool set) {
    while (i < count) {
        const uint64_t word = set ? compact[i / 64] : ~compact[i / 64];
        const unsigned shift = static_cast<unsigned>(i % 64);
        // The bits from i on, ones while the run goes on; the bits shifted in end it at the word's end.
        const auto n = static_cast<unsigned>(std::countr_zero(~(word >> shift)));
        i += n;
        if (n < 64 - shift) break;
    }
    return std::min(i, count);
}

// The values of the program's outputs whose pins the step leaves alone, written into them; not
// when the board's components are no longer those the program was made for (pins may be gone).
void WritePins(const TPlatine& board, const TCompactStep& program) {
    if (program.ComponentCount != board.Components.size()) return;
    const long double* slot = program.Slots + program.FirstSlot;
    for (const TCompactRecord& record : program.Records) {
        const bool select = record.Kind == TKind::Select;
        if (!record.StoresPins) {
            std::memcpy(&record.Pin->Value, slot, sizeof(long double));
            if (select) std::memcpy(&program.Selects[record.Levels].Pin2->Value, slot + 1, sizeof(long double));
        }
        slot += select ? 2 : 1;
    }
}

void WriteBoardPins(TPlatine& board) {
    if (const TCompactStep* program = board.CompactProgram.get()) WritePins(board, *program);
    for (TMakro* macro : board.Macros) {
        if (TPlatine* inner = macro->InnerBoard()) WriteBoardPins(*inner);
    }
}

}  // namespace

void BuildCompactRun(TPlatine& root) {
    DropCompactRun(root);
    std::vector<TPlatine*> boards;
    BoardsInStepOrder(root, boards);

    // How many records, inputs and slots each board steps compactly, so that every list is made
    // to size.
    struct TSizes {
        std::size_t records = 0;
        std::size_t inputs = 0;
    };
    std::vector<TSizes> sizes(boards.size());
    std::size_t slotCount = kFirstOutputSlot;
    for (std::size_t b = 0; b < boards.size(); ++b) {
        for (TIOBauteil* component : boards[b]->Components) {
            const TCompactOutputs outputs = CompactOutputs(*component);
            if (outputs.Count == 0) continue;
            ++sizes[b].records;
            sizes[b].inputs += component->Inputs.size();
            slotCount += static_cast<std::size_t>(outputs.Count);
        }
    }
    if (slotCount == kFirstOutputSlot) return;  // nothing to step compactly

    // The compact outputs' slots in step order, starting with their pins' values; beside them
    // which slots only ever hold a level, and the slot of each compact output by its pin (sorted
    // by pin, looked up by halving).
    auto values = std::make_shared<TCompactValues>();
    values->Slots.resize(slotCount);
    values->Levels.assign(slotCount, 0);
    values->Slots[kUnconnectedLevel] = TIOBauteil::kPinHigh;
    values->Slots[kUnconnectedValue] = 0.0L;
    std::vector<bool> levelSlot(slotCount, false);
    levelSlot[kUnconnectedLevel] = true;
    std::vector<TPinSlot> slotOf;
    slotOf.reserve(slotCount - kFirstOutputSlot);
    {
        uint32_t slot = kFirstOutputSlot;
        for (TPlatine* board : boards) {
            for (TIOBauteil* component : board->Components) {
                const TCompactOutputs outputs = CompactOutputs(*component);
                for (int j = 0; j < outputs.Count; ++j, ++slot) {
                    slotOf.push_back({outputs.Pins[j], slot});
                    values->Slots[slot] = outputs.Pins[j]->Value;
                    levelSlot[slot] = outputs.Form.Kind == TKind::HighCount || outputs.Form.Kind == TKind::Select;
                }
            }
        }
    }
    std::sort(slotOf.begin(), slotOf.end(), [](const TPinSlot& a, const TPinSlot& b) {
        return std::less<const TBauteilPin*>()(a.pin, b.pin);
    });
    // A level slot's byte reads its value as the threshold reads it (a pin may start with any value).
    for (std::size_t s = 0; s < slotCount; ++s) {
        if (levelSlot[s]) values->Levels[s] = values->Slots[s] >= TIOBauteil::kPinThreshold ? 1 : 0;
    }

    // The compact outputs a component outside the compact path reads: the step writes their pins.
    // (A compact component's first output has a slot; no other component's has.)
    std::vector<bool> storesPin(slotCount, false);
    for (TPlatine* board : boards) {
        for (TIOBauteil* component : board->Components) {
            if (!component->Outputs.empty() && SlotOf(slotOf, component->Outputs[0].get()) != 0) continue;
            for (const auto& pin : component->Inputs) {
                if (const uint32_t slot = SlotOf(slotOf, pin->Source); slot != 0) storesPin[slot] = true;
            }
        }
    }
    g_bringRunPinsUpToDate = BringPinsUpToDate;
    long double* slots = values->Slots.data();

    std::vector<const TBauteilPin*> readPins;  // the record's inputs' driving pins outside the compact path
    uint32_t nextSlot = kFirstOutputSlot;
    for (std::size_t b = 0; b < boards.size(); ++b) {
        TPlatine* board = boards[b];
        auto program = std::make_shared<TCompactStep>();
        program->Values = values;
        program->Slots = slots;
        program->Levels = values->Levels.data();
        program->FirstSlot = nextSlot;
        program->ComponentCount = board->Components.size();
        program->Compact.assign((board->Components.size() + 63) / 64, 0);
        program->Records.reserve(sizes[b].records);
        program->Inputs.reserve(sizes[b].inputs);
        for (std::size_t c = 0; c < board->Components.size(); ++c) {
            TIOBauteil* component = board->Components[c];
            const TCompactOutputs outputs = CompactOutputs(*component);
            if (outputs.Count == 0) continue;
            const TCompactForm& form = outputs.Form;
            TCompactRecord record;
            record.Kind = form.Kind;
            record.InputCount = static_cast<uint8_t>(component->Inputs.size());
            record.Pin = outputs.Pins[0];
            record.StoresPins = storesPin[nextSlot] || (outputs.Count == 2 && storesPin[nextSlot + 1]);
            nextSlot += static_cast<uint32_t>(outputs.Count);  // the slots were handed out in this order
            switch (form.Kind) {
                case TKind::HighCount: {
                    // SetOutputBool: the output is high when the result differs from its inversion.
                    const uint32_t all = (uint32_t{2} << record.InputCount) - 1u;
                    record.Levels = outputs.Pins[0]->Inverted ? (~form.Levels & all) : (form.Levels & all);
                    break;
                }
                case TKind::Select:
                    record.Levels = static_cast<uint32_t>(program->Selects.size());
                    program->Selects.push_back({static_cast<uint32_t>(form.Selects), outputs.Pins[1]});
                    break;
                case TKind::Quotient:
                    record.Levels = static_cast<uint32_t>(program->Constants.size());
                    program->Constants.push_back(form.DivisionByZero);
                    break;
                default:
                    break;
            }
            for (std::size_t j = 0; j < component->Outputs.size() && j < 8; ++j) {
                if (component->Outputs[j]->Inverted) record.InvertOutputs |= static_cast<uint8_t>(1u << j);
            }
            const uint32_t unconnected = form.Kind == TKind::HighCount || form.Kind == TKind::Select
                                             ? kUnconnectedLevel
                                             : kUnconnectedValue;
            readPins.assign(record.InputCount, nullptr);
            bool levelsOnly = form.Kind == TKind::HighCount;
            for (uint32_t k = 0; k < record.InputCount; ++k) {
                const TBauteilPin& pin = *component->Inputs[k];
                if (pin.Inverted) record.InvertMask |= uint32_t{1} << k;
                uint32_t read = unconnected;
                // An open input: what the record reads there, for the live display.
                if (pin.Source == nullptr) TIOBauteil::OpenRead(pin, unconnected == kUnconnectedLevel);
                if (pin.Source != nullptr) {
                    if (const uint32_t slot = SlotOf(slotOf, pin.Source); slot != 0) {
                        read = slot;
                    } else {
                        readPins[k] = pin.Source;
                        record.ReadsPins = true;
                    }
                }
                program->Inputs.push_back(read);
                levelsOnly = levelsOnly && readPins[k] == nullptr && levelSlot[read];
            }
            record.ReadsLevels = levelsOnly;
            if (record.ReadsPins) {
                program->InputPins.insert(program->InputPins.end(), readPins.begin(), readPins.end());
            }
            program->Compact[c / 64] |= uint64_t{1} << (c % 64);
            program->Records.push_back(record);
        }
        program->InputPins.shrink_to_fit();
        program->Selects.shrink_to_fit();
        program->Constants.shrink_to_fit();
        board->CompactProgram = std::move(program);
    }
}

void DropCompactRun(TPlatine& board) {
    BringPinsUpToDate(board);
    if (g_stepsRunning > 0 && board.CompactProgram != nullptr) {
        g_retired.push_back(std::move(board.CompactProgram));
    }
    board.CompactProgram.reset();
    for (const auto& object : board.Objects) {
        auto* macro = dynamic_cast<TMakro*>(object.get());
        if (macro != nullptr && macro->InnerBoard() != nullptr) DropCompactRun(*macro->InnerBoard());
    }
}

namespace {

// The records from `record` to `end`: the usual gate inside the loop, with the walk's state in
// registers; every other record through StepOther.
[[gnu::noinline]] void StepRecords(const TCompactStep& program, TWalk& walk, const TCompactRecord* record,
                                   const TCompactRecord* const end) {
    long double* const slots = walk.slots;
    uint8_t* const levels = walk.levels;
    const uint32_t* inputs = walk.inputs;
    std::size_t out = static_cast<std::size_t>(walk.out - slots);
    for (; record != end; ++record) {
        if (record->ReadsLevels) [[likely]] {
            // The level of bit "number of high inputs" of the gate's table; an input reads the
            // byte beside its slot, turned by its inversion.
            const uint32_t n = record->InputCount;
            const uint32_t invertMask = record->InvertMask;
            uint32_t high = 0;
            for (uint32_t k = 0; k < n; ++k) high += levels[inputs[k]] ^ ((invertMask >> k) & 1u);
            const uint32_t level = (record->Levels >> high) & 1u;
            levels[out] = static_cast<uint8_t>(level);
            std::memcpy(slots + out, &kLevels[level], sizeof(long double));
            if (record->StoresPins) [[unlikely]] std::memcpy(&record->Pin->Value, &kLevels[level], sizeof(long double));
            inputs += n;
            ++out;
            continue;
        }
        walk.inputs = inputs;
        walk.out = slots + out;
        StepOther(program, walk, *record);
        inputs = walk.inputs;
        out = static_cast<std::size_t>(walk.out - slots);
    }
    walk.inputs = inputs;
    walk.out = slots + out;
}

}  // namespace

void RunCompactStep(TPlatine& board, const TCompactStep& program) {
    const TRunningStep running;
    // Set first: a component that throws ends the step with slots written.
    program.Values->PinsBehind = true;
    TWalk walk{program.Slots, program.Levels, program.Inputs.data(), program.InputPins.data(),
               program.Slots + program.FirstSlot};
    const uint64_t* const compact = program.Compact.data();
    const TCompactRecord* record = program.Records.data();
    const std::size_t count = program.ComponentCount;
    std::size_t i = 0;
    while (i < count) {
        for (const std::size_t calculated = EndOfRun(compact, i, count, false); i < calculated; ++i) {
            // Indexes, not iterators: a component may let messages through (a driver that waits).
            if (i < board.Components.size()) board.Components[i]->Calculate();
        }
        const std::size_t stepped = EndOfRun(compact, i, count, true);
        const TCompactRecord* const end = record + (stepped - i);
        i = stepped;
        if (record != end) StepRecords(program, walk, record, end);
        record = end;
    }
    // A program dropped during its step (its pins were brought up to date then) leaves no step
    // behind: what it wrote since reaches the pins now.
    if (board.CompactProgram.get() != &program) WritePins(board, program);
}

namespace {
int g_pinsLeftToReaders = 0;
}  // namespace

TPinsLeftToReaders::TPinsLeftToReaders() { ++g_pinsLeftToReaders; }
TPinsLeftToReaders::~TPinsLeftToReaders() { --g_pinsLeftToReaders; }
bool TPinsLeftToReaders::Held() { return g_pinsLeftToReaders > 0; }

void BringPinsUpToDate(TPlatine& board) {
    TPlatine& root = board.RootBoard != nullptr ? *board.RootBoard : board;
    const TCompactStep* program = root.CompactProgram.get();
    if (program == nullptr || !program->Values->PinsBehind) return;
    program->Values->PinsBehind = false;
    WriteBoardPins(root);
}

std::size_t CompactRunBytes(const TPlatine& board) {
    std::size_t bytes = 0;
    if (const TCompactStep* program = board.CompactProgram.get()) {
        bytes += sizeof(TCompactStep) + program->Compact.capacity() * sizeof(uint64_t) +
                 program->Records.capacity() * sizeof(TCompactRecord) +
                 program->Constants.capacity() * sizeof(long double) +
                 program->Inputs.capacity() * sizeof(uint32_t) +
                 program->InputPins.capacity() * sizeof(const TBauteilPin*) +
                 program->Selects.capacity() * sizeof(TCompactSelect);
        if (board.RootBoard == nullptr || board.RootBoard == &board) {
            bytes += program->Values->Slots.capacity() * sizeof(long double) + program->Values->Levels.capacity();
        }
    }
    for (const auto& object : board.Objects) {
        const auto* macro = dynamic_cast<const TMakro*>(object.get());
        if (macro != nullptr && macro->InnerBoard() != nullptr) bytes += CompactRunBytes(*macro->InnerBoard());
    }
    return bytes;
}

}  // namespace nemrix
