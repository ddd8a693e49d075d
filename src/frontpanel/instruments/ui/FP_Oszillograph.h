#pragma once
// TFP_Scope: the oscilloscope's front-panel element. It hosts the scope window (TOscillograph),
// which the coupling's completion creates and docks into it, filling it; the element forwards its
// component's operations (TScopeOps) to the window and gives the window hotkeys, a property dialog
// (colour scheme, hotkeys, hint), run-time settings and web output.
//
// Record tail (after the element record): raw int16 width and height.
#include <string>

#include "frontpanel/instruments/BT_Oszillograph.h"
#include "frontpanel/ui/FP_Element.h"

namespace nemrix {

class TOscillograph;

class TFP_Scope : public TFP_Element, public TScopeOps {
    Q_OBJECT
    NEMRIX_CLASS(TFP_Scope, TFP_Element)

public:
    static constexpr int kHelpContext = 0;

    explicit TFP_Scope(QWidget* parent = nullptr);

    TOscillograph* Scope = nullptr;  // the docked window (a child; nullptr until docked)

    // Takes the window as its child, filling the element, with the element's double-click.
    void DockWindow(TOscillograph* window);
    // The hotkey actions (the action list's index) at key press and at key release.
    void HotkeyAction(int action);
    void HotkeyRelease(int action);

    // ---- TScopeOps
    bool HasWindow() const override { return Scope != nullptr; }
    void SetWindowCaption(const std::string& caption) override;
    void ApplySettings(const TScopeSettings& settings) override;
    TScopeSettings CurrentSettings() const override;
    int TriggerIndex() const override;
    bool TriggerPositiv() const override;
    double TriggerLevel() const override;
    bool StartRequest() const override;
    void SetStartRequest(bool on) override;
    bool Aufnahme() const override;
    void SetAufnahme(bool on) override;
    int TimeBaseMs() const override;
    void SetChannelsOn(bool a, bool b) override;
    void StoreSample(int position, int channel, bool draw, long double value) override;
    void RepaintDisplay() override;
    const TScopeTrace* Trace() const override;

    // ---- TFP_Element
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, int version) override;
    int EditProperties() override;
    void SaveSettings(TIniFile& ini, const std::string& prefix) override;
    bool LoadSettings(TIniFile& ini, const std::string& prefix, bool checkOnly) override;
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
