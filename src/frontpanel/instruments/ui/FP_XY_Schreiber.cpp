/*
 * Draws an X/Y plot whose points live in one slot per pixel column and whose repainting is
 * deferred. SetPoint files a pair in its slot and marks the stretch that changed; RefreshChanged
 * later asks Qt to repaint that stretch, and the event filter rebuilds the curve's point list from
 * the slots just before the curve paints. The pen marker has a stale flag of its own on the same
 * path. Clear fits the slots to the current plot width and empties them. Printing and copying do
 * not wait for a paint, so they call CurvePoints first.
 */
#include "frontpanel/instruments/ui/FP_XY_Schreiber.h"

#include <QContextMenuEvent>
#include <QPainter>
#include <algorithm>
#include <array>
#include <limits>
#include <optional>

#include "core/model/GrundBT.h"
#include "core/model/Props.h"
#include "core/stream/Codepage.h"
#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "core/stream/RealCodecs.h"
#include "core/text/TextUtils.h"
#include "core/text/Translator.h"
#include "frontpanel/elements/RawFields.h"
#include "frontpanel/instruments/ui/Schreiber_Graf.h"
#include "uikit/ui/KitMessageBox.h"

namespace nemrix {

namespace {

constexpr uint32_t kChartColour = 0xC0C0C0;
constexpr uint32_t kCurveColour = 0x0000FF;
// Red sits in the lowest byte, as ColorFromBGR expects, so 0x00FFFF is yellow.
constexpr uint32_t kMarkerColour = 0x00FFFF;
// A marker far outside the plot stays far outside it, within what a widget's geometry holds.
constexpr int kMarkerReach = 1 << 20;

// Settings keys.
constexpr char kKeyYLow[] = "yRangeLow";
constexpr char kKeyYHigh[] = "yRangeHigh";
constexpr char kKeyYUnit[] = "yRangeUnit";
constexpr char kKeyXLow[] = "xRangeLow";
constexpr char kKeyXHigh[] = "xRangeHigh";
constexpr char kKeyXUnit[] = "xRangeUnit";

}  // namespace

// =============================================================================== pen marker

TXyPenMarker::TXyPenMarker(QWidget* parent) : QWidget(parent) {
    resize(kSize, kSize);
    // Mouse events go to the plot underneath, so the marker does not get in the way of clicks
    // there.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TXyPenMarker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(QColor(0, 0, 0));
    painter.setBrush(ColorFromBGR(kMarkerColour));
    // A one-pixel outline reaches one pixel past the rectangle's size, so an 8-pixel widget needs
    // a 7-pixel rectangle to keep its right and bottom edges visible.
    painter.drawEllipse(QRect(0, 0, width() - 1, height() - 1));
}

// =============================================================================== construction

TFPXY::TFPXY(QWidget* parent)
    : TFP_Element(parent),
      YRangeLow(ThroughReal48(-10)),
      YRangeHigh(ThroughReal48(10)),
      XRangeLow(ThroughReal48(-10)),
      XRangeHigh(ThroughReal48(10)) {
    SetBevelOuter(bvLowered);
    SetBevelWidth(1);
    BackgroundFollowsPanel = false;
    Hint = ByLanguage("XY-Schreiber", "XY-Plotter", "Plotteur-XY");

    Chart = new TGraf(this);
    Chart->SetUpForElement(kChartColour, TTimeMode::tmNone);
    QPalette strip = Chart->XStrip->palette();
    strip.setColor(QPalette::Window, ColorFromBGR(kChartColour));
    Chart->XStrip->setPalette(strip);
    Chart->XStrip->setAutoFillBackground(true);
    Chart->Raster->NoZoom = true;
    // The rest of the class reaches its curve as Curves.front(), so the chart must have one before
    // the filters below are installed.
    Chart->AddCurve()->Colour = kCurveColour;
    // The curve is rebuilt from the slots when it is painted, not when a point comes; the plot's
    // paints count as the element's.
    Chart->Curves.front()->installEventFilter(this);
    Chart->PlotPanel->installEventFilter(this);
    // The override passes the colour on to the chart, so this can run only once Chart exists.
    SetHintergrundFarbe(0xFFFFFF);

    // As a child of the plot panel the marker is placed in the panel's coordinates and clipped at
    // its edges; raising it keeps it above the grid and the curve.
    PenMarker = new TXyPenMarker(Chart->PlotPanel);
    PenMarker->raise();

    Popup = new QMenu(this);
    struct TItem {
        const std::string text;
        int tag;
    };
    const TItem items[] = {
        {"Reset", kReset},
        {"", 0},
        {Translate("Eigenschaften") + "...", kProperties},
        {"", 0},
        {ByLanguage("Drucken...", "Print...", "Imprimer..."), kPrint},
        {ByLanguage("Zwischenablage", "Clipboard", "Presse-papiers"), kClipboard},
    };
    for (const TItem& item : items) {
        // Tag 0 stands for a separator, which works because the TTag values start at 1.
        if (item.tag == 0) {
            Popup->addSeparator();
            continue;
        }
        QAction* action = Popup->addAction(FromCp1252(item.text));
        // The lambda keeps its own copy of the tag, since the items array is gone by the time the
        // menu is used.
        const int tag = item.tag;
        QObject::connect(action, &QAction::triggered, this, [this, tag] { MenuClick(tag); });
    }

    // The texts stand at the index of their TAction value: "= RST" at 1 up to "= PRT" at 4, with
    // index 0 for no action.
    HotkeyActions = {" ---", "= RST", "= ADD", "= CPY", "= PRT"};
    AddHotkeys(10, [this](THotkey* sender) { HotkeyPressed(sender); },
               [this](THotkey* sender) { HotkeyReleased(sender); });

    // The marker keeps to its pair when the view changes.
    Chart->OnZoomChanged = [this] { MarkPenMarker(); };

    resize(320, 192);
    setMinimumSize(115, 92);
    // Qt holds back the resize event of a widget that has not been shown, so the parts are laid
    // out by hand here.
    LayoutParts();
    ApplyRanges();
}

// The chart is a child widget that only the base destructors delete, so its curve can still be
// reached here.
TFPXY::~TFPXY() { Chart->Curves.front()->removeEventFilter(this); }

void TFPXY::LayoutParts() {
    // A new width leaves the slots alone at first; the next SetPoint notices that SlotCount and
    // Slots.Count differ and clears them.
    Chart->setGeometry(InsideRect());
    // The slots follow the plot's width also while the element is not shown.
    if (!Chart->isVisible()) Chart->LayoutParts();
    PlacePenMarker();
}

void TFPXY::resizeEvent(QResizeEvent* event) {
    TFP_Element::resizeEvent(event);
    LayoutParts();
}

void TFPXY::contextMenuEvent(QContextMenuEvent* event) {
    Popup->popup(event->globalPos());
    // An accepted event is not passed on to the parent widget, which might otherwise react to the
    // same click.
    event->accept();
}

bool TFPXY::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint) {
        if (watched == Chart->PlotPanel) CountPaint();
        // The filter sees the event before the curve does, so this very paint draws the rebuilt
        // points. However many points came since the last paint, they cost one rebuild.
        if (curveStale_ && watched == Chart->Curves.front()) RebuildCurve();
    }
    return TFP_Element::eventFilter(watched, event);
}

void TFPXY::MarkPlot(bool scales) {
    plotStale_ = true;
    plotWhole_ = true;
    // The y scale is only added to the pending work here, so a later call without scales cannot
    // cancel it.
    scalesStale_ = scalesStale_ || scales;
    MarkChanged();
}

void TFPXY::RefreshChanged(const QRect&) {
    if (markerStale_) PlacePenMarker();
    // The grid, the curve and the x scale lie on the plot panel.
    if (plotStale_) {
        if (plotWhole_) {
            Chart->PlotPanel->update();
        } else {
            // The stale columns count from the grid's left edge, so its offset is added to reach
            // panel coordinates. Both end columns belong to the range, hence the + 1: columns 40
            // to 44 are 5 pixels wide.
            const TRaster* grid = Chart->Raster;
            Chart->PlotPanel->update(QRect(grid->x() + staleLeft_, grid->y(), staleRight_ - staleLeft_ + 1, grid->height()));
        }
    }
    if (scalesStale_) Chart->YScale->update();
    markerStale_ = plotStale_ = plotWhole_ = scalesStale_ = false;
    // The empty range has its ends swapped to the extremes, so the first min and max in
    // MarkPlotAround simply take over the columns they are given.
    staleLeft_ = std::numeric_limits<int>::max();
    staleRight_ = std::numeric_limits<int>::min();
}

void TFPXY::SetHintergrundFarbe(int32_t colour) {
    TFP_Element::SetHintergrundFarbe(colour);
    Chart->SetPlotColour(static_cast<uint32_t>(colour));
}

// =============================================================================== the plot

int TFPXY::SlotCount() const { return Chart->PlotPanel->width(); }

double TFPXY::SlotX(int i) const { return TXySlots::SlotX(i, XRangeLow, XRangeHigh, SlotCount()); }

// Columns follow from the element's own x range and the plot width, not from the section the chart
// happens to show, so zooming does not move a point to another slot.
int TFPXY::ColumnOf(double x) const { return TXySlots::ColumnOf(x, XRangeLow, XRangeHigh, SlotCount()); }

void TFPXY::SetPoint(double x, double y) {
    // A resized plot loses its points.
    if (SlotCount() != Slots.Count()) Clear();
    // ColumnOf works with the current plot width, so the slots must have been fitted to that width
    // first; otherwise k could lie outside them.
    const int k = ColumnOf(x);
    // The old point is read before Store can overwrite it, because the lines that led to it have
    // to be repainted as well.
    const bool replaced = Slots.Occupied(k);
    const double before = Slots.Slot(k).X;
    // Any result but Stored ends here with nothing marked, so such a pair costs neither a rebuild
    // nor a repaint.
    if (Slots.Store(k, x, y) != TXySlots::TStore::Stored) return;
    curveStale_ = true;
    MarkPlotAround(k, replaced ? std::optional<double>(before) : std::nullopt);
}

void TFPXY::MarkPlotAround(int k, std::optional<double> before) {
    plotStale_ = true;
    MarkChanged();
    // With the whole plot already due, a column range would add nothing.
    if (plotWhole_) return;
    // The curve changed between the occupied slots on either side of k (the lines to the point
    // that was there and to the new one): those columns of the plot, widened by the pen.
    const TKurve* curve = Chart->Curves.front();
    int left = curve->XToPix(Slots.Slot(k).X);
    int right = left;
    const auto take = [&](double x) {
        const int p = curve->XToPix(x);
        left = std::min(left, p);
        right = std::max(right, p);
    };
    // The replaced point may have had another x within the same column, and in a zoomed view that
    // can be several pixels away.
    if (before) take(*before);
    // Only the nearest occupied slot on each side matters, because the curve joins neighbours
    // directly. With points in slots 10 and 20 and a new one in 14, the stretch from the point in
    // 10 to the one in 20 is due. Without a neighbour on one side, the range ends at the point
    // itself.
    for (int i = k - 1; i >= 0; --i) {
        if (Slots.Occupied(i)) {
            take(Slots.Slot(i).X);
            break;
        }
    }
    for (int i = k + 1; i < Slots.Count(); ++i) {
        if (Slots.Occupied(i)) {
            take(Slots.Slot(i).X);
            break;
        }
    }
    // For a grid 300 pixels wide, a left end below -300 or a right end above 600 gives up the
    // column range. This also keeps extreme pixel values out of the margin arithmetic below.
    const int w = Chart->Raster->width();
    if (left < -w || right > 2 * w) {  // far outside the view (or the sentinel): the whole plot
        plotWhole_ = true;
        return;
    }
    // Half the pen plus two spare pixels on each side: a pen width of 3 gives 1 + 2 = 3.
    const int margin = curve->PenWidth / 2 + 2;
    // The range grows to cover all points marked since the last refresh, so two distant points
    // also repaint what lies between them.
    staleLeft_ = std::min(staleLeft_, left - margin);
    staleRight_ = std::max(staleRight_, right + margin);
}

void TFPXY::RebuildCurve() {
    CountPictureBuild();
    Slots.CopyOccupied(Chart->Curves.front()->Points);
    curveStale_ = false;
}

const std::vector<TChartPoint>& TFPXY::CurvePoints() {
    if (curveStale_) RebuildCurve();
    return Chart->Curves.front()->Points;
}

void TFPXY::Clear() {
    // This fits the slots to the plot as it is now, which ends the mismatch SetPoint checks for.
    Slots.Reset(SlotCount(), XRangeLow, XRangeHigh);
    // The list holds plain pointers, so each comment is deleted before the list is emptied.
    for (TKommentar* note : Chart->Raster->Comments) delete note;
    Chart->Raster->Comments.clear();
    curveStale_ = true;
    Chart->SetRange(static_cast<double>(XRangeLow), static_cast<double>(XRangeHigh), static_cast<double>(YRangeLow),
                    static_cast<double>(YRangeHigh));
    MarkPlot(true);
}

void TFPXY::ClearContent() { Clear(); }

void TFPXY::MovePenMarker(double x, double y) {
    // The pair itself is kept, not just its pixel, because resizing and zooming work out the
    // marker's place from it again.
    penX_ = x;
    penY_ = y;
    MarkPenMarker();
}

QPoint TFPXY::PenMarkerPosition() const {
    // Clamping keeps the later arithmetic and the widget position in range: a pixel of 5000000
    // becomes 1048576.
    const int px = std::clamp(Chart->Raster->XToPix(penX_), -kMarkerReach, kMarkerReach);
    const int py = std::clamp(Chart->Raster->YToPix(penY_), -kMarkerReach, kMarkerReach);
    const int half = TXyPenMarker::kSize / 2;
    // With a size of 8 the corner ends up 2 pixels left of and above the pair's pixel: 100, 50
    // gives 98, 48.
    return {px - half + 2, py - half + 2};
}

void TFPXY::MarkPenMarker() {
    // Positions are compared in whole pixels, so input changes smaller than a pixel cause no
    // refresh. A mark set earlier stays set, which does no harm because PlacePenMarker works out
    // the position afresh.
    if (PenMarkerPosition() == PenMarker->pos()) return;
    markerStale_ = true;
    MarkChanged();
}

void TFPXY::PlacePenMarker() { PenMarker->move(PenMarkerPosition()); }

void TFPXY::ApplyRanges() {
    Chart->SetUnitCaption(YUnit);
    Chart->SetXCaption(XUnit);
    Chart->SetRange(static_cast<double>(XRangeLow), static_cast<double>(XRangeHigh), static_cast<double>(YRangeLow),
                    static_cast<double>(YRangeHigh));
    MarkPlot(true);
}

// =============================================================================== menu and hotkeys

void TFPXY::MenuClick(int tag) {
    switch (tag) {
        case kReset: Clear(); break;
        case kProperties:
            EditByUser();
            update();
            break;
        case kPrint:
            // The curve's point list lags behind the slots until the next paint, so it is brought
            // up to date before the chart is printed; the returned reference is not needed.
            CurvePoints();
            Chart->Print();
            break;
        case kClipboard:
            CurvePoints();
            Chart->CopyToClipboard();
            break;
        default: break;
    }
}

void TFPXY::HotkeyPressed(THotkey* sender) {
    switch (sender->Action) {
        case kActionReset: Clear(); break;
        case kActionAdd:
            // OnAdd is empty until SetOnAdd fills it, and calling an empty std::function throws.
            if (OnAdd) OnAdd();
            break;
        case kActionCopy:
            CurvePoints();
            Chart->CopyToClipboard();
            break;
        default: break;
    }
}

void TFPXY::HotkeyReleased(THotkey* sender) {
    // HotkeyPressed passes over this action, so printing starts when the key is let go, while the
    // other actions run on the press.
    if (sender->Action != kActionPrint) return;
    CurvePoints();
    ReportPrintFailure(this, Chart->PrintPage());
}

// =============================================================================== dialog

void TFPXY::ReportOverflow() {
    const std::string text = FloatOverflowText();
    // An installed hook takes the place of the modal box. It receives the CP1252 text as it
    // stands, whereas the box needs it converted for Qt.
    if (FrontPanelState().ShowMessage) {
        FrontPanelState().ShowMessage("Tessoran", text);
    } else {
        KitMessageBox(this, QMessageBox::Critical, QStringLiteral("Tessoran"), FromCp1252(text));
    }
}

int TFPXY::EditProperties() {
    TPropDialog& dialog = BeginPropertyDialog(kHelpContext);
    TPropScrollbox& page = dialog.Page();
    // The range texts, and what the element takes from them: a text left as it was shown keeps
    // the value exactly.
    struct TRangeText {
        // The reference leads to the element's member, which is written only after all four values
        // have passed the check; until then changes stay in value and text.
        long double& field;
        long double value;
        std::string text;
    };
    std::array<TRangeText, 4> ranges = {{{XRangeLow, XRangeLow, FloatToText(XRangeLow)},
                                         {XRangeHigh, XRangeHigh, FloatToText(XRangeHigh)},
                                         {YRangeLow, YRangeLow, FloatToText(YRangeLow)},
                                         {YRangeHigh, YRangeHigh, FloatToText(YRangeHigh)}}};
    // The rows edit copies of units and colours, so a cancelled or refused dialog leaves the
    // element's own ones untouched.
    std::string xUnit = XUnit;
    std::string yUnit = YUnit;
    page.AddCaptionRow(Translate("Bereich") + " X");
    page.AddRangeRow(Translate("Bereich"), ranges[0].text, ranges[1].text);
    page.AddEditRow(Translate("Einheit"), xUnit, static_cast<int>(kUnitLength), 64);
    page.AddCaptionRow(Translate("Bereich") + " Y");
    page.AddRangeRow(Translate("Bereich"), ranges[2].text, ranges[3].text);
    page.AddEditRow(Translate("Einheit"), yUnit, static_cast<int>(kUnitLength), 64);

    int background = HintergrundFarbe;
    uint32_t gridColour = Chart->Raster->GridColour;
    uint32_t zeroColour = Chart->Raster->ZeroColour;
    uint32_t textColour = Chart->TextColour();
    page.AddCaptionRow(Translate("Farbe"));
    page.AddColorRow(Translate("Hintergrund"), background);
    page.AddColorRow(Translate("Raster"), gridColour);
    page.AddColorRow(Translate("Nulllinien"), zeroColour);
    page.AddColorRow(Translate("Text"), textColour);

    // What the shared rows write back, kept for a refused OK.
    struct THotkeyState {
        uint16_t key;
        uint8_t shift;
        int32_t action;
    };
    std::vector<THotkeyState> hotkeys;
    for (const auto& h : Hotkeys) hotkeys.push_back({h->Key, h->ShiftState, h->Action});
    const std::string hint = Hint;

    const int result = FinishPropertyDialog(dialog, {.HintWidth = 140, .RuntimeEditRow = false});
    if (result != 1) return result;
    for (TRangeText& r : ranges) {
        // The text first shown is produced again for comparison, so only an edited text is parsed
        // and an untouched limit does not lose digits to its rounded display.
        if (r.text != FloatToText(r.value)) r.value = TextToFloat(r.text);
    }
    // A value the 6-byte real cannot hold refuses the whole dialog before anything is taken.
    if (std::any_of(ranges.begin(), ranges.end(), [](const TRangeText& r) { return !FitsReal48(r.value); })) {
        // The rows have already written to the element by now, so a refusal has to put the hotkeys
        // back. The loop stops at the shorter list should their lengths differ.
        for (std::size_t i = 0; i < Hotkeys.size() && i < hotkeys.size(); ++i) {
            Hotkeys[i]->Key = hotkeys[i].key;
            Hotkeys[i]->ShiftState = hotkeys[i].shift;
            Hotkeys[i]->Action = hotkeys[i].action;
        }
        Hint = hint;
        ReportOverflow();
        return result;
    }
    // Units are cut to the 10 characters the record has room for: "millivolts/s" becomes
    // "millivolts".
    XUnit = xUnit.substr(0, kUnitLength);
    YUnit = yUnit.substr(0, kUnitLength);
    // Rounding to the 6-byte real right away makes the element work with the same limits a saved
    // record gives back.
    for (TRangeText& r : ranges) r.field = ThroughReal48(r.value);
    SetHintergrundFarbe(background);
    Chart->Raster->GridColour = gridColour;
    Chart->Raster->ZeroColour = zeroColour;
    Chart->SetTextColour(textColour);
    ApplyRanges();
    // The points were filed in columns of the old x range and cannot stand under a new one. They
    // go after any accepted dialog, even if only a colour changed.
    Clear();
    return result;
}

// =============================================================================== settings

void TFPXY::SaveSettings(TIniFile& ini, const std::string& prefix) {
    // Prefix and element name together pick the section, so a prefix "A" and an element "XY1" use
    // "A.XY1"; elements sharing both would share their settings.
    const std::string section = prefix + "." + ElementName;
    ini.WriteFloat(section, kKeyYLow, static_cast<double>(YRangeLow));
    ini.WriteFloat(section, kKeyYHigh, static_cast<double>(YRangeHigh));
    ini.WriteString(section, kKeyYUnit, YUnit);
    ini.WriteFloat(section, kKeyXLow, static_cast<double>(XRangeLow));
    ini.WriteFloat(section, kKeyXHigh, static_cast<double>(XRangeHigh));
    ini.WriteString(section, kKeyXUnit, XUnit);
}

bool TFPXY::LoadSettings(TIniFile& ini, const std::string& prefix, bool checkOnly) {
    const std::string section = prefix + "." + ElementName;
    // The check demands all six keys and changes nothing in the element.
    if (checkOnly) {
        for (const char* key : {kKeyYLow, kKeyYHigh, kKeyYUnit, kKeyXLow, kKeyXHigh, kKeyXUnit}) {
            if (!ini.ValueExists(section, key)) return false;
        }
        return true;
    }
    // A value the 6-byte real cannot hold leaves the element's value of that key.
    ReadReal48Setting(ini, section, kKeyYLow, YRangeLow);
    ReadReal48Setting(ini, section, kKeyYHigh, YRangeHigh);
    // The present unit is the default, so a missing key keeps it; a longer text from the file is
    // cut to the record's length.
    YUnit = ini.ReadString(section, kKeyYUnit, YUnit).substr(0, kUnitLength);
    ReadReal48Setting(ini, section, kKeyXLow, XRangeLow);
    ReadReal48Setting(ini, section, kKeyXHigh, XRangeHigh);
    XUnit = ini.ReadString(section, kKeyXUnit, XUnit).substr(0, kUnitLength);
    // The new limits and units reach the chart only through this call.
    ApplyRanges();
    return true;
}

// =============================================================================== record

void TFPXY::WriteToStream(QIODevice* stream, TWriter& writer) {
    TFP_Element::WriteToStream(stream, writer);
    // ReadFromStream relies on this order. The colours and print settings stand at the end because
    // it takes them only from version 40 on.
    WriteRawInt16(writer, width());
    WriteRawInt16(writer, height());
    WriteRawReal48(writer, YRangeLow);
    WriteRawReal48(writer, YRangeHigh);
    WriteRawShortString(writer, YUnit, kUnitLength);
    WriteRawReal48(writer, XRangeLow);
    WriteRawReal48(writer, XRangeHigh);
    WriteRawShortString(writer, XUnit, kUnitLength);
    // The casts to a signed integer and back on reading keep all 32 bits of the colour.
    writer.WriteInteger(static_cast<int32_t>(Chart->Raster->GridColour));
    writer.WriteInteger(static_cast<int32_t>(Chart->Raster->ZeroColour));
    writer.WriteInteger(static_cast<int32_t>(Chart->TextColour()));
    Chart->WritePrintSettings(writer);
}

void TFPXY::ReadFromStream(QIODevice* stream, TReader& reader, int version) {
    TFP_Element::ReadFromStream(stream, reader, version);
    // The base record sets the background without the setter: the plot follows it here.
    Chart->SetPlotColour(static_cast<uint32_t>(HintergrundFarbe));
    const int w = ReadRawInt16(reader);
    const int h = ReadRawInt16(reader);
    YRangeLow = ReadRawReal48(reader);
    YRangeHigh = ReadRawReal48(reader);
    YUnit = ReadRawShortString(reader, kUnitLength);
    XRangeLow = ReadRawReal48(reader);
    XRangeHigh = ReadRawReal48(reader);
    XUnit = ReadRawShortString(reader, kUnitLength);
    // A negative size becomes 0, and Qt then raises it to the minimum of 115 by 92 set in the
    // constructor.
    resize(std::max(0, w), std::max(0, h));
    // A hidden element gets no resize event yet, so the layout is done here; the Clear at the end
    // needs the final plot width for its slots.
    LayoutParts();
    ApplyRanges();
    // An older record ends before the colours, and the element then keeps the ones it has.
    if (version >= 40) {
        Chart->Raster->GridColour = static_cast<uint32_t>(reader.ReadInteger());
        Chart->Raster->ZeroColour = static_cast<uint32_t>(reader.ReadInteger());
        // The mask keeps the three colour bytes and drops the top one: 0xFF0000FF becomes
        // 0x0000FF.
        Chart->SetTextColour(static_cast<uint32_t>(reader.ReadInteger()) & 0xFFFFFF);
        Chart->ReadPrintSettings(reader);
    }
    // The points are not stored: a read plot is empty.
    Clear();
}

}  // namespace nemrix
