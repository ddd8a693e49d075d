/*
 * Keeps the program-wide state a run shares with drivers and windows: two hook tables, three flags
 * and one pending notice. Installing a table replaces the whole previous one, so a hook left empty
 * in the new table is gone. The wrappers look the hook up at each call, so they follow a later
 * installation.
 */
#include "core/run/RunServices.h"

#include <utility>

#include "core/text/Translator.h"

namespace nemrix {

namespace {
THardwareRunHooks g_hardware;
TTcpRegistryHooks g_tcp;

// Calling an empty std::function throws std::bad_function_call; the test makes an uninstalled hook
// a no-op instead.
template <class F, class... Args>
void CallIfSet(const F& f, Args&&... args) {
    if (f) f(std::forward<Args>(args)...);
}
}  // namespace

void SetHardwareRunHooks(THardwareRunHooks hooks) { g_hardware = std::move(hooks); }
const THardwareRunHooks& HardwareRunHooks() { return g_hardware; }

bool IsHardwareComponent(const TBauteil& object) {
    return g_hardware.IsHardwareComponent && g_hardware.IsHardwareComponent(object);
}

void SetDriverWaitCallback(TBauteil& component, const std::function<void()>& callback) {
    CallIfSet(g_hardware.SetWaitCallback, component, callback);
}

void DriverSimPrepare(TBauteil& component) { CallIfSet(g_hardware.SimPrepare, component); }

namespace {
bool g_restarting = false;
}  // namespace

bool RunRestarting() { return g_restarting; }
// Saving the old value lets guards nest: the outer one saves false, the inner one true, so the
// inner destructor leaves the flag true and the outer one clears it.
TRunRestart::TRunRestart() : previous_(std::exchange(g_restarting, true)) {}
TRunRestart::~TRunRestart() { g_restarting = previous_; }

namespace {
bool g_runWindowOpen = false;
}  // namespace

bool RunWindowOpen() { return g_runWindowOpen; }
void SetRunWindowOpen(bool open) { g_runWindowOpen = open; }

namespace {
bool g_settingsOnly = false;
}  // namespace

bool RecordingSettingsOnly() { return g_settingsOnly; }
void SetRecordingSettingsOnly(bool on) { g_settingsOnly = on; }

namespace {
std::string& PendingRunNotice() {
    static std::string notice;
    return notice;
}
}  // namespace

void PostRunNotice(const std::string& text) { PendingRunNotice() = text; }
// Reading and emptying are one step, so a second take without a new post returns an empty string.
std::string TakeRunNotice() { return std::exchange(PendingRunNotice(), std::string()); }

std::string NoAnswerNotice(const std::string& device, const std::string& where) {
    // \xE9 is the single Windows-1252 byte for é.
    return device + ByLanguage(": keine Antwort von ", ": no answer from ", " : pas de r\xE9ponse de ") + where;
}

std::string AnswersAgainNotice(const std::string& device, const std::string& where) {
    return device + ByLanguage(": ", ": ", " : ") + where +
           ByLanguage(" antwortet wieder", " answers again", " r\xE9pond de nouveau");
}

void SetTcpRegistryHooks(TTcpRegistryHooks hooks) { g_tcp = std::move(hooks); }
const TTcpRegistryHooks& TcpRegistryHooks() { return g_tcp; }

void StartTcpServers() {
    CallIfSet(g_tcp.SetServersActive, true);
    CallIfSet(g_tcp.SetPureServersActive, true);
}

void CloseTcpRegistries() {
    // Switching off comes before clearing, since clearing frees the entries and leaves no server
    // to switch.
    CallIfSet(g_tcp.SetPureServersActive, false);
    CallIfSet(g_tcp.ClearPureServers);
    CallIfSet(g_tcp.ClearPureClients);
    CallIfSet(g_tcp.SetServersActive, false);
    CallIfSet(g_tcp.ClearServers);
    CallIfSet(g_tcp.ClearClients);
}

}  // namespace nemrix
