#pragma once
// "&Drucken...": the board shown goes through the print preview onto the printer (job
// "Tessoran"), with the board's own print settings; the preview paints the board as the page
// will (core/editor/BoardPrint.h).
#include <QSize>

#include "core/ui/PrinterService.h"

class QWidget;

namespace nemrix {

class TPlatine;

// The preview dialog on the board's settings, the settings taken back unless it was cancelled, the
// page printed when its print button ended it. control: the size of the view that shows the board.
// Returns the dialog's result.
int PrintBoardCommand(QWidget* owner, TPlatine& board, QSize control);

// One page with the board at its stored settings on the stored printer.
TPrintOutcome PrintBoardPage(TPlatine& board, QSize control);

}  // namespace nemrix
