#pragma once
// The front panel's side of coupling components to their elements: it fills the board hooks'
// coupling (core/BoardHooks.h) and the configuration tree's element hooks with the page and
// element operations, and keeps the completions that some component classes give their new
// elements (a push button's switch element, a recorder's notifications).
#include <functional>
#include <string>

namespace nemrix {

class TFP_Element;
class TIOBauteil;

// Completes a new element for its component (called once the two are linked).
using TElementCompletion = std::function<void(TIOBauteil& component, TFP_Element& element)>;
// The completion of a component class (exact class name); a second one replaces the first.
void RegisterElementCompletion(const std::string& componentClass, TElementCompletion completion);
// What a component class's element does when the component is numbered anew (after the element
// took the new name), e.g. captioning a window it hosts; a second one replaces the first.
void RegisterElementRenaming(const std::string& componentClass, TElementCompletion renaming);

// Installs the coupling (done by RegisterFrontPanelBase).
void InstallElementCoupling();

}  // namespace nemrix
