/*
 * Shows the connection settings of a hardware file as list lines and lets the user change several
 * lines of one kind at once. LoadFromIni turns known keys into rows, RebuildList draws them,
 * ChangeSelected edits the values in memory, and SaveToIni writes back those that differ. The list
 * lines and rows_ share their indices, so each change to the rows is followed by a rebuild. The
 * file is written only after the dialog is accepted.
 */
#include "hardware/framework/ui/DLG_Hardware.h"

#include <QApplication>
#include <QEvent>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "core/stream/Codepage.h"
#include "core/text/Hex_Fkt.h"
#include "core/stream/IniFile.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "core/ui/DialogHelp.h"
#include "core/ui/HardwareOverview.h"
#include "hardware/framework/HardwareDevices.h"
#include "core/text/TextUtils.h"
#include "uikit/KitStartup.h"
#include "uikit/ui/KitListBox.h"

namespace nemrix {

namespace {

// Links a settings key to the kind shown in the list. Two keys map to "ID", so a section that has
// both gives two rows.
struct TConnectionKey {
    const char* key;
    const char* kind;
};

// In the order the rows of a section are read.
constexpr TConnectionKey kConnectionKeys[] = {
    {"Basisadresse", "PORT"},  {"COM", "COM"},         {"LPT", "LPT"},
    {"Device", "ID"},          {"DeviceIndex", "ID"},  {"Joystick#", "JOYST"},
    {"MIDIIN", "MIDI IN"},     {"MIDIOUT", "MIDI OUT"}, {"ADDRESS", "ADDRESS"},
};

// The "-" of the no-hardware row is not in the table, which keeps the change button disabled for
// it.
bool KnownKind(const std::string& kind) {
    return std::any_of(std::begin(kConnectionKeys), std::end(kConnectionKeys),
                       [&](const TConnectionKey& entry) { return kind == entry.kind; });
}

bool HexKind(const std::string& kind) { return kind == "PORT" || kind == "ID"; }

// The entries of a choice kind: "Kein" (current language) and the devices or ports.
std::vector<std::string> ChoiceItems(const std::string& kind) {
    // "Kein" takes position 0, so a stored number is directly the position in the list: for COM, 3
    // selects "COM3" and 0 selects "Kein".
    std::vector<std::string> items{Translate("Kein")};
    std::vector<std::string> more;
    if (kind == "COM") {
        for (int n = 1; n <= 99; ++n) more.push_back("COM" + std::to_string(n));
    } else if (kind == "LPT") {
        more = {"LPT1", "LPT2", "LPT3"};
    } else if (kind == "JOYST") {
        more = JoystickNames();
    } else if (kind == "MIDI IN") {
        more = MidiInputDeviceNames();
    } else if (kind == "MIDI OUT") {
        more = MidiOutputDeviceNames();
    }
    items.insert(items.end(), more.begin(), more.end());
    return items;
}

bool ChoiceKind(const std::string& kind) {
    return kind == "COM" || kind == "LPT" || kind == "JOYST" || kind == "MIDI IN" || kind == "MIDI OUT";
}

int ChoiceWidth(const std::string& kind) { return kind == "COM" || kind == "LPT" ? 120 : 200; }

// What a choice kind's entries are, for one its list lacks: "Joystick #3" as the joystick's own
// dialog shows it, "COM120", "MIDI IN #4".
std::string ChoiceEntryKind(const std::string& kind) { return kind == "JOYST" ? "Joystick" : kind; }

// A MIDI line shows its device's name when its value is an index into the device list.
std::string ShownValue(const THardwareRow& row) {
    // For display only; the row keeps its number. "0" shows "Kein", while text that is no number
    // or an index outside the list is shown as it stands.
    if (row.Kind != "MIDI IN" && row.Kind != "MIDI OUT") return row.Value;
    try {
        const int index = StrToInt(row.Value);
        const std::vector<std::string> items = ChoiceItems(row.Kind);
        if (index >= 0 && index < static_cast<int>(items.size())) return items[static_cast<std::size_t>(index)];
    } catch (const EConvertError&) {
    }
    return row.Value;
}

// Returns a reference to a local static, so SetHardwareDlgAfterShow can assign through it and the
// hook exists from the first call on.
std::function<void(THardware_Dlg&)>& AfterShowHook() {
    static std::function<void(THardware_Dlg&)> hook;
    return hook;
}

}  // namespace

THardware_Dlg::THardware_Dlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Hardware"));
    setWindowTitle(QStringLiteral("Hardware"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(581, 291);

    ListBox1 = new TKitListBox(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setGeometry(8, 8, 565, 241);
    ListBox1->SetHeaderSections({{QString(), 90, Qt::AlignLeft},
                                 {QString(), 230, Qt::AlignLeft},
                                 {QString(), 70, Qt::AlignLeft},
                                 {QString(), 200, Qt::AlignLeft}});
    ListBox1->SetHeaderHeight(22);
    ListBox1->SetItemHeight(16);
    ListBox1->SetMultiSelect(true);
    ListBox1->SetAlternateColors(true);
    ListBox1->SetAltLineColor(clInactiveCaptionText);
    ListBox1->SetGridLines(TKitListBox::glVertical);
    ListBox1->SetHeaderHotTrack(true);
    ListBox1->SetHeaderFlat(true);
    ListBox1->OnSelect = [this](TKitListBox&) { UpdateChangeButton(); };
    ListBox1->OnDblClick = [this](TKitListBox&) {
        // ChangeSelected can throw EConvertError for a value that is no number. Exceptions must
        // not pass through Qt's event handling, so they are caught here and handed to the
        // application's handler.
        try {
            ChangeSelected();
        } catch (...) {
            HandleApplicationException(std::current_exception());
        }
    };

    ChangeBtn = new QPushButton(FromCp1252(ByLanguage("&\xC4ndern...", "&Modify...", "&Modifier...")), this);
    ChangeBtn->setObjectName(QStringLiteral("BtnChange"));
    ChangeBtn->setGeometry(8, 258, 97, 25);
    ChangeBtn->setEnabled(false);
    connect(ChangeBtn, &QPushButton::clicked, this, [this] {
        try {
            ChangeSelected();
        } catch (...) {
            HandleApplicationException(std::current_exception());
        }
    });
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("BtnOK"));
    OKBtn->setGeometry(392, 258, 89, 25);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    CancelBtn = new QPushButton(FromCp1252(ByLanguage("&Abbrechen", "&Cancel", "&Annuler")), this);
    CancelBtn->setObjectName(QStringLiteral("BtnCancel"));
    CancelBtn->setGeometry(484, 258, 89, 25);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void THardware_Dlg::LoadFromIni(const std::string& fileName) {
    TIniFile ini(fileName, false);
    rows_.clear();
    const std::vector<std::string> sections = ini.ReadSections();
    if (sections.empty()) {
        // The empty Key marks this row as a placeholder, which SaveToIni skips.
        rows_.push_back({"-",
                         ByLanguage("Projekt verwendet keine Hardware", "No hardware devices in project",
                                    "Aucun module mat\xE9riel dans le projet"),
                         "-", "-", ""});
    }
    for (const std::string& section : sections) {
        const std::string name = ini.ReadString(section, "Name", "");
        // Rows follow the order of the table, not that of the file. A section with none of these
        // keys gives no row.
        for (const TConnectionKey& entry : kConnectionKeys) {
            if (!ini.ValueExists(section, entry.key)) continue;
            rows_.push_back({section, name, entry.kind, ini.ReadString(section, entry.key, ""), entry.key});
        }
    }
    remembered_ = -1;
    RebuildList();
}

// Opens the file anew and writes only values that differ. With no difference the file counts as
// unmodified, UpdateFile is not called and the result is true.
bool THardware_Dlg::SaveToIni(const std::string& fileName) {
    TIniFile ini(fileName, false);
    for (const THardwareRow& row : rows_) {
        // A key that has gone from the file since loading is not created again.
        if (row.Key.empty() || !ini.ValueExists(row.Section, row.Key)) continue;
        if (ini.ReadString(row.Section, row.Key, "") != row.Value) ini.WriteString(row.Section, row.Key, row.Value);
    }
    return !ini.Modified() || ini.UpdateFile();
}

void THardware_Dlg::RebuildList() {
    // Starts from the present sections so that their widths and alignment survive; only the texts
    // are replaced.
    std::vector<TKitListBox::THeaderSection> sections = ListBox1->HeaderSections();
    const char* const headers[4] = {ByLanguage("Bezeichnung", "Designation", "D\xE9signation"),
                                    ByLanguage("Name", "Name", "Nom"),
                                    ByLanguage("Verbindung", "Connection", "Connexion"),
                                    ByLanguage("Wert", "Value", "Valeur")};
    sections.resize(4);
    for (std::size_t i = 0; i < 4; ++i) sections[i].Text = FromCp1252(headers[i]);
    ListBox1->SetHeaderSections(sections);
    ListBox1->Clear();
    const QChar delimiter = ListBox1->Delimiter();
    for (const THardwareRow& row : rows_) {
        // Lines are added in the order of rows_, which lets a line number of the list serve as an
        // index into rows_.
        ListBox1->AddItem(FromCp1252(row.Section) + delimiter + FromCp1252(row.Name) + delimiter +
                          FromCp1252(row.Kind) + delimiter + FromCp1252(ShownValue(row)));
    }
    UpdateChangeButton();
}

// Finds the first selected line and compares the kind of each later one with it. Two COM lines
// enable the button; a COM and an LPT line disable it, though remembered_ still names the first.
void THardware_Dlg::UpdateChangeButton() {
    remembered_ = -1;
    std::string kind;
    bool same = true;
    for (int i = 0; i < ListBox1->Count() && i < static_cast<int>(rows_.size()); ++i) {
        if (!ListBox1->Selected(i)) continue;
        const std::string& rowKind = rows_[static_cast<std::size_t>(i)].Kind;
        if (remembered_ < 0) {
            remembered_ = i;
            kind = rowKind;
        } else if (rowKind != kind) {
            same = false;
        }
    }
    ChangeBtn->setEnabled(remembered_ >= 0 && same && KnownKind(kind));
}

void THardware_Dlg::ChangeSelected() {
    // Computes the button state and remembered_ afresh. An enabled button means that remembered_
    // is a valid row index, which the code below relies on.
    UpdateChangeButton();
    if (!ChangeBtn->isEnabled()) return;
    std::vector<int> selected;
    for (int i = 0; i < ListBox1->Count() && i < static_cast<int>(rows_.size()); ++i) {
        if (ListBox1->Selected(i)) selected.push_back(i);
    }
    // A reference into rows_ that is read again after the modal dialog, so the rows must not be
    // reloaded while that dialog is open. The kind is copied.
    const THardwareRow& first = rows_[static_cast<std::size_t>(remembered_)];
    const std::string kind = first.Kind;

    // A single line is titled with its component's name, several lines with their common kind.
    TPropDialog& dialog = Default_Dlg(selected.size() == 1 ? first.Name : kind, 0);
    TPropScrollbox& page = dialog.Page();
    std::string text = first.Value;
    int index = -1;
    std::vector<std::string> items;
    if (ChoiceKind(kind)) {
        index = StrToInt(first.Value);  // a value that is no number ends the change here
        items = ChoiceItems(kind);
        // A device or port the list lacks (not attached here, beyond the list) shows as an entry
        // of its own and stays while the row is left as it is; a number below zero shows "Kein"
        // and stays likewise.
        page.AddDeviceRow(kind, index, items, ChoiceWidth(kind), ChoiceEntryKind(kind));
    } else {
        page.AddEditRow(kind, text, HexKind(kind) ? 4 : 15, HexKind(kind) ? 50 : 120);
    }
    if (dialog.ShowModal() != 1) return;

    std::string value;
    if (ChoiceKind(kind)) {
        if (index < 0) return;  // none but a number below zero: the lines keep their values
        value = std::to_string(index);
    } else if (text == first.Value) {
        value = first.Value;  // confirmed as it came up: the line stays as it was written
    } else if (HexKind(kind)) {
        // Going through a 16-bit number brings the input to one form: "3f8" is stored as "03F8".
        value = WordToHex4(HexToWord(text));
    } else {
        value = text.substr(0, 15);
    }
    for (int i : selected) rows_[static_cast<std::size_t>(i)].Value = value;
    RebuildList();
    // Rebuilding refills the list, so the selection is set again. The indices still hold because
    // no row was added or removed.
    for (int i : selected) ListBox1->SetSelected(i, true);
    UpdateChangeButton();
}

void THardware_Dlg::SetHelpButtonVisible(bool on) { setWindowFlag(Qt::WindowContextHelpButtonHint, on); }

// Help events are handled only while the title bar has its help button; whatever HandleHelpEvent
// does not take goes on to QDialog.
bool THardware_Dlg::event(QEvent* event) {
    if (windowFlags().testFlag(Qt::WindowContextHelpButtonHint) && HandleHelpEvent(event, kHelpContext)) return true;
    return QDialog::event(event);
}

bool ShowHardwareOverview(const std::string& iniFile, bool helpButton) {
    THardware_Dlg dialog(ActiveDialogParent());
    dialog.LoadFromIni(iniFile);
    dialog.SetHelpButtonVisible(helpButton);
    if (AfterShowHook()) {
        // A zero timer fires only when an event loop runs, here the one inside exec, so the hook
        // meets an open dialog. With the dialog as context, the call is dropped if the dialog is
        // destroyed first.
        QTimer::singleShot(0, &dialog, [&dialog] { AfterShowHook()(dialog); });
    }
    if (dialog.exec() != QDialog::Accepted) return false;
    // True therefore needs both OK and a successful save; a failed write gives false, just as
    // Cancel does.
    return dialog.SaveToIni(iniFile);
}

void InstallHardwareOverview() { SetHardwareOverviewDialog(ShowHardwareOverview); }

void SetHardwareDlgAfterShow(std::function<void(THardware_Dlg& dialog)> hook) { AfterShowHook() = std::move(hook); }

}  // namespace nemrix
