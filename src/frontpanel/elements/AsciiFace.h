#pragma once
// What the ASCII display component asks of its element.
#include <cstdint>

#include "frontpanel/elements/ElementOps.h"

namespace nemrix {

class TAsciiFace : public virtual TElementOps {
public:
    // One byte: BEL beeps, BS deletes, LF is ignored, CR starts a line, DC2 clears, others append.
    virtual void PutChar(uint8_t code) = 0;
    virtual void ClearText() = 0;
};

}  // namespace nemrix
