/*
 * Lets the user choose one digit with two buttons, the wheel, keys, hotkeys or a web page. These
 * inputs end in SetStand, which wraps a single step past either end and asks for a repaint; Paint
 * then turns the number into a character. The mode flag sets the top digit, on which wrapping, the
 * default digit and the End key depend. Relayout places the buttons at the bottom, and Paint uses
 * their height to find the room left for the digit.
 */
#include "frontpanel/elements/ui/FP_HEX_Eingabe.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "core/stream/Codepage.h"
#include "core/model/GrundBT.h"
#include "core/stream/IniFile.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "frontpanel/elements/RawFields.h"
#include "frontpanel/elements/ui/FP_HEX_Display.h"
#include "frontpanel/elements/ui/FP_Poti.h"
#include "uikit/ui/KitSpeedButton.h"

namespace nemrix {

namespace {

constexpr int kHotkeyCount = 10;
constexpr char kValueKey[] = "Value";

TKitSpeedButton* MakeButton(QWidget* parent, const char* caption) {
    auto* button = new TKitSpeedButton(parent);
    button->SetCaption(QString::fromLatin1(caption));
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    button->ButtonLayout()->SetAlignText2Glyph(TKitTextArrange::taBottom);
    return button;
}

}  // namespace

// The buttons must exist before resize, Relayout and RecolourCaptions, which use both pointers.
// Relayout is called directly because Qt delays the resize event of a widget that is not yet
// visible.
THexInput::THexInput() {
    SetBevelOuter(bvLowered);
    SetBevelWidth(1);
    HintergrundFarbe = 0x000000;
    Hint = ByLanguage("Einsteller (HEX)", "HEX selector", "S\xE9lecteur HEX");
    setFocusPolicy(Qt::StrongFocus);
    minus_ = MakeButton(this, "-");
    plus_ = MakeButton(this, "+");
    minus_->OnClick = [this](QObject*) { StepDown(); };
    plus_->OnClick = [this](QObject*) { StepUp(); };
    AddHotkeys(kHotkeyCount, [this](THotkey* sender) { HotkeyAction(sender); });
    // The position in this list is the action number that HotkeyAction switches on: 1 is "= MIN",
    // 5 is "= DEC".
    HotkeyActions = {" ---", "= MIN", "= MAX", "= RST", "= INC", "= DEC"};
    resize(27, 41);
    Relayout();
    RecolourCaptions();
}

// =============================================================================== digit

void THexInput::SetStand(int value) {
    // Wraps exactly one step past an end: in decimal mode 9 + 1 = 10 becomes 0, and 0 - 1 becomes
    // 9. A value further out is stored as it is, so a caller with a number from elsewhere must
    // clamp it first, as LoadSettings does.
    const int limit = decimal_ ? 10 : 16;
    stand_ = value;
    if (value == -1) stand_ = limit - 1;
    if (value == limit) stand_ = 0;
    update();
}

void THexInput::SetZeichenFarbe(uint32_t colour) {
    zeichenFarbe_ = colour;
    RecolourCaptions();
    update();
}

void THexInput::RecolourCaptions() {
    // Flat buttons show the panel behind them, so their captions take the digit colour; on solid
    // buttons they are black.
    const TColor colour = GetBisteTransparent() ? static_cast<TColor>(zeichenFarbe_) : TColor{0};
    plus_->SetFontColor(colour);
    minus_->SetFontColor(colour);
}

void THexInput::SetBisteTransparent(bool on) {
    // The base class goes first, because RecolourCaptions asks it for the new state.
    TFP_Element::SetBisteTransparent(on);
    const TKitUserButtonStyle style = on ? TKitUserButtonStyle::ubsFlat : TKitUserButtonStyle::ubsWin40;
    plus_->SetButtonStyle(style);
    minus_->SetButtonStyle(style);
    RecolourCaptions();
}

void THexInput::TakeFocus() {
    if (isEnabled() && isVisible()) setFocus(Qt::OtherFocusReason);
}

void THexInput::StepUp() {
    TakeFocus();
    SetStand(stand_ + 1);
}

void THexInput::StepDown() {
    TakeFocus();
    SetStand(stand_ - 1);
}

void THexInput::WheelStep(bool up) {
    if (up) {
        StepUp();
    } else {
        StepDown();
    }
}

void THexInput::KeyDownCode(int key) {
    switch (key) {
        case vk::Prior: StepUp(); break;
        case vk::Next: StepDown(); break;
        case vk::End: SetStand(TopDigit()); break;
        case vk::Home: SetStand(0); break;
        default: break;
    }
}

// Calls SetStand directly instead of StepUp and StepDown, so a hotkey leaves the focus where it
// is.
void THexInput::HotkeyAction(THotkey* sender) {
    switch (sender->Action) {
        case 1: SetStand(0); break;
        case 2: SetStand(TopDigit()); break;
        case 3: SetStand(DefaultDigit()); break;
        case 4: SetStand(stand_ + 1); break;
        case 5: SetStand(stand_ - 1); break;
        default: break;
    }
}

void THexInput::keyPressEvent(QKeyEvent* event) {
    const uint16_t key = QtKeyToVirtualKey(event->key());
    // These four keys end here; the others go on to the base class.
    if (key == vk::Prior || key == vk::Next || key == vk::End || key == vk::Home) {
        KeyDownCode(key);
        return;
    }
    TFP_Element::keyPressEvent(event);
}

void THexInput::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    // Just the sign counts, so one event is one step however large its delta. A purely horizontal
    // turn steps nothing but is still accepted.
    if (delta != 0) WheelStep(delta > 0);
    event->accept();
}

// =============================================================================== layout and paint

int THexInput::ButtonHeight() const { return plus_->height(); }

// Makes two square buttons side by side, or lower ones if the height inside the frame is less than
// half the width. With 27×41 and an inset of 1, half is 25 / 2 - 1 = 11 and top is 41 - 1 - 11 =
// 29; "-" covers columns 2 to 12 and "+" 14 to 24, with one column free between them.
void THexInput::Relayout() {
    const int i = FrameInset();
    const int half = std::max(0, (width() - 2 * i) / 2 - 1);
    const int inner = std::max(0, height() - 2 * i);
    const int h = inner > half ? half : inner;
    const int top = height() - i - h;
    minus_->setGeometry(i + 1, top, half, h);
    plus_->setGeometry(i + 1 + half + 1, top, half, h);
    for (TKitSpeedButton* button : {minus_, plus_}) {
        QFont font = CellHeightFont(QStringLiteral("Arial"), h, true);
        button->setFont(font);
    }
}

void THexInput::resizeEvent(QResizeEvent* event) {
    TFP_Element::resizeEvent(event);
    Relayout();
}

void THexInput::Paint(QPainter& canvas) {
    TFP_Element::Paint(canvas);
    const int i = FrameInset();
    const int bh = ButtonHeight();
    // A QRect made from two points includes both. With 27×41, inset 1 and buttons 11 high, the
    // last row is 27, which leaves row 28 free above the buttons at 29.
    const QRect area(QPoint(i, i), QPoint(width() - i - 1, height() - bh - i - 2));
    const bool focused = hasFocus();
    // The highlight wins over both the background colour and transparency, so the focus shows in
    // either mode.
    if (focused) {
        canvas.fillRect(area, palette().color(QPalette::Highlight));
    } else if (!GetBisteTransparent()) {
        canvas.fillRect(area, ColorFromBGR(static_cast<uint32_t>(HintergrundFarbe)));
    }
    const QFont font = CellHeightFont(QStringLiteral("Arial"), height() - 2 * i - bh, true);
    const QFontMetrics metrics(font);
    lastChar_ = HexDigitChar(stand_, lastChar_);
    const QString text = QString(QLatin1Char(lastChar_));
    canvas.save();
    canvas.setFont(font);
    canvas.setPen(focused ? palette().color(QPalette::HighlightedText) : ColorFromBGR(zeichenFarbe_));
    const int x = (width() - metrics.horizontalAdvance(text)) / 2;
    // Centres the line in the space above the buttons, not in the whole element.
    const int y = i + (height() - 2 * i - bh) / 2 - metrics.height() / 2;
    canvas.drawText(QPoint(x, y + metrics.ascent()), text);
    canvas.restore();
}

// =============================================================================== settings and web

void THexInput::ResetToDefault() { SetStand(DefaultDigit()); }

void THexInput::SaveSettings(TIniFile& ini, const std::string& prefix) {
    ini.WriteInteger(prefix + "." + ElementName, kValueKey, stand_);
}

bool THexInput::LoadSettings(TIniFile& ini, const std::string& prefix, bool checkOnly) {
    const std::string section = prefix + "." + ElementName;
    // With checkOnly the call just reports whether a value is stored and leaves the digit alone.
    if (checkOnly) return ini.ValueExists(section, kValueKey);
    // A stored digit outside the mode's range is kept inside it.
    SetStand(std::clamp(ini.ReadInteger(section, kValueKey, DefaultDigit()), 0, TopDigit()));
    return true;
}

void THexInput::WriteWebImage(TWebPage& page) { WriteWebImageMap(page); }

void THexInput::WriteWebDetails(TWebPage& page) { WriteWebDetailsWithMap(*this, page); }

void THexInput::WriteWebImageMap(TWebPage& page) {
    WriteWebMapOpening(*this, page);
    // Where areas of an HTML image map overlap, the first one wins. The buttons must therefore
    // come before the area that covers the whole element. Codes 4 and 5 are the ones WebAction
    // turns into steps.
    page.push_back(ImageMapRect(4, ControlRectToClient(*plus_), ToCp1252(plus_->toolTip())));
    page.push_back(ImageMapRect(5, ControlRectToClient(*minus_), ToCp1252(minus_->toolTip())));
    page.push_back(ImageMapRect(0, QRect(0, 0, width(), height()), Hint));
    page.push_back("</map>");
}

void THexInput::PaintToBitmap(QImage& bitmap) { PaintWithChildren(*this, bitmap); }

void THexInput::WebAction(int code) {
    if (code == 4) {
        StepUp();
    } else if (code == 5) {
        StepDown();
    }
}

// =============================================================================== record

void THexInput::WriteToStream(QIODevice* stream, TWriter& writer) {
    TFP_Element::WriteToStream(stream, writer);
    WriteRawInt32(writer, static_cast<int32_t>(zeichenFarbe_));
    WriteRawInt32(writer, HintergrundFarbe);
    writer.WriteInteger(int32_t{Vorgabe});
    writer.WriteBoolean(decimal_);
}

void THexInput::ReadFromStream(QIODevice* stream, TReader& reader, int version) {
    TFP_Element::ReadFromStream(stream, reader, version);
    zeichenFarbe_ = static_cast<uint32_t>(ReadRawInt32(reader));
    SetHintergrundFarbe(ReadRawInt32(reader));
    Vorgabe = reader.ReadInteger();
    // Records before version 3 end without this flag, and reading it there would run past the
    // element's data; the mode then stays as it was.
    if (version >= 3) decimal_ = reader.ReadBoolean();
    // Must follow the mode, because the default digit depends on it: 12 gives 12 in hexadecimal
    // mode but 9 in decimal mode.
    ResetToDefault();
    RecolourCaptions();
    Relayout();
    update();
}

// =============================================================================== dialog

int THexInput::EditProperties() {
    TPropDialog& dialog = BeginPropertyDialog(18120);
    TPropScrollbox& page = dialog.Page();
    uint32_t colour = zeichenFarbe_;
    int32_t background = HintergrundFarbe;
    // The index follows the order of the combo entries: 0 is "0..9", 1 is "0..15".
    int range = decimal_ ? 0 : 1;
    int preset = Vorgabe;
    page.AddColorRow(Translate("Farbe"), colour);
    if (!BackgroundFollowsPanel) page.AddColorRow(Translate("Hintergrund"), background);
    page.AddComboRow(Translate("Bereich"), range, {"0..9", "0..15"}, 64);
    page.AddSpinRow(Translate("Vorgabe"), preset, 0, 15, 64);
    const int result = FinishPropertyDialog(dialog);
    if (result == 1) {
        SetZeichenFarbe(colour);
        SetHintergrundFarbe(background);
        Vorgabe = preset;
    }
    decimal_ = range == 0;
    // After a change from 0..15 to 0..9 a digit of 13 becomes 9. Left at 13, stepping up would
    // miss the wrap, which tests for exactly 10.
    if (stand_ > TopDigit()) SetStand(TopDigit());
    update();
    return result;
}

}  // namespace nemrix
