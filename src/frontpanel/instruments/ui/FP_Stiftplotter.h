#pragma once
// TStiftplotter: the pen plotter element. It shows the plotter's drawing (TPlotterDrawing) inside
// its frame, with the pen-head marker over it while the circuit shows it; its component moves the
// pen, and the user copies, resets, saves and prints by popup menu and hotkeys. What the step
// draws is marked and shown at the display refresh; the element's paint only copies the drawing.
//
// The drawing is not stored: reading the record, a changed size, the reset and OK in the dialog
// clear it.
//
// Record tail (after the element record): raw int16 width and height; Booleans grid in front,
// centre line X, centre line Y; raw 4-byte text, background and grid colours; Strings X-min, X-max,
// Y-min and Y-max labels; Strings unit X, unit Y; Integers grid kind, export format; Booleans top,
// bottom, right and left label flags; the print fields (frontpanel/PrintFields.h). The same in
// every version.
#include <QMenu>
#include <functional>
#include <optional>
#include <string>

#include "frontpanel/PrintFields.h"
#include "frontpanel/instruments/PlotterDrawing.h"
#include "frontpanel/ui/FP_Element.h"
#include "frontpanel/ui/Printout.h"

namespace nemrix {

class TStiftplotter : public TFP_Element, public TPenPlotterOps {
    Q_OBJECT
    NEMRIX_CLASS(TStiftplotter, TFP_Element)

public:
    static constexpr int kHelpContext = 18081;
    enum TExportFormat { kJpeg = 0, kBitmap = 1 };
    // Menu items and hotkey actions.
    enum TMenu { kMenuCopy, kMenuReset, kMenuSave, kMenuPrint };
    enum TAction { kActionReset = 1, kActionSave = 2, kActionPrint = 3, kActionCopy = 4 };

    explicit TStiftplotter(QWidget* parent = nullptr);

    TPlotterDrawing Plot;
    int32_t ExportFormat = kJpeg;
    TPrintFields Print;
    TPrintTarget PrintTarget;  // where the printout goes (the PDF file chosen, the page size)
    QMenu* Popup;
    // The file dialog of "Save as" (tests replace it): the chosen file, nullopt when cancelled.
    std::function<std::optional<std::string>()> ChooseSaveFile;

    // ---- TPenPlotterOps
    TPlotterDrawing& Drawing() override { return Plot; }

    // ---- operations
    void ClearDrawing() { Plot.Clear(); }
    // The drawing as a picture of its own size.
    QImage Picture() const;
    void CopyToClipboard();
    // The picture into the file, as JPEG or BMP by the export format (written through a
    // temporary file); throws naming the file when that fails (an existing file then stays).
    void Export(const std::string& fileName);
    // Asks for a file (filter by the export format) and exports; a failure is reported.
    void SaveAs();
    // Exports without asking into "Data": the hint, date and time (AutoSaveFileName); the file
    // written, or "" after a reported failure.
    std::string AutoSave();
    // The print preview (the black-and-white and background boxes not offered); its result.
    int PrintPreview();
    // One page at once where the preview's print goes (the PDF file chosen, else the stored
    // printer) with the job title "Plot"; false when nothing was printed, which the user is told.
    bool PrintDirect();
    // The printout in the element's pixels: the headline over the element, the comment lines
    // below it, the drawing at (0, 0).
    void DrawPrintout(QPainter& painter);
    void MenuClick(int item);
    void HotkeyPressed(THotkey* sender);
    void HotkeyReleased(THotkey* sender);

    // ---- TFP_Element
    void Paint(QPainter& canvas) override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, int version) override;
    int EditProperties() override;
    // A paper of another colour starts anew, as after the property dialog.
    void EditFrameAndBackground() override;
    void ClearContent() override;
    void SetHintergrundFarbe(int32_t colour) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The drawing takes the size of the inside of the frame (a changed size clears it).
    void FitDrawing();
    // "<extension>" of the export format: ".JPG" or ".BMP".
    std::string ExportExtension() const;
    // The printout helper on the element's own size.
    TPrintout Printout();
};

}  // namespace nemrix
