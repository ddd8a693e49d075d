#pragma once
// What the components of the selection list and the set list ask of their elements.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frontpanel/elements/ElementOps.h"

namespace nemrix {

// The selection list: a drop-down list of texts defined at design time.
class TSelectionListFace : public virtual TElementOps {
public:
    // The index the operator chose (-1 until one is chosen).
    virtual int SelectedIndexValue() const = 0;
    // The selected text (Windows-1252; empty without a selection).
    virtual std::string CurrentText() const = 0;
    virtual std::vector<std::string> ItemTexts() const = 0;
    // Raised after the property dialog closes; replaces any earlier handler.
    virtual void SetOnPropertiesChanged(std::function<void()> handler) = 0;
    // How many lines the dropped-down list shows (at least 1).
    virtual void SetDropDownCount(int count) = 0;
};

// The set list: the settings files of the project folder.
class TSetListFace : public virtual TElementOps {
public:
    // Rebuilds the list from the project folder (the selection is kept by index).
    virtual void FillList() = 0;
    // The selected index, -1 without a selection.
    virtual int SelectedSet() const = 0;
    // The selected entry's name (Windows-1252), empty without a selection.
    virtual std::string SelectedSetName() const = 0;
};

// The ASCII input field.
class TKeyboardFace : public virtual TElementOps {
public:
    virtual uint8_t LastCharCode() const = 0;
    virtual bool IsKeyHeld() const = 0;
    virtual void ClearText() = 0;
};

}  // namespace nemrix
