#pragma once
// Registration of the system components (data logging and file access, user libraries, e-mail and
// program start, data exchange and window messages, audio, hotkeys, system information): the main
// window calls it once at creation, with the other class registrations, so that stored projects
// and the palette can name them. Each component adds its registration here.

namespace nemrix {

void RegisterSystemComponents();
// What the system components reach outside the program, for the projects' trust decision (also
// part of RegisterSystemComponents).
void RegisterSystemOutsideActions();

}  // namespace nemrix
