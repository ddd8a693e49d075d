#pragma once
// Program-wide state that the component model reads and the main window keeps, and the one call a
// component makes to the main window (repaint an object). Everything here belongs to the GUI thread.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "core/model/ValueScope.h"

namespace nemrix {

class TBauteil;

// Library-load flag: set while a component library is read onto a board (the palette and the
// library load command). Component readers then ignore stored captions, and no front-panel
// elements are created.
bool LibraryLoading();
void SetLibraryLoading(bool on);

// Sets the library-load flag for its lifetime and restores the previous value afterwards.
class TLibraryLoadingScope : public TValueScope<bool> {
public:
    TLibraryLoadingScope() : TValueScope<bool>(LibraryLoading, SetLibraryLoading, true) {}
};

// "Repaint this board object": the displayed board redraws the object's area. The main window
// installs the handler; without one the call does nothing.
using TRepaintObjectHook = std::function<void(TBauteil* object)>;
void SetRepaintObjectHook(TRepaintObjectHook hook);
void RepaintObject(TBauteil* object);

// ShortString[n] semantics: at most maxLength bytes are kept.
inline std::string ShortString(std::string_view text, std::size_t maxLength) {
    return std::string(text.substr(0, maxLength));
}

}  // namespace nemrix
