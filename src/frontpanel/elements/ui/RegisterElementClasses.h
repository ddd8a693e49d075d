#pragma once
namespace nemrix {
// Registers the element classes of the operating and display elements for streaming and installs
// the cast through which their components reach them.
void RegisterElementClasses();
}  // namespace nemrix
