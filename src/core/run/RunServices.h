#pragma once
// What the run asks of the hardware framework, which lies above the core: the drivers hosted by
// hardware components (wait callback, run preparation, connection settings, type tags) and the
// shared TCP registries. The hardware framework installs these hooks at start-up; until it does
// (and in tests that leave them empty) the null forms apply: no object is a hardware component
// and the registries have nothing to switch.
#include <functional>
#include <string>

namespace nemrix {

class TBauteil;
class TIniFile;

struct THardwareRunHooks {
    // True when the object is a hardware component (it hosts a driver).
    std::function<bool(const TBauteil& object)> IsHardwareComponent;
    // Gives the component's driver and every sub-port of it the wait callback; an empty callback
    // clears it. A driver that waits inside its own step calls it to keep the circuit stepping.
    std::function<void(TBauteil& component, const std::function<void()>& callback)> SetWaitCallback;
    // The driver's SimPrepare (run preparation, before any component is started).
    std::function<void(TBauteil& component)> SimPrepare;
    // The driver's connection settings in one section of a hardware settings INI file.
    std::function<void(TBauteil& component, TIniFile& ini, const std::string& section)> WriteSettings;
    std::function<void(TBauteil& component, TIniFile& ini, const std::string& section)> ReadSettings;
    // The type tag the component would carry in the given language (0 German, 1 English,
    // 2 French); empty when the same as now.
    std::function<std::string(TBauteil& component, int language)> TypeTagInLanguage;
    // A run is about to be prepared (the drivers' once-per-run notices are armed again).
    std::function<void()> RunStarting;
    // The running flag or the fast mode changed (drivers keep their own copies).
    std::function<void(bool running, bool fastMode)> RunStateChanged;
};

void SetHardwareRunHooks(THardwareRunHooks hooks);
const THardwareRunHooks& HardwareRunHooks();

// Null-safe calls of the hooks.
bool IsHardwareComponent(const TBauteil& object);
void SetDriverWaitCallback(TBauteil& component, const std::function<void()>& callback);
void DriverSimPrepare(TBauteil& component);

// The components of a running circuit stopped and started again around a window of the run (the
// configuration and the hardware window): no new run begins, so what the drivers say once per run
// is not said again. RunRestarting is true while a TRunRestart lives.
bool RunRestarting();
class TRunRestart {
public:
    TRunRestart();
    ~TRunRestart();
    TRunRestart(const TRunRestart&) = delete;
    TRunRestart& operator=(const TRunRestart&) = delete;

private:
    bool previous_;
};

// A window of the running circuit is open (TRunWindow, RunWindow.h): when it closes it starts
// again every component whose settings it changed, so a driver applying a new setting meanwhile
// leaves its device to that start (one open per restart).
bool RunWindowOpen();
void SetRunWindowOpen(bool open);

// A record written to tell whether a window changed a component's settings: the values the run
// keeps in a driver's pins and what a driver works out from a pin's settings at the run's start
// (TPin::RunOptions) are left out (written as 0), so a value that arrived meanwhile, or a start's
// work copied into a driver's pin table again, is no change. Set around such a record only (a TValueScope over the two).
bool RecordingSettingsOnly();
void SetRecordingSettingsOnly(bool on);

// A driver's word to the user during a run (a device or peer that does not answer): the run
// shows the latest one in the status line at its next status update, in place of the step rate
// for a few updates. Taking it empties it.
void PostRunNotice(const std::string& text);
std::string TakeRunNotice();
// "<device>: keine Antwort von <where>" in the program's language.
std::string NoAnswerNotice(const std::string& device, const std::string& where);
// "<device>: <where> antwortet wieder" in the program's language.
std::string AnswersAgainNotice(const std::string& device, const std::string& where);

// The four TCP registries (channel servers and clients, raw servers and clients).
struct TTcpRegistryHooks {
    std::function<void(bool active)> SetServersActive;      // every TCP channel server
    std::function<void(bool active)> SetPureServersActive;  // every raw TCP server
    // Empty a registry; the entries are freed.
    std::function<void()> ClearServers;
    std::function<void()> ClearClients;
    std::function<void()> ClearPureServers;
    std::function<void()> ClearPureClients;
};

void SetTcpRegistryHooks(TTcpRegistryHooks hooks);
const TTcpRegistryHooks& TcpRegistryHooks();

// Run start: the channel servers and the raw servers start listening.
void StartTcpServers();
// Run stop: raw servers stop and their list is emptied, the raw client list is emptied, the channel
// servers stop and their list is emptied, the channel client list is emptied.
void CloseTcpRegistries();

}  // namespace nemrix
