// The selection list and the set list: selection, hotkeys, reset, dialog, settings, web forms and
// records; the set list over a real project folder with the front-panel window loading its sets,
// and its component on a circuit.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFocusEvent>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "common/CircuitHarness.h"
#include "common/FieldMenuWalk.h"
#include "common/TestSupport.h"
#include "common/WindowKeys.h"
#include "core/stream/Codepage.h"
#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "core/text/formats.h"
#include "frontpanel/elements/BT_SetListe.h"
#include "frontpanel/elements/ElementTestSupport.h"
#include "frontpanel/elements/RegisterElements.h"
#include "frontpanel/elements/ui/FP_Auswahlliste.h"
#include "frontpanel/elements/ui/FP_Setliste.h"
#include "frontpanel/elements/ui/RegisterElementClasses.h"
#include "frontpanel/ui/FP_Designer.h"
#include "frontpanel/ui/Frontpl.h"
#include "frontpanel/ui/TestElements.h"
#include "uikit/ui/KitComboBox.h"
#include "platform/FileName.h"

namespace nemrix {
namespace {

using fptest::ReadRecord;
using fptest::RecordBytes;

// The tests change process-wide state (FrontPanelState and ProjectFolder), so the fixture keeps a
// copy of both and puts them back afterwards. The tests can therefore set the web client, the page
// name or the message handlers without undoing it themselves.
class ListTest : public ::testing::Test {
protected:
    void SetUp() override {
        fptest::RegisterTestElements();
        RegisterElementComponents();
        RegisterElementClasses();
        // Copied after the registrations, so whatever they put into the state belongs to what
        // TearDown brings back.
        saved_ = FrontPanelState();
        savedFolder_ = ProjectFolder;
    }
    void TearDown() override {
        FrontPanelState() = saved_;
        // Has to follow the assignment, which would otherwise put the saved pointer back over the
        // null.
        FrontPanelState().HiddenPanel = nullptr;
        ProjectFolder = savedFolder_;
    }

private:
    TFrontPanelState saved_;
    std::string savedFolder_;
};

// Only Action is filled in; the other fields keep what the THotkey constructor gives them.
THotkey Hotkey(int action) {
    THotkey hotkey;
    hotkey.Action = action;
    return hotkey;
}

// The page lines after the element's title.
TWebPage AfterTitle(TFP_Element& element, const TWebPage& page) {
    // The element writes its title a second time into a page of its own. That title must be the
    // exact beginning of the given page and is cut off, so the tests compare only what follows and
    // do not depend on the title's wording.
    TWebPage title;
    element.WriteWebTitle(title);
    EXPECT_TRUE(page.size() >= title.size() && std::equal(title.begin(), title.end(), page.begin()));
    return TWebPage(page.begin() + static_cast<std::ptrdiff_t>(title.size()), page.end());
}

// =============================================================================== selection list

TEST_F(ListTest, SelectionListResetsAndStepsByHotkeys) {
    TDesign root;
    auto* list = static_cast<TAuswahlliste*>(root.AddElement("TAuswahlliste"));
    list->SetTexts({"eins", "zwei", "drei"});
    list->DefaultIndex = 1;
    // -1 stands for no selection: setting the texts and DefaultIndex selects nothing until the
    // reset applies the default.
    EXPECT_EQ(list->SelectedIndex, -1);
    root.ResetToDefault();  // what run start and stop without AutoSave do
    EXPECT_EQ(list->SelectedIndex, 1);
    EXPECT_EQ(list->CurrentText(), "zwei");

    // With three texts the valid indexes are 0 to 2. Action 4 goes one on and stops at 2, action 5
    // goes one back and stops at 0. Actions 1, 2 and 3 jump to 0, 2 and 1, where 1 is also the
    // DefaultIndex set above. Action 0 changes nothing.
    const struct {
        int from;
        int action;
        int to;
    } cases[] = {
        {2, 4, 2},  // "= INC" on the last text keeps it
        {1, 4, 2}, {0, 5, 0}, {2, 5, 1}, {2, 1, 0}, {0, 2, 2}, {0, 3, 1}, {2, 0, 2},
    };
    for (const auto& c : cases) {
        // Every case starts from its own index, so the cases do not depend on their order.
        list->Select(c.from);
        THotkey hotkey = Hotkey(c.action);
        list->HotkeyAction(&hotkey);
        EXPECT_EQ(list->SelectedIndex, c.to) << c.from << " " << c.action;
        // The element and its combo box each hold an index; a hotkey must move both.
        EXPECT_EQ(list->List().ItemIndex(), c.to);
    }
    // The operator's pick is taken at once.
    list->List().setCurrentIndex(0);
    EXPECT_EQ(list->SelectedIndex, 0);
    EXPECT_EQ(list->Hotkeys.size(), 10u);
    EXPECT_FALSE(list->GetBisteVSkalierbar());
    EXPECT_TRUE(list->GetBisteHSkalierbar());
    EXPECT_EQ(list->List().DropDownCount(), 16);
    // A list to choose from, without free text.
    EXPECT_EQ(list->List().Style(), TComboBoxStyle::csDropDownList);
    EXPECT_FALSE(list->List().isEditable());
    // The height follows from the inner combo box plus the frame inset above and below it, not
    // from a size of its own.
    EXPECT_EQ(list->height(), 2 * list->FrameInset() + list->List().height());
    TAuswahlliste shown;
    // The widget counts as shown and gets its layout and resize events, but no window appears on
    // the screen.
    shown.setAttribute(Qt::WA_DontShowOnScreen);
    shown.show();
    shown.resize(150, 80);  // only the width can be sized
    EXPECT_EQ(shown.width(), 150);
    EXPECT_EQ(shown.height(), 2 * shown.FrameInset() + shown.List().height());
}

TEST_F(ListTest, SelectionListDialog) {
    // The presenter below finds the dialog rows by their German captions, so the language has to
    // be fixed before the dialog is built.
    test::ScopedLanguage german(0);
    TAuswahlliste list;
    list.SetTexts({"a", "b"});
    int changed = 0;
    list.SetOnPropertiesChanged([&changed] { ++changed; });
    int minimum = -1, maximum = -1, help = 0;
    std::vector<std::string> shownTexts;
    // Takes the user's place: the callback gets the finished dialog, reads and edits its rows, and
    // its return value comes back as the result of EditProperties.
    elemtest::ScopedPresenter presenter([&](TPropDialog& d) {
        help = d.HelpContext;
        auto* preset = elemtest::FindRow<TSpinProp>(d, "Vorgabe");
        auto* texts = elemtest::FindRow<TMemoProp>(d, "Text");
        auto* background = elemtest::FindRow<TColorProp>(d, "Hintergrund");
        // A missing row ends the dialog with 2, so the check for 1 below fails instead of a null
        // pointer being used.
        if (preset == nullptr || texts == nullptr || background == nullptr) return 2;
        minimum = preset->SpinEditor().MinValue();
        maximum = preset->SpinEditor().MaxValue();
        shownTexts = texts->MemoEditor().Lines();
        preset->SpinEditor().SetValue(40);  // more than 15 is not accepted
        texts->MemoEditor().SetLines({"x", "y", "z"});
        background->ColorEditor().SetColor(0x123456);
        return 1;
    });
    EXPECT_EQ(list.EditProperties(), 1);
    EXPECT_EQ(help, 18125);
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 15);
    EXPECT_EQ(shownTexts, (std::vector<std::string>{"a", "b"}));
    // The entered 40 ends at the editor's maximum of 15. That bound does not depend on the number
    // of texts: the list has only three after this dialog.
    EXPECT_EQ(list.DefaultIndex, 15);
    EXPECT_EQ(list.Texts(), (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_EQ(list.HintergrundFarbe, 0x123456);
    EXPECT_EQ(list.List().Color(), 0);  // until the background setter runs
    EXPECT_EQ(changed, 1);
    elemtest::ScopedPresenter cancel([](TPropDialog&) { return 2; });
    list.EditProperties();
    EXPECT_EQ(changed, 2);  // whatever the result
}

TEST_F(ListTest, SelectionListWebForm) {
    FrontPanelState().WebClientNo = 1;
    // The field name in the form is put together from several values: client number 1 gives
    // "Client1", the panel number gives "FPL0", and FullName loses its middle part, which equals
    // RootPageName. "MainModul.Frontplatte.AL1" thus ends as "Client1.FPL0.MainModul.AL1".
    FrontPanelState().RootPageName = "Frontplatte";
    TAuswahlliste list;
    list.FullName = "MainModul.Frontplatte.AL1";
    list.SetTexts({"Pumpe <1>", "zwei", "drei & vier"});
    // Colours keep red in the lowest byte, while the page wants it first: 0x0000FF is red here and
    // must appear as #FF0000. Green, 0x00FF00, reads the same both ways.
    list.SetZeichenFarbe(0x0000FF);
    list.SetHintergrundFarbe(0x00FF00);
    list.Select(0);
    // The expected button caption "Send" is the English one.
    test::ScopedLanguage english(1);
    TWebPage page;
    list.WriteWebDetails(page);
    // Taken from the widget, because its width can differ with the platform's style and font.
    const std::string width = std::to_string(list.List().width());
    const TWebPage expected = {
        "</BR>",
        "<form style=\"display:inline;\" action=\"/Submit\"> ",
        "<select style=\"width:" + width +
            "px; color:#FF0000;BACKGROUND-COLOR:#00FF00 \" name=\"Client1.FPL0.MainModul.AL1\" Value=Pumpe &lt;1&gt;>",
        "<option VALUE=\"0\"selected>Pumpe &lt;1&gt;",
        "<option VALUE=\"1\">zwei",
        "<option VALUE=\"2\">drei &amp; vier",
        "</select>",
        "<input type=\"submit\" value=\"Send\">",
        "</form>",
    };
    EXPECT_EQ(AfterTitle(list, page), expected);

    // The order matters: the first value selects 2, and the next four must leave that 2 alone,
    // being past the end, not a number, negative or empty. "1x" counts as 1, so the digits at the
    // start are enough.
    const struct {
        const char* value;
        int selected;
    } values[] = {{"2", 2}, {"7", 2}, {"x", 2}, {"-1", 2}, {"", 2}, {"1", 1}, {"1x", 1}, {"0", 0}};
    for (const auto& v : values) {
        list.SetWebValue(v.value);
        EXPECT_EQ(list.SelectedIndex, v.selected) << v.value;
    }

    TWebPage image;
    // The width is fixed so that the clickable rectangle expected below, 100 wide and as high as
    // the element, is known.
    list.resize(100, list.height());
    list.WriteWebImage(image);
    // Stops the test here if lines are missing, since the checks below index into the page.
    ASSERT_EQ(image.size(), 4u);
    EXPECT_EQ(image[0], "<img src=\"/TempFiles/1.MainModul.AL1.jpg\" border=\"0\" alt=\"Auswahlliste\" usemap=\"#MainModul.AL1\">");
    EXPECT_EQ(image[2], list.ImageMapRect(1, QRect(0, 0, 100, list.height()), "Auswahlliste"));
    EXPECT_EQ(image[3], "</map>");
}

TEST_F(ListTest, SelectionListRecordAndSettings) {
    TAuswahlliste list;
    // \xFC is a single byte outside ASCII, and the last text is empty; both must survive the
    // record unchanged.
    list.SetTexts({"rot", "gr\xFCn", ""});
    list.SetZeichenFarbe(0x0080FF);
    list.HintergrundFarbe = 0x202020;
    list.DefaultIndex = 2;
    const QByteArray bytes = RecordBytes(list);
    TAuswahlliste read;
    ReadRecord(read, bytes, 255);
    // Writing the read element again and comparing the bytes covers all the record holds,
    // including fields not checked by name below.
    EXPECT_EQ(RecordBytes(read), bytes);
    EXPECT_EQ(read.Texts(), list.Texts());
    EXPECT_EQ(read.ZeichenFarbe(), 0x0080FF);
    EXPECT_EQ(read.List().FontColor(), 0x0080FF);
    // Nothing was selected before writing: the reader applies the stored DefaultIndex of 2.
    EXPECT_EQ(read.SelectedIndex, 2);
    EXPECT_EQ(read.HintergrundFarbe, 0x202020);
    EXPECT_EQ(read.List().Color(), 0);  // the reader leaves the list's colour
    read.SetHintergrundFarbe(read.HintergrundFarbe);
    EXPECT_EQ(read.List().Color(), 0x202020);

    // A count the stream cannot hold is refused.
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        // The inner block ends the writer's life before the buffer's bytes are used below.
        TWriter writer(&buffer);
        TAuswahlliste fresh;
        // The qualified call writes only the base class's part, so the integer after it stands
        // where the reader expects the number of texts. The record then announces 1000000 texts
        // and holds one.
        fresh.TFP_Element::WriteToStream(&buffer, writer);
        writer.WriteInteger(1000000);
        writer.WriteString("a");
    }
    TAuswahlliste refused;
    EXPECT_THROW(ReadRecord(refused, buffer.data(), 255), EReadError);

    QTemporaryDir dir;
    TIniFile ini(PathFromQ(dir.filePath(QStringLiteral("s.est"))));
    // The name becomes part of the section: prefix "MainModul" and element "LI1" give
    // "MainModul.LI1".
    read.ElementName = "LI1";
    // Nothing has been saved yet, so there is no value to find and the result is false.
    EXPECT_FALSE(read.LoadSettings(ini, "MainModul", true));
    read.Select(1);
    read.SaveSettings(ini, "MainModul");
    // The fallback -9 is no possible index, so a missing entry cannot pass for a stored one.
    EXPECT_EQ(ini.ReadInteger("MainModul.LI1", "Value", -9), 1);
    read.Select(0);
    // With true as the last argument the call only reports that a value exists: the selection
    // stays at 0. With false it also applies the stored 1.
    EXPECT_TRUE(read.LoadSettings(ini, "MainModul", true));
    EXPECT_EQ(read.SelectedIndex, 0);
    EXPECT_TRUE(read.LoadSettings(ini, "MainModul", false));
    EXPECT_EQ(read.SelectedIndex, 1);
}

TEST_F(ListTest, KitComboBoxSelection) {
    TKitComboBox combo;
    combo.SetStyle(TComboBoxStyle::csDropDownList);
    int changes = 0;
    combo.OnChange = [&changes](TKitComboBox*) { ++changes; };
    combo.SetItems({QStringLiteral("a"), QStringLiteral("b")});
    // Filling the list must neither report a change nor select anything. A plain QComboBox makes
    // the first item current when items are added to an empty box.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(combo.ItemIndex(), -1);
    EXPECT_EQ(combo.Text(), QString());
    combo.SetItemIndex(1);
    EXPECT_EQ(combo.Text(), QStringLiteral("b"));
    EXPECT_EQ(changes, 1);
    combo.SetItemIndex(1);
    // Choosing the index that is already current reports no change.
    EXPECT_EQ(changes, 1);
    combo.SetItemIndex(5);  // outside the items: no selection
    EXPECT_EQ(combo.ItemIndex(), -1);
    EXPECT_FALSE(combo.isEditable());
    combo.SetColor(0x0000FF);
    combo.SetFontColor(0x00FF00);
    // The colours land in the Button and ButtonText roles. 0x0000FF has red in its low byte and so
    // becomes QColor(0xFF, 0, 0).
    EXPECT_EQ(combo.palette().color(QPalette::Button), QColor(0xFF, 0, 0));
    EXPECT_EQ(combo.palette().color(QPalette::ButtonText), QColor(0, 0xFF, 0));
}

// =============================================================================== set list

void WriteFile(const QString& path) {
    // An empty file is enough, because the tests using it only look at which names the folder
    // holds.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// A front panel in a temporary project folder, with a set list and a selection list whose index
// tells which set was loaded last. The constructor saves the sets itself through the window, so
// loading them runs over real settings files.
struct SetListPanel {
    QTemporaryDir dir;
    TDesign root;
    std::unique_ptr<TFrontplatte> window = std::make_unique<TFrontplatte>();
    TSetliste* sets = nullptr;
    TAuswahlliste* choice = nullptr;

    std::vector<std::string> messages;

    SetListPanel() {
        // The handlers live in the global state and the first one captures this panel. They are
        // replaced when the fixture restores the state after the test.
        FrontPanelState().ShowMessage = [this](const std::string& caption, const std::string& text) {
            messages.push_back(caption + "|" + text);
        };
        // Answers every question with no, so that no dialog can hold up the test.
        FrontPanelState().AskYesNo = [](const std::string&, const std::string&) { return false; };
        window->SetRootPage(&root);
        window->ProjectFileName = [this] { return PathFromQ(dir.filePath(QStringLiteral("pump.prj"))); };
        root.resize(400, 300);
        // The path is given with its closing slash; the set list finds its files in this folder.
        ProjectFolder = PathFromQ(dir.path()) + "/";
        sets = static_cast<TSetliste*>(root.AddElement("TSetliste"));
        sets->ElementName = "SL1";
        choice = static_cast<TAuswahlliste*>(root.AddElement("TAuswahlliste"));
        choice->ElementName = "LI1";
        choice->SetTexts({"a", "b", "c", "d"});
        // Each set stores another choice.
        const std::pair<const char*, int> files[] = {{"B.EST", 1}, {"A.EST", 0}, {"c.est", 2}};
        // The names are neither sorted nor alike in case. Sorted without regard to case they are
        // A, B, c, and they store the choices 0, 1, 2, so after a load the selection list's index
        // equals the row of the set.
        for (const auto& [name, index] : files) {
            choice->Select(index);
            EXPECT_TRUE(window->SaveSettingsFile(PathFromQ(dir.filePath(QLatin1String(name)))));
        }
        // Has no set extension and must not turn up among the entries.
        WriteFile(dir.filePath(QStringLiteral("notes.txt")));
        // No set stores 3, so the tests use it as a mark: as long as the choice is 3, nothing has
        // been loaded.
        choice->Select(3);
        window->SetRunning(true);  // sets are chosen on the running panel
    }
    // The window goes first, while its page and the message list still exist. Left to the members'
    // reverse order, messages would be destroyed before the window, and the handler above appends
    // to it.
    ~SetListPanel() { window.reset(); }
    // Making the row current sends no itemClicked, so the signal is emitted by hand. It goes out
    // even if the row is already the current one, as a real second click would.
    void Click(int row) {
        sets->List().setCurrentRow(row);
        Q_EMIT sets->List().itemClicked(sets->List().item(row));
    }
    // The event is sent straight to the list, so the window need not be shown or active.
    void LeaveList() {
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(&sets->List(), &out);
    }
};

// A key that moves the focused set list to another set loads it, as a click on the set does; the
// focus given to the list loads nothing.
TEST_F(ListTest, SetListLoadsTheSetTheKeysMoveTo) {
    SetListPanel p;
    p.sets->FillList();
    ASSERT_EQ(p.sets->Entries(), (std::vector<std::string>{"A", "B", "c"}));  // choices 0, 1, 2
    p.window->show();
    // Only a widget in the active window can have the keyboard focus, which the keys below depend
    // on.
    ASSERT_TRUE(test::MakeActive(p.window.get()));
    auto& list = p.sets->List();
    list.setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(test::SpinUntil([&] { return list.hasFocus(); }));
    EXPECT_EQ(p.choice->SelectedIndex, 3);
    // The rows follow on from each other: the first Down arrives at 1, so the list stands on row 0
    // once it has the focus. The moves then go to 2, back to 1, and to both ends.
    const struct {
        Qt::Key key;
        int set;
    } moves[] = {{Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Up, 1}, {Qt::Key_Home, 0}, {Qt::Key_End, 2}};
    for (const auto& m : moves) {
        SCOPED_TRACE(m.set);
        // Back to the mark before each key, so a matching index afterwards comes from this key's
        // load.
        p.choice->Select(3);
        // Sent to whichever widget has the focus rather than to the list, so the loop also notices
        // if loading a set took the focus away.
        QTest::keyClick(QApplication::focusWidget(), m.key);
        EXPECT_EQ(list.currentRow(), m.set);
        EXPECT_EQ(p.choice->SelectedIndex, m.set);
    }
    EXPECT_EQ(p.messages, std::vector<std::string>{});
}

TEST_F(ListTest, SetListLoadsTheChosenSet) {
    SetListPanel p;
    p.sets->FillList();
    EXPECT_EQ(p.sets->Entries(), (std::vector<std::string>{"A", "B", "c"}));

    // The place and size the run starts with (a running panel keeps its size unless the user may
    // set it).
    p.window->SetRunning(false);
    p.window->setGeometry(50, 60, 500, 400);
    p.window->SetRunning(true);
    p.Click(2);
    EXPECT_EQ(p.choice->SelectedIndex, 2);  // c.est, found under its own spelling
    p.Click(1);
    EXPECT_EQ(p.choice->SelectedIndex, 1);
    // The sets were saved before this geometry was given, so a load that moved or resized the
    // window would show here.
    EXPECT_EQ(p.window->geometry(), QRect(50, 60, 500, 400));
    EXPECT_EQ(p.sets->SelectedSet(), 1);  // the list, refilled, shows the choice again
    EXPECT_EQ(p.messages, std::vector<std::string>{});

    // The component outputs the chosen set.
    test::CircuitHarness h;
    TBTSetliste& c = h.Add<TBTSetliste>();
    c.SetFrontElement(p.sets);
    EXPECT_EQ(c.Outputs[0]->PinLabel.str(), "$");
    EXPECT_EQ(c.Outputs[1]->PinLabel.str(), "i");
    h.Start();
    h.Step();
    // The first output carries the set's name without its extension, the second its row as a
    // number.
    EXPECT_EQ(h.OutText(c, 0), "B");
    EXPECT_EQ(h.Out(c, 1), 1.0L);

    // Leaving the list clears the choice; clicking B again loads it again.
    p.LeaveList();
    EXPECT_EQ(p.sets->SelectedSet(), -1);
    h.Step();
    // Without a choice the outputs go to an empty text and -1, and they do so at the next step.
    EXPECT_EQ(h.OutText(c, 0), "");
    EXPECT_EQ(h.Out(c, 1), -1.0L);
    // The mark again: B is already the last set loaded, so only a changed choice shows that the
    // second click loads it.
    p.choice->Select(3);
    p.Click(1);
    EXPECT_EQ(p.choice->SelectedIndex, 1);

    // A file added to the folder shows after the next run preparation.
    h.Stop();
    WriteFile(p.dir.filePath(QStringLiteral("0.Est")));
    // The new file is not noticed by itself; the next start refills the list. "0.Est" is accepted
    // although its extension is in mixed case, and the digit sorts before the letters.
    EXPECT_EQ(p.sets->Entries().size(), 3u);
    h.Start();
    EXPECT_EQ(p.sets->Entries(), (std::vector<std::string>{"0", "A", "B", "c"}));
    h.Stop();
    // Cuts the link between component and list while both still exist; the harness and the panel
    // are destroyed at the end of the test.
    c.SetFrontElement(nullptr);
}

TEST_F(ListTest, SetListSettingsRestoreTheIndexWithoutLoading) {
    SetListPanel p;
    p.sets->FillList();
    TIniFile ini(PathFromQ(p.dir.filePath(QStringLiteral("x.ini"))));
    EXPECT_FALSE(p.sets->LoadSettings(ini, "P", true));
    // There are three sets, rows 0 to 2. A stored 1 is taken. The stored 5 and 3 are out of range
    // and leave the row selected before, 0 and 2. A stored -1 is valid and clears the selection.
    const struct {
        int stored;
        int before;
        int selected;
    } cases[] = {{1, 0, 1}, {5, 0, 0}, {3, 2, 2}, {-1, 2, -1}};
    for (const auto& c : cases) {
        ini.WriteInteger("P.SL1", "Index", c.stored);
        p.sets->Select(c.before);
        // The result tells only whether a value is stored, not whether it fits, so it is true even
        // for 5.
        EXPECT_TRUE(p.sets->LoadSettings(ini, "P", true));
        EXPECT_TRUE(p.sets->LoadSettings(ini, "P", false));
        EXPECT_EQ(p.sets->SelectedSet(), c.selected) << c.stored;
        EXPECT_EQ(p.choice->SelectedIndex, 3);  // no set was loaded
    }
    p.sets->Select(2);
    p.sets->SaveSettings(ini, "P");
    EXPECT_EQ(ini.ReadInteger("P.SL1", "Index", -9), 2);

    // Hotkeys and the web choose and load.
    THotkey first = Hotkey(1);
    // Action 1 goes to the first set, A, which stores choice 0.
    p.sets->HotkeyAction(&first);
    EXPECT_EQ(p.choice->SelectedIndex, 0);
    p.sets->SetWebValue("2");
    EXPECT_EQ(p.choice->SelectedIndex, 2);
    p.choice->Select(3);
    // With three entries 3 is the first index past the end. Neither value may change the row or
    // load anything.
    p.sets->SetWebValue("3");  // no such entry
    p.sets->SetWebValue("x");
    EXPECT_EQ(p.choice->SelectedIndex, 3);
    EXPECT_EQ(p.sets->SelectedSet(), 2);
}

TEST_F(ListTest, SetListWebFormRecordAndDialog) {
    FrontPanelState().WebClientNo = 2;
    FrontPanelState().RootPageName = "Frontplatte";
    SetListPanel p;
    p.sets->FillList();
    p.sets->FullName = "MainModul.Frontplatte.SL1";
    p.sets->FrontplattenNR = 1;
    p.sets->resize(95, 128);
    p.sets->Select(1);
    TWebPage page;
    p.sets->WriteWebDetails(page);
    // The page shows the list one and a half times as wide, rounded to a whole pixel. nearbyint
    // takes halves to the even number by default: a width of 91 gives 136.5 and so 136, while 93
    // gives 139.5 and so 140.
    const std::string width = std::to_string(static_cast<int>(std::nearbyint(p.sets->List().width() * 1.5)));
    const TWebPage expected = {
        "</BR>",
        "<form style=\"display:inline;\" action=\"/Submit\">",
        "<select style=\"width:" + width +
            "px; color:#00FF00;BACKGROUND-COLOR:#000000 \" name=\"Client2.FPL1.MainModul.SL1\">",
        "<option VALUE=\"0\">A",
        "<option VALUE=\"1\"selected>B",
        "<option VALUE=\"2\">c",
        "</select>",
        "<input type=\"submit\" value=\"" + Translate("Absenden") + "\">",
        "</form>",
    };
    // No language is fixed in this part of the test, so the expected caption goes through
    // Translate instead of being spelled out.
    EXPECT_EQ(AfterTitle(*p.sets, page), expected);

    TSetliste list;
    list.SetTextColor(0x445566);
    list.DefaultIndex = 3;
    const QByteArray bytes = RecordBytes(list);
    TSetliste read;
    ReadRecord(read, bytes, 255);
    EXPECT_EQ(read.TextColor(), 0x445566);
    EXPECT_EQ(read.DefaultIndex, 3);
    EXPECT_EQ(RecordBytes(read), bytes);

    test::ScopedLanguage german(0);
    int help = 0;
    elemtest::ScopedPresenter presenter([&](TPropDialog& d) {
        help = d.HelpContext;
        // A row that is not found is passed over; the colour checks after the dialog then fail.
        if (auto* text = elemtest::FindRow<TColorProp>(d, "Text")) text->ColorEditor().SetColor(0x0000FF);
        if (auto* background = elemtest::FindRow<TColorProp>(d, "Hintergrund")) {
            background->ColorEditor().SetColor(0xFFFFFF);
        }
        return 1;
    });
    read.EditProperties();
    EXPECT_EQ(help, 18140);
    EXPECT_EQ(read.TextColor(), 0x0000FF);
    EXPECT_EQ(read.HintergrundFarbe, 0xFFFFFF);
    // The dialog stores the background in the element's field only; the list box keeps its colour
    // until the setter runs.
    EXPECT_EQ(read.ListColor(), 0);
}

}  // namespace
}  // namespace nemrix

namespace nemrix {
namespace {

// A menu that pops up over the set list is no leaving of it: the selection stays; a click on
// another control, also while the menu is up, leaves the list once.
TEST(SetListBox, OnlyARealMoveOfTheFocusLeavesTheList) {
    QWidget window;
    window.resize(300, 160);
    auto* list = new TSetListBox(&window);
    list->setGeometry(10, 10, 120, 120);
    list->addItems({QStringLiteral("A"), QStringLiteral("B")});
    auto* next = new QPushButton(QStringLiteral("Next"), &window);
    next->setGeometry(190, 10, 100, 30);
    int exits = 0;
    list->OnExit = [&exits] { ++exits; };
    window.show();
    window.activateWindow();
    // Focus changes take effect only in the active window, and activation arrives through the
    // event loop, so the test waits for it.
    ASSERT_TRUE(test::SpinUntil([&] { return QApplication::activeWindow() == &window; }));
    list->setFocus(Qt::MouseFocusReason);
    list->setCurrentRow(1);
    QMenu menu;
    menu.addAction(QStringLiteral("Item"));
    for (const bool clickElsewhere : {false, true}) {
        SCOPED_TRACE(clickElsewhere);
        // Gives the list the focus for each pass, so both start from the same state.
        list->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(test::SpinUntil([&] { return list->hasFocus(); }));
        const int before = exits;
        ASSERT_TRUE(test::WhileMenuOpen([&] { menu.popup(list->mapToGlobal(QPoint(10, 10))); },
                                        [&](QMenu& open) {
                                            // Opening the menu takes place before this point and
                                            // must not have counted as an exit.
                                            EXPECT_EQ(exits, before);
                                            if (clickElsewhere) {
                                                test::ClickThroughWindow(*next, next->rect().center());
                                            } else {
                                                QTest::keyClick(&open, Qt::Key_Escape);
                                            }
                                        }));
        // Lets focus events still waiting after the menu has closed arrive before the exits are
        // counted.
        QApplication::processEvents();
        if (!clickElsewhere) {
            EXPECT_EQ(exits, before);
            EXPECT_TRUE(list->hasFocus());
            continue;
        }
        // The click that closes a popup may be used up by it and not reach the button. A second
        // click then moves the focus, and the count must still rise by exactly one.
        if (!next->hasFocus()) test::ClickThroughWindow(*next, next->rect().center());
        ASSERT_TRUE(test::SpinUntil([&] { return next->hasFocus(); }));
        EXPECT_EQ(exits, before + 1);
    }
}

// A focus that goes nowhere and comes back with the window's activation is no leaving of the set
// list; another control clicked meanwhile or another window activated leaves it once.
TEST(SetListBox, AFocusThatGoesNowhereAndComesBackIsNoLeaving) {
    QWidget window;
    window.resize(300, 160);
    auto* list = new TSetListBox(&window);
    list->setGeometry(10, 10, 120, 120);
    list->addItems({QStringLiteral("A"), QStringLiteral("B")});
    auto* next = new QPushButton(QStringLiteral("Next"), &window);
    next->setGeometry(190, 10, 100, 30);
    int exits = 0;
    list->OnExit = [&exits] { ++exits; };
    window.show();
    // A click on the second entry.
    const auto choose = [&](test::TMenuField& f) {
        // Clicks at the centre of the row's own rectangle, so the test does not depend on the row
        // height.
        test::ClickThroughWindow(*list, list->visualItemRect(list->item(1)).center());
        ASSERT_TRUE(test::SpinUntil([&] { return list->hasFocus() && list->currentRow() == 1; }));
        // Hands the shared focus walk what it needs: a name, the widget, a reader of the selection
        // and the exit count. The reader gives an empty text as soon as the current item is no
        // longer selected, so a lost selection shows even if the current row stays.
        f = {"set list", list,
             [list] { return list->currentItem() != nullptr && list->currentItem()->isSelected()
                                 ? list->currentItem()->text() : QString(); },
             [&exits] { return exits; }};
    };
    // A failed ASSERT inside the walk or the lambda returns only from that function; this wrapper
    // ends the test as well.
    ASSERT_NO_FATAL_FAILURE(test::WalkFocusNowhere(choose, *next));
}

}  // namespace
}  // namespace nemrix
