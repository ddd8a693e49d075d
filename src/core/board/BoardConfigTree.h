#pragma once
// The board's side of the configuration tree: every component that can be configured, and every
// component's front-panel element, as nodes of a TConfigTree (core/ConfigTree.h), with the macros
// as branches.
#include <functional>
#include <string>

#include "core/stream/ConfigTree.h"

namespace nemrix {

class TPlatine;
class TClassInfo;
class TFP_Element;
class TIOBauteil;

// What the tree needs of a front-panel element; the front-panel framework fills these. Unset
// functions answer false, empty texts and do nothing.
struct TConfigTreeElementHooks {
    // The element may be edited while a run is on.
    std::function<bool(TFP_Element& element)> EditableAtRuntime;
    // The caption of the front-panel tab of the element's FrontplattenNR.
    std::function<std::string(TFP_Element& element)> TabCaption;
    std::function<std::string(TFP_Element& element)> HintText;
    // The element's own property dialog.
    std::function<void(TFP_Element& element)> EditProperties;
};
TConfigTreeElementHooks& ConfigTreeElementHooks();

// Around the property dialog of a component that the tree opens: the hook gets the component and
// the dialog to run (the main window keeps track of what a dialog changed during a run). Empty: the
// dialog runs alone.
using TComponentDialogHook = std::function<void(TIOBauteil& component, const std::function<void()>& dialog)>;
TComponentDialogHook& ConfigTreeComponentDialogHook();

// For every object of the board from the last to the first: a macro becomes a node
// "MacroName (TagN)" filled from its inner board, and removed again when it stays empty; an object
// of the class (or a descendant) with a dialog, shown only when the root board is not running or
// the object is adjustable at run time, becomes a node "Caption (TagN)" (a macro pin: "Pin Name
// (TagN)"); an object of the class with a front-panel element, shown only when not running or when
// the element is editable at run time, becomes a node "Caption (TagN) (Tab->Hint)". At the end the
// parent's children are sorted alphabetically.
void BuildConfigTree(TPlatine& board, TConfigNode& parent, const TClassInfo& cls);

// The main board as the configuration window's source (components and below).
class TBoardConfigSource : public TConfigTreeSource {
public:
    explicit TBoardConfigSource(TPlatine& board) : board_(board) {}
    void BuildConfigTree(TConfigTree& tree) override;
    bool Running() const override;

private:
    TPlatine& board_;
};

}  // namespace nemrix
