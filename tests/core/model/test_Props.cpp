// Property pages as a row model: rows bound to variables, written on OK or when their own
// sub-dialog is confirmed; folding; layout; the edit row's link rules; the dialog's life cycle.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "core/model/Iobt.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "core/text/formats.h"
#include "platform/ShellOpen.h"
#include "uikit/KitBitmapList.h"

using namespace nemrix;

namespace {

// Confirms or cancels without widgets, after the script has played the user.
class TScriptedPresenter : public TPropDialogPresenter {
public:
    // Plays the user while the dialog counts as open; its return value becomes the modal result, 1
    // for OK and 2 for cancel. Left unset, Execute answers 1, so a test without a script confirms
    // the page as it stands.
    std::function<int(TPropDialog&)> script;
    int executions = 0;
    int fits = 0;
    int Execute(TPropDialog& dialog) override {
        ++executions;
        return script ? script(dialog) : 1;
    }
    void FitToRows(TPropDialog&) override { ++fits; }
};

// Installs a presenter for the length of a test and puts the previous one back, also when an
// ASSERT leaves the test early. Declare the presenter before the scope: destruction runs in
// reverse, so the global pointer is reset before the presenter goes.
struct TScopedPresenter {
    explicit TScopedPresenter(TPropDialogPresenter& p) : previous(PropDialogPresenter()) { SetPropDialogPresenter(&p); }
    ~TScopedPresenter() { SetPropDialogPresenter(previous); }
    TPropDialogPresenter* previous;
};

// Sub-dialogs that "confirm" with preset answers, and restore the services afterwards.
struct TFakeServices {
    // Copied by the member initializer, before the constructor body replaces the callbacks. The
    // new callbacks capture this, so the destructor must put the copy back before the object is
    // gone.
    TPropServices saved = PropServices();
    int pickedColour = 0x00123456;
    bool confirm = true;
    QString lastCaption;
    TFakeServices() {
        TPropServices& s = PropServices();
        // Ignores the confirm flag and the colour passed in, so a colour row's sub-dialog is
        // answered with pickedColour even where the other services cancel.
        s.PickColor = [this](int) { return pickedColour; };
        s.EditFormat = [this](const QString& caption, TFormatDlgValues& v) {
            lastCaption = caption;
            if (!confirm) return false;
            v.Flags = 0x01 | 0x02;  // fixed, leading zeros suppressed
            v.VK = 5;
            v.NK = 1;
            v.Prefix = "U=";
            v.Suffix = "V";
            v.PlusSign = true;
            // Ticks the all-channels choice exactly when the dialog offers it. The cancel test
            // relies on this to see its OnApplyToAll handler run.
            v.AllChannels = v.AllChannelsVisible;
            return true;
        };
        s.EditSync = [this](const QString& caption, std::string& text) {
            lastCaption = caption;
            if (!confirm) return false;
            text = "\"OK\" $0D";
            return true;
        };
        // Leaves lastCaption alone, unlike the format and sync services, so a frame row edited
        // last does not overwrite the caption recorded before it.
        s.EditFrame = [this](const QString&, std::string& prefix, std::string& suffix) {
            if (!confirm) return false;
            prefix = "$02";
            suffix = "$03";
            return true;
        };
    }
    ~TFakeServices() { PropServices() = saved; }
};

// Answers with 7, which is neither OK (1) nor cancel (2), so a dialog row that stored the form's
// result can be told from one that stored a plain confirmation.
class TFakeForm : public TPropForm {
public:
    QString caption;
    int result = 7;
    int shown = 0;
    void SetFormCaption(const QString& c) override { caption = c; }
    int ShowModal() override {
        ++shown;
        return result;
    }
};

// Every bindable variable of a page with one row of each kind.
struct TVariables {
    // The start values all differ from what ChangeEveryEditor enters, so a row that fails to write
    // on OK, or writes on cancel, shows up in the comparisons. Keep them different when adding a
    // row.
    int colour = 0x000000FF;
    QFont font{QStringLiteral("DejaVu Sans"), 10};
    // In ShiftState 0x04 is Ctrl and 0x01 is Shift; 0x80 belongs to neither box and has to survive
    // a write. The struct is unnamed, so the hotkey row has to work with any type that has these
    // three members.
    struct { uint16_t Key = 'A'; uint8_t ShiftState = 0x04 | 0x80; int32_t Action = 1; } hotkey;
    std::vector<std::string> actions{" ---", "= RUN", "= STP"};
    int combo = 1;
    int imageCombo = 0;
    std::string editCombo = "a";
    std::string edit = "old";
    std::vector<std::string> memo{"l1", "l2"};
    bool check = false;
    std::string file = "in.grf";
    std::string saveFile = "out.smp";
    int spin = 5;
    std::string low = "0", high = "5";
    double dayTime = 45000.25;  // a date and 06:00:00
    TFormat format;
    std::string sync = "$0D";
    int dialog = 0;
    std::string prefix = "<", suffix = ">";
};

// Owns the pictures and the form whose addresses are handed to the rows, and refers to the
// variables the rows are bound to. Both must therefore outlive the box that Fill was called on.
struct TPage {
    TVariables& v;
    TKitBitmapList images;
    TFakeForm form;
    std::vector<std::string> items{"x", "y", "z"};
    std::vector<TProp*> rows;
    explicit TPage(TVariables& vars) : v(vars) {
        // The height of 10 matters: the image combo takes its item height from the picture, and
        // the editor test expects exactly that number.
        QImage img(16, 10, QImage::Format_RGB32);
        img.fill(Qt::red);
        images.Add(img);
        images.Add(img);
    }
    void Fill(TPropScrollbox& box) {
        rows.clear();
        box.AddCaptionRow("Section 1");
        box.AddColorRow("Farbe", v.colour);
        // This row and the next are bound to the same font. One writes name and size, the other
        // the style, so on OK neither may overwrite what the other has set.
        box.AddFontNameRow("Schriftart", v.font);
        box.AddFontStyleRow("Stil", v.font);
        box.AddHotkeyRow("Hotkey", v.hotkey, &v.actions);
        box.AddComboRow("Combo", v.combo, items, 80);
        box.AddImageComboRow("Typ", v.imageCombo, items, 50, &images);
        box.AddEditComboRow("EditCombo", v.editCombo, items, 90);
        box.AddEditRow("Name", v.edit, 0, 120);
        box.AddMemoRow("Memo", v.memo, 120, 60);
        box.AddCaptionRow("Section 2");
        box.AddCheckRow("Check", v.check);
        box.AddFileRow("Datei", v.file, 0, 200, "Graph (*.GRF)|*.GRF", "GRF");
        box.AddSaveFileRow("Sample", v.saveFile, 0, 200, "Sample (*.smp)|*.smp", "SMP");
        box.AddSpinRow("Spin", v.spin, 1, 100, 64);
        box.AddRangeRow("Bereich", v.low, v.high);
        box.AddDayTimeRow("Zeit", v.dayTime);
        box.AddFormatRow("Format", v.format);
        box.AddSyncRow("Sync", v.sync);
        box.AddDialogRow("Dialog", v.dialog, &form);
        box.AddFrameRow("Rahmen", v.prefix, v.suffix);
        for (TProp* r : box.Rows()) rows.push_back(r);
    }
};

// Finds the first row of the kind, so a second one of the same kind is out of reach. The cast is
// unchecked: P has to be the class belonging to the kind, or the base TProp where the shared
// interface is enough. A missing row throws and fails the test.
template <class P>
P& Row(TPropScrollbox& box, TPropKind kind) {
    for (TProp* r : box.Rows())
        if (r->Kind() == kind) return *static_cast<P*>(r);
    throw std::runtime_error("no such row");
}

// The user changes every editor.
void ChangeEveryEditor(TPropScrollbox& box) {
    // This and the following calls change the editors alone. The bound variables keep their values
    // until the dialog is confirmed.
    Row<TColorProp>(box, TPropKind::Color).ColorEditor().SetColor(0x0000FF00);
    auto& font = Row<TFontNameProp>(box, TPropKind::FontName).FontEditor();
    font.SetFontName(QStringLiteral("DejaVu Serif"));
    font.SetFontSize(14);
    auto& style = Row<TFontStyleProp>(box, TPropKind::FontStyle).StyleEditor();
    style.SetDown(TFontStylePropEditor::fsBold, true);
    style.SetDown(TFontStylePropEditor::fsUnderline, true);
    auto& hotkey = Row<THotkeyProp>(box, TPropKind::Hotkey).HotkeyEditor();
    // The key list has 38 entries: 0 for no key, 1 to 10 for the digits, 11 to 36 for the letters,
    // 37 for the space bar. 'A' is thus 11, and 'Z' is 11 + 25 = 36.
    hotkey.SetKeyIndex(37);  // space
    hotkey.SetCtrl(false);
    hotkey.SetShift(true);
    hotkey.SetActionIndex(2);
    Row<TComboProp>(box, TPropKind::Combo).ComboEditor().UserSelect(2);
    Row<TImageComboProp>(box, TPropKind::ImageCombo).ImageComboEditor().SetItemIndex(1);
    Row<TEditComboProp>(box, TPropKind::EditCombo).EditComboEditor().SetText("typed");
    Row<TEditProp>(box, TPropKind::Edit).EditEditor().SetText(QString::fromUtf8("Gr\u00FC\u00DFe"));
    Row<TMemoProp>(box, TPropKind::Memo).MemoEditor().SetLines({"one"});
    Row<TCheckProp>(box, TPropKind::Check).CheckEditor().SetChecked(true);
    Row<TFileProp>(box, TPropKind::File).FileEditor().SetText("new.grf");
    Row<TSaveFileProp>(box, TPropKind::SaveFile).FileEditor().SetText("new.smp");
    Row<TSpinProp>(box, TPropKind::Spin).SpinEditor().SetValue(42);
    Row<TRangeProp>(box, TPropKind::Range).RangeEditor().SetLow("-1");
    Row<TRangeProp>(box, TPropKind::Range).RangeEditor().SetHigh("9,5");
    auto& time = Row<TDayTimeProp>(box, TPropKind::DayTime).DayTimeEditor();
    time.SetHour(13);
    time.SetMinute(45);
    time.SetSecond(7);
}

}  // namespace

// The script runs inside ShowModal, while the rows still exist. Its result 1 makes ShowModal write
// the editors back to the variables and then empty the page, so the values are checked after the
// call returns.
TEST(PropertyPages, EveryRowKindWritesItsVariableOnOK) {
    SetLanguageIndex(0);
    TVariables v;
    TPage page(v);
    TFakeServices services;
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    TPropDialog dialog;
    page.Fill(dialog.Page());
    // Two headings and 19 value rows. An ASSERT, because the row lookups in the script would throw
    // if a row were missing.
    ASSERT_EQ(dialog.Page().Rows().size(), 21u);
    presenter.script = [](TPropDialog& d) {
        ChangeEveryEditor(d.Page());
        return 1;
    };
    EXPECT_EQ(dialog.ShowModal(), 1);

    EXPECT_EQ(v.colour, 0x0000FF00);
    EXPECT_EQ(v.font.family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(v.font.pointSize(), 14);
    EXPECT_TRUE(v.font.bold());
    EXPECT_TRUE(v.font.underline());
    EXPECT_FALSE(v.font.italic());
    EXPECT_EQ(v.hotkey.Key, ' ');
    // Starts as 0x84: clearing Ctrl (0x04) leaves 0x80, and setting Shift (0x01) gives 0x81.
    EXPECT_EQ(v.hotkey.ShiftState, 0x01 | 0x80);  // Ctrl off, Shift on, other bits kept
    EXPECT_EQ(v.hotkey.Action, 2);
    EXPECT_EQ(v.combo, 2);
    EXPECT_EQ(v.imageCombo, 1);
    EXPECT_EQ(v.editCombo, "typed");
    // The literal is split because a hex escape takes in every hex digit that follows: without the
    // break, the final e would be read as part of \xDF.
    EXPECT_EQ(v.edit, "Gr\xFC\xDF" "e");  // Windows-1252
    EXPECT_EQ(v.memo, std::vector<std::string>{"one"});
    EXPECT_TRUE(v.check);
    EXPECT_EQ(v.file, "new.grf");
    EXPECT_EQ(v.saveFile, "new.smp");
    EXPECT_EQ(v.spin, 42);
    EXPECT_EQ(v.low, "-1");
    EXPECT_EQ(v.high, "9,5");
    // 13:45:07 is 49507 seconds, about 0.573 of a day. The old value 45000.25 loses its date,
    // because the row stores the time alone.
    EXPECT_DOUBLE_EQ(v.dayTime, (13 * 3600 + 45 * 60 + 7) / 86400.0);  // date part 0
    // After the close the page is empty and the next caller starts fresh.
    EXPECT_TRUE(dialog.Page().Rows().empty());
    EXPECT_EQ(dialog.Page().TotalHeight(), 0);
}

TEST(PropertyPages, EditorsStartFromTheVariables) {
    TVariables v;
    // Selects the hexadecimal display, which the format row's label has to name further down.
    v.format.Flags = 0x20;
    TPage page(v);
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    TPropDialog dialog;
    page.Fill(dialog.Page());
    presenter.script = [&](TPropDialog& d) {
        TPropScrollbox& box = d.Page();
        EXPECT_EQ(Row<TColorProp>(box, TPropKind::Color).ColorEditor().Color(), 0xFF);
        // Shown: font name and size, hotkey lists.
        EXPECT_EQ(Row<TFontNameProp>(box, TPropKind::FontName).FontEditor().FontName(), QStringLiteral("DejaVu Sans"));
        EXPECT_EQ(Row<TFontNameProp>(box, TPropKind::FontName).FontEditor().FontSize(), 10);
        auto& hk = Row<THotkeyProp>(box, TPropKind::Hotkey).HotkeyEditor();
        EXPECT_EQ(hk.KeyNames().size(), 38u);
        EXPECT_EQ(hk.KeyNames()[1], " < 0 >");
        EXPECT_EQ(hk.KeyNames()[37], "<SPC>");
        EXPECT_EQ(hk.KeyIndex(), 11);  // 'A'
        EXPECT_TRUE(hk.Ctrl());
        EXPECT_FALSE(hk.Shift());
        EXPECT_EQ(hk.ActionIndex(), 1);
        EXPECT_EQ(hk.Actions(), v.actions);
        EXPECT_EQ(Row<TComboProp>(box, TPropKind::Combo).ComboEditor().Text(), "y");
        auto& img = Row<TImageComboProp>(box, TPropKind::ImageCombo).ImageComboEditor();
        EXPECT_EQ(img.ItemHeight(), 10);
        // The editor is 8 pixels higher than its items: 10 + 8 = 18. The memo row similarly adds 5
        // to the 60 it was asked for.
        EXPECT_EQ(img.Height(), 18);
        EXPECT_EQ(Row<TMemoProp>(box, TPropKind::Memo).Editor().Height(), 65);
        auto& time = Row<TDayTimeProp>(box, TPropKind::DayTime).DayTimeEditor();
        // The fraction .25 of the stored day is a quarter of 24 hours; the date part 45000 does
        // not show in the editor.
        EXPECT_EQ(time.Hour(), 6);
        EXPECT_EQ(time.Minute(), 0);
        std::string hex = "Hexadezimal";
        // The expected text goes through Translate as well, so the check holds in whichever
        // language is active.
        EXPECT_EQ(Row<TFormatProp>(box, TPropKind::Format).FormatEditor().LabelText(), Translate(hex));
        EXPECT_EQ(Row<TSyncProp>(box, TPropKind::Sync).SyncEditor().LabelText(), "$0D");
        EXPECT_EQ(Row<TFrameProp>(box, TPropKind::Frame).FrameEditor().LabelText(), "< // >");
        EXPECT_EQ(Row<TDialogProp>(box, TPropKind::Dialog).DialogEditor().LabelText(), Translate("Bearbeiten"));
        for (TPropKind k : {TPropKind::Format, TPropKind::Sync, TPropKind::Frame, TPropKind::Dialog})
            EXPECT_TRUE(Row<TProp>(box, k).Editor().ChangeBtnVisible());
        EXPECT_FALSE(Row<TProp>(box, TPropKind::Combo).Editor().ChangeBtnVisible());
        return 2;
    };
    EXPECT_EQ(dialog.ShowModal(), 2);
}

TEST(PropertyPages, CancelKeepsOnlyWhatTheImmediateRowsConfirmed) {
    TVariables v;
    // An untouched second set with the same start values, the reference for the rows that must not
    // have written anything.
    const TVariables before;
    TPage page(v);
    TFakeServices services;
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    TPropDialog dialog;
    page.Fill(dialog.Page());
    int applied = 0;
    auto* format = &Row<TFormatProp>(dialog.Page(), TPropKind::Format);
    // The handler is given the bound variable itself, not a copy, which the address comparison
    // proves. It can therefore pass the confirmed format on to other channels.
    format->OnApplyToAll = [&](TFormat& f) {
        ++applied;
        EXPECT_EQ(&f, &v.format);
    };
    presenter.script = [](TPropDialog& d) {
        TPropScrollbox& box = d.Page();
        // Runs before the sub-dialogs, so the colour editor already holds 0x0000FF00 and the
        // picker has to replace a pending change rather than the start value.
        ChangeEveryEditor(box);
        // The user confirms the four sub-dialogs and the colour picker, then cancels the page.
        for (TPropKind k : {TPropKind::Color, TPropKind::Format, TPropKind::Sync, TPropKind::Dialog, TPropKind::Frame})
            Row<TProp>(box, k).Edit();
        // The picked colour reaches the editor but not the variable: a colour row waits for the
        // page's OK, whereas format, sync, dialog and frame rows write as soon as their own dialog
        // is confirmed.
        EXPECT_EQ(Row<TColorProp>(box, TPropKind::Color).ColorEditor().Color(), 0x00123456);
        EXPECT_EQ(Row<TSyncProp>(box, TPropKind::Sync).SyncEditor().LabelText(), "\"OK\" $0D");
        EXPECT_EQ(Row<TFrameProp>(box, TPropKind::Frame).FrameEditor().LabelText(), "$02 // $03");
        return 2;
    };
    EXPECT_EQ(dialog.ShowModal(), 2);

    // Written when their own dialogs were confirmed.
    EXPECT_EQ(v.format.Flags, 0x03);
    // Taken from VK, since the fixed flag 0x01 is set; the kinds that use Stellen would ignore the
    // 5.
    EXPECT_EQ(v.format.Digits, 5);
    EXPECT_EQ(v.format.Decimals, 1);
    EXPECT_EQ(v.format.Prefix, "U=");
    EXPECT_EQ(v.format.Suffix, "V");
    EXPECT_TRUE(v.format.PlusSign);
    EXPECT_EQ(applied, 1);
    // The edits run in the order colour, format, sync, dialog, frame. The form keeps its own
    // caption and the frame service records none, so the sync row's caption is the last one seen.
    EXPECT_EQ(services.lastCaption, QStringLiteral("Sync"));  // sub-dialogs titled with the row caption
    EXPECT_EQ(v.sync, "\"OK\" $0D");
    // The result of the form's ShowModal, stored as it came, without testing it for OK.
    EXPECT_EQ(v.dialog, 7);
    EXPECT_EQ(page.form.caption, QStringLiteral("Dialog"));
    EXPECT_EQ(v.prefix, "$02");
    EXPECT_EQ(v.suffix, "$03");
    // Everything else is as it was, the colour included.
    EXPECT_EQ(v.colour, before.colour);
    EXPECT_EQ(v.font, before.font);
    EXPECT_EQ(v.hotkey.Key, before.hotkey.Key);
    EXPECT_EQ(v.hotkey.ShiftState, before.hotkey.ShiftState);
    EXPECT_EQ(v.hotkey.Action, before.hotkey.Action);
    EXPECT_EQ(v.combo, before.combo);
    EXPECT_EQ(v.imageCombo, before.imageCombo);
    EXPECT_EQ(v.editCombo, before.editCombo);
    EXPECT_EQ(v.edit, before.edit);
    EXPECT_EQ(v.memo, before.memo);
    EXPECT_EQ(v.check, before.check);
    EXPECT_EQ(v.file, before.file);
    EXPECT_EQ(v.saveFile, before.saveFile);
    EXPECT_EQ(v.spin, before.spin);
    EXPECT_EQ(v.low, before.low);
    EXPECT_EQ(v.high, before.high);
    EXPECT_EQ(v.dayTime, before.dayTime);
}

TEST(PropertyPages, SubDialogsCancelledChangeNothing) {
    TVariables v;
    TPage page(v);
    TFakeServices services;
    services.confirm = false;
    // A bare box without a dialog or presenter is enough here, because Edit reaches the sub-dialog
    // services directly.
    TPropScrollbox box;
    page.Fill(box);
    for (TPropKind k : {TPropKind::Format, TPropKind::Sync, TPropKind::Frame}) Row<TProp>(box, k).Edit();
    EXPECT_EQ(v.format.Flags, TFormat().Flags);
    EXPECT_EQ(v.sync, "$0D");
    EXPECT_EQ(v.prefix, "<");
    // A dialog row without a form stores nothing but still calls its after-show handler.
    int after = 0;
    int value = 3;
    TDialogProp* row = box.AddDialogRow("D", value, nullptr);
    row->OnAfterShow = [&](TDialogProp&) { ++after; };
    row->Edit();
    EXPECT_EQ(value, 3);
    EXPECT_EQ(after, 1);
}

TEST(PropertyPages, EdgeCasesOfTheWriteBack) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    TPropDialog dialog;
    std::vector<std::string> items{"a", "b"};
    int beyond = 5, negative = -1;
    // Action 4 has no list to refer to, since the row below is added with a null action list.
    struct { uint16_t Key = 'Q'; uint8_t ShiftState = 0; int32_t Action = 4; } hotkey;
    double withDate = 45000.5;  // noon of some day
    TComboPropEditor* c1 = dialog.Page().AddComboRow("c1", beyond, items, 64);
    dialog.Page().AddComboRow("c2", negative, items, 64);
    // A value beyond the items shows as an entry of its own, named after the row, and stays as it is.
    EXPECT_EQ(c1->Items(), (std::vector<std::string>{"a", "b", "c1 #5"}));
    // The index reports the bound value, not the place in the list: the added entry is the third
    // one, yet ItemIndex is 5. Were it 2, confirming the page would change the variable.
    EXPECT_EQ(c1->ItemIndex(), 5);
    EXPECT_EQ(c1->Text(), "c1 #5");
    dialog.Page().AddHotkeyRow("h", hotkey, nullptr);  // no action list
    dialog.Page().AddDayTimeRow("t", withDate);
    // No script is set, so the page is confirmed untouched. Whatever differs afterwards comes from
    // the write-back itself.
    EXPECT_EQ(dialog.ShowModal(), 1);
    EXPECT_EQ(beyond, 5);
    EXPECT_EQ(negative, -1);
    // With no action list there is no selection, so OK replaces the old 4 by -1, while the key is
    // kept.
    EXPECT_EQ(hotkey.Action, -1);
    EXPECT_EQ(hotkey.Key, 'Q');
    EXPECT_DOUBLE_EQ(withDate, 0.5);
}

// The entry of a value beyond a list's items follows the items' counting where they count up, at
// their end or after a prefix with a text of each item's own after the number; else a list row
// names it by what the row holds, its caption, and the value.
TEST(PropertyPages, AValueBeyondTheListIsNamedAfterTheItems) {
    // Where the items count up, the value is shifted by the offset between position and number.
    // COM1 stands at 0, so 19 gives COM20; Kanal 3 stands at 1, so 5 gives Kanal 7; DEVICE 0
    // stands at 1, so 4 gives DEVICE 3. Uneven steps (2, 4, 8), numbers without a prefix and
    // negative values fall back to the caption, with a bracketed part dropped, then # and the
    // value.
    const struct {
        std::vector<std::string> items;
        int value;
        const char* caption;
        const char* text;
    } cases[] = {
        {{"Karte #0", "Karte #1", "Karte #2", "Karte #3"}, 7, "Karte", "Karte #7"},
        {{"COM1", "COM2", "COM3"}, 19, "COM", "COM20"},
        {{"Kein", "COM 1", "COM 2"}, 100, "", "COM 100"},
        {{"Kein", "Kanal 3"}, 5, "", "Kanal 7"},
        {{"LPT 1 ($378)", "LPT 2 ($278)", "LPT 3 ($3BC)"}, 5, "Port [LPT]", "LPT 6"},
        {{"NONE", "DEVICE 0: one", "DEVICE 1: two"}, 4, "Device", "DEVICE 3"},
        {{"0 EB_GetValue", "1 EB_SetValue", "2"}, 600, "Function", "Function #600"},
        {{"0 - Mute L", "1 - L  0dB"}, 60, "Funktion [wparam]", "Funktion #60"},
        {{"Device #0", "Device #1"}, -3, "Device", "Device #-3"},
        {{"Device #0", "Device #1"}, -3, "", "#-3"},
        {{"2", "4", "8", "16"}, 4, "Kan\xE4le", "Kan\xE4le #4"},
        {{"ReadDI1", "ReadDI8", "ReadDI16"}, 9, "Typ", "Typ #9"},
        {{"Digital", "Analog"}, 2, "Ausgang", "Ausgang #2"},
        {{"0..9", "0..15"}, 2, "Bereich", "Bereich #2"},
        {{}, 0, "Modus", "Modus #0"},
        {{}, 0, "", "#0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A list row with the value, as a dialog makes it: its entry for the value, selected.
        int value = c.value;
        TPropScrollbox box;
        TComboPropEditor* row = box.AddComboRow(c.caption, value, c.items, 64);
        EXPECT_TRUE(row->HasOutsideEntry());
        EXPECT_EQ(row->Text(), c.text);
        // Without a caption, as the list alone names it.
        if (*c.caption == 0) {
            // OutsideEntryText knows the list and the value but no caption, so the two can be
            // compared only in the cases where the caption is empty.
            EXPECT_EQ(OutsideEntryText(c.items, c.value), c.text);
        }
    }
}

// Headings are 16 high and check rows 25. Folding takes a section's rows out of the stacking, so
// the rows below move up and the total shrinks; the counters tell a plain restack from one that
// also scrolls.
TEST(PropertyPages, FoldingHidesTheSectionAndRestacks) {
    TPropScrollbox box;
    bool a = false, b = false, c = false;
    int changes = 0, scrolls = 0;
    box.OnChange = [&](TPropScrollbox&) { ++changes; };
    box.OnScrollToTop = [&] { ++scrolls; };
    TCaptionProp* h1 = box.AddCaptionRow("One");
    TCheckProp* r1 = box.AddCheckRow("a", a);
    TCheckProp* r2 = box.AddCheckRow("b", b);
    TCaptionProp* h2 = box.AddCaptionRow("Two");
    TCheckProp* r3 = box.AddCheckRow("c", c);
    EXPECT_EQ(box.TotalHeight(), 16 + 25 + 25 + 16 + 25);
    // Two check rows and two headings lie above it: 16 + 25 + 25 + 16 = 82.
    EXPECT_EQ(r3->Editor().Top(), 82);

    box.ToggleSection(&h1->Editor());
    EXPECT_TRUE(h1->CaptionEditor().Folded());
    EXPECT_EQ(h1->Caption(), "One...");
    EXPECT_FALSE(r1->Editor().Visible());
    EXPECT_FALSE(r2->Editor().Visible());
    EXPECT_TRUE(r3->Editor().Visible());
    EXPECT_EQ(box.TotalHeight(), 16 + 16 + 25);
    EXPECT_EQ(h2->Editor().Top(), 16);
    EXPECT_EQ(r1->Editor().Top(), 16);  // hidden rows sit at the top of the next visible one
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(scrolls, 0);             // not the last section: the scroll position stays

    box.ToggleSection(&h2->Editor());  // the last section scrolls back to the top
    EXPECT_FALSE(r3->Editor().Visible());
    EXPECT_EQ(scrolls, 1);
    // Both sections are folded, which leaves just the two headings of 16.
    EXPECT_EQ(box.TotalHeight(), 32);

    box.ToggleSection(&h1->Editor());
    EXPECT_EQ(h1->Caption(), "One");
    EXPECT_TRUE(r1->Editor().Visible());
    EXPECT_EQ(changes, 3);

    // An editor that is not a heading folds nothing, but the call still scrolls to the top and
    // reports a change, so OnChange handlers must cope with calls where no row was hidden or
    // shown.
    box.ToggleSection(&r1->Editor());  // no heading: top, restack, change
    EXPECT_EQ(scrolls, 2);
    EXPECT_EQ(changes, 4);
}

TEST(PropertyPages, FoldingInsideTheDialogRefitsTwice) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    TPropDialog dialog;
    bool a = false;
    TCaptionProp* h = dialog.Page().AddCaptionRow("H");
    dialog.Page().AddCheckRow("a", a);
    presenter.script = [&](TPropDialog& d) {
        // The heading's pointer is good here because the rows stay until ShowModal has returned;
        // after that the page is empty.
        d.Page().ToggleSection(&h->Editor());
        return 2;
    };
    dialog.ShowModal();
    EXPECT_EQ(presenter.fits, 2);
}

TEST(PropertyPages, CaptionColumnAndRowWidths) {
    TPropScrollbox box;
    bool a = false;
    int i = 0;
    std::string s;
    TCheckProp* check = box.AddCheckRow("a", a);
    // Align first, then fit: the row width is built on the caption column, so fitting before
    // aligning would use an outdated column.
    box.AlignCaptions();
    box.FitRowWidths();
    EXPECT_EQ(check->Editor().NameWidth(), 100);         // at least 100
    EXPECT_EQ(check->Editor().Width(), 100 + 4 + 97 + 4);  // check box at 4, 97 wide; + 4

    // The long caption widens the shared column and the 250 wide editor sets the shared row width.
    // The rows added earlier and later must follow both, not just this one.
    box.AddEditRow(std::string(60, 'W'), s, 0, 250);
    box.AddSpinRow("n", i, 0, 9, 64);
    box.AlignCaptions();
    box.FitRowWidths();
    const int column = check->Editor().NameWidth();
    EXPECT_GT(column, 100);
    for (TProp* row : box.Rows()) {
        EXPECT_EQ(row->Editor().NameWidth(), column);
        EXPECT_EQ(row->Editor().Width(), column + 4 + 250 + 4);
    }

    TPropScrollbox narrow;  // a narrow row keeps the minimum width 180
    int colour = 0;
    TColorProp* c = narrow.AddColorRow("c", colour);
    narrow.AlignCaptions();
    narrow.FitRowWidths();
    EXPECT_EQ(c->Editor().Width(), 200);  // caption column 100 + widest 100
}

TEST(PropertyPages, SpinEditorKeepsItsBoundsAndReportsChanges) {
    int value = 500, changes = 0;
    TPropScrollbox box;
    TSpinPropEditor* spin = box.AddSpinRow("s", value, 1, 12, 64);
    // The start value 500 is held to the maximum of 12 in the editor.
    EXPECT_EQ(spin->Value(), 12);  // minimum, maximum, then the value
    // Attached after the row was made, so the initial limiting to 12 is not counted. Of the next
    // three calls, 12 to 3 counts, 3 to 3 does not, and -7, held to 1, does: two changes.
    spin->OnChange = [&](TSpinPropEditor&) { ++changes; };
    spin->SetValue(3);
    spin->SetValue(3);
    spin->SetValue(-7);
    EXPECT_EQ(spin->Value(), 1);
    EXPECT_EQ(changes, 2);
    // A minimum above the maximum pulls the maximum up with it, and then the value: the range 1 to
    // 12 becomes 20 to 20, and the value goes from 1 to 20.
    spin->SetMinValue(20);
    EXPECT_EQ(spin->MaxValue(), 20);
    EXPECT_EQ(spin->Value(), 20);
}

TEST(PropertyPages, MailAddressRule) {
    struct Case { const char* text; bool mail; };
    const Case cases[] = {
        {"info@example.org", true}, {"a@b.c", true},  {"a@.c", false},    {"@example.org", false},
        {"no-at.example", false},   {"a@bc", false},  {"x@y@z.de", true}, {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsMailAddress(c.text), c.mail) << c.text;
}

TEST(PropertyPages, EditRowLinkButtonAndOpening) {
    QTemporaryDir dir;
    const QString doc = dir.filePath(QStringLiteral("manual.pdf"));
    const QString prog = dir.filePath(QStringLiteral("tool"));
    for (const QString& p : {doc, prog}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
    }
    // Both files have the same content, so it is the name and this permission that set the program
    // apart from the document.
    QFile::setPermissions(prog, QFile::permissions(prog) | QFileDevice::ExeOwner);

    std::string text = "plain";
    TPropScrollbox box;
    TEditProp* row = box.AddEditRow("Link", text, 0, 120);
    TEditPropEditor& e = row->EditEditor();
    EXPECT_FALSE(e.LinkVisible());
    // The button is more generous than OpenLink: it also shows for a link inside other text and
    // for the program file, both of which OpenLink refuses below.
    for (const QString& t : {QStringLiteral("see www.example.org"), QStringLiteral("Http://x"),
                             QStringLiteral("me@example.org"), doc, prog}) {
        e.SetText(t);
        EXPECT_TRUE(e.LinkVisible()) << t.toStdString();
        EXPECT_TRUE(e.ChangeBtnVisible());
    }
    e.SetText(QStringLiteral("nothing here"));
    EXPECT_FALSE(e.LinkVisible());

    platform::FakeShellOpener fake;
    // Declared after the opener it points to, so it is undone first. While it is in place, links
    // are recorded instead of starting a browser or mail program.
    platform::ScopedShellOpener guard(fake);
    EXPECT_TRUE(OpenLink(QStringLiteral("www.example.org")));
    EXPECT_TRUE(OpenLink(QStringLiteral("me@example.org")));
    // The text has an @ with a dot further on, as a mail address does, so the web scheme has to be
    // recognised before the mail rule is applied.
    EXPECT_TRUE(OpenLink(QStringLiteral("https://example.org/@52.5,13.4")));  // web, not mail
    EXPECT_TRUE(OpenLink(doc));
    EXPECT_FALSE(OpenLink(prog));                               // never starts a program
    EXPECT_FALSE(OpenLink(QStringLiteral("see www.example.org")));
    EXPECT_FALSE(OpenLink(QStringLiteral("javascript:alert(1)")));
    // Seven calls, three of them refused; the refused ones must not reach the opener at all. An
    // ASSERT, because the next lines index the list.
    ASSERT_EQ(fake.opened.size(), 4u);
    EXPECT_EQ(fake.opened[0], QUrl(QStringLiteral("http://www.example.org")));
    EXPECT_EQ(fake.opened[1].scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(fake.opened[2].scheme(), QStringLiteral("https"));
    EXPECT_EQ(fake.opened[3], QUrl::fromLocalFile(doc));
}

TEST(PropertyDialog, LifeCycleCaptionAndPinButton) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    TPropDialog dialog;
    QString captionSeen;
    int nested = -1;
    dialog.Caption = QStringLiteral("AND1\r\nline\r\nthree");
    dialog.PinBtnVisible = true;
    presenter.script = [&](TPropDialog& d) {
        captionSeen = d.Caption;
        // The nested call must return 2 at once without running the presenter, or this script
        // would call itself without end. The outer dialog is undisturbed and still returns 1.
        nested = d.ShowModal();  // already showing
        return 1;
    };
    EXPECT_EQ(dialog.ShowModal(), 1);
    // The first line break becomes a space and a line feed, which sets the first line apart; the
    // later break stays as it was.
    EXPECT_EQ(captionSeen, QStringLiteral("AND1 \nline\r\nthree"));
    EXPECT_EQ(nested, 2);
    // Closing resets the pin button, so a caller that wants it has to ask for it before each
    // ShowModal.
    EXPECT_FALSE(dialog.PinBtnVisible);

    // No presenter installed: every dialog counts as cancelled and writes nothing.
    SetPropDialogPresenter(nullptr);
    bool flag = false;
    dialog.Page().AddCheckRow("x", flag);
    static_cast<TCheckProp*>(dialog.Page().Rows()[0])->CheckEditor().SetChecked(true);
    EXPECT_EQ(dialog.ShowModal(), 2);
    EXPECT_FALSE(flag);
    SetPropDialogPresenter(&presenter);

    // The pin button reaches the pin dialog with the caption.
    TPropServices saved = PropServices();
    QString pinCaption;
    PropServices().ShowPinDialog = [&](const QString& c) { pinCaption = c; };
    dialog.Caption = QStringLiteral("Driver");
    dialog.PinBtnClick();
    EXPECT_EQ(pinCaption, QStringLiteral("Driver"));
    // Help only outside runtime mode and with a context.
    EXPECT_FALSE(dialog.HelpIconShown());
    dialog.HelpContext = 18030;
    EXPECT_TRUE(dialog.HelpIconShown());
    PropServices().RuntimeMode = [] { return true; };
    EXPECT_FALSE(dialog.HelpIconShown());
    // The callback installed above captures a local string by reference, so the services must be
    // put back before the test ends.
    PropServices() = saved;
}

TEST(PropertyDialog, ReleasesThePinEditorWhenDestroyed) {
    TPropServices saved = PropServices();
    int released = 0;
    PropServices().ReleasePinEditor = [&] { ++released; };
    { TPropDialog dialog; }
    // The inner braces end the dialog's life before this check, and the callback has to have run
    // exactly once by then.
    EXPECT_EQ(released, 1);
    PropServices() = saved;
}

TEST(PropertyDialog, FormatDialogPresetAndApplyFollowTheKind) {
    TFormat f;
    f.Flags = 0x01;
    f.Digits = 3;
    f.Decimals = 2;
    // The flags decide which fields are preset: kind 0x01 fills VK and NK, kind 0x20 fills Stellen
    // from the same Digits. The fields of the other kind keep the dialog's default of 4.
    TFormatDlgValues v = FormatDlgValuesFrom(f, false);
    EXPECT_EQ(v.VK, 3);
    EXPECT_EQ(v.NK, 2);
    EXPECT_EQ(v.Stellen, 4);  // the dialog's own default
    f.Flags = 0x20;
    f.Digits = 6;
    v = FormatDlgValuesFrom(f, true);
    EXPECT_EQ(v.Stellen, 6);
    EXPECT_EQ(v.VK, 4);
    EXPECT_TRUE(v.AllChannelsVisible);

    v.Flags = 0x40;  // unformatted changes neither digits nor decimals
    v.Stellen = 9;
    // Stellen is 9 by now, but with 0x40 only the flags are taken over and Digits stays 6. The 9
    // arrives with the second call, where 0x08 is a kind that uses it.
    ApplyFormatDlgValues(v, f);
    EXPECT_EQ(f.Flags, 0x40);
    EXPECT_EQ(f.Digits, 6);
    v.Flags = 0x08;
    ApplyFormatDlgValues(v, f);
    EXPECT_EQ(f.Digits, 9);
}

namespace {
// A component whose properties operation fills the shared dialog and applies the result on OK.
class TEditableBT : public TIOBauteil {
    NEMRIX_CLASS(TEditableBT, TIOBauteil)
public:
    int EditProperties() override {
        TPropDialog& d = Default_Dlg();
        d.Caption = QStringLiteral("Edit");
        d.HelpContext = 1000;
        // The row is bound to a copy, since a new count has to go through SetInputCount. ShowModal
        // writes the copy on OK, and the branch below applies it; after a cancel the copy is
        // simply dropped.
        int inputs = InputCount;
        d.Page().AddSpinRow("Eing\xE4nge", inputs, 1, 16, 64);
        const int result = d.ShowModal();
        if (result == 1) SetInputCount(inputs);
        return result;
    }
};
}  // namespace

TEST(PropertyDialog, EditPropertiesShowsTheSharedDialogAndReturnsOneOnOK) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    auto c = NewObject<TEditableBT>();
    presenter.script = [](TPropDialog& d) {
        static_cast<TSpinProp*>(d.Page().Rows()[0])->SpinEditor().SetValue(5);
        return 1;
    };
    EXPECT_EQ(c->EditProperties(), 1);
    EXPECT_EQ(c->InputCount, 5);
    presenter.script = [](TPropDialog& d) {
        static_cast<TSpinProp*>(d.Page().Rows()[0])->SpinEditor().SetValue(9);
        return 0;  // closed by the title bar
    };
    // The script returned 0, yet EditProperties passes on ShowModal's result unchanged, so
    // ShowModal itself reports any such close as a cancel with 2.
    EXPECT_EQ(c->EditProperties(), 2);
    EXPECT_EQ(c->InputCount, 5);
    // The dialog is shared by its callers, so rows left behind would turn up in the next
    // component's page, bound to a local variable that no longer exists.
    EXPECT_TRUE(Default_Dlg().Page().Rows().empty());
}

TEST(PropertyDialog, MeterBitmapsHoldEightDialFaces) {
    const TKitBitmapList& list = TPropDialog::MeterBitmaps();
    // An ASSERT, so that a shorter list stops the test before the loop asks for pictures it does
    // not have.
    ASSERT_EQ(list.Count(), 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(list.Bitmap(i).size(), QSize(32, 24));
    EXPECT_NE(list.Bitmap(0), list.Bitmap(4));
    EXPECT_EQ(&Default_Dlg(), &Default_Dlg());
}
