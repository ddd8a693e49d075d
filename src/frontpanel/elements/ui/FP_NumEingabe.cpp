/*
 * A bordered edit with an apply button at its right edge takes a number or a text from the
 * operator and hands it on through OnSetWert. The base class wires the events of the edit and
 * button: a change of the text turns the colours inverted, and Enter, the button or leaving the
 * field calls the virtual Apply. Each derived class keeps its own value and reads it from the edit
 * in Apply, which then fires the handler and restores the colours. Hotkeys, reset and web input
 * first show the new value in the edit and then run through the same Apply. The settings store the
 * run value, while the element's record stores size, default and colours.
 */
#include "frontpanel/elements/ui/FP_NumEingabe.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

#include "core/text/PinValueText.h"
#include "core/stream/Codepage.h"
#include "core/model/GrundBT.h"
#include "core/stream/IniFile.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "frontpanel/elements/RawFields.h"
#include "frontpanel/elements/ui/FP_HEX_Display.h"
#include "frontpanel/elements/ui/FP_Poti.h"
#include "frontpanel/elements/ui/FP_String_Eingabe.h"
#include "platform/Fonts.h"
#include "uikit/ui/KitCustomEdit.h"
#include "uikit/ui/KitSpeedButton.h"

namespace nemrix {

namespace {

constexpr int kHotkeyCount = 5;
constexpr int kButtonWidth = 17;
constexpr char kValueKey[] = "Value";

// The apply button's picture: a return arrow, drawn here.
QImage ReturnGlyph() {
    // RGB32 carries no alpha, so the area around the arrow is marked by the key colour magenta.
    // The strokes run down from (9,0) to (9,5), back left to (2,5), and the last two form the
    // arrow head there.
    QImage image(11, 9, QImage::Format_RGB32);
    image.fill(QColor(0xFF, 0, 0xFF));
    QPainter p(&image);
    p.setPen(Qt::black);
    p.drawLine(9, 0, 9, 5);
    p.drawLine(2, 5, 9, 5);
    p.drawLine(2, 5, 5, 2);
    p.drawLine(2, 5, 5, 8);
    // The bottom-left pixel is the transparent colour.
    image.setPixel(0, 8, qRgb(0xFF, 0, 0xFF));
    return image;
}

// Keys that change the text of the edit without typing a character: Backspace, Del and a paste.
// Keys that change nothing in it (the function keys, a hotkey of the panel, a modifier alone, the
// caret's keys, copy) leave a value just taken over as it is shown.
bool DeletesOrPastes(int key, Qt::KeyboardModifiers modifiers) {
    // Shift alone decides for two keys: with it Insert is a paste and Delete a cut, without it
    // Delete removes text and Insert counts as no change.
    const bool shift = modifiers & Qt::ShiftModifier;
    // Tested before the switch, so that Alt+Backspace, for instance, does not count as a deletion.
    if (modifiers & (Qt::AltModifier | Qt::MetaModifier)) return false;
    switch (key) {
        case Qt::Key_Backspace: return true;
        case Qt::Key_Delete: return !shift;  // Shift+Del cuts
        case Qt::Key_Insert: return shift;
        // A plain V is not reported here: it reaches the edit as a typed character and starts the
        // new text through OnKeyPress.
        case Qt::Key_V: return (modifiers & Qt::ControlModifier) != 0;
        default: return false;
    }
}

}  // namespace

// =============================================================================== the frame

TEditFieldElement::TEditFieldElement() {
    SetBevelOuter(bvLowered);
    SetBevelWidth(1);
    // Set directly and not through SetHintergrundFarbe, because that setter ends in
    // RestoreColours, which needs edit_, and the edit is created only on the next line.
    HintergrundFarbe = 0x000000;
    edit_ = new TKitEdit(this);
    edit_->SetCtlXP(false);
    edit_->SetCtl3D(false);
    edit_->Bevel()->SetStandardStyle(TKitBorderStyle::lsNone);
    edit_->Bevel()->SetMode(TKitBevelMode::bmStandard);
    edit_->setFont(platform::MakeFont(QStringLiteral("Arial"), 11));
    button_ = new TKitSpeedButton(this);
    button_->SetGlyph(ReturnGlyph());
    button_->ButtonLayout()->SetAlignText2Glyph(TKitTextArrange::taBottom);
    // The lambdas call the virtual Apply when the event comes, so they reach the derived class
    // although they are bound in the base constructor.
    button_->OnClick = [this](QObject*) { Apply(); };
    edit_->OnChange = [this](QObject*) { MarkEdited(); };
    edit_->OnKeyDown = [this](QObject*, int& key, Qt::KeyboardModifiers modifiers) {
        // Both Enter keys take the text over. The key is set to 0 through the reference and the
        // handler returns before StartNewText, so the flag Apply has just set survives for the
        // next key.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Apply();
            key = 0;
            return;
        }
        if (DeletesOrPastes(key, modifiers)) StartNewText();
    };
    // A typed character (from the keyboard or an input method) starts a new text as well.
    edit_->OnKeyPress = [this](QObject*, QChar& key) {
        // Codes below 32 are control characters, such as Backspace (8) or Enter (13). Those that
        // matter are dealt with in OnKeyDown.
        if (key.unicode() >= 32) StartNewText();
    };
    edit_->OnAfterEnter = [this](QObject*) { edit_->SetSel(-1, 0); };
    // Leaving the field takes the text over even if nothing was typed, so OnSetWert also fires for
    // an unchanged value.
    edit_->OnAfterExit = [this](QObject*) { Apply(); };
    // A double-click in the edit is one on the element: the property dialog where editing is allowed.
    edit_->OnDblClick = [this](QObject*) { RunTimeEdit(); };
    // The slots are made here, but each derived constructor binds their OnKeyDown, since the
    // actions differ between number and text.
    for (int i = 0; i < kHotkeyCount; ++i) Hotkeys.push_back(std::make_unique<THotkey>());
    RestoreColours();
}

// Works once per take-over: with the flag set, the first editing key clears the edit and drops the
// flag, and later keys extend the text. Over a taken-over 5, typing 1 and 2 therefore gives 12.
// The flag is dropped even where ClearsOnKey forbids the clearing.
void TEditFieldElement::StartNewText() {
    if (clearOnNextKey_ && ClearsOnKey()) edit_->SetText(QString());
    clearOnNextKey_ = false;
}

// The edit holds Unicode, while the element, its settings and its record use code page 1252. This
// method and SetEditText are the two places where the edit's text is converted.
std::string TEditFieldElement::EditText() const { return ToCp1252(edit_->GetText()); }

void TEditFieldElement::SetEditText(const std::string& text) { edit_->SetText(FromCp1252(text)); }

void TEditFieldElement::SetTextColor(uint32_t colour) {
    textColor_ = colour;
    RestoreColours();
}

void TEditFieldElement::SetHintergrundFarbe(int32_t colour) {
    TFP_Element::SetHintergrundFarbe(colour);
    RestoreColours();
}

void TEditFieldElement::MarkEdited() {
    // The xor flips each colour bit, so the background differs from the text in all three
    // channels: text 0xFFFF00 gives background 0x0000FF. The font colour stays as it is.
    edit_->SetColor(TColor(0xFFFFFF ^ (textColor_ & 0xFFFFFF)));
    edit_->update();
}

void TEditFieldElement::RestoreColours() {
    // The background colour is signed. The cast and the mask cut it to its three colour bytes.
    edit_->SetColor(TColor(uint32_t(HintergrundFarbe) & 0xFFFFFF));
    edit_->SetFontColor(TColor(textColor_ & 0xFFFFFF));
    edit_->update();
}

void TEditFieldElement::FireSetWert() {
    // Calling an empty std::function throws, so an element without a handler is passed over.
    if (OnSetWert) OnSetWert();
}

void TEditFieldElement::FitFont() {
    // Four pixels of the height are kept free, so an edit 19 high asks for size 15. The lower
    // bound of 1 covers edits less than 5 high.
    edit_->setFont(platform::MakeFont(QStringLiteral("Arial"), std::max(1, edit_->height() - 4)));
}

void TEditFieldElement::resizeEvent(QResizeEvent* event) {
    const int i = FrameInset();
    // Edit and button meet without a gap: at width 96 and inset 1 the edit starts at 1, is 77 wide
    // and ends where the button starts, at 78. The bounds of 0 keep a very small element from
    // giving negative sizes.
    edit_->setGeometry(i, i, std::max(0, width() - kButtonWidth - 2 * i), std::max(0, height() - 2 * i));
    button_->setGeometry(width() - i - kButtonWidth, i, kButtonWidth, std::max(0, height() - 2 * i));
    TFP_Element::resizeEvent(event);
    // Comes after setGeometry, because the font size is taken from the edit's new height.
    FitFont();
}

void TEditFieldElement::WriteWebDetails(TWebPage& page) {
    WriteWebTitle(page);
    page.push_back("</BR>");
    const TFrontPanelState& state = FrontPanelState();
    page.push_back("<form action=\"" + state.WebLinkPrefix + "/Submit\">");
    // The field's name is made of client number, panel number and web name, so equal web names on
    // different panels stay distinct. Name and text are escaped because a quote in them would end
    // the attribute.
    page.push_back("<input style=\"width:" + std::to_string(width()) + "px;\" name=\"Client" +
                   std::to_string(state.WebClientNo) + ".FPL" + std::to_string(FrontplattenNR) + "." +
                   HtmlEscape(GetWebName()) + "\" type=\"text\" size=\"30\" maxlength=\"30\" Value=\"" +
                   HtmlEscape(EditText()) + "\">");
    page.push_back("<input type=\"submit\" value=\"" + HtmlEscape(Translate("Absenden")) + "\">");
    page.push_back("</form>");
}

void TEditFieldElement::WriteWebImage(TWebPage& page) { WriteWebImageMap(page); }

void TEditFieldElement::WriteWebImageMap(TWebPage& page) {
    WriteWebMapOpening(*this, page);
    // The whole element is one area of the map, with the hint as its text.
    page.push_back(ImageMapRect(1, QRect(0, 0, width(), height()), Hint));
    page.push_back("</map>");
}

// Edit and button are child widgets, so the element's own paint alone would leave them out of the
// picture.
void TEditFieldElement::PaintToBitmap(QImage& bitmap) { PaintWithChildren(*this, bitmap); }

// =============================================================================== numeric input

TNumEingabe::TNumEingabe() {
    // The literal is split after \xE9 because a hex escape takes in all hex digits that follow,
    // and the "e" would be read as one.
    Hint = ByLanguage("Numerische Eingabe", "Numeric input", "Entr\xE9" "e num\xE9rique");
    // The position in this list is the number HotkeyAction tests: 1 sets zero, 2 restores the
    // default.
    HotkeyActions = {" ---", "= NUL", "= RST"};
    for (auto& hotkey : Hotkeys) hotkey->OnKeyDown = [this](THotkey* sender) { HotkeyAction(sender); };
    resize(96, 21);
    SetEditText(" " + FloatToText(Vorgabe));
    RestoreColours();
}

void TNumEingabe::Apply() {
    // The value is stored before OnSetWert fires, so a handler that asks for Value() gets the new
    // one. Writing the text back shows the number as it was understood.
    value_ = double(TextToFloat(EditText()));
    SetEditText(" " + FloatToText(value_));
    FireSetWert();
    // Must follow SetEditText: OnChange is bound to MarkEdited, and the field has to end in the
    // colours of a taken-over text.
    RestoreColours();
    SetClearOnNextKey(true);
    update();
}

void TNumEingabe::ShowAndApply() {
    // OnSetWert fires here with value_ as it was set, and again inside Apply, after value_ has
    // been read back from the shown text. Handlers have to stand being called twice, and value_
    // ends with the digits the text carries.
    SetEditText(" " + FloatToText(value_));
    FireSetWert();
    Apply();
}

// With any other action value_ stays as it is, and showing it replaces whatever was being typed.
void TNumEingabe::HotkeyAction(THotkey* sender) {
    if (sender->Action == 1) value_ = 0.0;
    else if (sender->Action == 2) value_ = Vorgabe;
    ShowAndApply();
}

void TNumEingabe::ResetToDefault() {
    value_ = Vorgabe;
    ShowAndApply();
}

void TNumEingabe::SetWebValue(const std::string& text) {
    value_ = double(TextToFloat(text));
    ShowAndApply();
}

void TNumEingabe::SaveSettings(TIniFile& ini, const std::string& prefix) {
    // Stores what the edit shows, so a number typed but not yet taken over is saved too.
    ini.WriteString(prefix + "." + ElementName, kValueKey, EditText());
}

// With checkOnly the result tells whether the key exists and nothing is read. Otherwise the result
// is true, and a missing key loads as "0".
bool TNumEingabe::LoadSettings(TIniFile& ini, const std::string& prefix, bool checkOnly) {
    const std::string section = prefix + "." + ElementName;
    bool result = true;
    if (checkOnly) {
        result = ini.ValueExists(section, kValueKey);
    } else {
        const std::string text = ini.ReadString(section, kValueKey, "0");
        SetEditText(" " + text);
        value_ = double(TextToFloat(text));
        FireSetWert();
    }
    Apply();
    return result;
}

void TNumEingabe::WriteToStream(QIODevice* stream, TWriter& writer) {
    // The order and the kind of each field must match ReadFromStream: the sizes are written as
    // Integers, default and colours as raw bytes without a type mark.
    TFP_Element::WriteToStream(stream, writer);
    writer.WriteInteger(int32_t(width()));
    writer.WriteInteger(int32_t(height()));
    WriteRawDouble(writer, Vorgabe);
    WriteRawInt32(writer, HintergrundFarbe);
    WriteRawInt32(writer, int32_t(textColor_));
}

void TNumEingabe::ReadFromStream(QIODevice* stream, TReader& reader, int version) {
    TFP_Element::ReadFromStream(stream, reader, version);
    const int w = reader.ReadInteger();
    const int h = reader.ReadInteger();
    Vorgabe = ReadRawDouble(reader);
    HintergrundFarbe = ReadRawInt32(reader);
    textColor_ = uint32_t(ReadRawInt32(reader));
    resize(w, h);
    // Shows the default without a take-over: OnSetWert does not fire here, and value_ follows at
    // the next Apply.
    SetEditText(" " + FloatToText(Vorgabe));
    RestoreColours();
    // A stored width of 2 becomes 1, and the bound keeps a stored 0 from turning negative.
    if (version < 43) SetBevelWidth(std::max(0, BevelWidth() - 1));
    update();
}

int TNumEingabe::EditProperties() {
    TPropDialog& dialog = BeginPropertyDialog(18160);
    TPropScrollbox& page = dialog.Page();
    // The rows work on local copies, so the element keeps its colours and default unless the
    // dialog ends with 1.
    uint32_t colour = textColor_;
    int32_t background = HintergrundFarbe;
    TValueText preset(Vorgabe, FloatToText(Vorgabe));
    page.AddColorRow(Translate("Farbe"), colour);
    if (!BackgroundFollowsPanel && !GetBisteTransparent()) page.AddColorRow(Translate("Hintergrund"), background);
    page.AddEditRow(Translate("Vorgabe"), preset.Text, 0, 64);
    const int result = FinishPropertyDialog(dialog);
    if (result == 1) {
        textColor_ = colour;
        // Calls the base setter, since RestoreColours follows below once all values are in. A new
        // default does not touch the current value, which changes only at a reset.
        TFP_Element::SetHintergrundFarbe(background);
        Vorgabe = double(preset.Value(TextToFloat));
        RestoreColours();
    }
    update();
    return result;
}

// =============================================================================== text input

TFP_Str_Edit::TFP_Str_Edit() {
    Hint = ByLanguage("Texteingabe", "Text input", "Entr\xE9" "e texte");
    HotkeyActions = {" ---", "= CLR", "= RST"};
    for (auto& hotkey : Hotkeys) hotkey->OnKeyDown = [this](THotkey* sender) { HotkeyAction(sender); };
    // The base class starts with the flag set. It is cleared here and in each Apply, so typing
    // extends an existing text instead of replacing it.
    SetClearOnNextKey(false);
    resize(160, 21);
    SetEditText(Vorgabe);
    RestoreColours();
}

void TFP_Str_Edit::Apply() {
    // The text is taken exactly as typed and is not written back, since there is nothing to
    // normalise.
    valueText_ = EditText();
    FireSetWert();
    RestoreColours();
    SetClearOnNextKey(false);
    update();
}

// The argument may be valueText_ itself, as in HotkeyAction. That works because it is read before
// Apply assigns valueText_ from the edit. OnSetWert fires here and once more in Apply.
void TFP_Str_Edit::ShowAndApply(const std::string& text) {
    SetEditText(text);
    FireSetWert();
    Apply();
}

void TFP_Str_Edit::HotkeyAction(THotkey* sender) {
    if (sender->Action == 1) valueText_.clear();
    else if (sender->Action == 2) valueText_ = Vorgabe;
    ShowAndApply(valueText_);
}

void TFP_Str_Edit::ResetToDefault() {
    valueText_ = Vorgabe;
    ShowAndApply(Vorgabe);
}

void TFP_Str_Edit::SetWebValue(const std::string& text) { ShowAndApply(text); }

void TFP_Str_Edit::SaveSettings(TIniFile& ini, const std::string& prefix) {
    // Stores the text taken over last; one still being typed is not saved.
    ini.WriteString(prefix + "." + ElementName, kValueKey, valueText_);
}

bool TFP_Str_Edit::LoadSettings(TIniFile& ini, const std::string& prefix, bool checkOnly) {
    const std::string section = prefix + "." + ElementName;
    bool result = true;
    if (checkOnly) {
        result = ini.ValueExists(section, kValueKey);
    } else {
        valueText_ = ini.ReadString(section, kValueKey, "");
        SetEditText(valueText_);
        FireSetWert();
    }
    Apply();
    return result;
}

void TFP_Str_Edit::WriteToStream(QIODevice* stream, TWriter& writer) {
    TFP_Element::WriteToStream(stream, writer);
    writer.WriteInteger(int32_t(width()));
    writer.WriteInteger(int32_t(height()));
    // The default is written as a string here; the other fields are those of the numeric input, in
    // the same order.
    writer.WriteString(Vorgabe);
    WriteRawInt32(writer, HintergrundFarbe);
    WriteRawInt32(writer, int32_t(textColor_));
}

void TFP_Str_Edit::ReadFromStream(QIODevice* stream, TReader& reader, int version) {
    TFP_Element::ReadFromStream(stream, reader, version);
    const int w = reader.ReadInteger();
    const int h = reader.ReadInteger();
    Vorgabe = reader.ReadString();
    HintergrundFarbe = ReadRawInt32(reader);
    textColor_ = uint32_t(ReadRawInt32(reader));
    resize(w, h);
    SetEditText(Vorgabe);
    RestoreColours();
    if (version < 43) SetBevelWidth(std::max(0, BevelWidth() - 1));
    update();
}

int TFP_Str_Edit::EditProperties() {
    TPropDialog& dialog = BeginPropertyDialog(18180);
    TPropScrollbox& page = dialog.Page();
    uint32_t colour = textColor_;
    int32_t background = HintergrundFarbe;
    std::string preset = Vorgabe;
    page.AddColorRow(Translate("Farbe"), colour);
    if (!BackgroundFollowsPanel && !GetBisteTransparent()) page.AddColorRow(Translate("Hintergrund"), background);
    page.AddEditRow(Translate("Vorgabe"), preset, 0, 190);
    const int result = FinishPropertyDialog(dialog);
    if (result == 1) {
        textColor_ = colour;
        TFP_Element::SetHintergrundFarbe(background);
        Vorgabe = preset;
        RestoreColours();
    }
    update();
    return result;
}

}  // namespace nemrix
