#pragma once
// TOscillograph: the oscilloscope's window, docked into its element (TFP_Scope) and filling it. On
// the left the display: two traces over a grid of 10 x 10 divisions in the colours of the scheme
// (blue, green or yellow); on the right the tool panel: tools on/off, print and manual start
// buttons, the trigger group (recording lamp, level button, polarity button, trigger list), the
// time base and the two volts-per-division lists. The circuit side (TBT_Scope) arms sweeps and
// hands samples over; the window never reads pins.
//
// The display shows a picture of its own size. It is built whole (the full repaint with the grid)
// when what it shows changed as a whole (a sweep's end at a fast time base, a range, the scheme,
// the size); samples that arrive one by one at a slow time base are drawn onto it as segments,
// each erasing the old segment ahead of it. Both happen when the display paints, at the front
// panel's display refresh: the run only stores and marks.
//
// The window keeps the bounds its component stored (it is docked, so its own geometry is the
// element's) and hands them back unchanged.
#include <QImage>
#include <QRect>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "core/ui/PrinterService.h"
#include "frontpanel/PrintFields.h"
#include "frontpanel/instruments/BT_Oszillograph.h"
#include "frontpanel/instruments/ScopeTrace.h"

class QComboBox;
class QFrame;
class QGroupBox;
class QToolButton;

namespace nemrix {

class TOscillograph;
class TRecordingLamp;

// The display's paint box: it shows the window's picture and passes its double-click on.
class TScopeDisplay : public QWidget {
public:
    TScopeDisplay(TOscillograph* window, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TOscillograph* window_;
};

class TOscillograph : public QWidget {
public:
    static constexpr int kToolsWidth = 112;
    static constexpr int kToolsHiddenWidth = 27;
    static constexpr int kHelpContext = 18075;
    // Live samples kept for the next paint at most; beyond, the display is built whole.
    static constexpr std::size_t kMaxPendingSamples = 4 * kScopePositions;

    explicit TOscillograph(QWidget* parent = nullptr);
    ~TOscillograph() override;

    // ---- controls
    QFrame* P_Display;
    TScopeDisplay* PB_Display;
    QFrame* Panel2;
    QToolButton *ToolBtn, *PrintBtn, *SB_Start;
    QGroupBox* TriggerGroup;
    TRecordingLamp* P_Color;  // the recording lamp
    QToolButton* SchwelleBtn;
    QToolButton* TriggerBtn;
    QComboBox* TriggerCombo;
    QGroupBox* TimebaseGroup;
    QComboBox* CB_TimeBase;
    QGroupBox* RangeGroup;
    QComboBox* RangeACombo;
    QComboBox* RangeBCombo;

    // ---- fields
    bool StartRequest = false;
    double TriggerLevel = 0.0;  // volts
    TPrintFields Print;
    TPrintTarget PrintTarget;  // where the printout goes (the PDF file chosen, the page size)
    QRect StoredBounds{10, 10, 100, 100};  // left, top, width, height as the component keeps them
    // The element's double-click (the display acts as the element).
    std::function<void()> OnDisplayDoubleClick;
    // The host's display refresh: what the run changes (lamp, display) is marked and painted when
    // the host calls RefreshDisplay. Unset (no host), it is painted at once.
    std::function<void()> OnMarked;

    const TScopeTrace& Trace() const { return trace_; }
    double RangeA() const { return trace_.Range[0]; }
    double RangeB() const { return trace_.Range[1]; }
    int FarbStil() const { return trace_.FarbStil; }
    bool Aufnahme() const { return aufnahme_; }
    bool TriggerPositiv() const { return triggerPositiv_; }
    bool ToolsVisible() const { return toolsVisible_; }
    // The display's picture as last painted, and how often it was built whole.
    const QImage& Picture() const { return picture_; }
    int FullRepaints() const { return fullRepaints_; }
    std::size_t PendingSamples() const { return pending_.size(); }

    // ---- operations
    // Stores a sample (position 0 … 100, channel 0 A or 1 B); with `draw` it is drawn onto the
    // display at the next paint (below position 100 only). The position becomes the current one.
    void StoreSample(int position, int channel, bool draw, long double value);
    // Lights the recording lamp red, or silver.
    void SetAufnahme(bool on);
    void SetTriggerPositiv(bool positive);
    int GetTriggerIndex() const { return triggerIndex_; }
    // An index outside the list leaves it without a selection; the start button shows only at 1.
    void SetTriggerIndex(int index);
    void SetToolsVisible(bool visible);
    void SetRangeA(double volts);
    void SetRangeB(double volts);
    // 0 blue, 1 green, 2 yellow; another value keeps the scheme there is.
    void SetFarbStil(int scheme);
    void SetChannelsOn(bool a, bool b);
    // Milliseconds per division of the time-base list.
    int TimeBaseMs() const;
    // Marks the display for building whole.
    void RepaintDisplay();
    // The display refresh: the lamp and the display marked since the last one are painted.
    void RefreshDisplay();
    void ApplySettings(const TScopeSettings& settings);
    TScopeSettings CurrentSettings() const;
    // The part of the display marked since the last refresh (empty: none).
    QRect MarkedArea() const { return markedArea_; }
    // The display's picture brought up to date (built whole or with the live samples) and the
    // area of it drawn (all of it when the area is empty).
    void PaintDisplay(QPainter& painter, const QRect& area = QRect());

    // ---- handlers
    void SB_StartClick();
    void TriggerBtnClick();
    void TriggerComboChange();
    void ToolBtnClick();
    void CB_TimeBaseChange();
    void RangeAComboChange();
    void RangeBComboChange();
    // The trigger-level dialog; its result (1 = OK, which alone takes the level).
    int SchwelleBtnClick();
    int PrintBtnClick();

    // ---- printing
    // "T: 1 ms/div    A: 10 V/div    B: 10 V/div    ": the line under the printed display.
    std::string PrintInfoLine() const;
    // The printout in window pixels, the display's top-left corner at (0, 0).
    void DrawPrintout(QPainter& painter, bool blackWhite, bool background);
    // One page at once where the preview's print goes (the PDF file chosen, else the stored
    // printer); false when nothing was printed, which the user is told.
    bool PrintDirect();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct TLiveSample {
        int Position;
        int Channel;
        long double Value;
    };

    void PlaceParts();
    void Mark();
    void InvalidatePicture();

    TScopeTrace trace_;   // what the run stored
    TScopeTrace shown_;   // what the picture shows
    QImage picture_;
    QImage background_;         // the background and the grid of the picture's size
    int backgroundScheme_ = -1;  // the colours they were drawn in
    bool pictureValid_ = false;
    std::vector<TLiveSample> pending_;
    int fullRepaints_ = 0;
    bool aufnahme_ = false;
    bool triggerPositiv_ = true;
    bool toolsVisible_ = true;
    int triggerIndex_ = 0;
    bool lampMarked_ = false;
    QRect markedArea_;  // of the display, marked for the next refresh
};

}  // namespace nemrix
