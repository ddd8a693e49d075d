/*
 * Keeps a list box and a set of entry controls in step with the working list Times. Edits run one
 * way: ReadControls fills a record, the list is sorted, and RefreshList rebuilds the list box and
 * the button states from it. Selecting a line runs the other way and loads its record into the
 * controls. Sorting moves records, so the selection is carried by the record's Selected flag and
 * not by an index. Two flags stop the directions from triggering each other: refreshing_ while the
 * list box is rebuilt, Updating while the controls are loaded.
 */
#include "frontpanel/instruments/ui/DLG_WochenSchaltuhr.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "core/stream/Codepage.h"
#include "core/text/Translator.h"
#include "core/ui/DialogHelp.h"
#include "core/ui/ScreenFit.h"
#include "frontpanel/instruments/ClockCommon.h"
#include "frontpanel/ui/Dlg_Panel.h"
#include "frontpanel/ui/FP_Element.h"
#include "platform/Clock.h"
#include "platform/Fonts.h"
#include "platform/Locale.h"
#include "uikit/ui/KitSpinEdit.h"
#include "uikit/ui/KitMessageBox.h"

namespace nemrix {

namespace {

// The literals hold Windows-1252 bytes, such as \xF6 for ö, so the chosen text must be converted
// before Qt shows it.
QString Text(const char* german, const char* english, const char* french) {
    return FromCp1252(ByLanguage(german, english, french));
}

// The range runs from 0 to max inclusive, 23 for hours and 59 for minutes and seconds. The parent
// owns the new control.
TKitSpinEdit* SpinEdit(QWidget* parent, int max, QRect geometry) {
    auto* edit = new TKitSpinEdit(parent);
    edit->SetIntProp(TKitCustomSpinEdit::ipMinValue, 0);
    edit->SetIntProp(TKitCustomSpinEdit::ipMaxValue, max);
    edit->SetIntProp(TKitCustomSpinEdit::ipValue, 0);
    edit->setGeometry(geometry);
    return edit;
}

void SetLabelColor(QLabel* label, TColorValue colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ColorValueToQColor(colour));
    label->setPalette(palette);
}

}  // namespace

// One hook is shared by all dialogs of this class. It is returned by reference so that a caller
// can assign it, and is created on the first call.
std::function<int(TWochenUhr_Dlg&)>& TWochenUhr_Dlg::ExecHook() {
    static std::function<int(TWochenUhr_Dlg&)> hook;
    return hook;
}

// Builds the controls, connects them and calls FormCreate last, because ApplyLanguage sets texts
// on controls that must exist by then.
TWochenUhr_Dlg::TWochenUhr_Dlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("WochenUhr_Dlg"));
    SetWindowPlace(*this, TWindowPlace::ScreenCentre);
    setFixedSize(469, 302);

    // The switching time being entered, and the buttons that add and delete.
    GroupBox3 = new QGroupBox(this);
    GroupBox3->setGeometry(8, 4, 217, 186);
    Label4 = new QLabel(GroupBox3);
    Label4->setGeometry(14, 18, 180, 16);
    STD = SpinEdit(GroupBox3, 23, QRect(12, 36, 56, 22));
    MIN = SpinEdit(GroupBox3, 59, QRect(76, 36, 56, 22));
    SEK = SpinEdit(GroupBox3, 59, QRect(140, 36, 56, 22));
    TagCombo = new QComboBox(GroupBox3);
    TagCombo->setGeometry(12, 66, 184, 22);
    RB_Ein = new QRadioButton(GroupBox3);
    RB_Ein->setGeometry(12, 94, 84, 20);
    RB_Aus = new QRadioButton(GroupBox3);
    RB_Aus->setGeometry(104, 94, 84, 20);
    // The two buttons are told apart by colour as well as text: dark red for on, dark blue for
    // off.
    for (auto [button, colour] : {std::pair{RB_Ein, QColor(0x80, 0, 0)}, std::pair{RB_Aus, QColor(0, 0, 0x80)}}) {
        QFont bold = button->font();
        bold.setBold(true);
        button->setFont(bold);
        QPalette palette = button->palette();
        palette.setColor(QPalette::WindowText, colour);
        button->setPalette(palette);
    }
    // Without a checked button ReadControls would store a new record as off.
    RB_Ein->setChecked(true);
    NeuBtn = new QPushButton(GroupBox3);
    NeuBtn->setGeometry(12, 122, 184, 25);
    DeleteBtn = new QPushButton(GroupBox3);
    DeleteBtn->setGeometry(12, 152, 88, 25);
    DeleteAllBtn = new QPushButton(GroupBox3);
    DeleteAllBtn->setGeometry(106, 152, 90, 25);

    // The sequence of switching times.
    Label3 = new QLabel(this);
    Label3->setGeometry(233, 6, 228, 16);
    ZeitenListbox = new QListWidget(this);
    ZeitenListbox->setGeometry(233, 24, 228, 166);
    ZeitenListbox->setSelectionMode(QAbstractItemView::SingleSelection);
    ZeitenListbox->setFont(platform::MakeFont(QStringLiteral("Courier New"), 13));

    // Colours with their preview, the hint and the run-time flag.
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setGeometry(8, 194, 160, 68);
    Label1 = new QLabel(GroupBox1);
    Label1->setGeometry(8, 18, 96, 20);
    S_Zeichen = new TColorShape(GroupBox1);
    S_Zeichen->move(110, 18);
    Label2 = new QLabel(GroupBox1);
    Label2->setGeometry(8, 42, 96, 20);
    S_BK = new TColorShape(GroupBox1);
    S_BK->move(110, 42);
    GroupBox2 = new QGroupBox(this);
    GroupBox2->setGeometry(174, 194, 130, 68);
    S_Vorschau = new TColorShape(GroupBox2);
    S_Vorschau->setFixedSize(114, 44);
    S_Vorschau->move(8, 18);
    S_Vorschau->setCursor(Qt::ArrowCursor);
    L_Vorschau = new QLabel(S_Vorschau);
    L_Vorschau->setGeometry(6, 2, 106, 20);
    L_Vorschau2 = new QLabel(S_Vorschau);
    L_Vorschau2->setGeometry(6, 22, 106, 20);
    for (QLabel* label : {L_Vorschau, L_Vorschau2}) label->setFont(platform::MakeFont(QStringLiteral("Arial"), 15));
    GB_Hint = new QGroupBox(this);
    GB_Hint->setGeometry(310, 194, 151, 48);
    HintEdit = new QLineEdit(GB_Hint);
    HintEdit->setGeometry(8, 18, 135, 22);
    cb_Editierbar = new QCheckBox(this);
    cb_Editierbar->setGeometry(8, 272, 280, 22);
    Button1 = new QPushButton(this);
    Button1->setGeometry(310, 270, 72, 25);
    Button1->setDefault(true);
    Button2 = new QPushButton(this);
    Button2->setGeometry(389, 270, 72, 25);

    connect(NeuBtn, &QPushButton::clicked, this, [this] { NeuBtnClick(); });
    connect(DeleteBtn, &QPushButton::clicked, this, [this] { DeleteBtnClick(); });
    connect(DeleteAllBtn, &QPushButton::clicked, this, [this] { DeleteAllBtnClick(); });
    // Reacts to keyboard moves as well as to the mouse. RefreshList changes the current row too,
    // hence the test.
    connect(ZeitenListbox, &QListWidget::currentRowChanged, this, [this] {
        if (!refreshing_) ZeitenListboxClick();
    });
    // Clicking the line that is already current raises no currentRowChanged, so this connection
    // reloads its record. A click on another line runs the handler twice with the same result.
    connect(ZeitenListbox, &QListWidget::itemClicked, this, [this] {
        if (!refreshing_) ZeitenListboxClick();
    });
    for (TKitSpinEdit* edit : {STD, MIN, SEK}) edit->OnChange = [this](QObject*) { STDChange(); };
    // The signal is clicked and not toggled, so checking a button from code, as ZeitenListboxClick
    // does, does not count as an edit.
    connect(RB_Ein, &QRadioButton::clicked, this, [this] { RB_EinClick(); });
    connect(RB_Aus, &QRadioButton::clicked, this, [this] { RB_EinClick(); });
    // This signal also fires on changes made by code. ApplyLanguage fills the drop-down at the end
    // of construction and so reaches ApplyControls, which returns because no line is selected yet.
    connect(TagCombo, &QComboBox::currentIndexChanged, this, [this] { TagComboChange(); });
    S_Zeichen->OnMouseDown = [this] { S_ZeichenMouseDown(); };
    S_BK->OnMouseDown = [this] { S_BKMouseDown(); };
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    FormCreate();
}

TWochenUhr_Dlg::~TWochenUhr_Dlg() { ClearSwitchingTimes(Times); }

void TWochenUhr_Dlg::FormCreate() {
    // The title-bar help in the editor; a packaged project's run shows none.
    setWindowFlag(Qt::WindowContextHelpButtonHint, !FrontPanelState().RuntimeMode);
    ApplyLanguage();
}

void TWochenUhr_Dlg::ApplyLanguage() {
    setWindowTitle(Text("Wochenschaltuhr", "Week timer", "Timer semaine"));
    // The literal is split because a hex escape takes in all hex digits that follow it, and the
    // first letter of "alarme" is one.
    GroupBox3->setTitle(Text("Schaltzeiten", "Alarm time", "Heure d\xB4" "alarme"));
    Label4->setText(QStringLiteral("H   :   M   :   S"));
    NeuBtn->setText(Text("&Neu >>>", "&Add >>>", "&Ajouter >>>"));
    DeleteBtn->setText(Text("&L\xF6schen", "&Delete", "&Effacer"));
    DeleteAllBtn->setText(Text("&Alle l\xF6schen", "&Delete all", "&Effacer tout"));
    RB_Ein->setText(Text("E&IN", "O&N", "O&N"));
    RB_Aus->setText(Text("A&US", "O&FF", "O&FF"));
    Label3->setText(Text("Schaltfolge", "Sequence", "S\xE9quence"));
    GroupBox1->setTitle(Text("Farben", "Colour", "Couleur"));
    Label1->setText(Text("Zeichenfarbe:", "System time:", "Heure syst\xE8me:"));
    Label2->setText(Text("Hintergrund:", "Background:", "Fond:"));
    GroupBox2->setTitle(Text("Vorschau", "Preview", "Pr\xE9-visualisation"));
    GB_Hint->setTitle(Text("Hinweistext", "Hint", "Commentaire"));
    cb_Editierbar->setText(
        Text("Eigenschaften zur Laufzeit einstellbar", "&Editable at run-time", "&Modifiable en mode-RUN"));
    Button1->setText(QStringLiteral("&OK"));
    Button2->setText(Text("&Abbrechen", "&Cancel", "&Annuler"));
    const std::vector<std::string> names = WeekdayNames();  // "Täglich", then Sunday to Saturday
    TagCombo->clear();
    // Entry 0 is skipped, so index 0 is Sunday and index 6 Saturday. ReadControls adds 1 to get
    // Day 1 to 7, and ZeitenListboxClick subtracts it again.
    for (std::size_t i = 1; i < names.size(); ++i) TagCombo->addItem(FromCp1252(names[i]));
}

int TWochenUhr_Dlg::Execute() {
    FormShow();
    // A set hook takes the place of exec() and its result is returned unchanged. Otherwise any way
    // of closing the dialog except accept gives 2.
    if (ExecHook()) return ExecHook()(*this);
    return exec() == QDialog::Accepted ? 1 : 2;
}

void TWochenUhr_Dlg::FormShow() {
    // The preview shows the moment of opening as sample text; it does not run on while the dialog
    // is open.
    const QDateTime now = platform::GetClock().Now();
    L_Vorschau->setText(platform::FormatShortDate(now.date()));
    L_Vorschau2->setText(platform::FormatLongTime(now.time()));
    TagCombo->setCurrentIndex(0);
    RefreshList();
}

// isHidden() reports only whether the drop-down itself was hidden. isVisible() would be false
// until the dialog is on screen, and FormShow builds the list before that.
bool TWochenUhr_Dlg::WeekdayShown() const { return !TagCombo->isHidden(); }

void TWochenUhr_Dlg::SetTextColor(TColorValue colour) {
    S_Zeichen->SetBrush(colour);
    SetLabelColor(L_Vorschau, colour);
    SetLabelColor(L_Vorschau2, colour);
}

void TWochenUhr_Dlg::SetBackgroundColor(TColorValue colour) {
    S_BK->SetBrush(colour);
    S_Vorschau->SetBrush(colour);
}

// =============================================================================== the list

int TWochenUhr_Dlg::SelectedLine() const {
    // A row can be current without being selected, and such a row counts as none. The range test
    // comes first because item() returns null for a row outside the list.
    const int row = ZeitenListbox->currentRow();
    if (row < 0 || row >= ZeitenListbox->count() || !ZeitenListbox->item(row)->isSelected()) return -1;
    return row;
}

void TWochenUhr_Dlg::ReadControls(TSchaltZeit& record) {
    record.Hour = static_cast<uint16_t>(STD->Value());
    record.Minute = static_cast<uint16_t>(MIN->Value());
    record.Second = static_cast<uint16_t>(SEK->Value());
    // Day 0 marks a record without a weekday, as the daily switch uses it. Selected is left alone
    // here, so an edited record stays the selected one.
    record.Day = WeekdayShown() ? static_cast<uint16_t>(TagCombo->currentIndex() + 1) : uint16_t{0};
    record.On = RB_Ein->isChecked();
}

void TWochenUhr_Dlg::RefreshList() {
    // Clearing and filling the list box changes its current row. Without the flag
    // ZeitenListboxClick would run in between and overwrite the Selected flags that the loop is
    // reading.
    refreshing_ = true;
    ZeitenListbox->clear();
    int selected = -1;
    for (std::size_t i = 0; i < Times.size(); ++i) {
        // Row i of the list box shows Times[i]. The other methods rely on this when they use a row
        // as an index into Times.
        ZeitenListbox->addItem(FromCp1252(Times[i].ListLine(WeekdayShown())));
        if (Times[i].Selected) selected = static_cast<int>(i);
    }
    ZeitenListbox->setCurrentRow(selected);
    if (selected < 0) ZeitenListbox->clearSelection();
    refreshing_ = false;
    // Called directly because the selection handler, which would otherwise do it, is blocked
    // during the rebuild.
    UpdateButtons();
}

void TWochenUhr_Dlg::UpdateButtons() {
    DeleteBtn->setEnabled(SelectedLine() >= 0);
    DeleteAllBtn->setEnabled(ZeitenListbox->count() > 0);
}

void TWochenUhr_Dlg::NeuBtnClick() {
    TSchaltZeit record;
    ReadControls(record);
    // Clearing the other flags first leaves the new record as the only selected one. If it is
    // added at index 2 and the sort moves it to 1, RefreshList finds the flag there and selects
    // row 1.
    for (TSchaltZeit& t : Times) t.Selected = false;
    record.Selected = true;
    Times.push_back(record);
    SortSwitchingTimes(Times);
    RefreshList();
}

void TWochenUhr_Dlg::ZeitenListboxClick() {
    // Setting a control can raise its change handler. With 12:00 still in the controls and a 07:30
    // record of another weekday selected, the weekday change alone would write 12:00 into that
    // record.
    Updating = true;
    const int line = SelectedLine();
    // With no line selected, line is -1 and every flag is cleared.
    for (std::size_t i = 0; i < Times.size(); ++i) Times[i].Selected = static_cast<int>(i) == line;
    if (line >= 0 && static_cast<std::size_t>(line) < Times.size()) {
        const TSchaltZeit& record = Times[static_cast<std::size_t>(line)];
        // A record with Day 0 has no entry in the drop-down, which then keeps its index.
        if (record.Day >= 1 && record.Day <= 7) TagCombo->setCurrentIndex(record.Day - 1);
        STD->SetValue(record.Hour);
        MIN->SetValue(record.Minute);
        SEK->SetValue(record.Second);
        (record.On ? RB_Ein : RB_Aus)->setChecked(true);
    }
    UpdateButtons();
    Updating = false;
}

// Writes the controls into the selected record. Without a selected line the controls merely hold
// values for the next NeuBtnClick.
void TWochenUhr_Dlg::ApplyControls() {
    if (Updating) return;
    const int line = SelectedLine();
    if (line < 0 || static_cast<std::size_t>(line) >= Times.size()) return;
    ReadControls(Times[static_cast<std::size_t>(line)]);
    // The changed time may move the record, so line is no longer valid after this; RefreshList
    // finds it again by its flag.
    SortSwitchingTimes(Times);
    RefreshList();
}

void TWochenUhr_Dlg::STDChange() { ApplyControls(); }

// Serves both radio buttons, since ReadControls looks up which one is checked.
void TWochenUhr_Dlg::RB_EinClick() { ApplyControls(); }

void TWochenUhr_Dlg::TagComboChange() { ApplyControls(); }

void TWochenUhr_Dlg::DeleteBtnClick() {
    // The index is -1 when no line is selected; UpdateButtons disables the button in that state.
    DeleteSwitchingTime(Times, SelectedLine());
    SortSwitchingTimes(Times);
    RefreshList();
}

void TWochenUhr_Dlg::DeleteAllBtnClick() {
    // The question stays in Windows-1252 because AskYesNo takes byte strings; only the message box
    // needs it converted.
    const std::string question = ByLanguage("Liste mit Schaltzeiten komplett l\xF6schen?",
                                            "Delete all times from list?",
                                            "Effacer toutes les heures de la liste ?");
    const std::string caption = ToCp1252(windowTitle());
    const TFrontPanelState& state = FrontPanelState();
    // AskYesNo, when set, replaces the message box. Closing the box without choosing Yes keeps the
    // list.
    const bool yes = state.AskYesNo ? state.AskYesNo(caption, question)
                                    : KitMessageBox(this, QMessageBox::Question, windowTitle(), FromCp1252(question),
                                                    QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    if (!yes) return;
    ClearSwitchingTimes(Times);
    RefreshList();
}

// =============================================================================== colours, help

void TWochenUhr_Dlg::S_ZeichenMouseDown() { SetTextColor(PickColor(S_Zeichen->Brush(), this)); }

// The swatch's brush holds the current colour, so it is what PickColor starts from. The result
// goes to the swatch and the preview together.
void TWochenUhr_Dlg::S_BKMouseDown() { SetBackgroundColor(PickColor(S_BK->Brush(), this)); }

void TWochenUhr_Dlg::SysCommandHelp() { ShowHelpContext(HelpContext); }

bool TWochenUhr_Dlg::event(QEvent* event) {
    // FormCreate leaves the flag off in run-time mode, and help events then go to QDialog like any
    // other event.
    if (windowFlags().testFlag(Qt::WindowContextHelpButtonHint) && HandleHelpEvent(event, HelpContext)) return true;
    return QDialog::event(event);
}

}  // namespace nemrix
