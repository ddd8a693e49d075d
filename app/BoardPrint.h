#pragma once
// "&Drucken...": the board shown goes through the print preview onto the printer (job
// "Tessoran"), with the board's own print settings; the preview paints the board as the page
// will (core/editor/BoardPrint.h).
#include <QSize>
#include <QString>
#include <string>

#include "core/ui/PrinterService.h"

class QWidget;

namespace nemrix {

class TPlatine;

// The preview's caption for the circuit of that project file (folder left out; none: no name),
// the file's name as the system has it.
QString BoardPreviewCaption(const std::string& projectFile);

// The preview dialog on the board's settings, the settings taken back unless it was cancelled, the
// page printed when its print button ended it: on the printer or into the PDF file the set-up
// chose; without either, the print dialog is offered first. The page holds the board's objects
// (PrintExtent); control: the size of the view that shows the board, for a board without objects;
// subject: the circuit's name for the preview's caption. Returns the dialog's result.
int PrintBoardCommand(QWidget* owner, TPlatine& board, QSize control, const QString& subject = {});

// One page with the board at its stored settings on the stored printer, or into the PDF file (at
// the page size chosen with it).
TPrintOutcome PrintBoardPage(TPlatine& board, QSize control, const TPrintTarget& target = {});

}  // namespace nemrix
