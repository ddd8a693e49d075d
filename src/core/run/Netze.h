#pragma once
// The board's run operations: turning the drawing into an executable circuit before a run (net
// numbers, the driving output of every net, every input's Source, the joined outputs of shared
// nets, DDE conversations, driver wait callbacks), the board step, the display refresh, and
// starting and stopping every component.
//
// Nets: wire segments and pins' stub ends whose end points coincide form one net; a wire that
// merely crosses another does not join it. A macro's pin joins the net of the macro pin component
// (TBTPin) of the same number on the macro's inner board. Net numbers are unique across the
// whole circuit. The driving output of a net is the first output, over the components collected
// from the main board in list order (a macro contributing its inner board's components in its
// place, macro pins left out) and each component's outputs in index order, whose stub lies on the
// net. Preparation sets no output value: outputs keep the values of the previous run until their
// components write them.
//
// Everything here runs in the GUI thread. The preparation lets the program process its messages
// every little while (ProcessMessages), so the progress window stays live; the caller must have
// locked the editing interface before.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nemrix {

class TPlatine;
class TBauteil;
class TIOBauteil;
class TBauteilPin;
class TSegment;
struct TPinStub;
class TMakro;

// ---- program-wide run state (GUI thread)

// "Fast" mode of the run control (drivers read it: no sleeping while they wait).
bool FastMode();
void SetFastMode(bool fast);
// The number of steps counted in the last full second; 0 at the start of a run.
int StepRate();
void SetStepRate(int rate);

// ---- message processing and the live display

// Lets the program process its pending messages (QCoreApplication::processEvents unless a hook
// is installed; tests record the calls).
void ProcessMessages();
void SetProcessMessagesHook(std::function<void()> hook);

// The board shown in the editor, and the live display of wire levels and component states that
// the view draws on it. Without hooks nothing is drawn.
struct TLiveDisplayHooks {
    std::function<void(TPlatine& board)> DrawWireStates;
    std::function<void(TPlatine& board)> DrawLiveStates;
};
void SetLiveDisplayHooks(TLiveDisplayHooks hooks);
void SetShownBoard(TPlatine* board);
TPlatine* ShownBoard();

// ---- run preparation

// The whole preparation, on the main board: PrepareObjects, NumberNets, ResolveDrivers,
// SetUpDdeConversations, ClearJoinedOutputs, BuildJoinedOutputs, SimStartAll. From the nets'
// resolution to SimStopAll the main board's NetsResolved is set: a component whose pins change
// meanwhile (a window of the run) has the run number the nets, resolve the drivers, join the
// outputs and build the compact step again as here, without letting messages through, so that
// every wire on the component joins its pins from the next step and nothing keeps a pin removed;
// an input whose driver stays is left as it is.
void PrepareSimulation(TPlatine& root);

// Fills the board's run lists (Components, TickObjects, Macros), sets every segment's
// NetNumber and every stub end's net to 0, clears every input's Source, gives the hardware
// components' drivers the root board's step as wait callback and calls every component's
// PrepareRun and every driver's SimPrepare; then the same on every macro's inner board. No net
// is resolved while PrepareRun runs. A driver or a DDE client started again inside the run takes
// the same pieces (PrepareAndStartComponent, RunWindow.h).
void PrepareObjects(TPlatine& board);
// Numbers the nets of the board and of every board inside it (each segment's NetNumber, each stub
// end's StubNet); counter is the last number used and is raised for every new net. The members
// of the nets are numbered board by board in list order, a component's stub ends after it.
void NumberNets(TPlatine& board, int& counter);
// The output driving the net of a stub end in the run resolved last (what the live display and
// the wire hint show for it), or nullptr: an input's Source, the first of an output's joined
// outputs, a macro's Input/OutputDrivers, a macro pin component's StubDrivers.
TBauteilPin* StubDriver(const TPinStub& stub);
// The output driving the net of a wire in the run resolved last (what the live display and the
// wire hint show for it), or nullptr: a wire not numbered in that run (drawn since) or on a net
// that no output drives.
TBauteilPin* WireDriver(const TSegment& wire);
// The output driving each net of the run resolved last, by net number (entry 0: none), kept on the
// main board of the given board (TPlatine::NetDriverTable) and made there when first asked for:
// over the run's lists of components, which keep the order of the preparation, so that an edit
// during the run (objects brought to the front or sent to the back, wires drawn) changes no net's
// driver. Removing components or changing their pins drops it; it is made again from what is left.
const std::vector<TBauteilPin*>& NetDriverTable(TPlatine& board);
// The components in net-driver order: a macro contributes, in its place, the collection of its
// inner board; macro pins are left out.
std::vector<TIOBauteil*> CollectComponents(TPlatine& root);
// Every input's Source, every macro's InputDrivers / OutputDrivers and every macro pin
// component's StubDrivers, recursively; the wires' drivers are then looked up by net number.
void ResolveDrivers(TPlatine& board);
// Connects every DDE client component (recursively) through the shared conversations.
void SetUpDdeConversations(TPlatine& board);
// Empties every output's JoinedOutputs (macro pins left out), recursively.
void ClearJoinedOutputs(TPlatine& board);
// Every output lists all outputs of its net in CollectComponents order, itself included.
void BuildJoinedOutputs(TPlatine& root);

// ---- starting, stepping, stopping

// SimStart of every component of Objects in order, then SimStartAll of every macro's inner board.
void SimStartAll(TPlatine& board);
// The same start, each component in a guard of its own (components stopped for a while during a
// run start again): one whose start fails is handed to failed with its error, and the others
// still start.
void SimStartEach(TPlatine& board, const std::function<void(TIOBauteil&, std::exception_ptr)>& failed);
// One step: Calculate of every component in Components order (a value written by a component is
// seen by every later one in the same step), then the inner boards of the macros in Macros order.
// The root board counts its steps in StepCounter.
void Step(TPlatine& board);
// The 50 ms display refresh: TimerTick of every TickObjects entry, the macros' inner boards, then
// the live display when the board is the one shown.
void RefreshDisplays(TPlatine& board);
// SimStop of every component and clearing of the drivers' wait callbacks, recursively; at the end
// every DDE conversation is freed. Every component is stopped even when one of them throws; the
// first error is rethrown afterwards.
void SimStopAll(TPlatine& board);

// ---- DDE conversations of the run

// The conversations created at preparation (shared by the DDE clients with the same service and
// topic); freed by SimStopAll.
std::size_t DdeConversationCount();
void FreeConversations();

// The connecting mark: while one is held, the board ignores conversation-closed notices (a client
// that links its conversation again during the run holds one).
class TDdeConnecting {
public:
    TDdeConnecting();
    ~TDdeConnecting();
    TDdeConnecting(const TDdeConnecting&) = delete;
    TDdeConnecting& operator=(const TDdeConnecting&) = delete;

private:
    bool previous_;
};

}  // namespace nemrix
