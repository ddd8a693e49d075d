#pragma once
// What a component class relies on by position: the fewest pins a side that its step, drawing or
// pin names read by their index. A class with such needs states them where it is registered
// (SetNeededPins); the board and palette readers refuse a record that leaves a component fewer
// (CheckReadPins), so that no file can hand a run a component without the pins it reads.
namespace nemrix {

class TClassInfo;
class TIOBauteil;

struct TPinCounts {
    int Inputs = 0;
    int Outputs = 0;
};

// The needs of a component in the state it holds, for classes whose needs follow a setting.
using TPinNeeds = TPinCounts (*)(const TIOBauteil& component);

void SetNeededPins(const TClassInfo& cls, TPinCounts counts);
void SetNeededPins(const TClassInfo& cls, TPinNeeds needs);
// The needs stated for the component's class or, failing that, its nearest ancestor; none: zero.
TPinCounts NeededPins(const TIOBauteil& component);
// After a record was read: throws the reader's "Ungültiger Eigenschaftswert" when a side has
// fewer pins than NeededPins.
void CheckReadPins(const TIOBauteil& component);

}  // namespace nemrix
