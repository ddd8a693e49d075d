/*
 * Passes calls from the component, the hotkeys, the settings file and the web page on to a docked
 * scope window, which holds the real state. Until DockWindow has supplied that window, setters do
 * nothing and getters return fixed defaults, so callers need not check first. User input from keys
 * and web forms changes the window's lists and then calls the matching change handler, so both
 * routes take effect in the same way. The element itself adds only its size to the saved record;
 * the window follows that size through resizeEvent.
 */
#include "frontpanel/instruments/ui/FP_Oszillograph.h"

#include <QComboBox>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "core/model/Props.h"
#include "core/stream/Codepage.h"
#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "frontpanel/elements/RawFields.h"
#include "frontpanel/elements/ui/FP_HEX_Display.h"
#include "frontpanel/instruments/ui/Oszillograph.h"
#include "frontpanel/instruments/ui/ToolPanel.h"

namespace nemrix {

namespace {

// Settings keys.
constexpr char kKeyTimeBase[] = "TimebaseIndex";
constexpr char kKeyTrigger[] = "TriggerSignal";
constexpr char kKeyPolarity[] = "TriggerPositiv";
constexpr char kKeyRangeA[] = "RangeAIndex";
constexpr char kKeyRangeB[] = "RangeBIndex";
constexpr char kKeyTools[] = "ToolsVisible";
// LoadSettings in check mode requires each of these keys, so adding one makes settings saved
// without it fail the check.
constexpr char kKeyLevel[] = "Triggervoltage";

// Moves the list by one item (-1 up, +1 down) unless that leaves it; whether it moved.
bool MoveItem(QComboBox* combo, int step) {
    // On a list of five, index 4 with step 1 gives 5 and is refused, as is index 0 with step -1.
    // With nothing selected (-1), a step of 1 picks the first item.
    const int next = combo->currentIndex() + step;
    if (next < 0 || next >= combo->count()) return false;
    combo->setCurrentIndex(next);
    return true;
}

}  // namespace

TFP_Scope::TFP_Scope(QWidget* parent) : TFP_Element(parent) {
    SetBevelOuter(bvLowered);
    SetBevelWidth(1);
    Hint = ByLanguage("2-Kanal-Scope", "2-Channel-Scope", "Oscilloscope\r2 canaux");
    // The position of a text is the action number: 1 to 9 are handled at key press in
    // HotkeyAction, 10 (= PRT) at key release in HotkeyRelease.
    HotkeyActions = {" ---", "= A+", "= A-", "= B+", "= B-", "= T+", "= T-", "= TGS", "= TGD", "= TRG", "= PRT"};
    AddHotkeys(10, [this](THotkey* sender) { HotkeyAction(sender->Action); },
               [this](THotkey* sender) { HotkeyRelease(sender->Action); });
    resize(320, 192);
}

// Passing nullptr only clears the pointer, after which the operations below fall back to their
// defaults.
void TFP_Scope::DockWindow(TOscillograph* window) {
    Scope = window;
    if (window == nullptr) return;
    // Comes before setGeometry, since a child's geometry is relative to its parent. Qt also hides
    // a widget when its parent changes, hence the show() at the end.
    window->setParent(this);
    window->setGeometry(InsideRect());
    window->OnDisplayDoubleClick = [this] { RunTimeEdit(); };
    // What the window marks is reported to the element as a change, and the element's refresh then
    // comes back to the window through RefreshChanged.
    window->OnMarked = [this] { MarkChanged(); };
    window->show();
}

void TFP_Scope::resizeEvent(QResizeEvent* event) {
    TFP_Element::resizeEvent(event);
    // A resize can arrive before the window is docked; the constructor already sets a size.
    if (Scope != nullptr) Scope->setGeometry(InsideRect());
}

// =============================================================================== operations

void TFP_Scope::SetWindowCaption(const std::string& caption) {
    // The caption arrives as Windows-1252 bytes and Qt needs Unicode.
    if (Scope != nullptr) Scope->setWindowTitle(FromCp1252(caption));
}

void TFP_Scope::ApplySettings(const TScopeSettings& settings) {
    if (Scope != nullptr) Scope->ApplySettings(settings);
}

TScopeSettings TFP_Scope::CurrentSettings() const {
    return Scope != nullptr ? Scope->CurrentSettings() : TScopeSettings();
}

// Without a window the index is -1, which is no list position.
int TFP_Scope::TriggerIndex() const { return Scope != nullptr ? Scope->GetTriggerIndex() : -1; }

// The one flag that defaults to true: without a window the trigger counts as positive.
bool TFP_Scope::TriggerPositiv() const { return Scope == nullptr || Scope->TriggerPositiv(); }

double TFP_Scope::TriggerLevel() const { return Scope != nullptr ? Scope->TriggerLevel : 0.0; }

bool TFP_Scope::StartRequest() const { return Scope != nullptr && Scope->StartRequest; }

void TFP_Scope::SetStartRequest(bool on) {
    if (Scope != nullptr) Scope->StartRequest = on;
}

bool TFP_Scope::Aufnahme() const { return Scope != nullptr && Scope->Aufnahme(); }

void TFP_Scope::SetAufnahme(bool on) {
    if (Scope != nullptr) Scope->SetAufnahme(on);
}

// Without a window the time base is 1 ms, not 0.
int TFP_Scope::TimeBaseMs() const { return Scope != nullptr ? Scope->TimeBaseMs() : 1; }

void TFP_Scope::SetChannelsOn(bool a, bool b) {
    if (Scope != nullptr) Scope->SetChannelsOn(a, b);
}

void TFP_Scope::StoreSample(int position, int channel, bool draw, long double value) {
    if (Scope != nullptr) Scope->StoreSample(position, channel, draw, value);
}

void TFP_Scope::RepaintDisplay() {
    if (Scope != nullptr) Scope->RepaintDisplay();
}

// The pointer leads into the window's own trace, so it must not be kept beyond the window's life.
const TScopeTrace* TFP_Scope::Trace() const { return Scope != nullptr ? &Scope->Trace() : nullptr; }

void TFP_Scope::RefreshChanged(const QRect& part) {
    if (Scope != nullptr) {
        // The window knows which parts it marked, so the rectangle is not passed on; only an
        // element without a window uses it.
        Scope->RefreshDisplay();
    } else {
        TFP_Element::RefreshChanged(part);
    }
}

// =============================================================================== hotkeys

void TFP_Scope::HotkeyAction(int action) {
    // The action numbers 1 to 6 come in pairs, one step up and one step down, for range A, range B
    // and the time base.
    if (Scope == nullptr) return;
    TOscillograph& w = *Scope;
    switch (action) {
        case 1:
            // The change handler runs only if the selection really moved, so a key press at the
            // end of a list has no effect.
            if (MoveItem(w.RangeACombo, -1)) w.RangeAComboChange();
            break;
        case 2:
            if (MoveItem(w.RangeACombo, 1)) w.RangeAComboChange();
            break;
        case 3:
            if (MoveItem(w.RangeBCombo, -1)) w.RangeBComboChange();
            break;
        case 4:
            if (MoveItem(w.RangeBCombo, 1)) w.RangeBComboChange();
            break;
        case 5:
            if (MoveItem(w.CB_TimeBase, -1)) w.CB_TimeBaseChange();
            break;
        case 6:
            if (MoveItem(w.CB_TimeBase, 1)) w.CB_TimeBaseChange();
            break;
        case 7: {
            // Unlike the lists above, the trigger source wraps round: with three items the index
            // goes 0, 1, 2 and back to 0. The handler therefore runs at each press.
            const int next = w.TriggerCombo->currentIndex() + 1;
            w.TriggerCombo->setCurrentIndex(next < w.TriggerCombo->count() ? next : 0);
            w.TriggerComboChange();
            break;
        }
        // Actions 8 and 9 call the same click methods as the web codes 4 and 6, so key and browser
        // behave alike.
        case 8: w.TriggerBtnClick(); break;
        case 9: w.SB_StartClick(); break;
        default: break;
    }
}

void TFP_Scope::HotkeyRelease(int action) {
    // Printing starts when the key is let go; at key press action 10 falls into the default case
    // of HotkeyAction and does nothing.
    if (action == 10 && Scope != nullptr) Scope->PrintDirect();
}

// =============================================================================== record

void TFP_Scope::WriteToStream(QIODevice* stream, TWriter& writer) {
    TFP_Element::WriteToStream(stream, writer);
    // The size stored is the element's, not the window's, which is derived from it.
    WriteRawInt16(writer, width());
    WriteRawInt16(writer, height());
}

void TFP_Scope::ReadFromStream(QIODevice* stream, TReader& reader, int version) {
    TFP_Element::ReadFromStream(stream, reader, version);
    // Width is read before height, as written. The position stays as the base class left it, and a
    // negative size becomes 0, so -5 x 100 gives 0 x 100.
    const int w = ReadRawInt16(reader);
    const int h = ReadRawInt16(reader);
    setGeometry(x(), y(), std::max(0, w), std::max(0, h));
}

// =============================================================================== dialog

int TFP_Scope::EditProperties() {
    TPropDialog& dialog = BeginPropertyDialog(kHelpContext);
    TPropScrollbox& page = dialog.Page();
    // The dialog edits this copy; the window's scheme changes only when the dialog returns 1.
    int scheme = Scope != nullptr ? Scope->FarbStil() : 0;
    page.AddCaptionRow(Translate("Farbe"));
    // The item order is the scheme number: 0 blue, 1 green, 2 yellow. The \xFC is the Windows-1252
    // byte for the umlaut.
    page.AddComboRow(Translate("Anzeige"), scheme, {Translate("Blau"), Translate("Gr\xFCn"), Translate("Gelb")}, 80);
    const int result = FinishPropertyDialog(dialog, {.HintWidth = 200});
    if (result == 1 && Scope != nullptr) Scope->SetFarbStil(scheme);
    return result;
}

// =============================================================================== settings

void TFP_Scope::SaveSettings(TIniFile& ini, const std::string& prefix) {
    // Without a window there are no values to save, and the file is left as it is.
    if (Scope == nullptr) return;
    const TOscillograph& w = *Scope;
    // LoadSettings must build the section name in the same way, or it will not find what was saved
    // here.
    const std::string section = prefix + "." + ElementName;
    ini.WriteInteger(section, kKeyTimeBase, w.CB_TimeBase->currentIndex());
    ini.WriteInteger(section, kKeyTrigger, w.GetTriggerIndex());
    ini.WriteBool(section, kKeyPolarity, w.TriggerPositiv());
    ini.WriteInteger(section, kKeyRangeA, w.RangeACombo->currentIndex());
    ini.WriteInteger(section, kKeyRangeB, w.RangeBCombo->currentIndex());
    ini.WriteBool(section, kKeyTools, w.ToolsVisible());
    ini.WriteFloat(section, kKeyLevel, w.TriggerLevel);
}

bool TFP_Scope::LoadSettings(TIniFile& ini, const std::string& prefix, bool checkOnly) {
    const std::string section = prefix + "." + ElementName;
    // The check changes nothing and needs no window: it only tells whether the section is
    // complete.
    if (checkOnly) {
        for (const char* key : {kKeyTimeBase, kKeyTrigger, kKeyPolarity, kKeyRangeA, kKeyRangeB, kKeyTools, kKeyLevel}) {
            if (!ini.ValueExists(section, key)) return false;
        }
        return true;
    }
    // A missing window does not count as a failed load.
    if (Scope == nullptr) return true;
    TOscillograph& w = *Scope;
    // The current index is the default for a missing key, so an incomplete section keeps the
    // remaining values. A stored index goes through ListIndex with the item count because the file
    // may hold a number the list does not have.
    w.CB_TimeBase->setCurrentIndex(
        ListIndex(ini.ReadInteger(section, kKeyTimeBase, w.CB_TimeBase->currentIndex()), w.CB_TimeBase->count()));
    w.SetTriggerIndex(ini.ReadInteger(section, kKeyTrigger, w.GetTriggerIndex()));
    w.SetTriggerPositiv(ini.ReadBool(section, kKeyPolarity, w.TriggerPositiv()));
    w.RangeACombo->setCurrentIndex(
        ListIndex(ini.ReadInteger(section, kKeyRangeA, w.RangeACombo->currentIndex()), w.RangeACombo->count()));
    w.RangeBCombo->setCurrentIndex(
        ListIndex(ini.ReadInteger(section, kKeyRangeB, w.RangeBCombo->currentIndex()), w.RangeBCombo->count()));
    w.SetToolsVisible(ini.ReadBool(section, kKeyTools, w.ToolsVisible()));
    w.TriggerLevel = ini.ReadFloat(section, kKeyLevel, w.TriggerLevel);
    // Both range handlers run last, when the lists, the trigger and the level already hold the
    // loaded values.
    w.RangeAComboChange();
    w.RangeBComboChange();
    return true;
}

// =============================================================================== web

void TFP_Scope::WriteWebDetails(TWebPage& page) {
    // An element that may not be changed at run time, or has no window, gets the block page and no
    // form.
    if (!RuntimeEditable || Scope == nullptr) {
        WriteWebBlock(page);
        return;
    }
    const TOscillograph& w = *Scope;
    const auto select = [&](const QComboBox* combo, char letter) {
        WriteWebSelect(page, ItemsOf(combo), combo->currentIndex(), combo->width(), ToCp1252(combo->toolTip()), letter);
    };
    WriteWebTitle(page);
    page.push_back("</BR>");
    page.push_back("<form action=\"" + HtmlEscape(FrontPanelState().WebLinkPrefix) + "/Submit\">");
    select(w.TriggerCombo, 'T');
    // The level field is half as wide again as the trigger list: 80 pixels give 120.
    const auto width = static_cast<long long>(std::nearbyint(1.5 * w.TriggerCombo->width()));
    // The field's name carries the client number, the panel number and the element's web name,
    // such as Client2.FPL3 followed by the name. Its value has no leading letter, and SetWebValue
    // recognises a level by that. Texts from outside pass through HtmlEscape before they enter the
    // markup.
    page.push_back("<input style=\"width:" + std::to_string(width) + "px;\" name=\"Client" +
                   std::to_string(FrontPanelState().WebClientNo) + ".FPL" + std::to_string(FrontplattenNR) + "." +
                   HtmlEscape(GetWebName()) + "\" type=\"text\" size=\"30\" maxlength=\"30\" Value=\"" +
                   HtmlEscape(FloatToText(w.TriggerLevel)) + "\"> " + HtmlEscape(ToCp1252(w.SchwelleBtn->toolTip())) +
                   "</BR>");
    select(w.CB_TimeBase, 'I');
    page.push_back("<HR>");
    select(w.RangeACombo, 'A');
    select(w.RangeBCombo, 'B');
    page.push_back("<HR>");
    page.push_back("</BR>");
    page.push_back("<input type=\"submit\" value=\"" + HtmlEscape(Translate("Absenden")) + "\">");
    page.push_back("</form>");
}

void TFP_Scope::WriteWebImage(TWebPage& page) { WriteWebImageMap(page); }

void TFP_Scope::PaintToBitmap(QImage& bitmap) { PaintWithChildren(*this, bitmap); }

void TFP_Scope::WriteWebImageMap(TWebPage& page) {
    if (Scope == nullptr) {
        // Without a window the map is written with no tool buttons.
        WriteToolImageMap(*this, page, nullptr);
        return;
    }
    const TOscillograph& w = *Scope;
    // The second member is true only while the trigger index is 1.
    const TToolMapButtons buttons{w.SB_Start, w.GetTriggerIndex() == 1, w.TriggerBtn, w.ToolsVisible(), w.ToolBtn};
    WriteToolImageMap(*this, page, &buttons);
}

void TFP_Scope::WebAction(int code) {
    if (Scope != nullptr) {
        // Handled codes return at once. Other codes, and each code that arrives while no window is
        // docked, go to the base class.
        switch (code) {
            case 4: Scope->TriggerBtnClick(); return;
            case 6: Scope->SB_StartClick(); return;
            case 16: Scope->ToolBtnClick(); return;
            default: break;
        }
    }
    TFP_Element::WebAction(code);
}

void TFP_Scope::SetWebValue(const std::string& text) {
    if (Scope != nullptr) {
        TOscillograph& w = *Scope;
        // Worked out once for the four list cases; the level case ignores it and parses the whole
        // text.
        const int number = WebNumber(text);
        const auto choose = [number](QComboBox* combo) { combo->setCurrentIndex(ListIndex(number, combo->count())); };
        // The letters are matched in upper case only, as WriteWebDetails sends them.
        switch (text.empty() ? '\0' : text[0]) {
            case 'A':
                choose(w.RangeACombo);
                w.RangeAComboChange();
                break;
            case 'B':
                choose(w.RangeBCombo);
                w.RangeBComboChange();
                break;
            case 'I':
                choose(w.CB_TimeBase);
                w.CB_TimeBaseChange();
                break;
            case 'T':
                choose(w.TriggerCombo);
                w.TriggerComboChange();
                break;
            default: w.TriggerLevel = ScopeLevel(TextToFloat(text)); break;
        }
    }
    update();
}

}  // namespace nemrix
