/*
 * A two-state operating element that funnels mouse, keyboard, wheel, hotkey and web input into one
 * setter, which keeps the state and passes it to the face on show. In switch mode a press toggles
 * or sets the state; in push-button mode a press turns it on and the release turns it off. A web
 * press has no release, so reading the state after the time limit ends it. Two child widgets, a
 * button and a lamp, are shown or hidden by the representation number, and the other
 * representations are painted from a pair of pictures. The record reader has to restore colour,
 * type, representation and rotation before the user's own pictures, because choosing a stock
 * picture overwrites both.
 */
#include "frontpanel/elements/ui/FP_Schalter.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cstring>

#include "core/stream/Codepage.h"
#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "frontpanel/elements/RawFields.h"
#include "core/text/Translator.h"
#include "frontpanel/ui/GradBtn.h"
#include "frontpanel/ui/IAgaloLED.h"
#include "frontpanel/elements/ui/SwitchPictures.h"
#include "platform/Clock.h"
#include "platform/Fonts.h"

namespace nemrix {

namespace {

constexpr int kHotkeyCount = 10;
// With its length byte in front, a name of 31 characters fills the 32-byte short string of the
// record.
constexpr int kMaxFontNameLength = 31;

// A byte above the trapezium's value gives the rectangle, so a record with an unknown lamp shape
// still yields a valid enumerator.
TIALedClass LampClassFromByte(uint8_t v) {
    return v <= static_cast<uint8_t>(TIALedClass::ialcTrapezium) ? static_cast<TIALedClass>(v)
                                                                   : TIALedClass::ialcRect;
}

}  // namespace

// =============================================================================== construction

TSchalter::TSchalter() {
    // Both faces have to exist before the first SetFarbe below: it may resize the element, and
    // resizeEvent reaches through both pointers.
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    BackgroundFollowsPanel = true;
    SetBorderWidth(3);

    lampFace_ = new TIAgaloLED(this);
    // A disabled child leaves mouse events to its parent, so a click on the lamp lands in the
    // element's own mouse handlers.
    lampFace_->setEnabled(false);
    lampFace_->hide();

    buttonFace_ = new TGradBtn(this);
    buttonFace_->SetBeginColor(0xC0C0C0);
    buttonFace_->SetEndColor(0x808080);
    buttonFace_->SetGradientStyle(TGradientStyle::gsHorizontal);
    buttonFace_->SetSwapColors(false);
    buttonFace_->SetShowFocus(false);
    buttonFace_->BisteKnopf = true;
    buttonFace_->SetCaption(QStringLiteral("Click"));
    // The button face takes no focus of its own; the filter gives it to the element, whose key
    // handlers do the work.
    buttonFace_->setFocusPolicy(Qt::NoFocus);
    buttonFace_->installEventFilter(this);
    buttonFace_->hide();
    SetButtonFont(buttonFontName_, buttonFontHeight_, 0);

    Hint = ByLanguage("Schalter", "Switch", "Interrupteur");
    AddHotkeys(kHotkeyCount, [this](THotkey* sender) { HotkeyPressed(sender); },
               [this](THotkey* sender) { HotkeyReleased(sender); });
    SetFarbe(TFarbe::schwarz);
    SetTyp(TSchalterTyp::Kippschalter2);
    SetTaster(false);
    // Qt holds back the resize event of a widget that is not shown yet, so the faces are fitted
    // here by hand.
    AlignLampFace();
}

TSchalter::~TSchalter() = default;

// =============================================================================== state and look

bool TSchalter::GetEingeschaltet() {
    const bool s = eingeschaltet_;
    if (webPress_ && platform::GetClock().TickCount() - PressTick > kWebPressMs) {
        SetEingeschaltet(false);
        PressTick = 0;
        webPress_ = false;
    }
    return s;
}

// An unchanged value returns at once, without a repaint and without touching a face. Just the face
// of the current representation is told, so after a change of representation the new face may
// still show an older state; ReadFromStream deals with this by switching twice.
void TSchalter::SetEingeschaltet(bool value) {
    if (value == eingeschaltet_) return;
    eingeschaltet_ = value;
    if (representation_ == 1) buttonFace_->SetPressed(value);
    update();
    if (representation_ == 1) buttonFace_->update();
    if (representation_ == 3) {
        lampFace_->SetLedOn(value);
        lampFace_->SetOuterBorderStyle(value ? TIABorderLedStyle::iablsDown : TIABorderLedStyle::iablsUp);
        lampFace_->update();
    }
}

// Stock pictures keep their own size except for the four rocker types, which are found by range:
// Wippe1 to Wippe4 have to stay next to each other in the enumeration. The other representations
// can take any size.
bool TSchalter::Scalable() const {
    if (representation_ != 0) return true;
    return typ_ >= TSchalterTyp::Wippe1 && typ_ <= TSchalterTyp::Wippe4;
}

bool TSchalter::GetBisteHSkalierbar() const { return Scalable(); }
bool TSchalter::GetBisteVSkalierbar() const { return Scalable(); }

// Loads the stock pair for the current colour and type. Colours lie 100 numbers apart and types 2
// apart, off before on: colour 2 with type 3 gives the first number plus 206 for off and plus 207
// for on. A colour outside the table clears both pictures. Whatever the two pictures held before
// is lost, the user's own ones included.
void TSchalter::SetFarbe(TFarbe value) {
    farbe_ = value;
    const auto colour = static_cast<int>(value);
    const int first = colour >= 0 && colour < kSwitchColorCount ? kFirstSwitchPicture + 100 * colour : 0;
    const int number = first == 0 ? 0 : first + 2 * static_cast<int>(typ_);
    for (TStreamPicture* picture : {&OffPicture, &OnPicture}) {
        const int n = picture == &OffPicture ? number : number + 1;
        if (first == 0) {
            picture->Clear();
        } else {
            picture->Assign(StockSwitchPicture(n));
        }
        // The stock picture has just been assigned unturned, so the full rotation is applied on
        // every call and does not add up over several calls.
        switch (rotation_) {
            case 1: picture->RotateQuarterClockwise(); break;
            case 2: picture->RotateHalf(); break;
            case 3: picture->RotateQuarterAnticlockwise(); break;
            default: break;
        }
        picture->SetTransparentByCorner(HasTransparentPicture(static_cast<int>(typ_)));
    }
    // A switch of fixed size takes the size of its on picture plus the frame on both sides: 40 by
    // 60 with an inset of 3 becomes 46 by 66.
    if (!Scalable()) {
        const int inset = FrameInset();
        setGeometry(x(), y(), OnPicture.Width() + 2 * inset, OnPicture.Height() + 2 * inset);
    }
    update();
}

// The type decides the picture number, the transparency and whether the size is fixed, so the
// whole of SetFarbe runs again.
void TSchalter::SetTyp(TSchalterTyp value) {
    typ_ = value;
    SetFarbe(farbe_);
}

// Switching to push-button mode also replaces the hint and the type; switching back leaves both as
// they are and changes just the mode and the hotkey list.
void TSchalter::SetTaster(bool value) {
    taster_ = value;
    if (value) {
        Hint = ByLanguage("Taster", "Push button", "Bouton-poussoir");
        SetTyp(TSchalterTyp::Druckschalter);
    }
    FillHotkeyActions();
}

// The position in this list is the action number HotkeyPressed switches on: 1 is toggle or push, 2
// on, 3 off, 4 reset. Reordering the texts would change what stored actions do.
void TSchalter::FillHotkeyActions() {
    if (taster_) {
        HotkeyActions = {" --- ", "= PSH"};
    } else {
        HotkeyActions = {" ---", "= TOG", "= ON", "= OFF", "= RST"};
    }
}

void TSchalter::SetClicksound(bool value) {
    clicksound_ = value;
    update();
}

// At most one face is visible: 1 shows the button, 3 the lamp. With 0 and 2 both are hidden and
// Paint draws the picture. The element's size is left alone.
void TSchalter::SetRepresentation(int value) {
    representation_ = value;
    buttonFace_->setVisible(representation_ == 1);
    lampFace_->setVisible(representation_ == 3);
    update();
}

void TSchalter::AlignLampFace() {
    lampFace_->SetBounds(0, 0, width(), height());
    buttonFace_->setGeometry(0, 0, width(), height());
}

void TSchalter::resizeEvent(QResizeEvent* event) {
    TFP_Element::resizeEvent(event);
    AlignLampFace();
}

// The name and height are kept as given, for the record, while the drawn font is derived from
// them: -11 gives 11 pixels, 20 gives 16, and 0 falls back to 11. The style bits are 1 bold, 2
// italic, 4 underline and 8 strikeout.
void TSchalter::SetButtonFont(const std::string& name, int height, uint8_t styleBits) {
    buttonFontName_ = name.substr(0, kMaxFontNameLength);
    buttonFontHeight_ = height;
    QFont font = platform::MakeFont(FromCp1252(buttonFontName_));
    // A negative height is the character height in pixels; a positive one the cell height.
    const int pixels = height < 0 ? -height : (height > 0 ? std::max(1, height * 4 / 5) : 11);
    font.setPixelSize(std::max(1, pixels));
    font.setBold((styleBits & 1) != 0);
    font.setItalic((styleBits & 2) != 0);
    font.setUnderline((styleBits & 4) != 0);
    font.setStrikeOut((styleBits & 8) != 0);
    buttonFace_->setFont(font);
}

// Rebuilds the bits SetButtonFont takes from the face's font, so bold and underlined comes out as
// 5.
uint8_t TSchalter::ButtonFontStyle() const {
    const QFont& f = buttonFace_->font();
    return static_cast<uint8_t>((f.bold() ? 1 : 0) | (f.italic() ? 2 : 0) | (f.underline() ? 4 : 0) |
                                (f.strikeOut() ? 8 : 0));
}

// Stock pictures stay transparent whatever the flag says; the user's own pictures follow it. The
// button and the lamp draw no picture, so they need nothing here.
void TSchalter::SetBisteTransparent(bool on) {
    TFP_Element::SetBisteTransparent(on);
    if (representation_ != 0 && representation_ != 2) return;
    for (TStreamPicture* picture : {&OnPicture, &OffPicture}) {
        if (!picture->Empty()) picture->SetTransparentByCorner(on || representation_ == 0);
    }
}

void TSchalter::ResetToDefault() { SetEingeschaltet(DefaultState); }

void TSchalter::EditFrameAndBackground() {
    TFP_Element::EditFrameAndBackground();
    // A different frame width changes the size a stock switch needs, and SetFarbe also puts back
    // the transparency that belongs to the type.
    if (representation_ == 0) SetFarbe(farbe_);
}

// =============================================================================== operator input

void TSchalter::Press() { SetEingeschaltet(true); }

// The mouse grab is given up just when this element or its button face holds it, so another
// widget's grab is not broken. With no grabber the pointer is null and matches neither.
void TSchalter::Release() {
    SetEingeschaltet(false);
    QWidget* grabber = QWidget::mouseGrabber();
    if (grabber == this || grabber == buttonFace_) grabber->releaseMouse();
}

// A switch changes at the press and ignores the release.
void TSchalter::LeftPress() {
    if (taster_) {
        Press();
    } else {
        SetEingeschaltet(!eingeschaltet_);
    }
}

void TSchalter::LeftRelease() {
    if (taster_) Release();
}

// In push-button mode each of the five keys is a press. A switch toggles on space, goes on with
// page up and end, and off with page down and home.
void TSchalter::KeyDownCode(int key) {
    if (key < vk::Space || key > vk::Home) return;
    if (taster_) {
        Press();
        return;
    }
    switch (key) {
        case vk::Space: SetEingeschaltet(!eingeschaltet_); break;
        case vk::Prior:
        case vk::End: SetEingeschaltet(true); break;
        default: SetEingeschaltet(false); break;  // page down, home
    }
}

void TSchalter::KeyUpCode(int key) {
    if (key < vk::Space || key > vk::Home) return;
    if (taster_) Release();
}

// The wheel sets the state instead of toggling it, so further notches in the same direction change
// nothing.
void TSchalter::WheelUp() {
    if (!taster_) SetEingeschaltet(true);
}

void TSchalter::WheelDown() {
    if (!taster_) SetEingeschaltet(false);
}

void TSchalter::HotkeyPressed(THotkey* sender) {
    switch (sender->Action) {
        case 1: SetEingeschaltet(taster_ ? true : !eingeschaltet_); break;
        case 2: SetEingeschaltet(true); break;
        case 3: SetEingeschaltet(false); break;
        case 4: ResetToDefault(); break;
        default: break;
    }
}

// Just the push action ends with the hotkey; a switch keeps what the press has set.
void TSchalter::HotkeyReleased(THotkey* sender) {
    if (taster_ && sender->Action == 1) SetEingeschaltet(false);
}

void TSchalter::mousePressEvent(QMouseEvent* event) {
    TFP_Element::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) LeftPress();
}

void TSchalter::mouseReleaseEvent(QMouseEvent* event) {
    TFP_Element::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) LeftRelease();
}

bool TSchalter::eventFilter(QObject* watched, QEvent* event) {
    // The button face is the element's surface: its mouse events act here, once, and go no further
    // (the face would leave them to the element, which would act on them again).
    if (watched == buttonFace_) {
        const auto press = [this](QMouseEvent& e) {
            // The face has no focus policy, so the focus a click would normally bring is set on
            // the element here.
            if (isEnabled() && isVisible()) setFocus(Qt::MouseFocusReason);
            e.accept();
            if (e.button() == Qt::LeftButton) LeftPress();
        };
        const auto release = [this](QMouseEvent& e) {
            e.accept();
            if (e.button() == Qt::LeftButton) LeftRelease();
        };
        switch (event->type()) {
            case QEvent::MouseButtonPress: press(*static_cast<QMouseEvent*>(event)); return true;
            // Qt sends a double click in place of the second press. Without this case the second
            // of two quick clicks would be lost and a switch would toggle once instead of twice.
            case QEvent::MouseButtonDblClick:
                DoubleClickAsPress(*buttonFace_, *static_cast<QMouseEvent*>(event), press, release);
                return true;
            case QEvent::MouseButtonRelease: release(*static_cast<QMouseEvent*>(event)); return true;
            default: break;
        }
    }
    return TFP_Element::eventFilter(watched, event);
}

void TSchalter::keyPressEvent(QKeyEvent* event) {
    if (event->isAutoRepeat()) return;  // a held key presses once
    const uint16_t key = QtKeyToVirtualKey(event->key());
    if (key >= vk::Space && key <= vk::Home) {
        KeyDownCode(key);
        return;
    }
    TFP_Element::keyPressEvent(event);
}

void TSchalter::keyReleaseEvent(QKeyEvent* event) {
    // On some platforms a held key also sends repeated releases; acting on them would let a push
    // button go while the key is still down.
    if (event->isAutoRepeat()) return;
    const uint16_t key = QtKeyToVirtualKey(event->key());
    if (key >= vk::Space && key <= vk::Home) {
        KeyUpCode(key);
        return;
    }
    TFP_Element::keyReleaseEvent(event);
}

void TSchalter::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (delta > 0) {
        WheelUp();
    } else if (delta < 0) {
        WheelDown();
    }
    // Accepted even when nothing changed, so turning the wheel over a switch does not scroll a
    // widget behind it.
    event->accept();
}

// =============================================================================== settings and web

void TSchalter::SaveSettings(TIniFile& ini, const std::string& prefix) {
    if (taster_) return;
    ini.WriteBool(prefix + "." + ElementName, "Status", GetEingeschaltet());
}

bool TSchalter::LoadSettings(TIniFile& ini, const std::string& prefix, bool checkOnly) {
    if (taster_) return true;
    const std::string section = prefix + "." + ElementName;
    // The check asks just whether the entry exists and leaves the state alone.
    if (checkOnly) return ini.ValueExists(section, "Status");
    SetEingeschaltet(ini.ReadBool(section, "Status", DefaultState));
    return true;
}

void TSchalter::WebAction(int code) {
    if (code != 2) {
        TFP_Element::WebAction(code);
        return;
    }
    if (taster_) {
        // A further web press before the time is up moves the start tick, so the limit counts from
        // the latest press.
        SetEingeschaltet(true);
        PressTick = platform::GetClock().TickCount();
        webPress_ = true;
    } else {
        SetEingeschaltet(!eingeschaltet_);
    }
}

void TSchalter::WriteWebImage(TWebPage& page) {
    SaveSnapshot();
    // The 2 is the same code WebAction takes as a press.
    page.push_back(ImageLink(WebPictureLink(), Hint, 2));
}

// =============================================================================== record

void TSchalter::WriteToStream(QIODevice* stream, TWriter& writer) {
    TFP_Element::WriteToStream(stream, writer);
    WriteRawByte(writer, static_cast<uint8_t>(farbe_));
    WriteRawByte(writer, static_cast<uint8_t>(typ_));
    writer.WriteBoolean(DefaultState);
    // A version 2 record has no representation number, and this flag is all it says about the
    // button face.
    writer.WriteBoolean(representation_ == 1);
    writer.WriteString(ToCp1252(buttonFace_->Caption()));
    // The released order: a pressed face shows its colours swapped.
    const bool swapped = buttonFace_->PressedState();
    WriteRawInt32(writer, static_cast<int32_t>(swapped ? buttonFace_->EndColor() : buttonFace_->BeginColor()));
    WriteRawInt32(writer, static_cast<int32_t>(swapped ? buttonFace_->BeginColor() : buttonFace_->EndColor()));
    WriteRawByte(writer, static_cast<uint8_t>(buttonFace_->GradientStyle()));
    WriteRawByte(writer, static_cast<uint8_t>(buttonFace_->TextStyle()));
    writer.WriteInteger(int32_t{width()});
    writer.WriteInteger(int32_t{height()});
    WriteRawShortString(writer, buttonFontName_, kMaxFontNameLength);
    WriteRawInt16(writer, buttonFontHeight_);
    WriteRawByte(writer, ButtonFontStyle());
    WriteRawInt32(writer, static_cast<int32_t>(buttonFace_->FontColor()));
    WriteRawInt16(writer, representation_);
    WriteRawByte(writer, static_cast<uint8_t>(rotation_));
    if (representation_ == 2) {
        WriteBmpPicture(writer, OnPicture);
        WriteBmpPicture(writer, OffPicture);
    } else if (representation_ == 3) {
        WriteRawInt32(writer, static_cast<int32_t>(lampFace_->LedPlasticColor()));
        WriteRawByte(writer, static_cast<uint8_t>(lampFace_->LedClass()));
        writer.WriteInteger(int32_t{lampFace_->Angle()});
        writer.WriteInteger(int32_t{lampFace_->OuterBorderDepth()});
    }
}

void TSchalter::ReadFromStream(QIODevice* stream, TReader& reader, int version) {
    TFP_Element::ReadFromStream(stream, reader, version);
    // Both fields are set before SetFarbe, so the first picture lookup already uses the colour and
    // type of the record.
    farbe_ = static_cast<TFarbe>(ReadRawByte(reader));
    typ_ = static_cast<TSchalterTyp>(ReadRawByte(reader));
    DefaultState = reader.ReadBoolean();
    SetFarbe(farbe_);
    SetTyp(typ_);
    SetEingeschaltet(DefaultState);
    if (version >= 2) {
        int representation = representation_;
        if (reader.ReadBoolean()) representation = 1;
        buttonFace_->SetPressed(false);  // colours are taken in the released order
        buttonFace_->SetCaption(FromCp1252(reader.ReadString()));
        buttonFace_->SetBeginColor(static_cast<uint32_t>(ReadRawInt32(reader)));
        buttonFace_->SetEndColor(static_cast<uint32_t>(ReadRawInt32(reader)));
        const uint8_t gradient = ReadRawByte(reader);
        buttonFace_->SetGradientStyle(gradient <= static_cast<uint8_t>(TGradientStyle::gsHorizCenter)
                                          ? static_cast<TGradientStyle>(gradient)
                                          : TGradientStyle::gsHorizontal);
        const uint8_t text = ReadRawByte(reader);
        buttonFace_->SetTextStyle(text <= static_cast<uint8_t>(TTextStyle::tsInset) ? static_cast<TTextStyle>(text)
                                                                                     : TTextStyle::tsNormal);
        const int w = reader.ReadInteger();
        const int h = reader.ReadInteger();
        // This comes after SetFarbe, which would otherwise put a fixed size over the one just
        // read. Negative sizes become 0.
        setGeometry(x(), y(), std::max(0, w), std::max(0, h));
        representation_ = representation;
        buttonFace_->setVisible(representation_ == 1);
        buttonFace_->SetTxtHiliteClr(buttonFace_->BeginColor());
        buttonFace_->SetTxtShadowClr(buttonFace_->EndColor());
        const std::string name = ReadRawShortString(reader, kMaxFontNameLength);
        const int fontHeight = ReadRawInt16(reader);
        const uint8_t style = ReadRawByte(reader);
        SetButtonFont(name, fontHeight, style);
        buttonFace_->SetFontColor(static_cast<uint32_t>(ReadRawInt32(reader)));
        if (version >= 3) {
            representation_ = ReadRawInt16(reader);
            rotation_ = ReadRawByte(reader) & 3;
            // Runs again because the rotation is now known, and before the user's own pictures are
            // read, since it overwrites both. A stock switch of fixed size is fitted to its turned
            // picture; the other representations keep the size read above.
            SetFarbe(farbe_);
            if (representation_ == 2) {
                ReadBmpPicture(reader, OnPicture);
                ReadBmpPicture(reader, OffPicture);
                // Setting the flag to its present value applies it to the two pictures that have
                // just been read.
                SetBisteTransparent(GetBisteTransparent());
            } else if (representation_ == 3) {
                lampFace_->SetLedPlasticColor(static_cast<uint32_t>(ReadRawInt32(reader)));
                lampFace_->SetLedClass(LampClassFromByte(ReadRawByte(reader)));
                lampFace_->SetAngle(reader.ReadInteger());
                lampFace_->SetOuterBorderDepth(reader.ReadInteger());
                AlignLampFace();
            }
            buttonFace_->setVisible(representation_ == 1);
            lampFace_->setVisible(representation_ == 3);
        }
    }
    // SetEingeschaltet ignores an equal value, and the earlier call may have run under another
    // representation. Going to the opposite and back makes the face now in use take the state.
    const bool state = eingeschaltet_;
    SetEingeschaltet(!state);
    SetEingeschaltet(state);
    AlignLampFace();
    update();
}

// =============================================================================== painting

void TSchalter::Paint(QPainter& canvas) {
    TFP_Element::Paint(canvas);
    const int inset = FrameInset();
    const QRect inner(inset, inset, width() - 2 * inset, height() - 2 * inset);
    if (representation_ == 0 || representation_ == 2) {
        const TStreamPicture& picture = eingeschaltet_ ? OnPicture : OffPicture;
        if (!picture.Empty()) {
            const QImage image = picture.Drawn();
            // The user's own pictures and the rockers are stretched to the area inside the frame;
            // the element already fits the other types, so those are drawn unscaled.
            if (representation_ == 2 || Scalable()) {
                canvas.drawImage(inner, image);
            } else {
                canvas.drawImage(QPoint(inset, inset), image);
            }
        }
    }
    if (hasFocus() && representation_ != 1) DrawFocusMarker(canvas);
}

}  // namespace nemrix
