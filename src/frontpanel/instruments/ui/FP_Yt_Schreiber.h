#pragma once
// TFPGraf: the Y(t) recorder element, a four-channel strip-chart recorder. It keeps the complete
// recorded data of its channels, shows a selection of at most about one point per grid pixel in
// its chart, scrolls while recording, saves and loads recorder files, prints and publishes itself
// on the web pages. The recording itself is run by its component (TBTGraf), which the element's
// notifications (record, play, stop, sample interval changed) reach.
//
// Record tail (after the element record): raw int16 width and height; raw 6-byte reals
// SampleInterval, YRangeLow, YRangeHigh; YUnit (length byte + 10); raw byte SoftScroll; raw int16
// TimebaseIndex (6 lower below version 3); from version 40 tagged AutoZoom, four curve colours,
// grid, zero-line and text colours, four pen widths, ExportPrefix, ImportFile, OverwriteFile,
// BedienteilSichtbar, TimeMode, PrintOffset x y, PreviewOffset x y, PreviewZoom, PrintScale,
// Headline, PrintBW, PrintCentred, PrintBackground, PrinterIndex, PrintOrientation, the comment
// lines; from version 41 TimeWindow.
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "frontpanel/instruments/YtRecording.h"
#include "frontpanel/ui/FP_Element.h"

namespace nemrix {

class TGraf;
class TKitHiTimer;

// The recorder's tool bar: two rows of flat buttons, the time base list and the status area.
class TYT_Control : public QWidget {
public:
    explicit TYT_Control(QWidget* parent);

    static constexpr int kWidth = 453;
    static constexpr int kHeight = 45;

    QToolButton *SB_Start, *SB_Stop, *SB_Play, *SB_Load, *SB_Save, *SB_Print, *SB_Clipboard, *SB_YRange;
    QToolButton *SB_ZoomPlus, *SB_ZoomMinus, *sb_ZoomXPlus, *sb_ZoomXMinus, *SB_ZoomAll, *sb_ZoomReset;
    QToolButton *sb_PageMinus, *sb_PagePlus;
    QComboBox* TB_Combo;
    QLabel *Label1, *StatusLabel, *xPosLabel, *yPosLabel;

    // Every button with its tag, in the tool bar's order.
    std::vector<QToolButton*> Buttons() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TFPGraf : public TFP_Element, public TYtRecorderOps {
    Q_OBJECT
    NEMRIX_CLASS(TFPGraf, TFP_Element)

public:
    static constexpr int kHelpContext = 0;
    static constexpr std::size_t kUnitLength = 10;
    static const char* const kFileFilter;  // "Graph (*.GRF)|*.GRF"

    explicit TFPGraf(QWidget* parent = nullptr);
    ~TFPGraf() override;

    // ---- data and settings
    std::array<std::vector<TRecorderPoint>, kYtChannels> Channels;
    TGraf* Chart;
    int16_t TimebaseIndex = 0;
    long double YRangeLow = -10, YRangeHigh = 10;  // as the 6-byte real holds them
    std::string YUnit = "mV";
    long double TimeWindow = 0;  // seconds visible while recording; 0: one pixel per sample
    std::string ExportPrefix_;  // an engine text: the start of the export's file name (AutoSaveFileName)
    bool OverwriteFile_ = false;
    std::string ImportFile_;  // a file name (the system's bytes)
    bool Running = false;
    bool PlayMode_ = false;
    bool FileLoaded_ = false;
    int64_t LastPaint = 0;
    TYT_Control* Controls;
    QToolButton* ToggleButton;
    TKitHiTimer* Timer;
    QMenu* Popup;
    std::vector<std::string> ActionNames;

    TEvent OnSampleIntervalChange, OnRecord, OnPlay, OnStop;
    // The file dialogs of the load and save buttons (tests replace them); nullopt: cancelled.
    std::function<std::optional<std::string>()> ChooseLoadFile, ChooseSaveFile;

    bool BedienteilSichtbar() const { return controlsVisible_; }
    void SetBedienteilSichtbar(bool visible);

    // ---- operations
    // The action of a tool-bar button or menu item by its tag.
    void Command(int tag);
    // "Aufnahme" (button, menu, hotkey, web): a running recording is stopped and saved first, then
    // the data is cleared and the component asked to record.
    void RecordRequest();
    void TimebaseChanged();
    void HotkeyAction(THotkey* sender);
    void HotkeyRelease(THotkey* sender);
    // Enables the menu items as the menu opens.
    void PopupOpening();
    void ApplyHints();
    void RebuildDisplay();
    void ZoomAll();
    void ZoomReset();
    void PagePlus();
    void PageMinus();
    void ReadoutChanged();
    // The button of an image-map action code (web), or nullptr.
    QToolButton* WebButton(int code) const;
    // The current recording as recorder-file data.
    TGrfData ToGrfData() const;

    // ---- TYtRecorderOps
    void SetRecorderEvents(TEvent sampleIntervalChanged, TEvent record, TEvent play, TEvent stop) override;
    long double SampleInterval() const override { return sampleInterval_; }
    void SetSampleInterval(long double seconds) override;
    void SetTimebaseIndex() override;
    bool FileLoaded() const override { return FileLoaded_; }
    void SetFileLoaded(bool loaded) override { FileLoaded_ = loaded; }
    bool PlayMode() const override { return PlayMode_; }
    void SetPlayMode(bool on) override;
    std::string ExportPrefix() const override { return ExportPrefix_; }
    bool OverwriteFile() const override { return OverwriteFile_; }
    std::string ImportFile() const override { return ImportFile_; }
    void SetImportFile(const std::string& file) override { ImportFile_ = file; }
    void Clear() override;
    void AddPoint(int channel, double x, double y) override;
    // Sets the range to the newest samples at once; a move of the pixels waits for the refresh
    // (RefreshChanged), the moves since the last refresh carried out as one.
    void Advance(int n) override;
    void RefreshChanged(const QRect& part) override;
    void SetRunning(bool running) override;
    int FirstVisibleIndex() const override;
    int LastVisibleIndex() const override;
    int PointCount(int channel) const override;
    TRecorderPoint Point(int channel, int index) const override;
    TKitHiTimer& HiTimer() override { return *Timer; }
    void ShowStatus(const std::string& text, uint32_t colour) override;
    void SetStartZeit(TDateTime t) override;
    void MovePlayCursor(double x) override;
    void ShowPlayControls(bool visible) override;
    void LoadGrf(const std::string& fileName) override;
    void SaveGrf(const std::string& fileName) override;

    // ---- TFP_Element
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, int version) override;
    int EditProperties() override;
    void SaveSettings(TIniFile& ini, const std::string& prefix) override;
    bool LoadSettings(TIniFile& ini, const std::string& prefix, bool checkOnly) override;
    void ClearContent() override;
    void SetHintergrundFarbe(int32_t colour) override;
    void WriteWebDetails(TWebPage& page) override;
    void WriteWebImage(TWebPage& page) override;
    void WriteWebImageMap(TWebPage& page) override;
    // The web picture shows the chart, the controls and the buttons as the window does.
    void PaintToBitmap(QImage& bitmap) override;
    void WebAction(int code) override;
    void SetWebValue(const std::string& text) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void LayoutParts();
    void RepaintAll();
    // x = 0 … TimeWindow (or as it is without a window), y = YRangeLow … YRangeHigh.
    void ResetRange();
    void SetUnitCaption();
    void ReportError(std::exception_ptr error);

    long double sampleInterval_;
    bool controlsVisible_ = true;
    std::vector<QAction*> menuItems_;
};

}  // namespace nemrix
