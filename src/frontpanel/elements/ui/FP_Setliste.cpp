/*
 * Shows the set files of the project folder as a list and loads the one the operator picks by
 * click, hotkey or web form. The rows and the stored file paths are filled together and share one
 * index, so a row number is enough to find its file. Selecting a row by program, as a reset, a
 * settings load or a record read does, moves the highlight without loading anything. Each load is
 * followed by a new scan of the folder, after which the same row number is selected again. The
 * element starts with an empty list until that scan has run.
 */
#include "frontpanel/elements/ui/FP_Setliste.h"

#include <QDir>
#include <QKeyEvent>
#include <algorithm>
#include <cmath>

#include "core/stream/Codepage.h"
#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "core/text/formats.h"
#include "frontpanel/elements/ui/FP_Auswahlliste.h"
#include "frontpanel/elements/ui/FP_HEX_Display.h"
#include "platform/Fonts.h"
#include "uikit/KitColors.h"
#include "platform/FileName.h"

namespace nemrix {

namespace {

constexpr int kHotkeyCount = 10;
constexpr char kIndexKey[] = "Index";

}  // namespace

// =============================================================================== the list box

TSetListBox::TSetListBox(QWidget* parent) : TKitClickList(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFrameShape(QFrame::NoFrame);
}

void TSetListBox::focusInEvent(QFocusEvent* event) {
    fieldLeave_.FocusIn(*event);
    QListWidget::focusInEvent(event);
}

// The list finishes its own focus handling first, so whatever fieldLeave_ sets off finds it
// already without focus.
void TSetListBox::focusOutEvent(QFocusEvent* event) {
    QListWidget::focusOutEvent(event);
    fieldLeave_.FocusOut(*event);
}

void TSetListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QListWidget::mouseDoubleClickEvent(event);
    if (OnDblClick) OnDblClick();
}

// =============================================================================== the element

TSetliste::TSetliste() {
    resize(96, 128);
    // The list has to exist before the colours and the geometry are set, as both go straight to
    // it.
    list_ = new TSetListBox(this);
    list_->OnClick = [this] { LoadSelected(); };
    list_->OnExit = [this] { ClearSelection(); };
    list_->OnDblClick = [this] { RunTimeEdit(); };
    QFont font = list_->font();
    font.setFamily(platform::FontFamily(QStringLiteral("Arial")));
    list_->setFont(font);
    HintergrundFarbe = 0;
    // The hex escape is é in code page 1252; it ends before the g, which is no hex digit.
    Hint = ByLanguage("Setliste", "Setlist", "Liste de r\xE9glages");
    AddHotkeys(kHotkeyCount, [this](THotkey* sender) { HotkeyAction(sender); });
    HotkeyActions = {" ---", "= MIN", "= MAX", "= RST", "= INC", "= DEC"};
    ApplyColours();
    AlignList();
}

std::vector<std::string> TSetliste::Entries() const {
    std::vector<std::string> entries;
    for (int i = 0; i < list_->count(); ++i) entries.push_back(ToCp1252(list_->item(i)->text()));
    return entries;
}

// With no row selected the result is an empty string.
std::string TSetliste::SelectedSetName() const {
    const QListWidgetItem* item = list_->currentRow() >= 0 ? list_->item(list_->currentRow()) : nullptr;
    return item != nullptr ? ToCp1252(item->text()) : std::string();
}

// An index outside the list clears the selection: with 3 rows, 3 and -1 both end as -1.
void TSetliste::Select(int index) {
    list_->setCurrentRow(index >= 0 && index < list_->count() ? index : -1);
}

// The selection is kept by row number and not by name, so after a file has been added or removed
// the same row may stand for another set. An empty project folder means the current directory.
void TSetliste::FillList() {
    const int keep = list_->currentRow();
    list_->clear();
    files_.clear();
    const QDir folder(PathToQ(ProjectFolder.empty() ? std::string(".") : ProjectFolder));
    QStringList names;
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        // The length test drops a file named just .EST, which would give an empty row; Live.est
        // passes and is shown as Live.
        if (name.size() > 4 && name.endsWith(QStringLiteral(".EST"), Qt::CaseInsensitive)) names.push_back(name);
    }
    // By name, letters without case first, so the order does not hang on the file system.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        // Names that differ just in case are equal in the first comparison, so the second one
        // decides and their order stays fixed.
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    for (const QString& name : names) {
        // The path and the row are added in step; LoadSelected relies on both having the same
        // index.
        files_.push_back(folder.filePath(name));
        list_->addItem(name.left(name.size() - 4));
    }
    Select(keep);
}

// The row is remembered first because loading a set may change the selection. The rescan also runs
// when no row is selected, so any call brings the list up to date with the folder.
void TSetliste::LoadSelected() {
    const int remembered = list_->currentRow();
    if (remembered >= 0 && remembered < static_cast<int>(files_.size())) {
        // The window's position and size stay as they are (the set-list flag).
        if (FrontPanelState().LoadSetFile) FrontPanelState().LoadSetFile(PathFromQ(files_[remembered]));
    }
    FillList();
    Select(remembered);
}

void TSetliste::ClearSelection() { list_->setCurrentRow(-1); }

// When the action yields no index the selection stays, and the current row is loaded again.
void TSetliste::HotkeyAction(THotkey* sender) {
    const int current = list_->currentRow();
    if (const std::optional<int> index = ListHotkeyIndex(sender->Action, current, list_->count(), DefaultIndex)) {
        Select(*index);
    }
    LoadSelected();
}

// =============================================================================== look

void TSetliste::SetTextColor(int32_t colour) {
    textColor_ = colour;
    ApplyColours();
}

// Base and Text colour the rows, Window and WindowText the rest of the widget, so both pairs get
// the same colours.
void TSetliste::ApplyColours() {
    QPalette p = list_->palette();
    const QColor background = KitColor(listColor_);
    p.setColor(QPalette::Base, background);
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::Text, KitColor(textColor_));
    p.setColor(QPalette::WindowText, KitColor(textColor_));
    list_->setPalette(p);
    update();
}

void TSetliste::SetHintergrundFarbe(int32_t colour) {
    listColor_ = colour;
    // The colour is kept even while there is no list; ApplyColours would reach through the null
    // pointer.
    if (list_ != nullptr) ApplyColours();
    TFP_Element::SetHintergrundFarbe(colour);
}

void TSetliste::AlignList() {
    list_->setGeometry(InsideRect());
}

void TSetliste::resizeEvent(QResizeEvent* event) {
    TFP_Element::resizeEvent(event);
    AlignList();
}

// The rows belong to a child widget, so painting the element alone would leave them out of the
// bitmap.
void TSetliste::PaintToBitmap(QImage& bitmap) { PaintWithChildren(*this, bitmap); }

// =============================================================================== dialog

int TSetliste::EditProperties() {
    TPropDialog& dialog = BeginPropertyDialog(18140);
    TPropScrollbox& page = dialog.Page();
    // The dialog works on copies, so closing it with any result other than 1 leaves the colours
    // unchanged.
    int32_t text = textColor_;
    int32_t background = HintergrundFarbe;
    page.AddColorRow(Translate("Text"), text);
    // A transparent element, or one that follows the panel, has no background of its own to
    // choose, so the row is left out and the colour is not written back.
    const bool ownBackground = !BackgroundFollowsPanel && !GetBisteTransparent();
    if (ownBackground) page.AddColorRow(Translate("Hintergrund"), background);
    const int result = FinishPropertyDialog(dialog);
    if (result == 1) {
        SetTextColor(text);
        // The list keeps its colour until the background setter runs.
        if (ownBackground) HintergrundFarbe = background;
    }
    update();
    return result;
}

// =============================================================================== settings

void TSetliste::ResetToDefault() { Select(DefaultIndex); }

// With no selection -1 is stored, and loading it clears the selection again.
void TSetliste::SaveSettings(TIniFile& ini, const std::string& prefix) {
    ini.WriteInteger(prefix + "." + ElementName, kIndexKey, list_->currentRow());
}

bool TSetliste::LoadSettings(TIniFile& ini, const std::string& prefix, bool checkOnly) {
    const std::string section = prefix + "." + ElementName;
    if (checkOnly) return ini.ValueExists(section, kIndexKey);
    // Selecting by program loads no file.
    const int index = ini.ReadInteger(section, kIndexKey, DefaultIndex);
    // A saved row beyond the end of the list leaves the present selection: 5 with 4 rows changes
    // nothing.
    if (index < list_->count()) Select(index);
    return true;
}

// =============================================================================== web

void TSetliste::WriteWebDetails(TWebPage& page) {
    WriteWebTitle(page);
    TWebListForm form;
    form.FormOpener = "<form style=\"display:inline;\" action=\"/Submit\">";
    // Halves round to the even number in the default rounding mode: a width of 97 gives 145.5 and
    // so 146, 99 gives 148.5 and so 148.
    form.Width = static_cast<int>(std::nearbyint(list_->width() * 1.5));
    form.FontColor = textColor_;
    form.ListColor = listColor_;
    form.Items = Entries();
    form.Selected = list_->currentRow();
    WriteWebListForm(*this, page, form);
}

void TSetliste::WriteWebImage(TWebPage& page) { WriteWholeElementMap(*this, page); }

void TSetliste::SetWebValue(const std::string& text) {
    // Text that yields no index is ignored; otherwise the row is selected and loaded, as with a
    // click.
    if (const std::optional<int> index = WebListIndex(text, list_->count())) {
        Select(*index);
        LoadSelected();
    }
}

// =============================================================================== record

void TSetliste::WriteToStream(QIODevice* stream, TWriter& writer) {
    TFP_Element::WriteToStream(stream, writer);
    writer.WriteInteger(textColor_);
    writer.WriteInteger(int32_t{DefaultIndex});
}

void TSetliste::ReadFromStream(QIODevice* stream, TReader& reader, int version) {
    TFP_Element::ReadFromStream(stream, reader, version);
    // Both values are taken from the record, in the order WriteToStream writes them, before any
    // setter runs.
    const int32_t colour = reader.ReadInteger();
    const int32_t preset = reader.ReadInteger();
    SetTextColor(colour);
    // The list covers the element, so no paint of the element hands it the background: the read
    // colour goes to the list through the setter the frame dialog calls.
    SetHintergrundFarbe(HintergrundFarbe);
    DefaultIndex = preset;
    // Selects without loading a file; if the list has fewer rows than the preset needs, nothing is
    // selected.
    Select(DefaultIndex);
    AlignList();
    update();
}

}  // namespace nemrix
