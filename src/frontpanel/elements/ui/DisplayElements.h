#pragma once
// Registration of the display elements (TMeter, TNumDisplay, TLEDDisplay, TTDisplay), and the way
// their components reach them (the element-operations resolver).

namespace nemrix {

void RegisterDisplayElements();
// Installs the resolver through which components reach their elements' operations (every
// registration of element classes calls it).
void InstallElementOpsResolver();

}  // namespace nemrix
