// The text-input and text-display components against a test element that offers the operations
// they use: when the output follows the element, and when the element is written.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "components/digital/BT_String_Display.h"
#include "components/digital/BT_String_Edit.h"
#include "components/digital/RegisterDigital.h"
#include "core/model/ClassRegistry.h"
#include "frontpanel/elements/ElementOps.h"
#include "frontpanel/ui/FP_Element.h"

namespace nemrix {
namespace {

using test::CircuitHarness;
using test::TTestSource;

// An element with a text value and a shown text, counting what the components do to it.
class TTestTextElement : public TFP_Element, public TStrEditOps, public TNumDisplayOps {
public:
    std::string EditText;  // what the operator typed
    std::string Value;     // the element's text value
    std::string Shown;
    int Applies = 0;
    int Writes = 0;
    // Set by the component through SetOnSetWert. A test calls it directly to fire the element's
    // event without ApplyText.
    std::function<void()> Handler;

    void SetOnSetWert(std::function<void()> handler) override { Handler = std::move(handler); }
    // The value is taken over before the event fires, because the handler's side reads it from the
    // element; the other way round the output would get the text before this one.
    void ApplyText() override {
        ++Applies;
        Value = EditText;
        if (Handler) Handler();
    }
    const std::string& TextValue() const override { return Value; }
    const std::string& NDUserText() const override { return Shown; }
    // Counts a call even when the text is the same, so a needless rewrite by the display shows up
    // in Writes.
    void SetNDUserText(const std::string& text) override {
        ++Writes;
        Shown = text;
    }
    bool FormatUnformatted() const override { return true; }
    double NDValue() const override { return 0; }
    void SetNDValue(double) override {}
    const std::string& NumberText() const override { return Shown; }
};

// Installs the global way from an element to its operations and takes it out again at scope end.
// The tests declare it first, so it outlives the element and the harness.
struct ElementConversion {
    ElementConversion() {
        // The cast goes sideways, from the element base to the operations base of the same object,
        // and gives null for an element that offers none.
        SetElementOpsResolver([](TFP_Element* e) -> TElementOps* { return dynamic_cast<TElementOps*>(e); });
    }
    ~ElementConversion() { SetElementOpsResolver(nullptr); }
};

TEST(TextFrontComponents, ClassesTagsAndElements) {
    test::ScopedLanguage language(2);
    RegisterDigitalComponents();
    struct Row {
        const char* cls;
        const char* tag;
        const char* name;
        const char* element;
        int help;
        int inputs, outputs;
    };
    // The literal is split after \xE9 because a hex escape takes all hex digits that follow;
    // written together, the "e" would become part of the character's number.
    for (const Row& row : {Row{"TBTStrEdit", "$EDT", "$Entr\xE9" "e", "TFP_Str_Edit", 18180, 0, 1},
                           Row{"TBTStrDisplay", "$DSP", "$Afficheur", "TTDisplay", 18042, 1, 0}}) {
        SCOPED_TRACE(row.cls);
        std::unique_ptr<TBauteil> object = CreateBoardObject(row.cls);
        auto* c = dynamic_cast<TBTFront*>(object.get());
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->TypeTag, row.tag);
        EXPECT_EQ(c->GetTypeName(), row.name);
        EXPECT_EQ(c->ElementClassName, row.element);
        EXPECT_EQ(c->HelpContext, row.help);
        EXPECT_FALSE(c->HasDialog);
        ASSERT_EQ(static_cast<int>(c->Inputs.size()), row.inputs);
        ASSERT_EQ(static_cast<int>(c->Outputs.size()), row.outputs);
        for (const auto& pin : c->Inputs) EXPECT_EQ(pin->PinLabel, "$");
        for (const auto& pin : c->Outputs) EXPECT_EQ(pin->PinLabel, "$");
    }
}

// Follows a text from the element to the output pin: the run start applies what was typed, and
// from then on the element's event carries a new value over.
TEST(TextFrontComponents, EditOutputFollowsTheElement) {
    ElementConversion conversion;
    TTestTextElement element;
    element.EditText = "first";
    CircuitHarness h;
    auto& edit = h.Add<TBTStrEdit>();
    // Attached before the start, since the start is what applies the typed text once.
    edit.SetFrontElement(&element);
    h.Start();
    EXPECT_EQ(element.Applies, 1);
    EXPECT_EQ(CircuitHarness::OutText(edit, 0), "first");
    // Typing alone changes nothing; the element firing its event does.
    element.EditText = "second";
    h.Step(3);
    EXPECT_EQ(CircuitHarness::OutText(edit, 0), "first");
    // Sets the value and fires the event by hand. The output is checked before the next step,
    // which shows that the event alone updates it.
    element.Value = "second";
    element.Handler();
    EXPECT_EQ(CircuitHarness::OutText(edit, 0), "second");
    h.Step();
    EXPECT_EQ(CircuitHarness::OutText(edit, 0), "second");
    // The element is a local of the test that the component merely points to, so the link is cut
    // while both still exist.
    edit.SetFrontElement(nullptr);
}

TEST(TextFrontComponents, DisplayWritesOnlyChanges) {
    ElementConversion conversion;
    TTestTextElement element;
    CircuitHarness h;
    auto& source = h.Add<TTestSource>();
    auto& display = h.Add<TBTStrDisplay>();
    display.SetFrontElement(&element);
    h.Connect(source, 0, display, 0);
    source.SetText(0, "hello");
    h.Start();
    // The source already holds "hello", yet the start shows a placeholder; the input's text
    // arrives with the steps.
    EXPECT_EQ(element.Shown, "$String");
    // A baseline, so the test does not depend on how many writes the start itself makes.
    const int atStart = element.Writes;
    h.Step(3);
    EXPECT_EQ(element.Shown, "hello");
    // Three steps with the same text make one write; a display that wrote in each step would have
    // added three.
    EXPECT_EQ(element.Writes, atStart + 1);
    source.SetText(0, "world");
    h.Step(2);
    EXPECT_EQ(element.Shown, "world");
    EXPECT_EQ(element.Writes, atStart + 2);
    display.SetFrontElement(nullptr);
}

// The resolver is installed but no element is attached, so both components must get through start
// and step with none, and the edit's output stays empty.
TEST(TextFrontComponents, WithoutAnElementNothingHappens) {
    ElementConversion conversion;
    CircuitHarness h;
    auto& edit = h.Add<TBTStrEdit>();
    auto& display = h.Add<TBTStrDisplay>();
    h.Start();
    h.Step();
    EXPECT_EQ(CircuitHarness::OutText(edit, 0), "");
    (void)display;
}

}  // namespace
}  // namespace nemrix
