/*
 * Wraps a logic analyser window as a front panel element. The window, set by DockWindow, holds the
 * channels, trigger, clock choice and recording state, while the element forwards calls to it and
 * answers with fixed defaults as long as none is docked. Hotkeys and web requests end in the same
 * window handlers and controls. The stream record written here adds only the size to the base
 * element's data; trigger, clock and channel settings go through SaveSettings and LoadSettings.
 * The web form and SetWebValue share a code of one letter and a number.
 */
#include "frontpanel/instruments/ui/FP_Analyser.h"

#include <QComboBox>
#include <QRadioButton>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/model/Props.h"
#include "core/stream/Codepage.h"
#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "frontpanel/elements/RawFields.h"
#include "frontpanel/elements/ui/FP_HEX_Display.h"
#include "frontpanel/instruments/ui/Logikanalyser.h"
#include "frontpanel/instruments/ui/Logikanalyser_Kanal_Display.h"
#include "frontpanel/instruments/ui/ToolPanel.h"

namespace nemrix {

namespace {

// Settings keys.
constexpr char kKeyPolarity[] = "TriggerPositiv";
constexpr char kKeyTools[] = "ToolsVisible";
constexpr char kKeyTrigger[] = "TriggerSignal";
constexpr char kKeySys[] = "SysClock";
constexpr char kKeyTime[] = "TimeClock";
constexpr char kKeyExt[] = "ExtClock";
constexpr char kKeySysIndex[] = "SysClockIndex";
constexpr char kKeyTimeIndex[] = "TimeClockIndex";

// Channel keys carry the index from 0, so channel 0 is stored under ChName0 and ChColour0. Saving,
// checking and loading must all build them here to match.
std::string NameKey(int i) { return "ChName" + std::to_string(i); }
std::string ColourKey(int i) { return "ChColour" + std::to_string(i); }

}  // namespace

TFP_Analyser::TFP_Analyser(QWidget* parent) : TFP_Element(parent) {
    SetBevelOuter(bvLowered);
    SetBevelWidth(1);
    // With this off, EditProperties offers a background colour row of its own, unless the element
    // is transparent.
    BackgroundFollowsPanel = false;
    HintergrundFarbe = 0x000000;
    Hint.clear();
    // The position of a text is the action number handled below: 3 is "= SYS" and selects clock 0,
    // 9 is "= PRT" and prints. A new text must go at the end, or the case labels must move with
    // it.
    HotkeyActions = {" ---", "= T+", "= T-", "= SYS", "= TME", "= EXT", "= TGD", "= TGS", "= TRG", "= PRT"};
    AddHotkeys(10, [this](THotkey* sender) { HotkeyAction(sender->Action); },
               [this](THotkey* sender) { HotkeyRelease(sender->Action); });
    resize(320, 192);
}

// Takes the window in as a child, or with null only forgets the current one, after which the
// forwarding methods return their defaults.
void TFP_Analyser::DockWindow(TMyAnalyser* window) {
    Analyser = window;
    if (window == nullptr) return;
    // The new parent owns the window from here on. Qt hides a widget when its parent changes,
    // which is why show() is needed at the end.
    window->setParent(this);
    window->setGeometry(InsideRect());
    // A colour set before docking reached only the element, so it is passed on now.
    window->SetDisplayColour(HintergrundFarbe);
    window->OnDisplayDoubleClick = [this] { RunTimeEdit(); };
    window->OnMarked = [this] { MarkChanged(); };
    window->show();
}

void TFP_Analyser::resizeEvent(QResizeEvent* event) {
    TFP_Element::resizeEvent(event);
    // The element can be resized before a window is docked. Afterwards the window keeps filling
    // the inner area, as DockWindow placed it.
    if (Analyser != nullptr) Analyser->setGeometry(InsideRect());
}

void TFP_Analyser::SetHintergrundFarbe(int32_t colour) {
    // The window paints its own display and has to be told of the colour separately.
    if (Analyser != nullptr) Analyser->SetDisplayColour(colour);
    TFP_Element::SetHintergrundFarbe(colour);
}

// =============================================================================== operations

void TFP_Analyser::SetWindowCaption(const std::string& caption) {
    if (Analyser != nullptr) Analyser->setWindowTitle(FromCp1252(caption));
}

void TFP_Analyser::ApplySettings(const TAnalyserSettings& settings) {
    if (Analyser != nullptr) Analyser->ApplySettings(settings);
}

TAnalyserSettings TFP_Analyser::CurrentSettings() const {
    return Analyser != nullptr ? Analyser->CurrentSettings() : TAnalyserSettings();
}

// Without a window the answer is -1, which is no entry of the trigger list.
int TFP_Analyser::TriggerIndex() const { return Analyser != nullptr ? Analyser->GetTriggerIndex() : -1; }

// Unlike the other yes-or-no queries, this one answers true when no window is docked.
bool TFP_Analyser::TriggerPositiv() const { return Analyser == nullptr || Analyser->TriggerPositiv(); }

bool TFP_Analyser::StartRequest() const { return Analyser != nullptr && Analyser->StartRequest; }

void TFP_Analyser::SetStartRequest(bool on) {
    if (Analyser != nullptr) Analyser->StartRequest = on;
}

bool TFP_Analyser::Aufnahme() const { return Analyser != nullptr && Analyser->Aufnahme(); }

void TFP_Analyser::SetAufnahme(bool on) {
    if (Analyser != nullptr) Analyser->SetAufnahme(on);
}

TAnalyserClock TFP_Analyser::ClockSource() const {
    return Analyser != nullptr ? Analyser->ClockSource() : TAnalyserClock::System;
}

// The stand-alone default is 0 for this divider but 1 for the time factor below.
int TFP_Analyser::GetSysClockDivider() const { return Analyser != nullptr ? Analyser->GetSysClockDivider() : 0; }

int TFP_Analyser::GetTimeClockFactor() const { return Analyser != nullptr ? Analyser->GetTimeClockFactor() : 1; }

void TFP_Analyser::StoreSample(int position, int bits) {
    if (Analyser != nullptr) Analyser->StoreSample(position, bits);
}

void TFP_Analyser::RepaintChannels() {
    if (Analyser != nullptr) Analyser->RepaintChannels();
}

void TFP_Analyser::RefreshChanged(const QRect& part) {
    if (Analyser != nullptr) {
        // The window refreshes its whole display, so part matters only when the base class does
        // the painting.
        Analyser->RefreshDisplay();
    } else {
        TFP_Element::RefreshChanged(part);
    }
}

// =============================================================================== hotkeys

void TFP_Analyser::HotkeyAction(int action) {
    if (Analyser == nullptr) return;
    TMyAnalyser& w = *Analyser;
    // T+ and T- step the list of the checked clock source. With the external clock there is no
    // list, clock is null and both keys do nothing.
    QComboBox* clock = w.RB_System->isChecked() ? w.CB_Systemtakt : w.RB_Time->isChecked() ? w.CB_TimeBase : nullptr;
    switch (action) {
        case 1:
            // Stepping stops at the last entry, and case 2 stops at the first; neither wraps
            // round.
            if (clock != nullptr && clock->currentIndex() < clock->count() - 1) {
                clock->setCurrentIndex(clock->currentIndex() + 1);
            }
            break;
        case 2:
            if (clock != nullptr && clock->currentIndex() > 0) clock->setCurrentIndex(clock->currentIndex() - 1);
            break;
        case 3: w.CheckClock(0); break;
        case 4: w.CheckClock(1); break;
        case 5: w.CheckClock(2); break;
        case 6: w.TriggerBtnClick(); break;
        case 7: {
            // The trigger does wrap: with 9 entries, index 8 gives 9, which is out of range, so
            // entry 0 follows. An empty selection, index -1, also moves to 0.
            const int next = w.TriggerCombo->currentIndex() + 1;
            w.TriggerCombo->setCurrentIndex(next < w.TriggerCombo->count() ? next : 0);
            // The handler is called explicitly after the index is set from code, as SetWebValue
            // does too.
            w.TriggerComboChange();
            break;
        }
        case 8: w.SB_StartClick(); break;
        default: break;
    }
}

void TFP_Analyser::HotkeyRelease(int action) {
    // Printing waits for the key to be released. HotkeyAction ignores action 9, and the other
    // actions do nothing on release.
    if (action == 9 && Analyser != nullptr) Analyser->PrintDirect();
}

// =============================================================================== record

void TFP_Analyser::WriteToStream(QIODevice* stream, TWriter& writer) {
    // The base data comes first, then width and height as 16-bit values. ReadFromStream must take
    // them in exactly this order.
    TFP_Element::WriteToStream(stream, writer);
    WriteRawInt16(writer, width());
    WriteRawInt16(writer, height());
}

void TFP_Analyser::ReadFromStream(QIODevice* stream, TReader& reader, int version) {
    TFP_Element::ReadFromStream(stream, reader, version);
    // Records before version 3 hold no size and get 400 by 300. Reading the two values regardless
    // would consume bytes that belong to whatever follows.
    int w = 400;
    int h = 300;
    if (version >= 3) {
        w = ReadRawInt16(reader);
        h = ReadRawInt16(reader);
    }
    // The position stays as it is, and a negative size from the record becomes 0.
    setGeometry(x(), y(), std::max(0, w), std::max(0, h));
    // The base class may have read another background colour, which the window does not know yet.
    if (Analyser != nullptr) Analyser->SetDisplayColour(HintergrundFarbe);
}

// =============================================================================== dialog

int TFP_Analyser::EditProperties() {
    TPropDialog& dialog = BeginPropertyDialog(kHelpContext);
    TPropScrollbox& page = dialog.Page();
    // The dialog rows edit these local copies, so nothing reaches the window until the dialog is
    // confirmed. They must stay alive until FinishPropertyDialog returns.
    std::array<std::string, kAnalyserChannels> names;
    std::array<int, kAnalyserChannels> colours{};
    int background = HintergrundFarbe;
    if (Analyser != nullptr) {
        page.AddCaptionRow(Translate("Name"));
        for (int i = 0; i < kAnalyserChannels; ++i) {
            names[std::size_t(i)] = Analyser->ChannelName(i);
            page.AddEditRow(Translate("Kanal") + " " + std::to_string(i), names[std::size_t(i)],
                            static_cast<int>(kAnalyserNameLength), 100);
        }
        page.AddCaptionRow(Translate("Farbe"));
        for (int i = 0; i < kAnalyserChannels; ++i) {
            colours[std::size_t(i)] = Analyser->Channels[std::size_t(i)]->Colour;
            page.AddColorRow(Translate("Kanal") + " " + std::to_string(i), colours[std::size_t(i)]);
        }
    }
    // When the row is left out, background keeps its starting value and applying it below changes
    // nothing.
    if (!BackgroundFollowsPanel && !GetBisteTransparent()) page.AddColorRow(Translate("Hintergrund"), background);
    const int result = FinishPropertyDialog(dialog, {.HintWidth = 200});
    // Any result but 1 drops the edited copies.
    if (result != 1) return result;
    SetHintergrundFarbe(background);
    if (Analyser != nullptr) {
        for (int i = 0; i < kAnalyserChannels; ++i) {
            Analyser->SetChannel(i, names[std::size_t(i)], colours[std::size_t(i)]);
        }
        // Refilled after all channels are set, so that the trigger list is built from the new
        // names.
        Analyser->FillTriggerCombo();
    }
    return result;
}

// =============================================================================== settings

void TFP_Analyser::SaveSettings(TIniFile& ini, const std::string& prefix) {
    // Without a window there is nothing to store, and the section stays untouched.
    if (Analyser == nullptr) return;
    const TMyAnalyser& w = *Analyser;
    // Prefix and element name form the section: "A" and "B" give "A.B". LoadSettings builds the
    // same string, so a renamed element no longer finds its old settings.
    const std::string section = prefix + "." + ElementName;
    ini.WriteBool(section, kKeyPolarity, w.TriggerPositiv());
    ini.WriteBool(section, kKeyTools, w.ToolsVisible());
    ini.WriteInteger(section, kKeyTrigger, w.GetTriggerIndex());
    ini.WriteBool(section, kKeySys, w.RB_System->isChecked());
    ini.WriteBool(section, kKeyTime, w.RB_Time->isChecked());
    ini.WriteBool(section, kKeyExt, w.RB_Ext->isChecked());
    ini.WriteInteger(section, kKeySysIndex, w.CB_Systemtakt->currentIndex());
    ini.WriteInteger(section, kKeyTimeIndex, w.CB_TimeBase->currentIndex());
    for (int i = 0; i < kAnalyserChannels; ++i) ini.WriteString(section, NameKey(i), w.ChannelName(i));
    for (int i = 0; i < kAnalyserChannels; ++i) ini.WriteInteger(section, ColourKey(i), w.Channels[std::size_t(i)]->Colour);
}

bool TFP_Analyser::LoadSettings(TIniFile& ini, const std::string& prefix, bool checkOnly) {
    const std::string section = prefix + "." + ElementName;
    // The check changes nothing and fails at the first missing key. It wants all eight general
    // keys plus a name and a colour for each channel, so a key added to SaveSettings belongs here
    // too.
    if (checkOnly) {
        for (const char* key : {kKeyPolarity, kKeyTools, kKeyTrigger, kKeySys, kKeyTime, kKeyExt, kKeySysIndex, kKeyTimeIndex}) {
            if (!ini.ValueExists(section, key)) return false;
        }
        for (int i = 0; i < kAnalyserChannels; ++i) {
            if (!ini.ValueExists(section, NameKey(i)) || !ini.ValueExists(section, ColourKey(i))) return false;
        }
        return true;
    }
    if (Analyser == nullptr) return true;
    TMyAnalyser& w = *Analyser;
    // Each read takes the current state as its default, so a missing key leaves that setting as it
    // was.
    w.SetTriggerPositiv(ini.ReadBool(section, kKeyPolarity, w.TriggerPositiv()));
    w.SetToolsVisible(ini.ReadBool(section, kKeyTools, w.ToolsVisible()));
    w.SetTriggerIndex(ini.ReadInteger(section, kKeyTrigger, w.GetTriggerIndex()));
    // All three are read before the clock is switched, because their defaults come from the radio
    // buttons that CheckClock changes.
    const bool sys = ini.ReadBool(section, kKeySys, w.RB_System->isChecked());
    const bool time = ini.ReadBool(section, kKeyTime, w.RB_Time->isChecked());
    const bool ext = ini.ReadBool(section, kKeyExt, w.RB_Ext->isChecked());
    // If more than one value is true, the last call decides: with time and ext both set, the
    // external clock is chosen.
    if (sys) w.CheckClock(0);
    if (time) w.CheckClock(1);
    if (ext) w.CheckClock(2);
    // The stored index may come from a list of another length, so it goes through ListIndex with
    // the present number of entries.
    w.CB_Systemtakt->setCurrentIndex(
        ListIndex(ini.ReadInteger(section, kKeySysIndex, w.CB_Systemtakt->currentIndex()), w.CB_Systemtakt->count()));
    w.CB_TimeBase->setCurrentIndex(
        ListIndex(ini.ReadInteger(section, kKeyTimeIndex, w.CB_TimeBase->currentIndex()), w.CB_TimeBase->count()));
    for (int i = 0; i < kAnalyserChannels; ++i) {
        // Cuts the name to the length that the property dialog allows; a shorter name passes
        // unchanged.
        const std::string name = ini.ReadString(section, NameKey(i), w.ChannelName(i)).substr(0, kAnalyserNameLength);
        const int32_t colour = ini.ReadInteger(section, ColourKey(i), w.Channels[std::size_t(i)]->Colour);
        w.SetChannel(i, name, colour);
    }
    w.FillTriggerCombo();
    return true;
}

// =============================================================================== web

std::vector<std::string> TFP_Analyser::TriggerItems() const {
    return Analyser != nullptr ? ItemsOf(Analyser->TriggerCombo) : std::vector<std::string>();
}

void TFP_Analyser::WriteWebDetails(TWebPage& page) {
    // The form appears only for an element that may be edited at run time and has a window;
    // otherwise a plain block is written.
    if (!RuntimeEditable || Analyser == nullptr) {
        WriteWebBlock(page);
        return;
    }
    const TMyAnalyser& w = *Analyser;
    WriteWebTitle(page);
    page.push_back("</BR>");
    page.push_back("<form action=\"" + HtmlEscape(FrontPanelState().WebLinkPrefix) + "/Submit\">");
    WriteWebSelect(page, TriggerItems(), w.GetTriggerIndex(), w.TriggerCombo->width(),
                   ToCp1252(w.TriggerCombo->toolTip()), 'T');
    // One and a half times the list's width, rounded to whole pixels. In the default rounding mode
    // a half goes to the even number: 101 gives 151.5 and then 152, 99 gives 148.5 and then 148.
    const auto width = static_cast<long long>(std::nearbyint(1.5 * w.TriggerCombo->width()));
    // The field name joins client number, panel number and element name, for example Client1.FPL2.
    // followed by the web name.
    page.push_back("<select style=\"width:" + std::to_string(width) + "px;\" name=\"Client" +
                   std::to_string(FrontPanelState().WebClientNo) + ".FPL" + std::to_string(FrontplattenNR) + "." +
                   HtmlEscape(GetWebName()) + "\">");
    // The order must match the numbers CheckClock takes, 0 system, 1 time and 2 external, because
    // the loop index becomes the number after the K.
    const QRadioButton* radios[3] = {w.RB_System, w.RB_Time, w.RB_Ext};
    const char* const texts[3] = {"Sys", "Time", "Ext"};
    for (int i = 0; i < 3; ++i) {
        page.push_back("<option VALUE=\"K" + std::to_string(i) + (radios[i]->isChecked() ? "\"selected>" : "\">") +
                       texts[i]);
    }
    page.push_back("</select> Clock mode</BR>");
    WriteWebSelect(page, ItemsOf(w.CB_Systemtakt), w.CB_Systemtakt->currentIndex(), w.CB_Systemtakt->width(),
                   ToCp1252(w.CB_Systemtakt->toolTip()), 'S');
    WriteWebSelect(page, ItemsOf(w.CB_TimeBase), w.CB_TimeBase->currentIndex(), w.CB_TimeBase->width(),
                   ToCp1252(w.CB_TimeBase->toolTip()), 'I');
    page.push_back("<HR>");
    page.push_back("</BR>");
    page.push_back("<input type=\"submit\" value=\"" + HtmlEscape(Translate("Absenden")) + "\">");
    page.push_back("</form>");
}

void TFP_Analyser::WriteWebImage(TWebPage& page) { WriteWebImageMap(page); }

// The docked window is a child widget, so the picture has to include the children to show the
// traces.
void TFP_Analyser::PaintToBitmap(QImage& bitmap) { PaintWithChildren(*this, bitmap); }

void TFP_Analyser::WriteWebImageMap(TWebPage& page) {
    if (Analyser == nullptr) {
        // With no window there are no buttons to map, which the null pointer tells the shared
        // writer.
        WriteToolImageMap(*this, page, nullptr);
        return;
    }
    const TMyAnalyser& w = *Analyser;
    const TToolMapButtons buttons{w.SB_Start, w.GetTriggerIndex() == 0, w.TriggerBtn, w.ToolsVisible(), w.ToolBtn};
    WriteToolImageMap(*this, page, &buttons);
}

void TFP_Analyser::WebAction(int code) {
    // The three codes press the window's trigger, start and tool buttons and end here. Other
    // codes, and all codes while no window is docked, go to the base class.
    if (Analyser != nullptr) {
        switch (code) {
            case 4: Analyser->TriggerBtnClick(); return;
            case 6: Analyser->SB_StartClick(); return;
            case 16: Analyser->ToolBtnClick(); return;
            default: break;
        }
    }
    TFP_Element::WebAction(code);
}

void TFP_Analyser::SetWebValue(const std::string& text) {
    if (Analyser != nullptr && !text.empty()) {
        TMyAnalyser& w = *Analyser;
        // The first character names the control and the number the entry: "S3" asks for entry 3 of
        // the system clock list, "K2" for the external clock. An unknown letter changes nothing.
        const int number = WebNumber(text);
        switch (text[0]) {
            case 'I': w.CB_TimeBase->setCurrentIndex(ListIndex(number, w.CB_TimeBase->count())); break;
            case 'K': w.CheckClock(number); break;
            case 'S': w.CB_Systemtakt->setCurrentIndex(ListIndex(number, w.CB_Systemtakt->count())); break;
            case 'T':
                w.TriggerCombo->setCurrentIndex(ListIndex(number, w.TriggerCombo->count()));
                w.TriggerComboChange();
                break;
            default: break;
        }
    }
    // The repaint is requested even when the text was empty or matched no control.
    update();
}

}  // namespace nemrix
