#pragma once
// Registration of the display elements (TMeter, TNumDisplay, TLEDDisplay, TTDisplay), and the way
// their components reach them (the element-operations resolver).

namespace nemrix {

void RegisterDisplayElements();

}  // namespace nemrix
