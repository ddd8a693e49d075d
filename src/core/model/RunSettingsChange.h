#pragma once
// A component whose settings a window of the run changed (core/run/RunWindow.h) goes on from the
// state its run gave it: outputs, edge and last-value memories, file positions, counts, open files
// and links stay, and it reads its new settings in its next step, as every step does. A component
// that works something out from its settings once, at the run's start (a file it reads, a value it
// puts out, a device it opens, a sound it names), has this too and applies there just what the new
// settings mean; nothing else of its run's start is done again. The same holds for a dialog that
// left the record as it was but did something the record does not show (ChangedBesideTheRecord).

namespace nemrix {

class TRunSettingsChange {
public:
    virtual ~TRunSettingsChange() = default;
    // Called once when the window closes, after the dialog changed the component's record.
    virtual void SettingsChangedInRun() = 0;
    // Whether the dialog just closed did something that its record does not show and that the run
    // must take up as a changed setting (a library loaded anew from the file it names). Such a
    // component is treated as one whose record changed.
    virtual bool ChangedBesideTheRecord() const { return false; }
};

}  // namespace nemrix
