#include "core/run/RunServices.h"

#include <utility>

namespace nemrix {

namespace {
THardwareRunHooks g_hardware;
TTcpRegistryHooks g_tcp;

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

void SetTcpRegistryHooks(TTcpRegistryHooks hooks) { g_tcp = std::move(hooks); }
const TTcpRegistryHooks& TcpRegistryHooks() { return g_tcp; }

void StartTcpServers() {
    CallIfSet(g_tcp.SetServersActive, true);
    CallIfSet(g_tcp.SetPureServersActive, true);
}

void CloseTcpRegistries() {
    CallIfSet(g_tcp.SetPureServersActive, false);
    CallIfSet(g_tcp.ClearPureServers);
    CallIfSet(g_tcp.ClearPureClients);
    CallIfSet(g_tcp.SetServersActive, false);
    CallIfSet(g_tcp.ClearServers);
    CallIfSet(g_tcp.ClearClients);
}

}  // namespace nemrix
