/*
 * A drop-down list on a front panel lets the operator choose one of several texts and passes the
 * chosen position on as SelectedIndex. The inner list_ is what counts: hotkeys, web input, loaded
 * settings and records change list_ first, then TakeSelectedIndex copies its index. Texts sit in
 * the list as QStrings and leave it as Windows-1252. The free functions at the top build the web
 * form, check the index it sends back and turn hotkey actions into indices. Relayout derives the
 * element's height from the list's and runs on a resize, before painting and after a record is
 * read.
 */
#include "frontpanel/elements/ui/FP_Auswahlliste.h"

#include <QPainter>
#include <algorithm>

#include "core/stream/Codepage.h"
#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "core/text/formats.h"
#include "frontpanel/elements/RawFields.h"
#include "frontpanel/elements/ui/FP_HEX_Display.h"
#include "frontpanel/elements/ui/FP_Poti.h"
#include "platform/Fonts.h"
#include "uikit/ui/KitComboBox.h"

namespace nemrix {

namespace {

constexpr int kHotkeyCount = 10;
constexpr char kValueKey[] = "Value";

}  // namespace

// =============================================================================== shared web parts

std::optional<int> WebListIndex(const std::string& text, int count) {
    // At most nine characters are taken, so the largest result, 999999999, still fits an int and
    // the sum below cannot overflow.
    if (text.empty() || text.size() > 9) return std::nullopt;
    int index = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        index = index * 10 + (c - '0');
    }
    // Leading zeros are accepted, so "07" gives 7 in a list of ten. With a count of 0 even "0" is
    // refused.
    if (index >= count) return std::nullopt;
    return index;
}

void WriteWebListForm(const TFP_Element& element, TWebPage& page, const TWebListForm& form) {
    page.push_back("</BR>");
    page.push_back(form.FormOpener);
    std::string select = "<select style=\"width:" + std::to_string(form.Width) + "px; color:" +
                         ColorToHtml(form.FontColor) + ";BACKGROUND-COLOR:" + ColorToHtml(form.ListColor) +
                         " \" name=\"Client" + std::to_string(FrontPanelState().WebClientNo) + ".FPL" +
                         std::to_string(element.FrontplattenNR) + "." + HtmlEscape(element.GetWebName()) + "\"";
    // Texts typed at design time or by another web user are shown as text, never as markup.
    if (form.Value) select += " Value=" + HtmlEscape(*form.Value);
    page.push_back(select + ">");
    for (std::size_t i = 0; i < form.Items.size(); ++i) {
        const bool selected = static_cast<int>(i) == form.Selected;
        // The option's value is its position, not its text; SetWebValue gets that number back and
        // checks it with WebListIndex.
        page.push_back("<option VALUE=\"" + std::to_string(i) + (selected ? "\"selected>" : "\">") +
                       HtmlEscape(form.Items[i]));
    }
    page.push_back("</select>");
    page.push_back("<input type=\"submit\" value=\"" + HtmlEscape(Translate("Absenden")) + "\">");
    page.push_back("</form>");
}

void WriteWholeElementMap(TFP_Element& element, TWebPage& page) {
    WriteWebMapOpening(element, page);
    page.push_back(element.ImageMapRect(1, QRect(0, 0, element.width(), element.height()), element.Hint));
    page.push_back("</map>");
}

std::optional<int> ListHotkeyIndex(int action, int current, int count, int defaultIndex) {
    switch (action) {
        case 1: return 0;
        // An empty list gives -1 here, which selects nothing.
        case 2: return count - 1;
        case 3: return defaultIndex;
        // With no selection (current is -1) this step picks entry 0, provided there is one, while
        // the step back below gives nothing. Neither wraps: at the last of 5 entries, 4 + 1 < 5
        // fails and the selection stays.
        case 4: return current + 1 < count ? std::optional<int>(current + 1) : std::nullopt;
        case 5: return current > 0 ? std::optional<int>(current - 1) : std::nullopt;
        default: return std::nullopt;
    }
}

// =============================================================================== the element

TAuswahlliste::TAuswahlliste() {
    // The size is set before list_ exists. Qt sends no resize event to a widget that is still
    // hidden, so Relayout does not run on the null pointer here.
    resize(96, 21);
    list_ = new TKitComboBox(this);
    // A list to choose from: no free text.
    list_->SetStyle(TComboBoxStyle::csDropDownList);
    list_->OnChange = [this](TKitComboBox*) { TakeSelectedIndex(); };
    list_->OnDblClick = [this](TKitComboBox*) { RunTimeEdit(); };
    list_->SetFontName(platform::FontFamily(QStringLiteral("Arial")));
    list_->SetFontColor(zeichenFarbe_);
    list_->SetColor(0);
    list_->SetDropDownCount(dropDownCount_);
    HintergrundFarbe = 0;
    Hint = ByLanguage("Auswahlliste", "Selection", "S\xE9lection");
    AddHotkeys(kHotkeyCount, [this](THotkey* sender) { HotkeyAction(sender); });
    // The position in this list is the action number ListHotkeyIndex switches on: 0 does nothing,
    // 1 is "= MIN", 5 is "= DEC". Both must be changed together.
    HotkeyActions = {" ---", "= MIN", "= MAX", "= RST", "= INC", "= DEC"};
    Relayout();
}

std::vector<std::string> TAuswahlliste::Texts() const {
    std::vector<std::string> texts;
    for (const QString& item : list_->Items()) texts.push_back(ToCp1252(item));
    return texts;
}

void TAuswahlliste::SetTexts(const std::vector<std::string>& texts) {
    QStringList items;
    for (const std::string& text : texts) items.push_back(FromCp1252(text));
    list_->SetItems(items);
}

std::string TAuswahlliste::CurrentText() const { return ToCp1252(list_->Text()); }

void TAuswahlliste::TakeSelectedIndex() { SelectedIndex = list_->ItemIndex(); }

void TAuswahlliste::Select(int index) {
    // The index is read back from the list instead of being stored directly, so SelectedIndex
    // shows what the list accepted and not what was asked for.
    list_->SetItemIndex(index);
    TakeSelectedIndex();
}

void TAuswahlliste::SetDropDownCount(int count) {
    // Zero or a negative count becomes 1. The value is kept in a field because Relayout hands it
    // to the list again.
    dropDownCount_ = std::max(1, count);
    list_->SetDropDownCount(dropDownCount_);
}

void TAuswahlliste::HotkeyAction(THotkey* sender) {
    const int current = list_->ItemIndex();
    // Where the action gives no index, the list stays as it is and SelectedIndex is merely brought
    // level with it.
    if (const std::optional<int> index = ListHotkeyIndex(sender->Action, current, list_->count(), DefaultIndex)) {
        list_->SetItemIndex(*index);
    }
    TakeSelectedIndex();
}

// =============================================================================== look

void TAuswahlliste::SetZeichenFarbe(int32_t colour) {
    zeichenFarbe_ = colour;
    list_->SetFontColor(colour);
    update();
}

void TAuswahlliste::SetHintergrundFarbe(int32_t colour) {
    // A call that arrives before the constructor has made the list reaches only the element's own
    // colour.
    if (list_ != nullptr) list_->SetColor(colour);
    TFP_Element::SetHintergrundFarbe(colour);
}

void TAuswahlliste::Relayout() {
    // The resize below can come back here through resizeEvent; the flag ends that nested call at
    // once, and the outer call finishes the layout.
    if (relayouting_) return;
    relayouting_ = true;
    list_->SetDropDownCount(dropDownCount_);
    const int inset = FrameInset();
    const int listHeight = list_->sizeHint().height();
    // With an inset of 2 and a list 21 pixels high the element becomes 25 high, whatever height
    // was asked for. The width is left alone.
    if (height() != 2 * inset + listHeight) resize(width(), 2 * inset + listHeight);
    list_->setGeometry(inset, inset, std::max(0, width() - 2 * inset), listHeight);
    relayouting_ = false;
}

void TAuswahlliste::resizeEvent(QResizeEvent* event) {
    TFP_Element::resizeEvent(event);
    Relayout();
}

void TAuswahlliste::Paint(QPainter& canvas) {
    // A frame or list height that changed without a resize event is picked up here, before
    // anything is drawn.
    Relayout();
    TFP_Element::Paint(canvas);
}

void TAuswahlliste::PaintToBitmap(QImage& bitmap) { PaintWithChildren(*this, bitmap); }

// =============================================================================== dialog

int TAuswahlliste::EditProperties() {
    TPropDialog& dialog = BeginPropertyDialog(18125);
    TPropScrollbox& page = dialog.Page();
    // The dialog works on copies, which are taken over only when the result is 1.
    int32_t colour = zeichenFarbe_;
    int32_t background = HintergrundFarbe;
    int preset = DefaultIndex;
    std::vector<std::string> texts = Texts();
    page.AddColorRow(Translate("Farbe"), colour);
    const bool ownBackground = !BackgroundFollowsPanel && !GetBisteTransparent();
    if (ownBackground) page.AddColorRow(Translate("Hintergrund"), background);
    page.AddSpinRow(Translate("Vorgabe"), preset, 0, 15, 64);
    page.AddCaptionRow(Translate("Text"));
    page.AddMemoRow(Translate("Text"), texts, 250, 150);
    const int result = FinishPropertyDialog(dialog);
    if (result == 1) {
        zeichenFarbe_ = colour;
        // The list keeps its colour until the background setter runs.
        if (ownBackground) HintergrundFarbe = background;
        DefaultIndex = std::clamp(preset, 0, 15);
        if (texts != Texts()) {
            // The position is kept across the refill, not the text. If entry 2 of A, B, C was
            // selected and A is deleted, position 2 lies outside the two remaining texts and
            // nothing is selected.
            const int keep = list_->ItemIndex();
            SetTexts(texts);
            list_->SetItemIndex(keep);
            TakeSelectedIndex();
        }
    }
    // This and the notification below run after a cancel too; the colour is then just the old one
    // set again.
    SetZeichenFarbe(zeichenFarbe_);
    if (OnPropertiesChanged) OnPropertiesChanged();
    return result;
}

// =============================================================================== settings

void TAuswahlliste::ResetToDefault() { Select(DefaultIndex); }

void TAuswahlliste::SaveSettings(TIniFile& ini, const std::string& prefix) {
    // The position is stored, so after the texts are reordered a saved value selects whatever text
    // now stands there.
    ini.WriteInteger(prefix + "." + ElementName, kValueKey, list_->ItemIndex());
}

bool TAuswahlliste::LoadSettings(TIniFile& ini, const std::string& prefix, bool checkOnly) {
    const std::string section = prefix + "." + ElementName;
    // A mere check answers whether the key exists and leaves the selection untouched. In a real
    // load a missing key selects DefaultIndex.
    if (checkOnly) return ini.ValueExists(section, kValueKey);
    Select(ini.ReadInteger(section, kValueKey, DefaultIndex));
    return true;
}

// =============================================================================== web

void TAuswahlliste::WriteWebDetails(TWebPage& page) {
    WriteWebTitle(page);
    TWebListForm form;
    form.FormOpener = "<form style=\"display:inline;\" action=\"/Submit\"> ";
    form.Width = list_->width();
    form.FontColor = list_->FontColor();
    form.ListColor = list_->Color();
    form.Value = CurrentText();
    form.Items = Texts();
    form.Selected = list_->ItemIndex();
    WriteWebListForm(*this, page, form);
}

void TAuswahlliste::WriteWebImage(TWebPage& page) { WriteWholeElementMap(*this, page); }

void TAuswahlliste::SetWebValue(const std::string& text) {
    // Input that is no valid index is dropped and the selection stays.
    if (const std::optional<int> index = WebListIndex(text, list_->count())) Select(*index);
}

// =============================================================================== record

void TAuswahlliste::WriteToStream(QIODevice* stream, TWriter& writer) {
    TFP_Element::WriteToStream(stream, writer);
    const std::vector<std::string> texts = Texts();
    // The number of texts goes first because ReadFromStream needs it to know where the colours
    // begin. The current selection is not in the record; reading one selects the default.
    writer.WriteInteger(static_cast<int32_t>(texts.size()));
    for (const std::string& text : texts) writer.WriteString(text);
    WriteRawInt32(writer, zeichenFarbe_);
    WriteRawInt32(writer, HintergrundFarbe);
    writer.WriteInteger(int32_t{DefaultIndex});
}

void TAuswahlliste::ReadFromStream(QIODevice* stream, TReader& reader, int version) {
    TFP_Element::ReadFromStream(stream, reader, version);
    const int32_t n = reader.ReadInteger();
    // Every text takes at least its tag byte.
    if (n < 0 || !reader.HasBytesLeft(n)) throw StreamReadError();
    std::vector<std::string> texts;
    // The count has been checked against the bytes left, so a damaged record cannot ask for memory
    // for billions of texts.
    texts.reserve(static_cast<std::size_t>(n));
    for (int32_t i = 0; i < n; ++i) texts.push_back(reader.ReadString());
    const int32_t colour = ReadRawInt32(reader);
    const int32_t background = ReadRawInt32(reader);
    const int32_t preset = reader.ReadInteger();
    // This element's own fields are applied only after all of them were read, so a read error
    // among them leaves the old texts and colours in place.
    SetTexts(texts);
    SetZeichenFarbe(colour);
    HintergrundFarbe = background;
    DefaultIndex = preset;
    // The texts must be in the list by now, since the index is judged against them.
    Select(DefaultIndex);
    Relayout();
    update();
}

}  // namespace nemrix
