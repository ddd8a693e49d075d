/*
 * Runs the registered start-ups in the order of KitUnit and the shut-downs backwards, counting
 * starts so that only the outermost pair does the work. StartKit marks each unit it has passed,
 * and those marks decide what is shut down. An exception from a shut-down goes to the
 * application's handler, one from a start-up to the caller.
 */
#include "uikit/KitStartup.h"

#include <QtGlobal>

#include <array>
#include <mutex>
#include <stdexcept>

namespace nemrix {

namespace {

struct UnitEntry {
    KitUnitProc startup;
    KitUnitProc shutdown;
    bool started = false;
};

struct Registry {
    std::array<UnitEntry, size_t(KitUnit::Count)> units;
    int startCount = 0;
};

Registry& GetRegistry() {
    // Built on first use, so a registration made during static initialisation finds it ready.
    static Registry registry;
    return registry;
}

void ShutDownStarted(Registry& reg) {
    // Tests i, then decrements it: nine units run from 8 down to 0.
    for (size_t i = reg.units.size(); i-- > 0;) {
        UnitEntry& unit = reg.units[i];
        if (!unit.started) continue;
        unit.started = false;
        if (unit.shutdown) {
            try {
                unit.shutdown();
            } catch (...) {
                HandleApplicationException(std::current_exception());  // the others still stop
            }
        }
    }
}

std::mutex g_handlerMutex;
ApplicationExceptionHandler g_handler;

}  // namespace

void RegisterKitUnit(KitUnit unit, KitUnitProc startup, KitUnitProc shutdown) {
    Registry& reg = GetRegistry();
    if (unit >= KitUnit::Count) throw std::out_of_range("Unknown kit unit");
    if (reg.startCount > 0) throw std::logic_error("Kit units must be registered before the kit starts");
    reg.units[size_t(unit)] = UnitEntry{std::move(startup), std::move(shutdown), false};
}

void StartKit() {
    Registry& reg = GetRegistry();
    if (reg.startCount++ > 0) return;
    try {
        for (UnitEntry& unit : reg.units) {
            if (unit.startup) unit.startup();
            // Set only after the start-up has returned, so a unit that threw is not shut down; a
            // unit without start-up work is marked too and still gets its shut-down.
            unit.started = true;
        }
    } catch (...) {
        ShutDownStarted(reg);
        reg.startCount = 0;
        throw;
    }
}

void StopKit() {
    Registry& reg = GetRegistry();
    if (reg.startCount == 0) return;
    if (--reg.startCount > 0) return;
    ShutDownStarted(reg);
}

bool KitStarted() { return GetRegistry().startCount > 0; }

void SetApplicationExceptionHandler(ApplicationExceptionHandler handler) {
    std::lock_guard<std::mutex> lock(g_handlerMutex);
    g_handler = std::move(handler);
}

void HandleApplicationException(std::exception_ptr error) {
    if (!error) return;
    ApplicationExceptionHandler handler;
    {
        std::lock_guard<std::mutex> lock(g_handlerMutex);
        // The handler runs from a copy outside the lock, so it may install another handler without
        // blocking on the mutex.
        handler = g_handler;
    }
    if (handler) {
        handler(error);
        return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        qWarning("Unhandled exception: %s", e.what());
    } catch (...) {
        qWarning("Unhandled exception of unknown type");
    }
}

}  // namespace nemrix
