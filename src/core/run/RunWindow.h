#pragma once
// A window of a running circuit (the configuration and the hardware window): it may change the
// settings of any component, and the run goes on behind it. A component whose stored record the
// window leaves byte for byte as it was is not touched: its files, links, devices and counts go on
// as the run made them. One whose record the window changed (a dialog of the component that the
// window opened, or a driver's settings: the hardware components' records are compared as the
// window opened and closed), or whose dialog did what its record does not show (a user library
// loaded anew from the same file, TRunSettingsChange::ChangedBesideTheRecord), takes its new
// settings: a driver, whose device and connections its
// settings make, and a DDE client, whose link they make, stop and start again as a restart inside
// the run (RunRestarting) when the window closes; any other component goes on from the state its
// run gave it and applies just what its new settings mean (core/model/RunSettingsChange.h) as its
// dialog closes, since the run steps it with them while the window stays open. A
// component whose dialog reaches its device itself (SetDialogUsesDeviceHook) is stopped before
// that dialog and started again with the others. A run that ended while the window was open has
// stopped every component: a setting changed afterwards is only stored, and nothing starts again.
#include <QByteArray>
#include <exception>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace nemrix {

class TIOBauteil;
class TPlatine;

// One component's preparation and start, the same the run's start gives each of its components
// (Netze.cpp, beside the preparation, whose pieces it takes): its driver's wait steps the circuit,
// its PrepareRun, its driver's SimPrepare (what the driver works out from its settings), a DDE
// client's link through the circuit's conversations, its SimStart. The nets stay as the run's
// start resolved them, but for a component whose pins changed: the run resolves them again as the
// pins change (PrepareSimulation, Netze.h).
void PrepareAndStartComponent(TIOBauteil& component);
// One component of a running circuit whose settings changed: a driver or a DDE client stopped,
// prepared and started again as above, any other one told (TRunSettingsChange) and left running;
// every other component goes on untouched. An error of the stop is rethrown after the start, one of
// the preparation or the start at once.
void RestartComponent(TIOBauteil& component);
// Whether RestartComponent stops and starts the component again: a driver or a DDE client.
bool StartsAgainInTheRun(const TIOBauteil& component);

// Whether the component's property dialog reaches its device itself; the hardware framework
// installs the answer for its drivers. Without a hook no dialog does.
void SetDialogUsesDeviceHook(std::function<bool(const TIOBauteil& component)> hook);

class TRunWindow {
public:
    explicit TRunWindow(TPlatine& root);
    ~TRunWindow();
    TRunWindow(const TRunWindow&) = delete;
    TRunWindow& operator=(const TRunWindow&) = delete;

    // Runs a dialog of one component (the configuration window's) and notes the component when
    // the dialog changed its record.
    void Dialog(TIOBauteil& component, const std::function<void()>& dialog);
    // Starts again every component noted (in the circuit's order, each in a guard of its own; one
    // whose stop or start fails goes to `failed` with its error) and returns how many. Components
    // gone from the circuit meanwhile are left out.
    using TFailed = std::function<void(TIOBauteil& component, std::exception_ptr error)>;
    int Finish(const TFailed& failed);

    // The record of a component as a project stores it, less the values the run keeps in a
    // driver's pins (RecordingSettingsOnly): what tells whether its settings changed.
    static QByteArray Record(TIOBauteil& component);

private:
    void Note(TIOBauteil& component);
    // The run the window opened in goes on: a run that ended meanwhile (a simulation stop while a
    // dialog was open) has stopped every component, and a setting confirmed after it is only stored.
    bool RunOn() const;

    TPlatine& root_;
    std::unordered_map<TIOBauteil*, QByteArray> hardware_;  // the drivers' records as the window opened
    std::vector<TIOBauteil*> noted_;
    std::vector<TIOBauteil*> applied_;  // noted ones whose new settings took effect as the dialog closed
    std::vector<std::pair<TIOBauteil*, std::exception_ptr>> stopErrors_;  // the stops before a dialog
    bool outerWindowOpen_;  // RunWindowOpen as the window opened
};

}  // namespace nemrix
