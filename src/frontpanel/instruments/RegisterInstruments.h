#pragma once
// Registers the circuit components of the front-panel instruments for streaming by name.
namespace nemrix {
void RegisterInstrumentComponents();
}
