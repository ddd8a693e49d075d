#include "core/run/Netze.h"

#include <QCoreApplication>
#include <algorithm>
#include <bit>
#include <compare>
#include <cmath>
#include <exception>
#include <limits>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "core/board/BT_Makro.h"
#include "core/board/Bt_pin.h"
#include "core/run/CompactRun.h"
#include "core/model/Iobt.h"
#include "core/model/RunSettingsChange.h"
#include "core/board/JumpDdeLinks.h"
#include "core/board/RunPinValues.h"
#include "core/run/RunServices.h"
#include "core/run/RunWindow.h"
#include "core/board/Schaltung.h"
#include "core/board/Segment.h"
#include "core/text/Translator.h"
#include "core/model/ValueScope.h"
#include "platform/DdeClient.h"
#include "platform/HeapMemory.h"

namespace nemrix {

namespace {

bool g_fastMode = true;
int g_stepRate = 0;
std::function<void()> g_processMessages;
TLiveDisplayHooks g_liveDisplay;
TPlatine* g_shownBoard = nullptr;

std::vector<std::unique_ptr<platform::TDdeClientConv>> g_conversations;
bool g_ignoreConversationClose = false;

// Work items between two message-processing passes of the preparation. Processing the messages
// costs far more than one item of work, so the preparation lets them through every little while
// instead of before every item; the progress window stays just as live.
constexpr int kItemsPerMessagePass = 64;
int g_prepareItems = 0;
// The nets are resolved again during a run (ResolveNetsAgain): no message gets through, as a step
// then would read half-resolved nets, and the progress window is not shown.
bool g_resolvingInRun = false;

void PrepareTick() {
    if (g_prepareItems++ % kItemsPerMessagePass == 0 && !g_resolvingInRun) ProcessMessages();
}

TPlatine& RootOf(TPlatine& board) { return board.RootBoard != nullptr ? *board.RootBoard : board; }

TMakro* AsMacro(TBauteil* object) { return dynamic_cast<TMakro*>(object); }
bool IsMacroPin(const TBauteil* object) { return dynamic_cast<const TBTPin*>(object) != nullptr; }

// The net number of a pin's stub end; 0 for a pin without one.
int StubNet(const TBauteilPin& pin) { return pin.HasStub ? pin.StubNet : 0; }

// The outer pin that macro pin number a stands for: input a - 1 when a <= the input count, else
// output a - input count - 1; nullptr when the macro has no such pin.
TBauteilPin* MacroPinFor(const TMakro& macro, int a) {
    const auto inputs = static_cast<int>(macro.Inputs.size());
    if (a < 1) return nullptr;
    if (a <= inputs) return macro.Inputs[static_cast<std::size_t>(a - 1)].get();
    const int j = a - inputs - 1;
    if (j >= static_cast<int>(macro.Outputs.size())) return nullptr;
    return macro.Outputs[static_cast<std::size_t>(j)].get();
}

// The board and every board inside it, each board before the boards of its macros, macros in
// list order.
void CollectBoards(TPlatine& board, std::vector<TPlatine*>& boards) {
    boards.push_back(&board);
    for (const auto& object : board.Objects) {
        if (TMakro* macro = AsMacro(object.get()); macro != nullptr && macro->InnerBoard() != nullptr) {
            CollectBoards(*macro->InnerBoard(), boards);
        }
    }
}

// Disjoint sets over the members of the nets, by member index (path halving). A set's root is
// its first member: a union hangs the later root below the earlier one, so every member's parent
// comes before it, and the numbering can name the sets in one walk front to back.
class TNetSets {
public:
    explicit TNetSets(std::size_t n) : parent_(n) {
        for (std::size_t i = 0; i < n; ++i) parent_[i] = static_cast<uint32_t>(i);
    }
    uint32_t Find(uint32_t i) {
        while (parent_[i] != i) {
            parent_[i] = parent_[parent_[i]];
            i = parent_[i];
        }
        return i;
    }
    void Unite(uint32_t a, uint32_t b) {
        a = Find(a);
        b = Find(b);
        if (a < b) parent_[b] = a;
        else if (b < a) parent_[a] = b;
    }
    // The net number of member i, walking i = 0, 1, 2, ... in order: the first member of a set
    // takes newNumber(), every other one its set's (kept in place of the parents already walked).
    template <class F>
    uint32_t NumberInOrder(uint32_t i, F&& newNumber) {
        const uint32_t parent = parent_[i];
        parent_[i] = parent == i ? newNumber() : parent_[parent];
        return parent_[i];
    }

private:
    std::vector<uint32_t> parent_;
};

// A board's members of the nets (its wire segments and pins' stub ends) and the box around their
// end points.
struct TBoardMembers {
    uint32_t First = 0;     // the index of the board's first member
    uint32_t Count = 0;
    std::size_t Segments = 0;
    int64_t MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
    bool HasPoint = false;

    void Take(int x, int y) {
        if (!HasPoint) {
            MinX = MaxX = x;
            MinY = MaxY = y;
            HasPoint = true;
            return;
        }
        MinX = std::min<int64_t>(MinX, x);
        MaxX = std::max<int64_t>(MaxX, x);
        MinY = std::min<int64_t>(MinY, y);
        MaxY = std::max<int64_t>(MaxY, y);
    }
    // The bits of a point's key: its place in the box, x above y, so that keys order as points.
    unsigned YBits() const { return static_cast<unsigned>(std::bit_width(static_cast<uint64_t>(MaxY - MinY))); }
    unsigned PointBits() const {
        return static_cast<unsigned>(std::bit_width(static_cast<uint64_t>(MaxX - MinX))) + YBits();
    }
    uint64_t PointKey(int x, int y) const {
        return (static_cast<uint64_t>(x - MinX) << YBits()) | static_cast<uint64_t>(y - MinY);
    }
};

// End points with their members, each as one whole number: the point's key above the member's
// place on its board. Used where the two fit 64 bits (boards of usual extent).
struct TPackedEnds {
    using TEnd = uint64_t;
    unsigned memberBits;
    TEnd Make(uint64_t key, uint32_t member) const { return (key << memberBits) | member; }
    uint64_t Key(TEnd end) const { return end >> memberBits; }
    uint32_t Member(TEnd end) const { return static_cast<uint32_t>(end & ((uint64_t{1} << memberBits) - 1)); }
    TEnd First(uint64_t key) const { return Make(key, 0); }
};

// The same for any board: key and member side by side.
struct TWideEnd {
    uint64_t key;
    uint32_t member;
    friend auto operator<=>(const TWideEnd&, const TWideEnd&) = default;
};
struct TWideEnds {
    using TEnd = TWideEnd;
    TEnd Make(uint64_t key, uint32_t member) const { return {key, member}; }
    uint64_t Key(TEnd end) const { return end.key; }
    uint32_t Member(TEnd end) const { return end.member; }
    TEnd First(uint64_t key) const { return {key, 0}; }
};

// Joins every two members of the sorted ends that share a point.
template <class TCodec>
void JoinEqualPoints(const TCodec& codec, const std::vector<typename TCodec::TEnd>& ends, uint32_t first,
                     TNetSets& sets) {
    for (std::size_t k = 1; k < ends.size(); ++k) {
        if (codec.Key(ends[k]) == codec.Key(ends[k - 1])) {
            sets.Unite(first + codec.Member(ends[k]), first + codec.Member(ends[k - 1]));
        }
    }
}

// Joins the members of one board where their end points coincide (a stub end is one point): the
// segments' ends sorted by place and joined where equal, then each stub end joined with a segment
// that ends on it; the stub ends on no segment's end sorted among themselves. Only the segments'
// ends and the loose stub ends are held, as whole numbers where they fit.
template <class TCodec>
void JoinBoard(const TPlatine& board, const TBoardMembers& members, const TCodec& codec, TNetSets& sets) {
    std::vector<typename TCodec::TEnd> ends;
    ends.reserve(members.Segments * 2);
    uint32_t member = 0;
    std::size_t walked = 0;
    for (const auto& object : board.Objects) {
        if ((walked++ & 1023) == 0) PrepareTick();
        if (const auto* s = dynamic_cast<const TSegment*>(object.get())) {
            ends.push_back(codec.Make(members.PointKey(s->X, s->Y), member));
            ends.push_back(codec.Make(members.PointKey(s->X2, s->Y2), member));
            ++member;
        } else if (auto* component = dynamic_cast<TIOBauteil*>(object.get())) {
            ForEachPinStub(*component, [&](const TPinStub&) { ++member; });
        }
    }
    std::sort(ends.begin(), ends.end());
    JoinEqualPoints(codec, ends, members.First, sets);

    std::vector<typename TCodec::TEnd> loose;
    member = 0;
    walked = 0;
    for (const auto& object : board.Objects) {
        if ((walked++ & 1023) == 0) PrepareTick();
        if (dynamic_cast<const TSegment*>(object.get()) != nullptr) {
            ++member;
        } else if (auto* component = dynamic_cast<TIOBauteil*>(object.get())) {
            ForEachPinStub(*component, [&](const TPinStub& stub) {
                const uint64_t key = members.PointKey(stub.Pin->StubX, stub.Pin->StubY);
                const auto at = std::lower_bound(ends.begin(), ends.end(), codec.First(key));
                if (at != ends.end() && codec.Key(*at) == key) {
                    sets.Unite(members.First + member, members.First + codec.Member(*at));
                } else {
                    loose.push_back(codec.Make(key, member));
                }
                ++member;
            });
        }
    }
    std::vector<typename TCodec::TEnd>().swap(ends);
    std::sort(loose.begin(), loose.end());
    JoinEqualPoints(codec, loose, members.First, sets);
}

void CollectInto(TPlatine& board, std::vector<TIOBauteil*>& out) {
    for (const auto& object : board.Objects) {
        if (TMakro* macro = AsMacro(object.get())) {
            if (macro->InnerBoard() != nullptr) CollectInto(*macro->InnerBoard(), out);
            continue;
        }
        if (IsMacroPin(object.get())) continue;
        if (auto* component = dynamic_cast<TIOBauteil*>(object.get())) out.push_back(component);
    }
}

// Net number -> driving output, from the root's collection.
std::vector<TBauteilPin*> NetDrivers(TPlatine& root) {
    std::vector<TBauteilPin*> drivers;
    for (TIOBauteil* component : CollectComponents(root)) {
        for (const auto& pin : component->Outputs) {
            const int n = StubNet(*pin);
            if (n <= 0) continue;
            if (static_cast<std::size_t>(n) >= drivers.size()) drivers.resize(static_cast<std::size_t>(n) + 1, nullptr);
            if (drivers[static_cast<std::size_t>(n)] == nullptr) drivers[static_cast<std::size_t>(n)] = pin.get();
        }
    }
    return drivers;
}

// Enters the first output of every net over the board's run list of components (a macro's inner
// board in its place, macro pins left out): the order of the preparation.
void EnterRunDrivers(const TPlatine& board, std::vector<TBauteilPin*>& drivers) {
    for (TIOBauteil* component : board.Components) {
        if (TMakro* macro = AsMacro(component)) {
            if (macro->InnerBoard() != nullptr) EnterRunDrivers(*macro->InnerBoard(), drivers);
            continue;
        }
        if (IsMacroPin(component)) continue;
        for (const auto& pin : component->Outputs) {
            const int n = StubNet(*pin);
            if (n <= 0) continue;
            if (static_cast<std::size_t>(n) >= drivers.size()) drivers.resize(static_cast<std::size_t>(n) + 1, nullptr);
            if (drivers[static_cast<std::size_t>(n)] == nullptr) drivers[static_cast<std::size_t>(n)] = pin.get();
        }
    }
}

TBauteilPin* DriverOf(const std::vector<TBauteilPin*>& drivers, int n) {
    if (n <= 0 || static_cast<std::size_t>(n) >= drivers.size()) return nullptr;
    return drivers[static_cast<std::size_t>(n)];
}

std::string PreparingCaption() {
    return ByLanguage("Schaltung vorbereiten... ", "Preparing... ", "Pr\xE9paration... ");
}

// Every input's Source from the drivers by net number; the macros' and macro pins' drivers too.
// Resolved again during a run (changed: the component whose pins changed), an input that keeps its
// driver is left as it is, and only the changed component's open inputs take the level they read
// until their first read.
void ResolveBoard(TPlatine& board, const std::vector<TBauteilPin*>& drivers, const TIOBauteil* changed = nullptr) {
    const bool again = g_resolvingInRun;
    if (!again) {
        std::string caption = PreparingCaption();
        if (board.OwnerMacro != nullptr) caption += board.OwnerMacro->MacroName;
        board.Hooks().ProgressCaption(caption);
    }

    // The numbering needs no list of the board's segments: none is kept through the run.
    std::vector<TSegment*>().swap(board.NetSegments);

    // Inputs of the components, and the macros' live-display drivers, with the progress bar.
    const std::size_t count = board.Objects.size();
    int shown = -1;
    for (std::size_t i = 0; i < count; ++i) {
        const int percent = static_cast<int>(std::nearbyint(static_cast<double>(i) / static_cast<double>(count) * 100.0));
        if (percent != shown && !again) {
            board.Hooks().ProgressPosition(percent);
            shown = percent;
        }
        PrepareTick();
        TBauteil* object = board.Objects[i].get();
        if (TMakro* macro = AsMacro(object)) {
            macro->InputDrivers.resize(macro->Inputs.size(), nullptr);
            macro->OutputDrivers.resize(macro->Outputs.size(), nullptr);
            for (std::size_t i = 0; i < macro->Inputs.size(); ++i) {
                macro->InputDrivers[i] = DriverOf(drivers, StubNet(*macro->Inputs[i]));
            }
            for (std::size_t j = 0; j < macro->Outputs.size(); ++j) {
                macro->OutputDrivers[j] = DriverOf(drivers, StubNet(*macro->Outputs[j]));
            }
            continue;
        }
        if (auto* macroPin = dynamic_cast<TBTPin*>(object)) {
            // A macro pin component's inputs get no source; the live display reads its stub ends' drivers.
            macroPin->StubDrivers.clear();
            for (const TIOBauteil::TPinList* pins : {&macroPin->Inputs, &macroPin->Outputs}) {
                for (const auto& pin : *pins) macroPin->StubDrivers.push_back(DriverOf(drivers, StubNet(*pin)));
            }
            continue;
        }
        if (auto* component = dynamic_cast<TIOBauteil*>(object)) {
            for (std::size_t i = 0; i < component->Inputs.size(); ++i) {
                TBauteilPin& pin = *component->Inputs[i];
                TBauteilPin* driver = DriverOf(drivers, StubNet(pin));
                if (again && pin.Source == driver && component != changed) continue;
                pin.Source = driver;
                // What an open input reads until the component's own reads say it.
                if (pin.Source == nullptr) pin.OpenReadHigh = component->OpenInputReadsHigh(static_cast<int>(i));
            }
        }
    }

    for (TMakro* macro : board.Macros) {
        if (macro->InnerBoard() != nullptr) ResolveBoard(*macro->InnerBoard(), drivers, changed);
    }
}

// The run's nets resolved again once a component's pins changed during the run: the same numbering,
// drivers, joined outputs and compact step as the run's preparation makes, over the same lists.
void ResolveNetsAgain(TPlatine& root, TIOBauteil& changed) {
    const TValueScope<bool> inRun(g_resolvingInRun, true);
    DropCompactRun(root);
    int counter = 0;
    NumberNets(root, counter);
    ResolveBoard(root, NetDrivers(root), &changed);
    BuildJoinedOutputs(root);
    BuildCompactRun(root);
}

// The server ended a conversation: every DDE client of the circuit that uses it is no longer
// connected (it retries during the run).
void MarkConversationClosed(TPlatine& root, platform::TDdeClientConv* conversation) {
    std::vector<TPlatine*> boards;
    CollectBoards(root, boards);
    for (TPlatine* board : boards) {
        for (const auto& object : board->Objects) {
            auto* client = dynamic_cast<TDdeClientLink*>(object.get());
            if (client != nullptr && client->Conversation() == conversation) client->MarkDisconnected();
        }
    }
}

// Links a DDE client through the conversation of its service and topic, made when the circuit has
// none yet.
void LinkDdeClient(TDdeClientLink& client, TPlatine& root) {
    const std::string service = client.DdeService();
    const std::string topic = client.DdeTopic();
    platform::TDdeClientConv* conversation = nullptr;
    for (const auto& existing : g_conversations) {
        if (existing->DdeService() == service && existing->DdeTopic() == topic) {
            conversation = existing.get();
            break;
        }
    }
    if (conversation == nullptr) {
        auto created = platform::CreateDdeClientConv();
        TPlatine* rootBoard = &root;
        created->OnClose = [rootBoard](platform::TDdeClientConv* closed) {
            if (!g_ignoreConversationClose) MarkConversationClosed(*rootBoard, closed);
        };
        conversation = created.get();
        g_conversations.push_back(std::move(created));
    }
    const bool connected = conversation->SetLink(service, topic);
    client.SetConversation(conversation, connected);
}

// The pieces of one component's preparation and start, in the run's order: the run's start takes
// each for every component of a board (with the nets numbered between the driver's preparation
// and the link), a restart inside the run takes all of them for one component.

// Its driver steps the circuit while it waits; the component (the object as a component, or null)
// prepares itself (no net is resolved yet at the run's start).
void PrepareComponentRun(TBauteil& object, TIOBauteil* component, TPlatine* root) {
    if (IsHardwareComponent(object)) SetDriverWaitCallback(object, [root] { Step(*root); });
    if (component != nullptr) component->PrepareRun();
}

// Its driver's preparation from its settings (a board's index, a library loaded).
void PrepareComponentDriver(TBauteil& object) {
    if (IsHardwareComponent(object)) DriverSimPrepare(object);
}

// A DDE client links through the circuit's conversations.
void LinkComponent(TBauteil& object, TPlatine& root) {
    if (auto* client = dynamic_cast<TDdeClientLink*>(&object)) LinkDdeClient(*client, root);
}

void SetUpBoardConversations(TPlatine& board, TPlatine& root) {
    for (const auto& object : board.Objects) LinkComponent(*object, root);
    for (const auto& object : board.Objects) {
        if (TMakro* macro = AsMacro(object.get()); macro != nullptr && macro->InnerBoard() != nullptr) {
            SetUpBoardConversations(*macro->InnerBoard(), root);
        }
    }
}

void StopBoard(TPlatine& board, std::exception_ptr& firstError) {
    for (std::size_t i = 0; i < board.Objects.size(); ++i) {
        TBauteil* object = board.Objects[i].get();
        if (auto* component = dynamic_cast<TIOBauteil*>(object)) {
            try {
                component->SimStop();
            } catch (...) {
                if (!firstError) firstError = std::current_exception();
            }
        }
        if (IsHardwareComponent(*object)) SetDriverWaitCallback(*object, {});
    }
    for (TMakro* macro : board.Macros) {
        if (macro->InnerBoard() != nullptr) StopBoard(*macro->InnerBoard(), firstError);
    }
}

}  // namespace

// ---- program-wide run state

bool FastMode() { return g_fastMode; }
void SetFastMode(bool fast) { g_fastMode = fast; }
int StepRate() { return g_stepRate; }
void SetStepRate(int rate) { g_stepRate = rate; }

void ProcessMessages() {
    if (g_processMessages) {
        g_processMessages();
    } else if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::processEvents();
    }
}

void SetProcessMessagesHook(std::function<void()> hook) { g_processMessages = std::move(hook); }

void SetLiveDisplayHooks(TLiveDisplayHooks hooks) { g_liveDisplay = std::move(hooks); }
void SetShownBoard(TPlatine* board) { g_shownBoard = board; }
TPlatine* ShownBoard() { return g_shownBoard; }

// ---- run preparation

// From this many objects on the main board a circuit counts as large.
constexpr std::size_t kManyObjects = 10000;

void PrepareSimulation(TPlatine& root) {
    TBoardHooks& hooks = root.Hooks();
    g_prepareItems = 0;
    hooks.ProgressPosition(0);
    hooks.ProgressCaption("Start...");
    hooks.ProgressShow();
    const TScopeExit closeProgress([&hooks] { hooks.ProgressClose(); });

    root.SelectAll(false);
    PrepareObjects(root);

    for (const auto& object : root.Objects) {
        if (auto* segment = dynamic_cast<TSegment*>(object.get())) {
            segment->NetNumber = 0;
        } else if (auto* component = dynamic_cast<TIOBauteil*>(object.get())) {
            ForEachPinStub(*component, [](const TPinStub& stub) { stub.Pin->StubNet = 0; });
        }
    }
    int counter = 0;
    NumberNets(root, counter);
    ResolveDrivers(root);
    SetUpDdeConversations(root);
    ClearJoinedOutputs(root);
    BuildJoinedOutputs(root);
    // From here to the run's stop, a component whose pins change has the nets resolved again.
    g_runPinsChanged = ResolveNetsAgain;
    root.NetsResolved = true;
    SimStartAll(root);
    BuildCompactRun(root);
    // The preparation's scratch lists and the lists it made to size leave free pages between the
    // objects of a large circuit: they go back to the system rather than stay with the run (a
    // walk over the heap's free blocks: for large circuits only).
    if (root.Objects.size() >= kManyObjects) platform::ReturnFreeHeapPages();
}

void PrepareObjects(TPlatine& board) {
    TPlatine* root = &RootOf(board);
    DropCompactRun(board);
    board.NetsResolved = false;

    // Nothing of the previous run's nets is left while the components prepare: a Source could
    // point to an output that was deleted or re-created since.
    std::size_t components = 0;
    for (const auto& object : board.Objects) {
        if (auto* segment = dynamic_cast<TSegment*>(object.get())) {
            segment->NetNumber = 0;
        } else if (auto* component = dynamic_cast<TIOBauteil*>(object.get())) {
            ++components;
            for (const auto& pin : component->Inputs) pin->Source = nullptr;
            ForEachPinStub(*component, [](const TPinStub& stub) { stub.Pin->StubNet = 0; });
            if (auto* macroPin = dynamic_cast<TBTPin*>(component)) macroPin->StubDrivers.clear();
        }
    }

    board.TickObjects.clear();
    board.Macros.clear();
    board.DropNetDriverTable();
    // The run list of components made to size at once (a list grown one entry at a time leaves
    // the copies it outgrew behind).
    std::vector<TIOBauteil*>().swap(board.Components);
    board.Components.reserve(components);

    for (std::size_t i = 0; i < board.Objects.size(); ++i) {
        PrepareTick();
        TBauteil* object = board.Objects[i].get();
        auto* component = dynamic_cast<TIOBauteil*>(object);
        if (component != nullptr) board.Components.push_back(component);
        PrepareComponentRun(*object, component, root);
        if (object->NeedsTick) board.TickObjects.push_back(object);
        if (TMakro* macro = AsMacro(object)) {
            board.Macros.push_back(macro);
            macro->InputDrivers.assign(macro->Inputs.size(), nullptr);
            macro->OutputDrivers.assign(macro->Outputs.size(), nullptr);
        }
        object->ShowLevels = root->ShowWireLevels;
        object->LevelsDirty = false;
    }
    // The board's lists hold what the run steps and paints, made to size: a list grown one entry
    // at a time keeps up to twice the room it needs, for the whole run.
    board.Objects.shrink_to_fit();
    board.Components.shrink_to_fit();
    board.TickObjects.shrink_to_fit();
    board.Macros.shrink_to_fit();

    for (std::size_t i = 0; i < board.Objects.size(); ++i) PrepareComponentDriver(*board.Objects[i]);

    for (TMakro* macro : board.Macros) {
        if (macro->InnerBoard() != nullptr) PrepareObjects(*macro->InnerBoard());
    }
}

void NumberNets(TPlatine& board, int& counter) {
    board.DropNetDriverTable();
    std::vector<TPlatine*> boards;
    CollectBoards(board, boards);

    // The stub ends a macro joins across its board's edge: the macro's own pins' and the input
    // stub ends of the macro pin components inside.
    std::vector<std::pair<TBauteilPin*, TBauteilPin*>> macroJoins;
    std::unordered_map<const TBauteilPin*, std::size_t> indexOf;
    for (TPlatine* b : boards) {
        for (const auto& object : b->Objects) {
            TMakro* macro = AsMacro(object.get());
            if (macro == nullptr || macro->InnerBoard() == nullptr) continue;
            for (const auto& inner : macro->InnerBoard()->Objects) {
                auto* pin = dynamic_cast<TBTPin*>(inner.get());
                if (pin == nullptr || pin->Inputs.empty()) continue;
                TBauteilPin* outer = MacroPinFor(*macro, pin->Number);
                if (outer == nullptr) continue;
                macroJoins.emplace_back(pin->Inputs[0].get(), outer);
                if (pin->Inputs[0]->HasStub) indexOf.emplace(pin->Inputs[0].get(), 0);
                if (outer->HasStub) indexOf.emplace(outer, 0);
            }
        }
    }

    // Every member of a net on every board: the wire segments and the pins' stub ends, boards and
    // members in numbering order (a component's stub ends follow it, inputs first). No list of
    // them is kept: every walk below goes over the boards' objects in this same order.
    std::vector<TBoardMembers> boardMembers(boards.size());
    uint64_t total = 0;
    for (std::size_t b = 0; b < boards.size(); ++b) {
        TBoardMembers& members = boardMembers[b];
        members.First = static_cast<uint32_t>(total);
        for (const auto& object : boards[b]->Objects) {
            if (const auto* segment = dynamic_cast<const TSegment*>(object.get())) {
                members.Take(segment->X, segment->Y);
                members.Take(segment->X2, segment->Y2);
                ++members.Segments;
                ++total;
            } else if (auto* component = dynamic_cast<TIOBauteil*>(object.get())) {
                ForEachPinStub(*component, [&](const TPinStub& stub) {
                    if (!indexOf.empty()) {
                        if (auto it = indexOf.find(stub.Pin); it != indexOf.end() && it->second == 0) {
                            it->second = total + 1;
                        }
                    }
                    members.Take(stub.Pin->StubX, stub.Pin->StubY);
                    ++total;
                });
            }
            // Member indexes are 32 bits (more members than that would not fit in memory anyway).
            if (total >= std::numeric_limits<uint32_t>::max()) {
                throw std::length_error(ByLanguage("Zu viele Netze in der Schaltung", "Too many nets in the circuit",
                                                   "Trop de r\xE9seaux dans le circuit"));
            }
        }
        members.Count = static_cast<uint32_t>(total - members.First);
    }

    TNetSets sets(total);
    for (std::size_t b = 0; b < boards.size(); ++b) {
        const TBoardMembers& members = boardMembers[b];
        if (members.Count == 0) continue;
        const auto memberBits = static_cast<unsigned>(std::bit_width(members.Count - 1));
        if (members.PointBits() + memberBits <= 64) {
            JoinBoard(*boards[b], members, TPackedEnds{memberBits}, sets);
        } else {
            JoinBoard(*boards[b], members, TWideEnds{}, sets);
        }
    }

    // A macro's pin joins the input stub end of the macro pin component of the same number inside.
    for (const auto& [inner, outer] : macroJoins) {
        auto in = indexOf.find(inner);
        auto out = indexOf.find(outer);
        if (in != indexOf.end() && out != indexOf.end() && in->second != 0 && out->second != 0) {
            sets.Unite(static_cast<uint32_t>(in->second - 1), static_cast<uint32_t>(out->second - 1));
        }
    }

    // The nets numbered in the order of their first members.
    const auto newNumber = [&counter]() -> uint32_t {
        // A segment holds net numbers up to kMaxNetNumber: a circuit with more nets is refused.
        if (counter >= TSegment::kMaxNetNumber) {
            throw std::length_error(ByLanguage("Zu viele Netze in der Schaltung", "Too many nets in the circuit",
                                               "Trop de r\xE9seaux dans le circuit"));
        }
        return static_cast<uint32_t>(++counter);
    };
    uint32_t member = 0;
    for (TPlatine* b : boards) {
        for (const auto& object : b->Objects) {
            if (auto* segment = dynamic_cast<TSegment*>(object.get())) {
                segment->NetNumber = static_cast<int>(sets.NumberInOrder(member++, newNumber));
            } else if (auto* component = dynamic_cast<TIOBauteil*>(object.get())) {
                ForEachPinStub(*component, [&](const TPinStub& stub) {
                    stub.Pin->StubNet = static_cast<int>(sets.NumberInOrder(member++, newNumber));
                });
            }
        }
    }
}

TBauteilPin* StubDriver(const TPinStub& stub) {
    if (stub.Component == nullptr || stub.Pin == nullptr || !stub.Pin->HasStub || stub.Index < 0) return nullptr;
    const auto i = static_cast<std::size_t>(stub.Index);
    if (auto* macro = dynamic_cast<const TMakro*>(stub.Component)) {
        const auto& drivers = stub.Input ? macro->InputDrivers : macro->OutputDrivers;
        return i < drivers.size() ? drivers[i] : nullptr;
    }
    if (auto* macroPin = dynamic_cast<const TBTPin*>(stub.Component)) {
        const std::size_t k = stub.Input ? i : macroPin->Inputs.size() + i;
        return k < macroPin->StubDrivers.size() ? macroPin->StubDrivers[k] : nullptr;
    }
    // An input reads its net's driver; the first output of a net (in collection order) drives it.
    if (stub.Input) return stub.Pin->Source;
    return stub.Pin->JoinedOutputs.empty() ? nullptr : stub.Pin->JoinedOutputs[0];
}

const std::vector<TBauteilPin*>& NetDriverTable(TPlatine& board) {
    TPlatine& root = RootOf(board);
    // Whoever asks for a net's driver reads its value next.
    BringPinsUpToDate(root);
    std::vector<TBauteilPin*>& table = root.NetDriverTable;
    if (table.empty()) {
        // Entry 0 (no net) is always there: an empty table is one not made yet.
        table.assign(1, nullptr);
        EnterRunDrivers(root, table);
        table.shrink_to_fit();
    }
    return table;
}

TBauteilPin* WireDriver(const TSegment& wire) {
    const int n = wire.NetNumber;
    if (n <= 0 || wire.Board == nullptr) return nullptr;
    return DriverOf(NetDriverTable(*wire.Board), n);
}

std::vector<TIOBauteil*> CollectComponents(TPlatine& root) {
    std::vector<TIOBauteil*> components;
    CollectInto(root, components);
    return components;
}

void ResolveDrivers(TPlatine& board) {
    DropCompactRun(RootOf(board));
    board.DropNetDriverTable();
    ResolveBoard(board, NetDrivers(RootOf(board)));
}

void SetUpDdeConversations(TPlatine& board) {
    const TValueScope<bool> ignoreClose(g_ignoreConversationClose, true);
    SetUpBoardConversations(board, RootOf(board));
}

void ClearJoinedOutputs(TPlatine& board) {
    DropCompactRun(RootOf(board));
    for (const auto& object : board.Objects) {
        if (IsMacroPin(object.get())) continue;
        auto* component = dynamic_cast<TIOBauteil*>(object.get());
        if (component == nullptr) continue;
        if (TMakro* macro = AsMacro(component); macro != nullptr && macro->InnerBoard() != nullptr) {
            ClearJoinedOutputs(*macro->InnerBoard());
        }
        for (const auto& pin : component->Outputs) pin->JoinedOutputs.clear();
    }
}

void BuildJoinedOutputs(TPlatine& root) {
    DropCompactRun(RootOf(root));
    const std::vector<TIOBauteil*> components = CollectComponents(root);
    // The outputs of every net in collection order, grouped by net number in one array.
    std::vector<std::size_t> firstOfNet;
    for (TIOBauteil* component : components) {
        for (const auto& pin : component->Outputs) {
            if (!pin->HasStub) continue;
            const auto n = static_cast<std::size_t>(std::max(StubNet(*pin), 0)) + 2;
            if (n >= firstOfNet.size()) firstOfNet.resize(n + 1, 0);
            ++firstOfNet[n];
        }
    }
    if (firstOfNet.empty()) return;
    for (std::size_t n = 2; n < firstOfNet.size(); ++n) firstOfNet[n] += firstOfNet[n - 1];
    // Now firstOfNet[net + 2] is where the net after it starts; filling moves firstOfNet[net + 1]
    // from the net's start to its end.
    std::vector<TBauteilPin*> outputs(firstOfNet.back());
    for (TIOBauteil* component : components) {
        for (const auto& pin : component->Outputs) {
            if (!pin->HasStub) continue;
            outputs[firstOfNet[static_cast<std::size_t>(std::max(StubNet(*pin), 0)) + 1]++] = pin.get();
        }
    }
    for (TIOBauteil* component : components) {
        for (const auto& pin : component->Outputs) {
            if (!pin->HasStub) continue;
            const auto net = static_cast<std::size_t>(std::max(StubNet(*pin), 0));
            const std::size_t first = firstOfNet[net];
            pin->JoinedOutputs.assign(outputs.data() + first, outputs.data() + firstOfNet[net + 1]);
        }
    }
}

// ---- starting, stepping, stopping

void SimStartAll(TPlatine& board) {
    for (std::size_t i = 0; i < board.Objects.size(); ++i) {
        if (auto* component = dynamic_cast<TIOBauteil*>(board.Objects[i].get())) component->SimStart();
    }
    for (std::size_t i = 0; i < board.Macros.size(); ++i) {
        if (TPlatine* inner = board.Macros[i]->InnerBoard()) SimStartAll(*inner);
    }
}

void SimStartEach(TPlatine& board, const std::function<void(TIOBauteil&, std::exception_ptr)>& failed) {
    for (std::size_t i = 0; i < board.Objects.size(); ++i) {
        auto* component = dynamic_cast<TIOBauteil*>(board.Objects[i].get());
        if (component == nullptr) continue;
        try {
            component->SimStart();
        } catch (...) {
            if (failed) failed(*component, std::current_exception());
        }
    }
    for (std::size_t i = 0; i < board.Macros.size(); ++i) {
        if (TPlatine* inner = board.Macros[i]->InnerBoard()) SimStartEach(*inner, failed);
    }
}

void PrepareAndStartComponent(TIOBauteil& component) {
    TPlatine* board = component.Board;
    if (board != nullptr) {
        TPlatine* root = &RootOf(*board);
        PrepareComponentRun(component, &component, root);
        PrepareComponentDriver(component);
        const TValueScope<bool> ignoreClose(g_ignoreConversationClose, true);
        LinkComponent(component, *root);
    }
    component.SimStart();
}

bool StartsAgainInTheRun(const TIOBauteil& component) {
    // A driver's device and a DDE client's link are made from the settings: they are made again.
    return IsHardwareComponent(component) || dynamic_cast<const TDdeClientLink*>(&component) != nullptr;
}

void RestartComponent(TIOBauteil& component) {
    // Any other component goes on in place and applies its new settings itself.
    if (!StartsAgainInTheRun(component)) {
        if (auto* change = dynamic_cast<TRunSettingsChange*>(&component)) change->SettingsChangedInRun();
        return;
    }
    std::exception_ptr stopError;
    try {
        component.SimStop();
    } catch (...) {
        stopError = std::current_exception();
    }
    PrepareAndStartComponent(component);
    if (stopError) std::rethrow_exception(stopError);
}

void Step(TPlatine& board) {
    TPlatine& root = RootOf(board);
    if (&root == &board) ++board.StepCounter;
    // Indexes, not iterators: a component may let messages through (a driver that waits), and
    // nothing it does then may leave this loop on a stale iterator.
    // A program dropped during its step (by a component that lets messages through) lives on
    // until the step has ended.
    if (const TCompactStep* program = board.CompactProgram.get();
        program != nullptr && program->ComponentCount == board.Components.size()) {
        RunCompactStep(board, *program);
    } else {
        for (std::size_t i = 0; i < board.Components.size(); ++i) board.Components[i]->Calculate();
    }
    for (std::size_t i = 0; i < board.Macros.size(); ++i) {
        if (TPlatine* inner = board.Macros[i]->InnerBoard()) Step(*inner);
    }
    // A caller stepping the board itself reads the pins next; the run leaves them to its readers.
    if (&root == &board && !TPinsLeftToReaders::Held()) BringPinsUpToDate(root);
    // Live display from the step, about 57 times a second above 60 steps per second.
    if (&board == g_shownBoard && g_stepRate > 60) {
        const int k = g_stepRate / 57;
        if (root.StepCounter % k == 0) {
            BringPinsUpToDate(root);
            if (root.ShowWireLevels && g_liveDisplay.DrawWireStates) g_liveDisplay.DrawWireStates(board);
            if (root.ShowComponentStates && g_liveDisplay.DrawLiveStates) g_liveDisplay.DrawLiveStates(board);
        }
    }
}

void RefreshDisplays(TPlatine& board) {
    // The refresh and everything after it (the live display, the wire hint) read the pins.
    BringPinsUpToDate(board);
    for (std::size_t i = 0; i < board.TickObjects.size(); ++i) board.TickObjects[i]->TimerTick();
    for (std::size_t i = 0; i < board.Macros.size(); ++i) {
        if (TPlatine* inner = board.Macros[i]->InnerBoard()) RefreshDisplays(*inner);
    }
    if (&board == g_shownBoard) {
        const TPlatine& root = RootOf(board);
        if (root.ShowWireLevels && g_liveDisplay.DrawWireStates) g_liveDisplay.DrawWireStates(board);
        if (root.ShowComponentStates && g_liveDisplay.DrawLiveStates) g_liveDisplay.DrawLiveStates(board);
    }
}

void SimStopAll(TPlatine& board) {
    std::exception_ptr firstError;
    DropCompactRun(board);
    board.NetsResolved = false;
    StopBoard(board, firstError);
    // Once every board has stopped (a DDE client on a later board still detaches from its
    // conversation in its SimStop).
    FreeConversations();
    if (firstError) std::rethrow_exception(firstError);
}

// ---- DDE conversations

std::size_t DdeConversationCount() { return g_conversations.size(); }

TDdeConnecting::TDdeConnecting() : previous_(g_ignoreConversationClose) { g_ignoreConversationClose = true; }

TDdeConnecting::~TDdeConnecting() { g_ignoreConversationClose = previous_; }

void FreeConversations() {
    for (auto& conversation : g_conversations) conversation->OnClose = nullptr;
    g_conversations.clear();
}

}  // namespace nemrix
