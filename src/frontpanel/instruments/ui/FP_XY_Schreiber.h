#pragma once
// TFPXY: the X/Y recorder element. It draws one input against another on the recorder chart, at
// most one point per pixel column of the plot (TXySlots): a new point replaces the one of its
// column and the curve joins the columns from left to right. A yellow pen marker shows the
// current input pair. The component (TBTXY) adds points, clears the plot and moves the marker;
// the user clears, prints, copies and adds points by popup menu and hotkeys. What the component
// changes (a point, an emptied plot, the marker's pair) is stored and marks the element; the
// display refresh moves the marker and repaints the plot, whose curve is rebuilt from the slots
// when it is painted.
//
// Record tail (after the element record): raw int16 width and height; raw 6-byte reals YRangeLow,
// YRangeHigh; YUnit (length byte + 10); raw 6-byte reals XRangeLow, XRangeHigh; XUnit; from
// version 40 the grid, zero-line and text colours and the chart's print settings
// (TGraf::WritePrintSettings). The points are not stored.
#include <QMenu>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "frontpanel/instruments/XyPlot.h"
#include "frontpanel/instruments/ui/Schreiber_Kurve.h"
#include "frontpanel/ui/FP_Element.h"

namespace nemrix {

class TGraf;

// The pen marker: a yellow circle with a black outline.
class TXyPenMarker : public QWidget {
public:
    explicit TXyPenMarker(QWidget* parent);
    static constexpr int kSize = 8;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TFPXY : public TFP_Element, public TXyRecorderOps {
    Q_OBJECT
    NEMRIX_CLASS(TFPXY, TFP_Element)

public:
    static constexpr int kHelpContext = 0;
    static constexpr std::size_t kUnitLength = 10;
    // Menu tags and hotkey actions.
    enum TTag { kReset = 1, kPrint = 2, kClipboard = 3, kProperties = 4 };
    enum TAction { kActionReset = 1, kActionAdd = 2, kActionCopy = 3, kActionPrint = 4 };

    explicit TFPXY(QWidget* parent = nullptr);
    ~TFPXY() override;

    // ---- data (the ranges as the 6-byte real holds them)
    long double YRangeLow, YRangeHigh, XRangeLow, XRangeHigh;
    std::string YUnit = "mA";
    std::string XUnit = "mV";
    TXySlots Slots;
    TGraf* Chart;
    TXyPenMarker* PenMarker;
    QMenu* Popup;
    std::function<void()> OnAdd;

    // ---- operations
    // The width in pixels of the chart's plot panel.
    int SlotCount() const;
    double SlotX(int i) const;
    int ColumnOf(double x) const;
    // The chart's curve, rebuilt from the slots when a point came since.
    const std::vector<TChartPoint>& CurvePoints();
    void MenuClick(int tag);
    void HotkeyPressed(THotkey* sender);
    void HotkeyReleased(THotkey* sender);

    // ---- TXyRecorderOps
    void SetOnAdd(std::function<void()> add) override { OnAdd = std::move(add); }
    void SetPoint(double x, double y) override;
    void MovePenMarker(double x, double y) override;
    void Clear() override;

    // ---- TFP_Element
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, int version) override;
    int EditProperties() override;
    void SaveSettings(TIniFile& ini, const std::string& prefix) override;
    bool LoadSettings(TIniFile& ini, const std::string& prefix, bool checkOnly) override;
    void ClearContent() override;
    void SetHintergrundFarbe(int32_t colour) override;

protected:
    void RefreshChanged(const QRect& part) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LayoutParts();
    // The captions from the units, the chart's range from the element's, plot and scales marked
    // for repainting.
    void ApplyRanges();
    void RebuildCurve();
    void ReportOverflow();
    // The plot (and with `scales` the y scale) repainted at the next refresh.
    void MarkPlot(bool scales);
    // The columns of the plot where the curve changed by the point stored in slot k (`before`:
    // the x of the point it replaced) repainted at the next refresh.
    void MarkPlotAround(int k, std::optional<double> before);
    // The marker's place for the last pair in the chart's range and size; marked for the refresh
    // when the marker is elsewhere; placed there.
    QPoint PenMarkerPosition() const;
    void MarkPenMarker();
    void PlacePenMarker();

    bool curveStale_ = false;   // points came since the curve was built
    bool plotStale_ = false;    // the plot panel is repainted at the refresh,
    bool plotWhole_ = false;    // all of it, or else the columns staleLeft_ … staleRight_
    int staleLeft_ = std::numeric_limits<int>::max();
    int staleRight_ = std::numeric_limits<int>::min();
    bool scalesStale_ = false;  // so is the y scale
    bool markerStale_ = false;  // the marker moves at the refresh
    double penX_ = 0, penY_ = 0;  // the last pair; unconnected inputs read 0
};

}  // namespace nemrix
