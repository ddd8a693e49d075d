#pragma once
// Registers the front-panel instruments' element classes for creation by name and the coupling
// that binds each new instrument element to its component.
namespace nemrix {
void RegisterInstrumentElements();
}
