#pragma once
namespace nemrix {
// Registers the element classes of the operating and display elements for streaming and installs
// the cast through which their components reach them.
void RegisterElementClasses();
// Registers the five decorations (scale, label, frame, picture, shape); part of the above.
void RegisterDecorations();
}  // namespace nemrix
