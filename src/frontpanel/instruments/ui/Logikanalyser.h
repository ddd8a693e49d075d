#pragma once
// TMyAnalyser: the logic analyser's window, docked into its element (TFP_Analyser) and filling it.
// On the left the black display with eight channel strips and their name labels; on the right the
// tool panel: tools on/off, print and manual start buttons, the trigger group (recording lamp,
// polarity button, progress bar, trigger list) and the time-base group (system clock divider,
// time base, clock source). The circuit side (TBT_Analyser) arms recordings and hands samples over;
// the window never reads pins. The right mouse button shows a cursor line over the display while
// it is held; the window prints through the print preview or at once.
//
// The window keeps the bounds its component stored (it is docked, so its own geometry is the
// element's) and hands them back unchanged.
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "core/editor/XorFigures.h"
#include "core/ui/PrinterService.h"
#include "frontpanel/PrintFields.h"
#include "frontpanel/instruments/BT_Logikanalyser.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QRadioButton;
class QToolButton;

namespace nemrix {

class TKanalDisplay;
class TLabel_D;
class TRecordingLamp;
class TMyAnalyser;

// The display's paint box: it takes the mouse for the cursor line (the strips and labels let it
// through) and its double-click.
class TAnalyserDisplay : public QWidget {
public:
    explicit TAnalyserDisplay(TMyAnalyser* window, QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TMyAnalyser* window_;
};

class TMyAnalyser : public QWidget {
public:
    static constexpr int kToolsWidth = 122;
    static constexpr int kToolsHiddenWidth = 27;

    explicit TMyAnalyser(QWidget* parent = nullptr);
    ~TMyAnalyser() override;

    // ---- controls
    QFrame* P_Display;
    TAnalyserDisplay* PB_Display;
    QFrame* Panel2;
    QToolButton *ToolBtn, *PrintBtn, *SB_Start;
    QGroupBox* TriggerGroup;
    TRecordingLamp* P_Color;  // the recording lamp
    QToolButton* TriggerBtn;
    QFrame* P_Fortschritt;
    QWidget* PaintBox1;  // the progress bar
    QComboBox* TriggerCombo;
    QGroupBox* TimebaseGroup;
    QComboBox* CB_Systemtakt;
    QRadioButton* RB_System;
    QComboBox* CB_TimeBase;
    QRadioButton* RB_Time;
    QRadioButton* RB_Ext;
    QCheckBox* cb_Fill;
    std::array<TKanalDisplay*, kAnalyserChannels> Channels{};
    std::array<TLabel_D*, kAnalyserChannels> Labels{};

    // ---- fields
    int ChannelHeight = 20, ChannelWidth = 200;
    bool StartRequest = false;
    TPrintFields Print;
    TPrintTarget PrintTarget;  // where the printout goes (the PDF file chosen, the page size)
    QRect StoredBounds{40, 40, 400, 310};  // left, top, width, height as the component keeps them
    int Progress = 0;  // samples stored in this recording (the progress bar's length)
    // The element's double-click (the display and the labels act as the element).
    std::function<void()> OnDisplayDoubleClick;
    // The host's display refresh: what the run changes (lamp, progress bar, strips) is marked and
    // painted when the host calls RefreshDisplay. Unset (no host), it is painted at once.
    std::function<void()> OnMarked;

    bool Aufnahme() const { return aufnahme_; }
    bool TriggerPositiv() const { return triggerPositiv_; }
    bool ToolsVisible() const { return toolsVisible_; }
    bool CursorShown() const { return cursor_.Shown; }
    int CursorX() const { return cursor_.StartPoint.x(); }

    // ---- operations
    void LayoutChannels();
    // Lights the recording lamp red, or greys it and clears the progress bar.
    void SetAufnahme(bool on);
    // Stores one sample of every strip; the progress bar is marked.
    void StoreSample(int position, int bits);
    // Marks the strips (the cursor line goes over their new picture).
    void RepaintChannels();
    // The display refresh: the lamp, the progress bar and the strips marked since the last one
    // are painted.
    void RefreshDisplay();
    int GetSysClockDivider() const;
    int GetTimeClockFactor() const;
    TAnalyserClock ClockSource() const;
    void FillTriggerCombo();
    void SetTriggerPositiv(bool positive);
    int GetTriggerIndex() const;
    // An index outside the list leaves it without a selection; the start button shows only at 0.
    void SetTriggerIndex(int index);
    void SetToolsVisible(bool visible);
    // Checks the clock source's radio button (0 Sys, 1 Time, 2 Ext) and runs its click handler.
    void CheckClock(int source);
    void ApplySettings(const TAnalyserSettings& settings);
    TAnalyserSettings CurrentSettings() const;
    // Sets the channel's name, and its colour on the strip and as the label's font colour.
    void SetChannel(int channel, const std::string& name, int32_t colour);
    std::string ChannelName(int channel) const;
    void SetDisplayColour(int32_t colour);

    // ---- handlers
    void RB_SystemClick();
    void RB_TimeClick();
    void RB_ExtClick();
    void SB_StartClick();
    void TriggerBtnClick();
    void TriggerComboChange();
    void ToolBtnClick();
    void cb_FillClick();
    int PrintBtnClick();
    // The cursor line: any button but the left one shows it at x (display pixels), moving moves
    // it, releasing hides it.
    void DisplayMouseDown(Qt::MouseButton button, int x);
    void DisplayMouseMove(int x);
    void DisplayMouseUp(Qt::MouseButton button);

    // ---- printing
    // The printout in window pixels, the display's top-left corner at (0, 0).
    void DrawPrintout(QPainter& painter, bool blackWhite, bool background);
    // One page at once where the preview's print goes (the PDF file chosen, else the stored
    // printer); false when nothing was printed, which the user is told.
    bool PrintDirect();

    // What the cursor line draws on: the display's picture while the line is shown.
    const QImage* CursorCanvas() const { return canvas_.get(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    friend class TAnalyserDisplay;
    class TCursorOverlay;

    void PlaceParts();
    void PaintProgress(QPainter& painter);
    void CaptureDisplay();
    void DrawCursor(int x);

    bool aufnahme_ = false;
    int triggerIndex_ = 0;
    bool lampMarked_ = false;
    bool progressMarked_ = false;
    bool channelsMarked_ = false;
    void Mark();
    bool triggerPositiv_ = true;
    bool toolsVisible_ = true;
    TTempline cursor_;
    std::unique_ptr<QImage> canvas_;
    TCursorOverlay* overlay_;
};

}  // namespace nemrix
