/*
 * Holds the library-loading flag and the repaint handler behind accessor functions.
 */
#include "core/model/Globals.h"

#include <utility>

namespace nemrix {

namespace {
bool gLibraryLoading = false;

TRepaintObjectHook& RepaintHook() {
    static TRepaintObjectHook hook;
    return hook;
}
}  // namespace

bool LibraryLoading() { return gLibraryLoading; }
void SetLibraryLoading(bool on) { gLibraryLoading = on; }

void SetRepaintObjectHook(TRepaintObjectHook hook) { RepaintHook() = std::move(hook); }

void RepaintObject(TBauteil* object) {
    // Calling an empty std::function would throw, hence the test for a handler.
    if (object != nullptr && RepaintHook()) RepaintHook()(object);
}

}  // namespace nemrix
