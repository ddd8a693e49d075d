#pragma once
// What the hexadecimal selector's and display's components ask of their element.
#include "frontpanel/elements/ElementOps.h"

namespace nemrix {

class THexFace : public virtual TElementOps {
public:
    // The digit (0 … 15, or 0 … 9 in decimal mode).
    virtual int GetStand() const = 0;
    virtual void SetStand(int value) = 0;
    // The digit as the step sets it without a call (nullptr: through SetStand).
    virtual TStepValue<int>* StepStand() { return nullptr; }
    // The character the element drew last ("0" … "F"; '0' before the first paint).
    virtual char LastDrawnChar() const = 0;
};

// "0" … "9" for 0 … 9 and "A" … "F" for 10 … 15; any other value keeps the character given.
char HexDigitChar(int value, char previous);

}  // namespace nemrix
