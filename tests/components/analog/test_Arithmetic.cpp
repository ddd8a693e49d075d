/*
 * Calculates adders, subtracters, multipliers and dividers without a board: input pins are wired
 * straight to a pin source, Calculate runs once and the output pin is read back. Results are
 * compared exactly in long double, since the operands are either exact in binary or go through the
 * same operations in the expected expression. The remaining tests cover what surrounds the
 * arithmetic: registration and type names per language, open and inverted pins, division by zero,
 * the output around a run, and the dialog that changes the number of inputs.
 */
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cfloat>
#include <functional>
#include <memory>
#include <new>

#include "common/TestSupport.h"
#include "components/ComponentFixture.h"
#include "components/analog/BT_Addition.h"
#include "components/analog/BT_Division.h"
#include "components/analog/BT_Multiplikation.h"
#include "components/analog/BT_Subtraktion.h"
#include "components/analog/RegisterAnalog.h"
#include "core/model/ClassRegistry.h"
#include "core/text/Translator.h"

using namespace nemrix;
using namespace nemrix::test;

namespace {

// Output of a fresh component of class T with the given input values (nullopt-free: every value
// is connected).
template <class T>
long double Compute(std::initializer_list<long double> values) {
    // The input count is set before Drive so that there is a pin for each value. The source is
    // held in a local because its pins must still exist when Calculate reads them.
    auto c = NewObject<T>();
    c->SetInputCount(static_cast<int>(values.size()));
    auto source = Drive(*c, values);
    c->Calculate();
    return Out(*c);
}

// A pin in a page that cannot be read: touching it ends the test process with a fault.
class TUnreadablePin {
public:
    TUnreadablePin() {
        // Protection works on whole pages, so the pin gets a page of its own. It is built and
        // given its value while the page is still writable; after mprotect even a read faults.
        size_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        page_ = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        pin_ = new (page_) TBauteilPin();
        pin_->Value = 1.0L;
        mprotect(page_, size_, PROT_NONE);
    }
    ~TUnreadablePin() {
        // Access has to come back first, because the pin's destructor runs on memory inside the
        // page. Placement new has no matching delete, hence the explicit destructor call before
        // the page is unmapped.
        mprotect(page_, size_, PROT_READ | PROT_WRITE);
        pin_->~TBauteilPin();
        munmap(page_, size_);
    }
    TBauteilPin* Pin() { return pin_; }

private:
    std::size_t size_;
    void* page_;
    TBauteilPin* pin_;
};

}  // namespace

TEST(Arithmetic, ClassesAreRegisteredWithTheirIdentity) {
    test::ScopedLanguage guard;
    RegisterAnalogComponents();
    struct Info { const char* cls; const char* tag; const char* names[3]; int help; };
    const Info infos[] = {
        {"TBTAdd", "ADD", {"Addierer", "Addition", "Addition"}, 18465},
        {"TBTSub", "SUB", {"Subtrahierer", "Subtraction", "Soustraction"}, 18470},
        {"TBTMul", "MUL", {"Multiplizierer", "Multiplication", "Multiplication"}, 18475},
        {"TBTDiv", "DIV", {"Dividierer", "Division", "Division"}, 18480},
    };
    for (const Info& info : infos) {
        SCOPED_TRACE(info.cls);
        std::unique_ptr<TBauteil> object = CreateBoardObject(info.cls);
        auto* c = dynamic_cast<TGrundBT*>(object.get());
        // An ASSERT, since the lines below dereference the cast result.
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->TypeTag, info.tag);
        EXPECT_EQ(c->HelpContext, info.help);
        EXPECT_TRUE(c->HasDialog);
        EXPECT_TRUE(c->ElementClassName.empty());
        ASSERT_EQ(c->InputCount, 2);
        ASSERT_EQ(c->OutputCount, 1);
        EXPECT_EQ(c->Inputs[0]->PinLabel, "E0");
        EXPECT_EQ(c->Inputs[1]->PinLabel, "E1");
        EXPECT_EQ(c->Outputs[0]->PinLabel, "A");
        for (int lang = 0; lang < 3; ++lang) {
            SetLanguageIndex(lang);
            EXPECT_EQ(c->GetTypeName(), info.names[lang]);
        }
        // Any other language index falls back to German, as every text of the program does.
        SetLanguageIndex(7);
        EXPECT_EQ(c->GetTypeName(), info.names[0]);
        SetLanguageIndex(0);
        EXPECT_EQ(RecordOf(*c), RecordOf(*c, true));  // nothing beyond the base record
    }
}

TEST(Arithmetic, Results) {
    EXPECT_EQ(Compute<TBTAdd>({1.5L, 2.25L, -4.0L}), -0.25L);
    // 1 - 2 - 3: the first input is the start value and the later ones are subtracted from it.
    EXPECT_EQ(Compute<TBTSub>({1, 2, 3}), -4.0L);
    EXPECT_EQ(Compute<TBTMul>({2, -3, 0.5L}), -3.0L);
    // 8 / 2 / 2 is 4 / 2 = 2; grouping from the right would give 8 / (2 / 2) = 8.
    EXPECT_EQ(Compute<TBTDiv>({8, 2, 2}), 2.0L);  // left to right
    EXPECT_EQ(Compute<TBTDiv>({1, 3}), 1.0L / 3.0L);
    // Extended precision throughout: 1 + 1e-19 is not 1 in 80 bits (it would be in 64).
    EXPECT_NE(Compute<TBTAdd>({1.0L, 1e-19L}), 1.0L);
    EXPECT_GT(Compute<TBTMul>({1e300L, 1e300L}), 1e599L);  // beyond the double range
}

TEST(Arithmetic, UnconnectedAndInvertedInputs) {
    auto add = NewObject<TBTAdd>();
    add->Calculate();
    EXPECT_EQ(Out(*add), 0.0L);

    auto mul = NewObject<TBTMul>();
    {
        TPinSource source;
        source.Set(0, 7);
        Connect(*mul, 0, source.Pin(0));  // input 1 unconnected reads 0
        mul->Calculate();
        EXPECT_EQ(Out(*mul), 0.0L);
    }

    // An adder with 2 and 3, input 1 inverted: -1.
    auto add2 = NewObject<TBTAdd>();
    auto source = Drive(*add2, {2, 3});
    add2->Inputs[1]->Inverted = true;
    add2->Calculate();
    EXPECT_EQ(Out(*add2), -1.0L);

    // An inverted output drives the negated value.
    add2->Outputs[0]->Inverted = true;
    add2->Calculate();
    EXPECT_EQ(Out(*add2), 1.0L);
}

TEST(Arithmetic, DivisionByZeroGivesPlus1e12) {
    EXPECT_EQ(Compute<TBTDiv>({-6, 0}), 1e12L);  // positive whatever the dividend's sign
    EXPECT_EQ(Compute<TBTDiv>({0, 0}), 1e12L);

    auto div = NewObject<TBTDiv>();
    {
        TPinSource source;
        source.Set(0, 5);
        Connect(*div, 0, source.Pin(0));  // input 1 unconnected reads 0
        div->Calculate();
        EXPECT_EQ(Out(*div), 1e12L);
    }

    // 6 / 3 / 0 / 5: 1e12, and input 3 is never read (its driver cannot be read at all).
    auto div4 = NewObject<TBTDiv>();
    // 6 / 3 gives 2, then the 0 at input 2 ends the calculation with 1e12. Carrying on would
    // divide that by 5 and give 2e11.
    div4->SetInputCount(4);
    TPinSource source(3);
    source.Set(0, 6);
    source.Set(1, 3);
    source.Set(2, 0);
    for (int i = 0; i < 3; ++i) Connect(*div4, i, source.Pin(i));
    TUnreadablePin unreadable;
    // The page is already locked here, so connecting must not read the driver either.
    Connect(*div4, 3, unreadable.Pin());
    div4->Calculate();
    EXPECT_EQ(Out(*div4), 1e12L);
    // Locals are destroyed in reverse order, so the unreadable pin goes before div4; the input is
    // disconnected to leave no pointer into the unmapped page.
    Connect(*div4, 3, nullptr);
}

TEST(Arithmetic, OutputIsZeroFromStartToFirstStepAndAfterStop) {
    auto sub = NewObject<TBTSub>();
    auto source = Drive(*sub, {9, 1});
    // A value that 9 - 1 cannot give, so the 0 after SimStart must have been written by SimStart.
    sub->Outputs[0]->Value = 42;
    sub->SimStart();
    EXPECT_EQ(Out(*sub), 0.0L);
    sub->Calculate();
    EXPECT_EQ(Out(*sub), 8.0L);
    sub->SimStop();
    EXPECT_EQ(Out(*sub), 0.0L);
}

TEST(Arithmetic, InputCountDialog) {
    test::ScopedLanguage guard;
    BuildTranslationTable();
    SetLanguageIndex(2);
    TScriptedPresenter presenter;
    auto add = NewObject<TBTAdd>();
    add->SetInputCount(5);
    ASSERT_EQ(add->Inputs[4]->PinLabel, "E4");

    // The literal is split because a hex escape takes all hex digits that follow it: the "e" of
    // "es" would become part of \xE9.
    const std::string caption = "Entr\xE9" "es";
    presenter.Edit = [&](TPropDialog& dialog) {
        auto* row = TScriptedPresenter::Row<TComboProp>(dialog, caption);
        ASSERT_NE(row, nullptr);
        // The list starts at two inputs, so index 3 stands for 5 inputs and index 1 for 3. This
        // check runs in both dialog calls: after the first one, ended with result 2, the count
        // must still be 5.
        EXPECT_EQ(row->ComboEditor().ItemIndex(), 3);
        row->ComboEditor().UserSelect(1);
    };
    presenter.Result = 2;
    EXPECT_EQ(add->EditProperties(), 2);
    EXPECT_EQ(presenter.Caption, QString("Addition"));
    EXPECT_EQ(presenter.HelpContext, 18465);
    EXPECT_EQ(add->InputCount, 5);

    presenter.Result = 1;
    EXPECT_EQ(add->EditProperties(), 1);
    ASSERT_EQ(add->InputCount, 3);
    EXPECT_EQ(add->Inputs[0]->PinLabel, "E0");
    EXPECT_EQ(add->Inputs[1]->PinLabel, "E1");
    EXPECT_EQ(add->Inputs[2]->PinLabel, "E2");
    EXPECT_EQ(add->Outputs[0]->PinLabel, "A");
}
