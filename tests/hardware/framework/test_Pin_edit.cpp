// The pin editor: ports and pins shown, comments taken back, range and direction dialogs, the
// drivers' pin-settings handler, and letting go of ports that are freed.
#include <gtest/gtest.h>

#include "hardware/framework/test_HardwareFixture.h"

namespace nemrix::hwtest {
namespace {

// Runs the pin editor without a visible window, on the test driver's two ports: eight digital
// outputs first, the inputs second. Grid row 0 is the header and row n shows pin n - 1, which the
// row and pin numbers below rely on. Texts typed into the comment column reach the pins when the
// user clicks another row or port or closes the dialog. Range and direction dialogs are answered
// by a scripted presenter, where 1 confirms and 2 cancels. The driver is destroyed before the
// editor, which may still list its ports at that moment.
class PinEditTest : public HardwareTest {
protected:
    TPinEdit edit;
    TTestDriver driver;
    std::vector<TIOPort*> Ports() { return driver.PortPointers(); }
};

TEST_F(PinEditTest, ShowsTheFirstPortAndItsFirstPin) {
    edit.SetPortliste(Ports());
    EXPECT_EQ(edit.PortNames(), (std::vector<std::string>{"Digitalausg\xE4nge", "Eingang"}));
    EXPECT_EQ(edit.PortIndex(), 0);
    EXPECT_TRUE(edit.GridEnabled());
    // Eight pins and the header row; the last row, 8, is therefore pin 7 with label DO7.
    ASSERT_EQ(edit.RowCount(), 9);
    EXPECT_EQ(edit.Cell(0, 0), "Anschluss");
    EXPECT_EQ(edit.Cell(1, 0), "Beschreibung");
    EXPECT_EQ(edit.Cell(0, 8), "DO7");
    EXPECT_EQ(edit.Cell(1, 8), "Bit 7");
    EXPECT_EQ(edit.CurrentRow(), 1);
    EXPECT_EQ(edit.ShownPin(), driver.Out().Pins[0].get());
    EXPECT_TRUE(edit.GroupVisible());
    EXPECT_EQ(edit.GroupCaption(), "Bit 0 [DO0]");
    EXPECT_FALSE(edit.ConfigureEnabled());  // range not editable
    EXPECT_EQ(edit.RangeText(), "");

    edit.PortListClick(1);
    EXPECT_EQ(edit.GroupCaption(), "Kanal 0 [AI0]");
    EXPECT_TRUE(edit.ConfigureEnabled());
    EXPECT_EQ(edit.RangeText(), "0.000 ... 10.000 (Eingang)");
    driver.In().Pins[0]->Direction = 1;
    // The range text is built when a pin is shown, so the changed direction is read after showing
    // the same pin again.
    edit.ShowPin(driver.In().Pins[0].get());
    EXPECT_EQ(edit.RangeText(), "0.000 ... 10.000 (Ausgang)");
    SetLanguageIndex(1);
    // Showing the current port again rewrites the headings and the range text in the new language.
    edit.ShowPorts(edit.CurrentPort());
    EXPECT_EQ(edit.Cell(1, 0), "Comment");
    EXPECT_EQ(edit.RangeText(), "0.000 ... 10.000 (output)");
    SetLanguageIndex(0);
}

TEST_F(PinEditTest, APortWithoutPinsDisablesTheGridAndHidesThePin) {
    TAOutPort empty;
    edit.SetPortliste({&empty});
    EXPECT_FALSE(edit.GridEnabled());
    // Only the header row is left. A port without pins is still the current port, unlike the empty
    // list further down, which gives index -1.
    EXPECT_EQ(edit.RowCount(), 1);
    EXPECT_FALSE(edit.GroupVisible());
    EXPECT_FALSE(edit.ConfigureEnabled());
    EXPECT_EQ(edit.CurrentRow(), -1);
    EXPECT_EQ(edit.ShownPin(), nullptr);
    edit.ConfigurePin();  // nothing to configure
    edit.SetPortliste({});
    EXPECT_EQ(edit.PortIndex(), -1);
    EXPECT_EQ(edit.CurrentPort(), nullptr);
}

TEST_F(PinEditTest, CommentsAreTakenBackOnClicksAndOnClosing) {
    edit.SetPortliste(Ports());
    // Row 2 is pin 1. The text stays in the grid until the click on row 3 stores it.
    edit.SetCell(1, 2, "Pumpe");
    edit.SetCell(0, 3, "XX");  // the label column is not taken back
    edit.GridClick(3);
    EXPECT_EQ(driver.Out().Pins[1]->Description, "Pumpe");
    EXPECT_EQ(driver.Out().Pins[2]->Label, "DO2");
    EXPECT_EQ(edit.GroupCaption(), "Bit 2 [DO2]");
    EXPECT_EQ(edit.CurrentRow(), 3);

    edit.SetCell(1, 1, "Ventil");
    edit.PortListClick(1);  // the port it leaves keeps the comment
    EXPECT_EQ(driver.Out().Pins[0]->Description, "Ventil");
    edit.SetCell(1, 4, "Druck");
    // Closing stores the port shown at that moment, here the inputs: row 4 is pin 3.
    edit.DialogClosing();
    EXPECT_EQ(driver.In().Pins[3]->Description, "Druck");

    // Showing the dialog stores the shown port's comments and goes back to the first port.
    edit.SetCell(1, 1, "Temperatur");
    // The order matters: the inputs' text is stored first, then port 0 is shown, then the callback
    // runs. What the callback types into row 8 is stored at the end, into pin 7 of the outputs.
    edit.RunDialog([&] {
        EXPECT_EQ(edit.PortIndex(), 0);
        edit.SetCell(1, 8, "Alarm");
    });
    EXPECT_EQ(driver.In().Pins[0]->Description, "Temperatur");
    EXPECT_EQ(driver.Out().Pins[7]->Description, "Alarm");

    // Out-of-range rows are ignored.
    edit.SetCell(1, 99, "x");
    edit.GridClick(99);
    // Row 0 is the header and has no pin, so a click on it selects nothing.
    edit.GridClick(0);
    edit.PortListClick(5);
    EXPECT_EQ(edit.PortIndex(), 0);
}

TEST_F(PinEditTest, RangeDialog) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    edit.SetPortliste(Ports());
    edit.PortListClick(1);
    TPin& pin = *driver.In().Pins[0];

    struct Case {
        const char* low;
        const char* high;
        long double min, max;
    };
    // One bad text replaces both limits: "1" with an empty upper text gives 0 .. 5, not 1 .. 5. A
    // comma counts as the decimal point, blanks around the number are dropped and exponents are
    // read, so " 2.5e1 " is 25. A number too large for the type counts as no number.
    const Case cases[] = {
        {"abc", "3", 0.0L, 5.0L},   // either text not a number: 0 .. 5
        {"1", "", 0.0L, 5.0L},
        {"-1,5", " 2.5e1 ", -1.5L, 25.0L},
        {"+.5", "7.", 0.5L, 7.0L},
        {"1e", "2", 0.0L, 5.0L},
        {"inf", "2", 0.0L, 5.0L},
        {"1e9999", "2", 0.0L, 5.0L},
        {"3", "3", 3.0L, 3.0L},     // zero width is allowed here; the raw scale copes with it
    };
    for (const Case& c : cases) {
        presenter.script = [&](TPropDialog& dialog) {
            EXPECT_EQ(dialog.Caption.toStdString(), "Kanal 0");
            EXPECT_FALSE(dialog.PinBtnVisible);
            EXPECT_EQ(dialog.HelpContext, 0);
            auto* row = static_cast<TRangeProp*>(FindRow(dialog.Page(), "Bereich [min/max]"));
            EXPECT_NE(row, nullptr);
            if (row == nullptr) return 2;
            row->RangeEditor().SetLow(c.low);
            row->RangeEditor().SetHigh(c.high);
            return 1;
        };
        edit.ConfigurePin();
        // Exact comparison works because limits such as -1.5, 0.5 and 25 have exact binary forms.
        EXPECT_EQ(pin.RangeMin, c.min) << c.low << " / " << c.high;
        EXPECT_EQ(pin.RangeMax, c.max) << c.low << " / " << c.high;
    }

    pin.RangeMin = -2.5L;
    pin.RangeMax = 12.0L;
    presenter.script = [&](TPropDialog& dialog) {
        auto* row = static_cast<TRangeProp*>(FindRow(dialog.Page(), "Bereich [min/max]"));
        // The edit fields show the shortest text, "-2.5" and "12", while the range text in the
        // window has three decimals.
        EXPECT_EQ(row->RangeEditor().Low(), "-2.5");
        EXPECT_EQ(row->RangeEditor().High(), "12");
        row->RangeEditor().SetLow("1");
        return 2;  // cancelled: unchanged
    };
    edit.ConfigurePin();
    EXPECT_EQ(pin.RangeMin, -2.5L);
    edit.ShowPin(&pin);
    EXPECT_EQ(edit.RangeText(), "-2.500 ... 12.000 (Eingang)");
}

TEST_F(PinEditTest, DirectionDialogForDirectionSelectablePins) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    TPin& pin = *driver.In().Pins[2];
    // A pin with selectable direction gets the direction row in place of the range row, so the
    // script expects no range row at all.
    pin.DirectionSelectable = 1;
    edit.SetPortliste(Ports());
    edit.PortListClick(1);
    // Row 3 is pin 2, the one made selectable above.
    edit.GridClick(3);
    presenter.script = [&](TPropDialog& dialog) {
        EXPECT_EQ(FindRow(dialog.Page(), "Bereich [min/max]"), nullptr);
        auto* row = static_cast<TComboProp*>(FindRow(dialog.Page(), "Richtung"));
        EXPECT_NE(row, nullptr);
        if (row == nullptr) return 2;
        EXPECT_EQ(row->ComboEditor().Items(), (std::vector<std::string>{"Eingang", "Ausgang"}));
        EXPECT_EQ(row->ComboEditor().ComboWidth(), 200);
        EXPECT_EQ(row->ComboEditor().ItemIndex(), 0);
        // The list index is the direction value itself: 0 is "Eingang", 1 is "Ausgang".
        row->ComboEditor().UserSelect(1);
        return 1;
    };
    edit.ConfigurePin();
    EXPECT_EQ(pin.Direction, 1);
    EXPECT_EQ(edit.RangeText(), "0.000 ... 10.000 (Ausgang)");
    EXPECT_EQ(pin.RangeMin, 0.0L);
}

TEST_F(PinEditTest, ADriversPinSettingsHandlerReplacesTheOwnDialogs) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    edit.SetPortliste(Ports());
    edit.PortListClick(1);
    std::vector<std::string> calls;
    edit.OnPinSettings = [&](TPin& pin) { calls.push_back("settings " + pin.Label); };
    edit.OnAfterChange = [&] {
        calls.push_back("after");
        edit.InfoLine = "10 Volt";
    };
    edit.ConfigurePin();
    // The handler gets the shown pin, and the after-change call follows it, so an info line set
    // there already reflects the new settings.
    EXPECT_EQ(calls, (std::vector<std::string>{"settings AI0", "after"}));
    EXPECT_EQ(presenter.shown, 0);
    EXPECT_EQ(edit.InfoLine, "10 Volt");
    // The info line belongs to its pin: showing it again keeps it, another pin clears it.
    edit.ShowPin(edit.ShownPin());
    EXPECT_EQ(edit.InfoLine, "10 Volt");
    edit.GridClick(2);
    EXPECT_EQ(edit.InfoLine, "");
    // The handlers hold references to the local list of calls, while the editor is a fixture
    // member and lives longer.
    edit.ClearHandlers();
    EXPECT_FALSE(edit.OnPinSettings);
    EXPECT_FALSE(edit.OnAfterChange);
}

TEST_F(PinEditTest, LetsGoOfPortsThatAreFreed) {
    auto other = std::make_unique<TTestDriver>();
    // This is the shared editor, not the fixture's own; its state carries over from call to call.
    PinEdit().SetPortliste(other->PortPointers());
    PinEdit().GridClick(2);
    other.reset();
    EXPECT_TRUE(PinEdit().Portliste().empty());
    EXPECT_EQ(PinEdit().ShownPin(), nullptr);

    // A pin that left its port is no longer the shown pin.
    edit.SetPortliste(Ports());
    // Erasing the entry destroys the shown pin, DO0, and moves the others down by one, while the
    // grid keeps its eight pin rows.
    driver.Out().Pins.erase(driver.Out().Pins.begin());
    EXPECT_EQ(edit.ShownPin(), nullptr);
    edit.ConfigurePin();
    edit.StoreDescriptions();  // 8 rows, 7 pins: stays within both
    EXPECT_EQ(driver.Out().Pins[0]->Description, "Bit 0");  // row 1's text went to the new first pin
}

TEST_F(PinEditTest, NumberTexts) {
    // Twelve significant digits, then at least three decimals: 1234567890.1234 keeps two decimals
    // and is padded to .120. 1e13 has fourteen digits before the point and changes to exponent
    // form.
    const std::pair<long double, const char*> fixed[] = {
        {0.0L, "0.000"}, {5.0L, "5.000"}, {-1.5L, "-1.500"}, {1234567890.1234L, "1234567890.120"},
        {1e13L, "1.00000000000E+13"}};
    for (auto [value, text] : fixed) EXPECT_EQ(PinRangeNumberText(value), text) << double(value);
    long double v = 0;
    EXPECT_TRUE(ParsePinRangeNumber("-0,25", v));
    EXPECT_EQ(v, -0.25L);
    // The whole text has to be one decimal number: a second separator, a blank inside, a
    // hexadecimal prefix or an exponent without digits makes it fail.
    for (const char* bad : {"", " ", "-", ".", "1..2", "1,2,3", "0x10", "1 2", "nan", "e5", "1e+"}) {
        EXPECT_FALSE(ParsePinRangeNumber(bad, v)) << bad;
    }
}

}  // namespace
}  // namespace nemrix::hwtest
