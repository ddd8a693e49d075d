// The hardware overview: rows read from a hardware settings file, the selection rule of the change
// button, changes through the property dialog, writing back only into existing keys, the device
// lists of the MIDI and joystick choices, and a value that is no number.
#include <gtest/gtest.h>

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <stdexcept>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "core/ui/HardwareOverview.h"
#include "core/stream/IniFile.h"
#include "hardware/framework/HardwareDevices.h"
#include "hardware/framework/test_HardwareFixture.h"
#include "hardware/framework/ui/DLG_Hardware.h"
#include "uikit/KitStartup.h"
#include "uikit/ui/KitListBox.h"

namespace nemrix::hwtest {
namespace {

// Runs the hardware overview on a settings file in a temporary folder: the dialog turns connection
// keys into rows, changes selected rows through a property dialog and writes the values back. Load
// writes a file, reads it into a fresh dialog and selects lines; ConfirmWith then has to set the
// answer before the change button is clicked, because the property dialog runs the script at once.
// Exceptions that reach the application are collected in errors. The last two tests go through the
// complete call, one with a plain file and one with drivers placed on boards.
class HardwareOverviewTest : public HardwareTest {
protected:
    void SetUp() override {
        HardwareTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        fileName = (dir.path() + "/TEMP.INI").toStdString();
        // The handler rethrows to get at the message, and keeps it so that a test can compare it.
        SetApplicationExceptionHandler([this](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                errors.push_back(e.what());
            }
        });
    }
    // These hooks live outside the fixture and may refer to it or to locals of a test, so they are
    // cleared before either could be called again.
    void TearDown() override {
        SetApplicationExceptionHandler(nullptr);
        SetHardwareDeviceLists({});
        SetHardwareDlgAfterShow(nullptr);
        HardwareTest::TearDown();
    }

    void WriteFile(const std::string& text) {
        QFile file(QString::fromStdString(fileName));
        // A fatal check leaves only this helper; the test that called it goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.data(), static_cast<qint64>(text.size()));
    }
    // The file as the settings writer leaves it: lines end in CR LF.
    static std::string Crlf(const std::string& text) {
        // Expects text with plain LF. A text that already has CR LF would get a second CR.
        std::string out;
        for (char c : text) {
            if (c == '\n') out += '\r';
            out += c;
        }
        return out;
    }
    std::string ReadFile() {
        QFile file(QString::fromStdString(fileName));
        // A file that cannot be opened reads as empty text, so the comparison in the test fails.
        if (!file.open(QIODevice::ReadOnly)) return {};
        return file.readAll().toStdString();
    }
    // Loads the file into a fresh dialog and selects the given lines.
    std::unique_ptr<THardware_Dlg> Load(const std::string& text, std::vector<int> selected = {}) {
        WriteFile(text);
        auto dialog = std::make_unique<THardware_Dlg>();
        dialog->LoadFromIni(fileName);
        // Lines count from 0 and follow the order of Rows, not the order of keys in the file.
        for (int line : selected) dialog->ListBox1->SetSelected(line, true);
        return dialog;
    }
    // The property dialog confirms after the script has set its one row.
    void ConfirmWith(const std::function<void(TProp& row)>& set) {
        // The function is copied into the script, since the script runs after ConfirmWith has
        // returned. What its lambda captured by reference must still exist then.
        presenter.script = [set](TPropDialog& dialog) {
            EXPECT_EQ(dialog.HelpContext, 0);
            // However many lines are selected, the dialog has one row, and its value goes into
            // each of them.
            EXPECT_EQ(dialog.Page().Rows().size(), 1u);
            if (!dialog.Page().Rows().empty()) set(*dialog.Page().Rows().front());
            return 1;
        };
    }
    static std::vector<std::string> ComboItems(TProp& row) {
        // The cast is unchecked: the caller has to know that this kind of connection is edited
        // with a combo box.
        return static_cast<TComboPropEditor&>(row.Editor()).Items();
    }
    static void Choose(TProp& row, int index) { static_cast<TComboPropEditor&>(row.Editor()).UserSelect(index); }
    static void Type(TProp& row, const char* text) {
        static_cast<TEditPropEditor&>(row.Editor()).SetText(QString::fromLatin1(text));
    }

    QTemporaryDir dir;
    std::string fileName;
    std::vector<std::string> errors;
    TScriptedPresenter presenter;
    // Declared after presenter, so it is released before the presenter it refers to.
    TScopedPresenter presenterScope{presenter};
};

TEST_F(HardwareOverviewTest, RowsFollowTheConnectionKeysOfEverySection) {
    struct Case {
        const char* file;
        std::vector<THardwareRow> rows;
    };
    // Inside a section the rows follow a fixed order of kinds, not the file: MIDIOUT stands first
    // in the file, yet MIDI IN is the first row. A missing name gives an empty text, and COM=0
    // still makes a row. A section without a connection key gives no row, while the empty file
    // gives the line saying that there is no hardware, which has an empty key.
    const std::vector<Case> cases = {
        {"[1.LPT1]\nName=Drucker\nBasisadresse=0378\n", {{"1.LPT1", "Drucker", "PORT", "0378", "Basisadresse"}}},
        {"[2.COM3]\nName=Relais\nCOM=3\n", {{"2.COM3", "Relais", "COM", "3", "COM"}}},
        {"[1.MID1]\nName=Thru\nMIDIOUT=2\nMIDIIN=1\n",
         {{"1.MID1", "Thru", "MIDI IN", "1", "MIDIIN"}, {"1.MID1", "Thru", "MIDI OUT", "2", "MIDIOUT"}}},
        {"[1.USB1]\nName=Modul\nDeviceIndex=0002\nDevice=0001\n",
         {{"1.USB1", "Modul", "ID", "0001", "Device"}, {"1.USB1", "Modul", "ID", "0002", "DeviceIndex"}}},
        {"[1.TCP1]\nName=Netz\nADDRESS=10.0.0.1\nCOM=0\n[2.JOY1]\nJoystick#=1\nLPT=2\n",
         {{"1.TCP1", "Netz", "COM", "0", "COM"},
          {"1.TCP1", "Netz", "ADDRESS", "10.0.0.1", "ADDRESS"},
          {"2.JOY1", "", "LPT", "2", "LPT"},
          {"2.JOY1", "", "JOYST", "1", "Joystick#"}}},
        {"[1.XYZ1]\nName=Ohne Verbindung\n", {}},
        {"", {{"-", "Projekt verwendet keine Hardware", "-", "-", ""}}},
    };
    for (const Case& c : cases) {
        auto dialog = Load(c.file);
        EXPECT_EQ(dialog->Rows(), c.rows) << c.file;
        EXPECT_EQ(dialog->ListBox1->Count(), static_cast<int>(c.rows.size())) << c.file;
    }
    auto dialog = Load("[1.LPT1]\nName=Drucker\nBasisadresse=0378\n");
    // A list line joins the first four fields with semicolons; the key stays in the row and is not
    // shown.
    EXPECT_EQ(dialog->ListBox1->Items(), QStringList{QStringLiteral("1.LPT1;Drucker;PORT;0378")});
    EXPECT_FALSE(dialog->ChangeBtn->isEnabled());

    test::ScopedLanguage english(1);
    dialog = Load("");
    EXPECT_EQ(dialog->ListBox1->Items(), QStringList{QStringLiteral("-;No hardware devices in project;-;-")});
    QStringList headers;
    for (const auto& section : dialog->ListBox1->HeaderSections()) headers << section.Text;
    EXPECT_EQ(headers, (QStringList{"Designation", "Name", "Connection", "Value"}));
    EXPECT_EQ(dialog->ChangeBtn->text(), QStringLiteral("&Modify..."));
}

TEST_F(HardwareOverviewTest, ChangeButtonOnlyForSelectedLinesOfOneKind) {
    const std::string file = "[1.A1]\nName=A\nCOM=1\n[2.B1]\nName=B\nBasisadresse=0300\n[3.C1]\nName=C\nCOM=2\n";
    struct Case {
        std::vector<int> selected;
        bool enabled;
    };
    for (const Case& c : std::vector<Case>{{{0, 1}, false}, {{0, 2}, true}, {{}, false}, {{1}, true}}) {
        auto dialog = Load(file, c.selected);
        EXPECT_EQ(dialog->ChangeBtn->isEnabled(), c.enabled) << c.selected.size();
    }
    // The line of a project without hardware cannot be changed.
    EXPECT_FALSE(Load("", {0})->ChangeBtn->isEnabled());

    // A double click while the button is disabled opens nothing.
    auto dialog = Load(file, {0, 1});
    // Calls the handler directly, as a double click would, so the handler itself has to respect
    // the disabled button.
    dialog->ListBox1->OnDblClick(*dialog->ListBox1);
    EXPECT_EQ(presenter.shown, 0);
}

TEST_F(HardwareOverviewTest, ChosenComPortGoesIntoEverySelectedLineAndTheFile) {
    // The comment, the Extra key and the section Other have no row; they are here to show that
    // saving leaves them as they are.
    const std::string file =
        "; kept\n[1.A1]\nName=A\nCOM=1\nExtra=x\n[2.B1]\nName=B\nCOM=2\n[3.C1]\nName=C\nCOM=7\n[Other]\nKey=1\n";
    auto dialog = Load(file, {0, 1, 2});
    std::vector<std::string> items;
    ConfirmWith([&](TProp& row) {
        EXPECT_EQ(row.Caption(), "COM");
        items = ComboItems(row);
        Choose(row, 5);
    });
    dialog->ChangeBtn->click();
    ASSERT_EQ(presenter.shown, 1);
    EXPECT_EQ(presenter.captions.back(), "COM");  // several lines: the kind
    // "Kein" and COM1 to COM99. The index equals the port number, so choosing 5 stores "5".
    ASSERT_EQ(items.size(), 100u);
    EXPECT_EQ(items[0], "Kein");
    EXPECT_EQ(items[5], "COM5");
    for (const THardwareRow& row : dialog->Rows()) EXPECT_EQ(row.Value, "5");
    EXPECT_EQ(dialog->ListBox1->Items()[2], QStringLiteral("3.C1;C;COM;5"));
    // Changing the values rewrites the list lines but must keep the selection, or the next change
    // would have no target.
    EXPECT_TRUE(dialog->ListBox1->Selected(2));

    ASSERT_TRUE(dialog->SaveToIni(fileName));
    EXPECT_EQ(ReadFile(), Crlf("; kept\n[1.A1]\nName=A\nCOM=5\nExtra=x\n[2.B1]\nName=B\nCOM=5\n[3.C1]\nName=C\nCOM=5\n"
                               "[Other]\nKey=1\n"));
}

TEST_F(HardwareOverviewTest, TextKindsAreStoredAsTheirKindSays) {
    struct Case {
        const char* file;
        const char* typed;
        const char* stored;
        const char* key;
    };
    // Port addresses and device IDs become four uppercase hexadecimal digits: "378" is stored as
    // "0378" and "1f" as "001F". A network address is stored as typed, at its full length of 15
    // characters.
    const std::vector<Case> cases = {
        {"[1.P1]\nName=Port\nBasisadresse=0300\n", "378", "0378", "Basisadresse"},
        {"[1.P1]\nName=Port\nBasisadresse=0300\n", "abc", "0ABC", "Basisadresse"},
        {"[1.U1]\nName=Usb\nDevice=0001\n", "1f", "001F", "Device"},
        {"[1.N1]\nName=Netz\nADDRESS=127.0.0.1\n", "192.168.100.200", "192.168.100.200", "ADDRESS"},
    };
    for (const Case& c : cases) {
        auto dialog = Load(c.file, {0});
        ConfirmWith([&](TProp& row) { Type(row, c.typed); });
        dialog->ChangeSelected();
        EXPECT_EQ(presenter.captions.back(), dialog->Rows()[0].Name);  // one line: its name
        EXPECT_EQ(dialog->Rows()[0].Value, c.stored) << c.typed;
        ASSERT_TRUE(dialog->SaveToIni(fileName));
        // A new ini object reads the file again, so the value checked comes from disk and not from
        // the dialog.
        TIniFile ini(fileName, false);
        EXPECT_EQ(ini.ReadString(dialog->Rows()[0].Section, c.key, ""), c.stored);
    }
}

TEST_F(HardwareOverviewTest, MidiThruChangesOnlyTheChosenDirection) {
    // One function each for MIDI inputs, MIDI outputs and joysticks; the last is left empty here.
    SetHardwareDeviceLists({[] { return std::vector<std::string>{"In A", "In B"}; },
                            [] { return std::vector<std::string>{"Synth A", "Synth B"}; }, nullptr});
    auto dialog = Load("[1.MID1]\nName=Thru\nMIDIIN=1\nMIDIOUT=2\n", {0});
    // Device numbers start at 1, because 0 means none: MIDIIN=1 is "In A" and MIDIOUT=2 is "Synth
    // B".
    EXPECT_EQ(dialog->ListBox1->Items(),
              (QStringList{QStringLiteral("1.MID1;Thru;MIDI IN;In A"), QStringLiteral("1.MID1;Thru;MIDI OUT;Synth B")}));
    std::vector<std::string> items;
    ConfirmWith([&](TProp& row) {
        items = ComboItems(row);
        // The stored number is preselected, as "Kein" takes index 0 and moves the devices up by
        // one.
        EXPECT_EQ(static_cast<TComboPropEditor&>(row.Editor()).ItemIndex(), 1);
        Choose(row, 2);
    });
    dialog->ChangeSelected();
    EXPECT_EQ(items, (std::vector<std::string>{"Kein", "In A", "In B"}));
    ASSERT_TRUE(dialog->SaveToIni(fileName));
    // Both values are now 2, but only MIDIIN was written anew; the output had this value from the
    // start.
    EXPECT_EQ(ReadFile(), Crlf("[1.MID1]\nName=Thru\nMIDIIN=2\nMIDIOUT=2\n"));

    // Without device lists the choices offer "Kein" only.
    SetHardwareDeviceLists({});
    dialog = Load("[1.J1]\nName=Stick\nJoystick#=0\n", {0});
    // Confirms without choosing, so the stored 0 must come back unchanged.
    ConfirmWith([&](TProp& row) { items = ComboItems(row); });
    dialog->ChangeSelected();
    EXPECT_EQ(items, std::vector<std::string>{"Kein"});
    EXPECT_EQ(dialog->Rows()[0].Value, "0");
}

TEST_F(HardwareOverviewTest, SavingWritesOnlyExistingKeysAndEachRowItsOwnKey) {
    // Device and DeviceIndex are two rows of the same kind in one section. Only the key kept in
    // each row tells them apart when saving, so "5" may reach Device alone.
    auto dialog = Load("[1.U1]\nName=Usb\nDevice=0001\nDeviceIndex=0002\n[2.C1]\nName=Com\nCOM=1\n", {0});
    ConfirmWith([](TProp& row) { Type(row, "5"); });
    dialog->ChangeSelected();
    dialog->ListBox1->SetSelected(0, false);
    // The first line had to be deselected before this one, as an ID and a COM line together would
    // disable the change button.
    dialog->ListBox1->SetSelected(2, true);
    ConfirmWith([](TProp& row) { Choose(row, 4); });
    dialog->ChangeSelected();
    ASSERT_EQ(presenter.shown, 2);
    // The key of the changed COM line is gone from the file meanwhile: it is not created again.
    WriteFile("[1.U1]\nName=Usb\nDevice=0001\nDeviceIndex=0002\n[2.C1]\nName=Com\n");
    // Saving still succeeds when a key is skipped.
    ASSERT_TRUE(dialog->SaveToIni(fileName));
    EXPECT_EQ(ReadFile(), Crlf("[1.U1]\nName=Usb\nDevice=0005\nDeviceIndex=0002\n[2.C1]\nName=Com\n"));
}

TEST_F(HardwareOverviewTest, ValueThatIsNoNumberShowsTheConversionErrorAndChangesNothing) {
    // Both lines are COM, so the button is enabled; the text "x" is converted to a number only
    // when the button is clicked.
    auto dialog = Load("[1.A1]\nName=A\nCOM=x\n[2.B1]\nName=B\nCOM=3\n", {0, 1});
    ASSERT_TRUE(dialog->ChangeBtn->isEnabled());
    dialog->ChangeBtn->click();
    EXPECT_EQ(errors, std::vector<std::string>{"'x' ist kein g\xFCltiger Integerwert"});
    // The conversion fails before the property dialog opens, so neither line has been touched.
    EXPECT_EQ(presenter.shown, 0);
    EXPECT_EQ(dialog->Rows()[0].Value, "x");
    EXPECT_EQ(dialog->Rows()[1].Value, "3");
    // The other line stays changeable.
    dialog->ListBox1->SetSelected(0, false);
    ConfirmWith([&](TProp& row) { Choose(row, 4); });
    dialog->ChangeBtn->click();
    EXPECT_EQ(dialog->Rows()[1].Value, "4");
}

TEST_F(HardwareOverviewTest, OkSavesIntoTheFileAndCancelWritesNothing) {
    const std::string file = "[1.A1]\nName=A\nCOM=1\n";
    // The flag serves twice: it picks the button that ends the dialog, and it is passed on as the
    // argument that decides whether the title bar has a help button.
    for (bool ok : {false, true}) {
        WriteFile(file);
        bool helpShown = false;
        // Runs while the dialog is shown and must end with a click on OK or Cancel, otherwise the
        // call below would not return.
        SetHardwareDlgAfterShow([&](THardware_Dlg& dialog) {
            helpShown = dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint);
            dialog.ListBox1->SetSelected(0, true);
            ConfirmWith([](TProp& row) { Choose(row, 9); });
            dialog.ChangeBtn->click();
            (ok ? dialog.OKBtn : dialog.CancelBtn)->click();
        });
        EXPECT_EQ(ShowHardwareOverview(fileName, ok), ok);
        EXPECT_EQ(helpShown, ok);
        // Cancel leaves the LF line ends of the input, which shows that the file was not
        // rewritten; OK writes it anew with CR LF.
        EXPECT_EQ(ReadFile(), ok ? Crlf("[1.A1]\nName=A\nCOM=9\n") : file);
    }
}

TEST_F(HardwareOverviewTest, MainWindowCommandReachesTheDriverInsideAMacro) {
    test::CircuitHarness h;
    // Ownership moves from the driver to the hardware part and from there to the board. The
    // returned reference is therefore valid only as long as the board keeps the part.
    auto place = [&](TPlatine& board, uint16_t address) -> TTestDriver& {
        auto driver = NewObject<TTestDriver>();
        driver->BaseAddress = address;
        auto hardware = NewObject<TBTHardware>();
        hardware->SetDriver(std::move(driver));
        return static_cast<TTestDriver&>(*h.Place(board, std::move(hardware)).Driver);
    };
    TTestDriver& outer = place(h.Main(), 0x378);
    // The two addresses differ, so the checks at the end can tell which driver received the
    // change.
    TTestDriver& inner = place(*h.AddMacro().InnerBoard(), 0x278);

    InstallHardwareOverview();
    std::vector<std::string> sections;
    SetHardwareDlgAfterShow([&](THardware_Dlg& dialog) {
        for (const THardwareRow& row : dialog.Rows()) sections.push_back(row.Section);
        dialog.ListBox1->SetSelected(1, true);
        ConfirmWith([](TProp& row) { Type(row, "2f8"); });
        dialog.ChangeBtn->click();
        dialog.OKBtn->click();
    });
    // Runs the dialog that InstallHardwareOverview registered. On OK the changed values go from
    // the file back into the drivers: "2f8" becomes 0x2F8 in the inner one.
    EXPECT_TRUE(RunHardwareOverview(h.Main(), HardwareOverviewDialog(), true));
    // The registration outlives this test, so it is taken back before the checks that can end the
    // test early.
    SetHardwareOverviewDialog({});
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].substr(0, 2), "1.");
    EXPECT_EQ(sections[1].substr(0, 2), "2.");
    EXPECT_EQ(inner.BaseAddress, 0x2F8);
    EXPECT_EQ(outer.BaseAddress, 0x378);
}

}  // namespace
}  // namespace nemrix::hwtest
