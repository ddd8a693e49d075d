#pragma once
// What the kit's engine side learns from the widget toolkit: the printers, the style's check-box
// indicator size and the theme announcement to the open windows.
namespace nemrix {

// Installs the printer list and the theme announcer, and measures the check-box glyph of the
// running application object. Call after the kit has started.
void InstallKitWidgetServices();

}  // namespace nemrix
