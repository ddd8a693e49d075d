/*
 * Ties a plot picture to a framed panel element. Strokes change the plot, which reports the
 * touched part, and painting then copies the finished picture into the frame and puts the pen
 * marker on top. Copy, export and print take the same picture, so they show the drawing without
 * frame or marker. The picture must match the inside of the frame, so the size is fitted after
 * construction, on resize, on reading and at each paint. The menu and the hotkeys lead to the same
 * operations, except that the menu prints through the preview and the hotkey prints directly.
 */
#include "frontpanel/instruments/ui/FP_Stiftplotter.h"

#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <stdexcept>

#include "core/files/FileErrors.h"
#include "core/model/GrundBT.h"
#include "core/model/Props.h"
#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "frontpanel/elements/RawFields.h"
#include "frontpanel/instruments/AutoSaveName.h"
#include "platform/Fonts.h"
#include "platform/SafeSave.h"
#include "uikit/KitStartup.h"
#include "uikit/ui/KitFileDialog.h"
#include "platform/FileName.h"

namespace nemrix {

namespace {

constexpr int kJpegQuality = 90;

}  // namespace

// =============================================================================== construction

TStiftplotter::TStiftplotter(QWidget* parent) : TFP_Element(parent) {
    SetBevelInner(bvLowered);
    SetBevelOuter(bvNone);
    SetBevelWidth(1);
    SetBorderWidth(0);
    BackgroundFollowsPanel = false;
    setFocusPolicy(Qt::NoFocus);
    Hint = ByLanguage("Stiftplotter", "Pen plotter", "Plotteur");
    // Goes through this class's setter rather than the field, so that the plot's paper becomes
    // white along with the element's background.
    SetHintergrundFarbe(0xFFFFFF);

    Popup = new QMenu(this);
    const std::string items[] = {
        Translate("Kopieren"),
        "Reset",
        ByLanguage("Speichern als...", "Save as...", "Sauvegarder..."),
        Translate("Drucken") + "...",
    };
    // The loop index is the number MenuClick gets, so the texts above must stay in the order of
    // TMenu.
    for (int i = 0; i < 4; ++i) {
        QAction* action = Popup->addAction(FromCp1252(items[i]));
        QObject::connect(action, &QAction::triggered, this, [this, i] { MenuClick(i); });
    }

    // The position of a text is its action number: "= RST" is 1 (kActionReset) and "= CPY" is 4
    // (kActionCopy). A new action goes at the end, in step with TAction.
    HotkeyActions = {" ---", "= RST", "= SAV", "= PRT", "= CPY"};
    AddHotkeys(10, [this](THotkey* sender) { HotkeyPressed(sender); },
               [this](THotkey* sender) { HotkeyReleased(sender); });

    // What the pen draws is shown at the display refresh, in the element's coordinates.
    Plot.OnChanged = [this](const QRect& part) { MarkChanged(part.translated(InsideRect().topLeft())); };
    resize(192, 192);
    // A widget that is not yet shown gets its resize event later, so the plot is sized here and
    // can be drawn on before the first display.
    FitDrawing();
}

// Called from every paint as well, which works because an unchanged size keeps the drawing.
void TStiftplotter::FitDrawing() { Plot.Resize(InsideRect().size()); }

void TStiftplotter::resizeEvent(QResizeEvent* event) {
    TFP_Element::resizeEvent(event);
    FitDrawing();
}

void TStiftplotter::contextMenuEvent(QContextMenuEvent* event) {
    Popup->popup(event->globalPos());
    event->accept();
}

// The plot keeps the low 24 bits, so -1 (0xFFFFFFFF) becomes the paper colour 0xFFFFFF, while the
// element keeps the full value. What is already drawn is not cleared here; callers that change the
// paper call ClearDrawing themselves.
void TStiftplotter::SetHintergrundFarbe(int32_t colour) {
    TFP_Element::SetHintergrundFarbe(colour);
    Plot.Look.Background = static_cast<uint32_t>(colour) & 0xFFFFFF;
}

void TStiftplotter::ClearContent() { ClearDrawing(); }

void TStiftplotter::EditFrameAndBackground() {
    // Taken before the base dialog runs, because the dialog may change the paper through
    // SetHintergrundFarbe. If the colour is the same afterwards, the drawing stays.
    const uint32_t paper = Plot.Look.Background;
    TFP_Element::EditFrameAndBackground();
    if (Plot.Look.Background != paper) ClearDrawing();
}

// =============================================================================== painting

void TStiftplotter::Paint(QPainter& canvas) {
    TFP_Element::Paint(canvas);
    // A frame changed by its dialog changes the inside without a resize.
    FitDrawing();
    // Must come before the picture is copied below, so that the grid lies over strokes made since
    // the last paint.
    if (Plot.Look.GridInFront) Plot.DrawGrid();
    const QPoint origin = InsideRect().topLeft();
    canvas.drawImage(origin, Plot.Picture());
    // The marker goes onto the canvas and not into the plot. It can therefore move without leaving
    // traces, and it does not appear in copies, exports or printouts.
    if (Plot.MarkerVisible()) {
        canvas.save();
        canvas.setRenderHint(QPainter::Antialiasing, false);
        canvas.setPen(QPen(Qt::black, 1));
        canvas.setBrush(ColorFromBGR(Plot.MarkerColour()));
        const QRect marker = Plot.MarkerRect().translated(origin);
        // With a one-pixel pen an outline reaches one pixel further right and down than its
        // rectangle. A marker 9 pixels wide is drawn as 8 and so covers exactly its 9 pixels;
        // without this its edge would lie outside MarkerRect.
        canvas.drawEllipse(marker.adjusted(0, 0, -1, -1));
        canvas.restore();
    }
}

// =============================================================================== pictures and files

QImage TStiftplotter::Picture() const { return Plot.Picture().copy(); }

void TStiftplotter::CopyToClipboard() {
    // Without a picture the clipboard keeps what it holds.
    if (Plot.Picture().isNull()) return;
    QGuiApplication::clipboard()->setImage(Picture());
}

// Any format other than kBitmap counts as JPEG, here and in Export, so the extension and the
// file's contents agree even for an unexpected number from a record.
std::string TStiftplotter::ExportExtension() const { return ExportFormat == kBitmap ? ".BMP" : ".JPG"; }

// Each step that fails leaves a text in error, and the single throw at the end reports it. An
// empty picture is refused before the file is opened.
void TStiftplotter::Export(const std::string& fileName) {
    const QString target = PathToQ(fileName);
    platform::SafeSaveFile file(target);
    QString error;
    if (Plot.Picture().isNull()) {
        error = QStringLiteral("empty picture");
    } else if (!file.Open()) {
        error = file.ErrorString();
    } else {
        const bool written = ExportFormat == kBitmap ? Plot.Picture().save(&file.Device(), "BMP")
                                                     : Plot.Picture().save(&file.Device(), "JPEG", kJpegQuality);
        // The image encoder can fail without the device having an error; the device's text would
        // then say nothing useful, so "write error" takes its place. Cancel drops the unfinished
        // output, and the target is not replaced.
        if (!written) {
            error = file.Device().errorString();
            if (error.isEmpty() || file.Device().error() == QFileDevice::NoError) error = QStringLiteral("write error");
            file.Cancel();
        } else if (!file.Commit()) {
            error = file.ErrorString();
        }
    }
    // The message is the reason followed by the name as the caller gave it, such as "empty
    // picture: plot.BMP".
    if (!error.isEmpty()) throw EFileError(error + QStringLiteral(": ") + PathToQ(fileName));
}

void TStiftplotter::SaveAs() {
    const std::string extension = ExportExtension();
    // The lambda is called on the spot, and only when no replacement for the dialog is set. An
    // empty name from the dialog means it was cancelled and becomes nullopt, which ends SaveAs
    // without a message.
    const std::optional<std::string> file = ChooseSaveFile ? ChooseSaveFile() : [&]() -> std::optional<std::string> {
        const QString filter = ExportFormat == kBitmap ? QStringLiteral("Bitmap (*.BMP)") : QStringLiteral("JPEG (*.JPG)");
        const QString name = TKitFileDialog::SaveFileName(this, QString(), QString(), filter, PathToQ(extension));
        if (name.isEmpty()) return std::nullopt;
        return PathFromQ(name);
    }();
    if (!file) return;
    // SaveAs runs from a menu signal, and an exception must not pass through Qt's event handling,
    // so it is reported here.
    try {
        Export(*file);
    } catch (...) {
        HandleApplicationException(std::current_exception());
    }
}

std::string TStiftplotter::AutoSave() {
    const std::string file = AutoSaveFileName(Hint, ExportExtension(), true);
    try {
        // Checked before Export, so that a refused place is reported with nothing written there.
        RefuseAutoSavePlace(file);
        Export(file);
    } catch (...) {
        HandleApplicationException(std::current_exception());
        return {};
    }
    return file;
}

// =============================================================================== printing

TPrintout TStiftplotter::Printout() { return TPrintout(Print, PrintTarget, size(), size()); }

// Works in element pixels and leaves the scaling to the printout helper. The same routine serves
// the preview and the direct print.
void TStiftplotter::DrawPrintout(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    TPrintout::DrawHeadline(painter, Print.Headline, width(), false);
    const QFont comment = platform::MakeFont(QStringLiteral("Arial"), 10);
    const QFontMetrics metrics(comment);
    painter.setFont(comment);
    for (std::size_t i = 0; i < Print.CommentLines.size(); ++i) {
        const int top = comment.pixelSize() * static_cast<int>(i) + height();
        painter.drawText(QPoint(0, top + metrics.ascent()), FromCp1252(Print.CommentLines[i]));
    }
    // Uses the plot's own size, not the element's: the picture is printed unscaled at the origin,
    // without the space the frame takes on screen.
    painter.drawImage(QRect(QPoint(0, 0), Plot.Size()), Plot.Picture());
}

int TStiftplotter::PrintPreview() {
    // The two flags passed to the drawing routine are ignored, so the plot is drawn alike whatever
    // they say.
    return Printout().RunPreview(this, QStringLiteral("Plot"), [this](QPainter& p, bool, bool) { DrawPrintout(p); },
                                 true);
}

bool TStiftplotter::PrintDirect() {
    // Any outcome other than Printed, a cancelled print included, gives false.
    return Printout().PrintDirect(this, QStringLiteral("Plot"), [this](QPainter& p, bool, bool) { DrawPrintout(p); }) ==
           TPrintOutcome::Printed;
}

// =============================================================================== menu and hotkeys

void TStiftplotter::MenuClick(int item) {
    switch (item) {
        case kMenuCopy: CopyToClipboard(); break;
        case kMenuReset: ClearDrawing(); break;
        case kMenuSave: SaveAs(); break;
        case kMenuPrint: PrintPreview(); break;
        default: break;
    }
}

// The print action falls to default here because HotkeyReleased handles it; handling it in both
// would print twice for one keystroke. Action 0 (" ---") does nothing.
void TStiftplotter::HotkeyPressed(THotkey* sender) {
    switch (sender->Action) {
        case kActionReset: ClearDrawing(); break;
        case kActionSave: AutoSave(); break;
        case kActionCopy: CopyToClipboard(); break;
        default: break;
    }
}

void TStiftplotter::HotkeyReleased(THotkey* sender) {
    if (sender->Action != kActionPrint) return;
    PrintDirect();
}

// =============================================================================== dialog

int TStiftplotter::EditProperties() {
    TPropDialog& dialog = BeginPropertyDialog(kHelpContext);
    TPropScrollbox& page = dialog.Page();
    // A reference to the live look: most rows below are bound straight to its fields and need no
    // copying after OK. Grid kind, background and export format go through locals, because they
    // need a range check or the setter.
    TPlotterLook& look = Plot.Look;
    page.AddEditRow(Translate("Einheit") + " [X]", look.UnitX, 0, 64);
    page.AddEditRow(Translate("Einheit") + " [Y]", look.UnitY, 0, 64);
    page.AddCaptionRow(Translate("Bereich"));
    page.AddCheckRow(Translate("Oben"), look.LabelTop);
    page.AddCheckRow(Translate("Unten"), look.LabelBottom);
    page.AddCheckRow(Translate("Links"), look.LabelLeft);
    page.AddCheckRow(Translate("Rechts"), look.LabelRight);
    page.AddCaptionRow(Translate("Raster"));
    int gridKind = look.GridKind;
    page.AddComboRow(Translate("Raster"), gridKind, {Translate("Kein"), Translate("Kartesisch"), Translate("Polar")},
                     120);
    page.AddCheckRow(Translate("Mittellinie") + " [X]", look.CentreLineX);
    page.AddCheckRow(Translate("Mittellinie") + " [Y]", look.CentreLineY);
    page.AddCheckRow(Translate("Raster im Vordergrund"), look.GridInFront);
    page.AddCaptionRow(Translate("Farbe"));
    int background = HintergrundFarbe;
    page.AddColorRow(Translate("Raster"), look.GridColour);
    page.AddColorRow(Translate("Text"), look.TextColour);
    page.AddColorRow(Translate("Hintergrund"), background);
    page.AddCaptionRow(Translate("Export"));
    int format = ExportFormat;
    page.AddComboRow(Translate("Format"), format, {"JPEG (*.JPG)", "BITMAP (*.BMP)"}, 120);

    const int result = FinishPropertyDialog(dialog, {.HintWidth = 120});
    if (result == 1) {
        // The clamps keep the values within the entries offered: a combo index of -1 would become
        // 0.
        look.GridKind = std::clamp(gridKind, 0, 2);
        ExportFormat = std::clamp(format, 0, 1);
        // Through the setter, so that element and plot get the same paper, and before
        // ClearDrawing, so that the cleared plot starts on the new colour. The clearing happens on
        // OK even when no value was changed.
        SetHintergrundFarbe(background);
        ClearDrawing();
    }
    update();
    return result;
}

// =============================================================================== record

void TStiftplotter::WriteToStream(QIODevice* stream, TWriter& writer) {
    // The fields carry no tags, so order and width of each one must match ReadFromStream exactly.
    // The base record comes first.
    TFP_Element::WriteToStream(stream, writer);
    const TPlotterLook& look = Plot.Look;
    WriteRawInt16(writer, width());
    WriteRawInt16(writer, height());
    writer.WriteBoolean(look.GridInFront);
    writer.WriteBoolean(look.CentreLineX);
    writer.WriteBoolean(look.CentreLineY);
    WriteRawInt32(writer, static_cast<int32_t>(look.TextColour));
    WriteRawInt32(writer, HintergrundFarbe);
    WriteRawInt32(writer, static_cast<int32_t>(look.GridColour));
    // Four strings without a count; the reader expects exactly four.
    for (const std::string& label : Plot.Labels) writer.WriteString(label);
    writer.WriteString(look.UnitX);
    writer.WriteString(look.UnitY);
    writer.WriteInteger(look.GridKind);
    writer.WriteInteger(ExportFormat);
    writer.WriteBoolean(look.LabelTop);
    writer.WriteBoolean(look.LabelBottom);
    // Right is stored before left, unlike the order of the rows in the dialog.
    writer.WriteBoolean(look.LabelRight);
    writer.WriteBoolean(look.LabelLeft);
    WritePrintFields(writer, Print);
}

void TStiftplotter::ReadFromStream(QIODevice* stream, TReader& reader, int version) {
    TFP_Element::ReadFromStream(stream, reader, version);
    // Everything is read before anything is taken: a broken record changes nothing more.
    TPlotterLook look = Plot.Look;
    // Starting from a copy of the present look keeps those of its fields that the record does not
    // hold.
    const int w = ReadRawInt16(reader);
    const int h = ReadRawInt16(reader);
    look.GridInFront = reader.ReadBoolean();
    look.CentreLineX = reader.ReadBoolean();
    look.CentreLineY = reader.ReadBoolean();
    look.TextColour = static_cast<uint32_t>(ReadRawInt32(reader));
    const int32_t background = ReadRawInt32(reader);
    look.GridColour = static_cast<uint32_t>(ReadRawInt32(reader));
    std::array<std::string, 4> labels;
    for (std::string& label : labels) label = reader.ReadString();
    look.UnitX = reader.ReadString();
    look.UnitY = reader.ReadString();
    look.GridKind = reader.ReadInteger();
    const int32_t format = reader.ReadInteger();
    look.LabelTop = reader.ReadBoolean();
    look.LabelBottom = reader.ReadBoolean();
    look.LabelRight = reader.ReadBoolean();
    look.LabelLeft = reader.ReadBoolean();
    TPrintFields print = ReadPrintFields(reader);

    // The look must be taken before SetHintergrundFarbe runs: the copy still has the old paper
    // colour and would otherwise overwrite the one just read.
    Plot.Look = look;
    Plot.Labels = labels;
    ExportFormat = format;
    Print = std::move(print);
    SetHintergrundFarbe(background);
    // The stored sizes are signed 16-bit values; a negative one, such as -5, becomes 0.
    resize(std::max(0, w), std::max(0, h));
    FitDrawing();
    // Needed besides FitDrawing, which keeps the old drawing when the size read equals the present
    // one.
    ClearDrawing();
}

}  // namespace nemrix
