/*
 * Hosts a typing field inside a panel element and remembers only the last typed character. The
 * field reports key presses, key releases and double clicks through callbacks connected in the
 * element's constructor: a press sets LastChar and KeyHeld, a release clears KeyHeld, a double
 * click opens the run-time edit. Font, colour and size reach the field through ApplyFont,
 * ApplyColours and AlignField, so the field has to exist before any of them runs.
 */
#include "frontpanel/elements/ui/FP_Tastatur.h"

#include <QKeyEvent>
#include <algorithm>

#include "core/stream/Codepage.h"
#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "frontpanel/elements/ui/FP_ASCII_Display.h"
#include "frontpanel/elements/ui/FP_HEX_Display.h"
#include "uikit/KitColors.h"

namespace nemrix {

namespace {

constexpr int kHotkeyCount = 5;
constexpr char kValueKey[] = "Value";

}  // namespace

// =============================================================================== the text field

TKeyField::TKeyField(QWidget* parent) : QPlainTextEdit(parent) { setFrameShape(QFrame::NoFrame); }

// The base class handles the key first, so the field already holds the character when OnKeyPress
// is called. Keys that carry no text, such as the arrows, are not reported.
void TKeyField::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    QPlainTextEdit::keyPressEvent(event);
    if (!text.isEmpty() && OnKeyPress) OnKeyPress(text);
}

void TKeyField::keyReleaseEvent(QKeyEvent* event) {
    QPlainTextEdit::keyReleaseEvent(event);
    // A held key repeats its press; only the real release ends it.
    if (!event->isAutoRepeat() && OnKeyUp) OnKeyUp();
}

void TKeyField::mouseDoubleClickEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseDoubleClickEvent(event);
    if (OnDblClick) OnDblClick();
}

// =============================================================================== the element

TTastatur::TTastatur() {
    // Created before anything else, because AlignField, ApplyFont and ApplyColours use field_
    // without checking it.
    field_ = new TKeyField(this);
    field_->OnKeyPress = [this](const QString& text) { KeyPress(text); };
    field_->OnKeyUp = [this] { KeyUp(); };
    field_->OnDblClick = [this] { RunTimeEdit(); };
    SetBevelInner(bvLowered);
    SetBevelWidth(2);
    resize(128, 32);
    SetHintergrundFarbe(0xFFFFFF);
    Hint = ByLanguage("ASCII-Eingabefeld", "ASCII input field", "Entr\xE9" "e de saisie ASCII");
    setFocusPolicy(Qt::StrongFocus);
    // Focus given to the element goes on to the text field, so typing works without clicking into
    // the field itself.
    setFocusProxy(field_);
    AddHotkeys(kHotkeyCount, [this](THotkey* sender) { HotkeyAction(sender); });
    // The position in this list is the action number: 0 does nothing, 1 is what HotkeyAction tests
    // for to clear the text.
    HotkeyActions = {" ---", "= CLR"};
    ApplyFont();
    ApplyColours();
    // Qt holds back the resize event of a widget that is not shown yet, so the field is placed
    // here explicitly.
    AlignField();
}

// A character outside the 16-bit range arrives as two UTF-16 units, so a trailing low surrogate
// takes its partner along. "é" gives 0xE9; an emoji gives "?".
void TTastatur::KeyPress(const QString& text) {
    // The last character typed, in the code page ("?" where it has none).
    const std::string code = ToCp1252(text.right(text.size() > 1 && text.back().isLowSurrogate() ? 2 : 1));
    LastChar = code.empty() ? uint8_t{'?'} : static_cast<uint8_t>(code.back());
    KeyHeld = true;
}

void TTastatur::ClearText() { field_->clear(); }

void TTastatur::HotkeyAction(THotkey* sender) {
    if (sender->Action == 1) ClearText();
}

// =============================================================================== look

void TTastatur::SetFontColor(int32_t colour) {
    fontColor_ = colour;
    ApplyColours();
}

void TTastatur::ApplyFont() { field_->setFont(TextFieldFont(FontName, FontHeight, FontStyle)); }

void TTastatur::ApplyColours() {
    QPalette p = field_->palette();
    p.setColor(QPalette::Base, KitColor(fieldColor_));
    p.setColor(QPalette::Window, KitColor(fieldColor_));
    p.setColor(QPalette::Text, KitColor(fontColor_));
    field_->setPalette(p);
}

void TTastatur::SetHintergrundFarbe(int32_t colour) {
    fieldColor_ = colour;
    if (field_ != nullptr) ApplyColours();
    TFP_Element::SetHintergrundFarbe(colour);
}

void TTastatur::AlignField() {
    field_->setGeometry(InsideRect());
}

void TTastatur::resizeEvent(QResizeEvent* event) {
    TFP_Element::resizeEvent(event);
    AlignField();
}

void TTastatur::PaintToBitmap(QImage& bitmap) { PaintWithChildren(*this, bitmap); }

// =============================================================================== dialog

int TTastatur::EditProperties() {
    TPropDialog& dialog = BeginPropertyDialog(0);
    TTextFieldRows rows(*this, fontColor_, field_->font());
    rows.Add(dialog.Page());
    const int result = FinishPropertyDialog(dialog);
    if (result != 1) return result;
    SetFontColor(rows.Text);
    // The field takes the background when the setter runs (loading, the frame dialog).
    if (rows.OwnBackground) HintergrundFarbe = rows.Background;
    TakeDialogFont(rows.Font, rows.Before, FontName, FontHeight, FontStyle);
    ApplyFont();
    update();
    return result;
}

// =============================================================================== settings

void TTastatur::SaveSettings(TIniFile& ini, const std::string& prefix) {
    ini.WriteInteger(prefix + "." + ElementName, kValueKey, LastChar);
}

// With checkOnly nothing changes and the result tells whether the key exists. Otherwise a missing
// key reads as 0 and the code is held to a byte, so 300 becomes 255.
bool TTastatur::LoadSettings(TIniFile& ini, const std::string& prefix, bool checkOnly) {
    const std::string section = prefix + "." + ElementName;
    if (checkOnly) return ini.ValueExists(section, kValueKey);
    LastChar = static_cast<uint8_t>(std::clamp(ini.ReadInteger(section, kValueKey, 0), 0, 255));
    return true;
}

// =============================================================================== record

void TTastatur::WriteToStream(QIODevice* stream, TWriter& writer) {
    TFP_Element::WriteToStream(stream, writer);
    TTextFieldTail{width(), height(), FontName, FontHeight, FontStyle, fontColor_, HintergrundFarbe}.Write(writer);
}

// The fields are read in the order WriteToStream wrote them. The tail has only a size, so the
// position stays as it is; a negative colour leaves the current one in place.
void TTastatur::ReadFromStream(QIODevice* stream, TReader& reader, int version) {
    TFP_Element::ReadFromStream(stream, reader, version);
    const TTextFieldTail tail = TTextFieldTail::Read(reader);
    setGeometry(x(), y(), tail.Width, tail.Height);
    AlignField();
    FontName = tail.FontName;
    FontHeight = tail.FontHeight;
    FontStyle = tail.FontStyle;
    ApplyFont();
    if (tail.FontColor >= 0) SetFontColor(tail.FontColor);
    if (tail.Background >= 0) SetHintergrundFarbe(tail.Background);
}

}  // namespace nemrix
