#pragma once
// The kit's start-up and shut-down: the units that keep kit-wide objects (application object,
// container, theme manager, face states, LED pattern ...) register their work here, and the
// program starts the kit once before its first window and stops it after the last one.
#include <exception>
#include <functional>

namespace nemrix {

// The kit units with start-up or shut-down work, in the order they start. They stop in reverse.
enum class KitUnit {
    Glyph,             // glyph cache reference cleared; its global strings released
    SystemQuery,       // platform detection
    XPThemeManager,    // the global theme manager
    Class,             // theme library, then the kit's application object
    Cont,              // the global container
    CFCSettingObject,  // streaming classes of the face settings
    FaceState,         // the list of face states
    FolderBrowse,      // folder-browse dialog: releases what it loaded
    LED,               // the LED painter's pattern bitmap
    Count
};

using KitUnitProc = std::function<void()>;

// Registers a unit's start-up and shut-down work (either may be empty). Registering a unit again
// replaces its entry. Register before StartKit; while the kit runs registering throws.
void RegisterKitUnit(KitUnit unit, KitUnitProc startup, KitUnitProc shutdown);

// Runs every registered start-up in unit order. Counted: only the first call works, the others
// only count. When a start-up throws, the units already started are shut down and it rethrows.
void StartKit();
// The last call matching StartKit runs the shut-downs of the started units in reverse order.
void StopKit();
bool KitStarted();

// Starts the kit for its own lifetime.
class KitScope {
public:
    KitScope() { StartKit(); }
    ~KitScope() { StopKit(); }
    KitScope(const KitScope&) = delete;
    KitScope& operator=(const KitScope&) = delete;
};

// The program's standard report of an exception that escaped an event handler (a timer's or a
// control's). The program installs its own (a message box); the default writes a warning.
using ApplicationExceptionHandler = std::function<void(std::exception_ptr)>;
void SetApplicationExceptionHandler(ApplicationExceptionHandler handler);
void HandleApplicationException(std::exception_ptr error);

}  // namespace nemrix
