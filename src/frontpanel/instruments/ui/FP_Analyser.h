#pragma once
// TFP_Analyser: the logic analyser's front-panel element. It hosts the analyser window
// (TMyAnalyser), which the coupling's completion creates and docks into it, filling it; the
// element forwards its component's operations (TAnalyserOps) to the window and gives the window
// hotkeys, a property dialog (channel names and colours, background, hotkeys, hint), run-time
// settings and web output.
//
// Record tail (after the element record): raw int16 width and height (from version 3; older
// files give 400 x 300).
#include <string>
#include <vector>

#include "frontpanel/instruments/BT_Logikanalyser.h"
#include "frontpanel/ui/FP_Element.h"

namespace nemrix {

class TMyAnalyser;

class TFP_Analyser : public TFP_Element, public TAnalyserOps {
    Q_OBJECT
    NEMRIX_CLASS(TFP_Analyser, TFP_Element)

public:
    static constexpr int kHelpContext = 0;

    explicit TFP_Analyser(QWidget* parent = nullptr);

    TMyAnalyser* Analyser = nullptr;  // the docked window (a child; nullptr until docked)

    // Takes the window as its child, filling the element, with the element's double-click.
    void DockWindow(TMyAnalyser* window);
    // The hotkey actions (the action list's index) at key press and at key release.
    void HotkeyAction(int action);
    void HotkeyRelease(int action);
    // The three selects' item texts.
    std::vector<std::string> TriggerItems() const;

    // ---- TAnalyserOps
    bool HasWindow() const override { return Analyser != nullptr; }
    void SetWindowCaption(const std::string& caption) override;
    void ApplySettings(const TAnalyserSettings& settings) override;
    TAnalyserSettings CurrentSettings() const override;
    int TriggerIndex() const override;
    bool TriggerPositiv() const override;
    bool StartRequest() const override;
    void SetStartRequest(bool on) override;
    bool Aufnahme() const override;
    void SetAufnahme(bool on) override;
    TAnalyserClock ClockSource() const override;
    int GetSysClockDivider() const override;
    int GetTimeClockFactor() const override;
    void StoreSample(int position, int bits) override;
    void RepaintChannels() override;

    // ---- TFP_Element
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, int version) override;
    int EditProperties() override;
    void SaveSettings(TIniFile& ini, const std::string& prefix) override;
    bool LoadSettings(TIniFile& ini, const std::string& prefix, bool checkOnly) override;
    void SetHintergrundFarbe(int32_t colour) override;
    void WriteWebDetails(TWebPage& page) override;
    void WriteWebImage(TWebPage& page) override;
    void WriteWebImageMap(TWebPage& page) override;
    void WebAction(int code) override;
    void SetWebValue(const std::string& text) override;
    // The element with its window (the web page's picture).
    void PaintToBitmap(QImage& bitmap) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The display refresh: the window paints what the run marked.
    void RefreshChanged(const QRect& part) override;
};

}  // namespace nemrix
