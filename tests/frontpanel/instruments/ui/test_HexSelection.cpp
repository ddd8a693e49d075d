// The hex selection: the selection list's choice on "$" and as an index or bits, the bit outputs
// following the list's items, the component's dialog and its run start.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "core/model/Props.h"
#include "frontpanel/elements/ElementTestSupport.h"
#include "frontpanel/elements/ui/FP_Auswahlliste.h"
#include "frontpanel/instruments/Bt_Auswahlliste.h"
#include "frontpanel/instruments/RegisterInstruments.h"
#include "frontpanel/instruments/ui/RegisterInstrumentElements.h"
#include "uikit/ui/KitComboBox.h"

namespace nemrix {
namespace {

using test::CircuitHarness;

std::vector<std::string> Items(int n) {
    std::vector<std::string> items;
    for (int i = 0; i < n; ++i) items.push_back("Item " + std::to_string(i));
    return items;
}

std::vector<std::string> Labels(const TIOBauteil& component) {
    std::vector<std::string> labels;
    for (const auto& pin : component.Outputs) labels.push_back(pin->PinLabel);
    return labels;
}

class HexSelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterInstrumentElements();
        RegisterInstrumentComponents();
        selection = &h.Add<TBTAuswahlliste>();
        element = std::make_unique<TAuswahlliste>();
        element->LinkedComponent = selection;
        selection->SetFrontElement(element.get());
    }
    // Changes the element's items through its dialog, as the operator does.
    void EditItems(const std::vector<std::string>& items) {
        elemtest::ScopedPresenter presenter([&](TPropDialog& d) {
            elemtest::FindRow<TMemoProp>(d, "Text")->MemoEditor().SetLines(items);
            return 1;
        });
        element->EditProperties();
    }
    bool High(int i) const { return CircuitHarness::Out(*selection, i) > 2.5L; }

    test::ScopedLanguage german{0};
    CircuitHarness h;
    TBTAuswahlliste* selection = nullptr;
    std::unique_ptr<TAuswahlliste> element;
};

TEST_F(HexSelectionTest, BitOutputsFollowTheItems) {
    struct Case {
        int items;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {0, {"$", "D1", "D0"}},
        {4, {"$", "D1", "D0"}},
        {5, {"$", "D2", "D1", "D0"}},
        {8, {"$", "D2", "D1", "D0"}},
        {9, {"$", "D3", "D2", "D1", "D0"}},
        {3, {"$", "D1", "D0"}},
    };
    // Five outputs at creation.
    EXPECT_EQ(Labels(*selection), (std::vector<std::string>{"$", "D3", "D2", "D1", "D0"}));
    for (const Case& c : cases) {
        // The element's dialog re-sizes the outputs at once.
        EditItems(Items(c.items));
        EXPECT_EQ(Labels(*selection), c.labels) << c.items;
    }
    // Analog mode keeps its two outputs whatever the items.
    selection->SetOutputCount(2);
    EXPECT_EQ(Labels(*selection), (std::vector<std::string>{"$", "Z"}));
    EditItems(Items(20));
    EXPECT_EQ(Labels(*selection), (std::vector<std::string>{"$", "Z"}));

    // During a run the outputs follow at once, and the next step drives each of them.
    selection->SetOutputCount(3);
    h.Start();
    SetRunningFlag(true);
    element->Select(1);
    h.Step();
    EditItems(Items(6));
    EXPECT_EQ(Labels(*selection), (std::vector<std::string>{"$", "D2", "D1", "D0"}));
    element->Select(5);
    h.Step();
    SetRunningFlag(false);
    EXPECT_TRUE(High(1));
    EXPECT_FALSE(High(2));
    EXPECT_TRUE(High(3));
    EXPECT_EQ(CircuitHarness::OutText(*selection, 0), "Item 5");
    h.Stop();
}

TEST_F(HexSelectionTest, TheChoiceAsTextAndBits) {
    EditItems(Items(4));
    element->Select(1);
    h.Start();
    // The run start: the whole list drops down, "$" shows the text; the first step drives all.
    EXPECT_EQ(element->DropDownCount(), 4);
    EXPECT_EQ(element->List().DropDownCount(), 4);
    EXPECT_EQ(CircuitHarness::OutText(*selection, 0), "Item 1");
    h.Step();
    EXPECT_FALSE(High(1));
    EXPECT_TRUE(High(2));
    element->Select(3);
    h.Step();
    EXPECT_TRUE(High(1));
    EXPECT_TRUE(High(2));
    EXPECT_EQ(CircuitHarness::OutText(*selection, 0), "Item 3");
    // The same choice again drives nothing new.
    selection->SetOutputBool(1, false);
    selection->SetOutputText(0, "x");
    h.Step();
    EXPECT_FALSE(High(1));
    EXPECT_EQ(CircuitHarness::OutText(*selection, 0), "x");
    // No choice sets every bit.
    element->Select(0);
    h.Step();
    EXPECT_FALSE(High(1));
    EXPECT_FALSE(High(2));
    element->Select(-1);
    h.Step();
    EXPECT_TRUE(High(1));
    EXPECT_TRUE(High(2));
    EXPECT_EQ(CircuitHarness::OutText(*selection, 0), "");
    h.Stop();

    // Analog: the index as a number.
    selection->SetOutputCount(2);
    element->Select(2);
    h.Start();
    h.Step();
    EXPECT_EQ(CircuitHarness::Out(*selection, 1), 2.0L);
    EXPECT_EQ(CircuitHarness::OutText(*selection, 0), "Item 2");
}

TEST_F(HexSelectionTest, FortyOutputsFromARecordDriveTheBitsAboveTheIndexBySign) {
    EditItems(Items(6));
    selection->SetOutputCount(40);  // as a stored record may hold them: "$" and 39 bits
    const int n = 40;
    element->Select(5);
    h.Start();
    h.Step();
    for (int bit = 0; bit < n - 1; ++bit) EXPECT_EQ(High(n - 1 - bit), bit == 0 || bit == 2) << bit;
    element->Select(-1);
    h.Step();
    for (int bit = 0; bit < n - 1; ++bit) EXPECT_TRUE(High(n - 1 - bit)) << bit;
    h.Stop();
}

TEST_F(HexSelectionTest, DialogChoosesTheMode) {
    EditItems(Items(5));
    struct Case {
        int mode;  // 0 digital, 1 analog
        int result;
        std::size_t outputs;
    };
    const Case cases[] = {{1, 2, 4}, {1, 1, 2}, {0, 1, 4}, {0, 1, 4}};
    for (const Case& c : cases) {
        elemtest::ScopedPresenter presenter([&](TPropDialog& d) {
            EXPECT_EQ(d.HelpContext, 18125);
            EXPECT_EQ(d.Caption, QStringLiteral("Auswahlliste hexadezimal"));
            auto* row = elemtest::FindRow<TComboProp>(d, "Ausgang");
            EXPECT_NE(row, nullptr);
            if (row == nullptr) return 2;
            EXPECT_EQ(row->ComboEditor().Items(), (std::vector<std::string>{"Digital", "Analog"}));
            EXPECT_EQ(row->ComboEditor().ItemIndex(), selection->AnalogMode() ? 1 : 0);
            row->ComboEditor().SetItemIndex(c.mode);
            return c.result;
        });
        EXPECT_EQ(selection->EditProperties(), c.result);
        EXPECT_EQ(selection->Outputs.size(), c.outputs);
    }
}

// "Digital" confirmed on a digital list leaves its bit outputs, also those a new component has
// before its list has items; "Analog" confirmed leaves the two outputs.
TEST_F(HexSelectionTest, TheModeConfirmedAsItStandsKeepsThePins) {
    const std::vector<std::string> fresh = Labels(*selection);
    ASSERT_EQ(fresh.size(), 5u);
    for (int mode : {0, 1, 1}) {
        elemtest::ScopedPresenter presenter([&](TPropDialog& d) {
            auto* row = elemtest::FindRow<TComboProp>(d, "Ausgang");
            EXPECT_NE(row, nullptr);
            if (row != nullptr) row->ComboEditor().SetItemIndex(mode);
            return 1;
        });
        EXPECT_EQ(selection->EditProperties(), 1);
        if (mode == 0) {
            EXPECT_EQ(Labels(*selection), fresh);
        }
        if (mode == 1) {
            EXPECT_EQ(Labels(*selection), (std::vector<std::string>{"$", "Z"}));
        }
    }
}

TEST(HexSelection, NamesAndTypeTag) {
    struct Case {
        int language;
        const char* name;
    };
    for (const Case& c : {Case{0, "Auswahlliste\rhexadezimal"}, Case{1, "HEX selection"}, Case{2, "S\xE9lection HEX"}}) {
        test::ScopedLanguage language(c.language);
        auto selection = NewObject<TBTAuswahlliste>();
        EXPECT_EQ(selection->GetTypeName(), c.name);
        EXPECT_EQ(selection->TypeTag, "LI");
        EXPECT_EQ(selection->ElementClassName, "TAuswahlliste");
        EXPECT_EQ(selection->HelpContext, 18125);
        EXPECT_TRUE(selection->HasDialog);
        EXPECT_TRUE(selection->Inputs.empty());
    }
}

}  // namespace
}  // namespace nemrix
