#pragma once
// The circuit side of the operating and display elements reaches its element through small
// interfaces that the element classes implement (switch state, lamp state ...). The element
// itself is a widget the engine does not know; the front panel installs, once, the cast from an
// element to the interfaces it implements. Without that cast (a board that runs without a front
// panel) every component behaves as one without an element.
#include "core/Iobt.h"

namespace nemrix {

class TElementInterface {
public:
    virtual ~TElementInterface() = default;
};

using TElementCast = TElementInterface* (*)(TFP_Element* element);
void SetElementCast(TElementCast cast);
// The element's interfaces, or nullptr (no element, or no cast installed).
TElementInterface* ElementInterface(TFP_Element* element);

// The interface I of the component's element, looked up again only when the element changed
// (the element's destructor clears the component's link without telling the component).
template <class I>
class TElementRef {
public:
    I* Get(const TIOBauteil& component) {
        if (component.FrontElement != element_) {
            element_ = component.FrontElement;
            face_ = dynamic_cast<I*>(ElementInterface(element_));
        }
        return face_;
    }

private:
    TFP_Element* element_ = nullptr;
    I* face_ = nullptr;
};

}  // namespace nemrix
