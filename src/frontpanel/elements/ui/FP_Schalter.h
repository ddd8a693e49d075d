#pragma once
// TSchalter: the two-state operating element behind the switch and push-button components. In
// switch mode every operation sets or toggles the state and the state stays; in push-button mode
// (Taster) it is on only while the operator holds the mouse button, key or hotkey down, and a
// press from the web page lasts 250 ms. It shows itself as stock switch pictures (eleven types in
// five colours, turned by quarter turns), as a gradient button, as two pictures of the user's own
// or as a plastic lamp.
//
// Record tail (after the element record; "raw" = untagged little-endian): raw byte Farbe, raw
// byte Typ, Boolean DefaultState, Boolean (Representation = 1), String button caption, raw 4-byte
// begin and end colour in the released order, raw bytes gradient style and text style, Integers
// Width and Height, raw 32-byte short string font name, raw int16 font height, raw byte font
// style bits, raw 4-byte font colour, raw int16 Representation, raw byte Rotation; then in
// representation 2 OnPicture and OffPicture as whole BMP files, in representation 3 raw 4-byte
// lamp colour, raw byte lamp shape, Integers angle and border depth. Version 1 stops after
// DefaultState, version 2 after the font colour.
#include <QImage>
#include <cstdint>
#include <string>

#include "frontpanel/elements/StreamPicture.h"
#include "frontpanel/elements/SwitchFace.h"
#include "frontpanel/elements/ui/DLG_Schalter_Taster.h"
#include "frontpanel/ui/FP_Element.h"

namespace nemrix {

class TGradBtn;
class TIAgaloLED;

class TSchalter : public TFP_Element, public TSwitchFace {
    NEMRIX_CLASS(TSchalter, TFP_Element)

public:
    // The push-button press from the web page lasts this long.
    static constexpr uint32_t kWebPressMs = 250;

    TSchalter();
    ~TSchalter() override;

    // ---- state and look
    bool GetEingeschaltet() override;
    void SetEingeschaltet(bool value);
    bool State() const { return eingeschaltet_; }  // the state without ending a web press
    TFarbe Farbe() const { return farbe_; }
    void SetFarbe(TFarbe value);  // also refits the element to its pictures
    TSchalterTyp Typ() const { return typ_; }
    void SetTyp(TSchalterTyp value);
    bool Taster() const { return taster_; }
    void SetTaster(bool value) override;
    bool Clicksound() const { return clicksound_; }
    void SetClicksound(bool value);
    int Representation() const { return representation_; }
    int Rotation() const { return rotation_; }

    bool DefaultState = false;
    TStreamPicture OnPicture;
    TStreamPicture OffPicture;
    uint32_t PressTick = 0;  // tick of a web press in push-button mode

    TGradBtn& ButtonFace() const { return *buttonFace_; }
    TIAgaloLED& LampFace() const { return *lampFace_; }
    // The font name the button face stores (the drawn family may be its stand-in).
    const std::string& ButtonFontName() const { return buttonFontName_; }
    void SetButtonFont(const std::string& name, int height, uint8_t styleBits);
    int ButtonFontHeight() const { return buttonFontHeight_; }
    uint8_t ButtonFontStyle() const;

    // Representation, rotation and the faces shown by it (what the dialog and the reader set).
    void SetRepresentation(int value);
    void SetRotation(int value) { rotation_ = value & 3; }
    // The lamp face filling the client area again.
    void AlignLampFace();

    // ---- operator input (the toolkit's events call them; tests call them directly)
    void LeftPress();
    void LeftRelease();
    // Windows virtual keys 32 … 36; other keys do nothing.
    void KeyDownCode(int key);
    void KeyUpCode(int key);
    void WheelUp();
    void WheelDown();
    void HotkeyPressed(THotkey* sender);
    void HotkeyReleased(THotkey* sender);

    // ---- element operations
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, int version) override;
    int EditProperties() override;
    void EditFrameAndBackground() override;
    void SetBisteTransparent(bool on) override;
    void ResetToDefault() override;
    bool GetBisteHSkalierbar() const override;
    bool GetBisteVSkalierbar() const override;
    bool SettingsAreRunValues() const override { return true; }
    void SaveSettings(TIniFile& ini, const std::string& prefix) override;
    bool LoadSettings(TIniFile& ini, const std::string& prefix, bool checkOnly) override;
    void WebAction(int code) override;
    void WriteWebImage(TWebPage& page) override;
    void Paint(QPainter& canvas) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Press();    // push-button press: on
    void Release();  // push-button release: off
    void FillHotkeyActions();
    bool Scalable() const;

    bool eingeschaltet_ = false;
    bool webPress_ = false;  // a web press is under way (a press may fall on tick 0)
    TFarbe farbe_ = TFarbe::schwarz;
    bool clicksound_ = true;
    TSchalterTyp typ_ = TSchalterTyp::Kippschalter2;
    bool taster_ = false;
    int rotation_ = 0;
    int representation_ = 0;
    TGradBtn* buttonFace_ = nullptr;
    TIAgaloLED* lampFace_ = nullptr;
    std::string buttonFontName_ = "MS Sans Serif";
    int buttonFontHeight_ = -11;
};

}  // namespace nemrix
