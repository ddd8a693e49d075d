#pragma once
namespace nemrix {
// Registers the circuit components of the operating and display elements.
void RegisterElementComponents();
}  // namespace nemrix
