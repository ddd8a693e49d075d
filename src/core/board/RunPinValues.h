#pragma once
// What the board asks of the run before pins leave it, and once a component's pins have changed. A run may keep the values of some outputs
// apart from their pins between two looks at them (core/run's compact step); before components
// leave a board's run lists or a component's pins change, the board has the run write those values
// into the pins while they are all still there.
namespace nemrix {

class TPlatine;
class TIOBauteil;

// Set by the run once it keeps values apart (nullptr: nothing to do); called with the main board.
extern void (*g_bringRunPinsUpToDate)(TPlatine& root);
// Set by the run: called with the main board and the component once the component's pins have
// changed while the run's nets are resolved (TPlatine::NetsResolved); the run resolves its nets
// again.
extern void (*g_runPinsChanged)(TPlatine& root, TIOBauteil& component);

}  // namespace nemrix
