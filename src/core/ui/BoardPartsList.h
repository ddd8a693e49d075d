#pragma once
// "&Stückliste erstellen...": the parts-list window shows the list of the board the main window
// shows (see core/palette/PartsList.h), with the window's options; its check boxes list again.
namespace nemrix {

class TForm1;

void RunPartsList(TForm1& form);

}  // namespace nemrix
