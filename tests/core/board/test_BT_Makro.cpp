/*
 * Drives macros and macro pins through naming, renaming, duplicating, deleting, streaming and
 * painting, and checks how pins on an inner board shape the outer component. The fixture registers
 * the component classes and offers one board with recording hooks. A helper scripts the shared
 * property dialog, so a test can confirm an edit or cancel it. The pin tests share one mapping:
 * the count of inner pins is rounded up to an even total, the first half of the numbers stand for
 * inputs and the rest for outputs. Language is global state, so it is set before a test and put
 * back afterwards.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "core/board/BoardTestSupport.h"
#include "core/text/Translator.h"

using namespace nemrix;
using namespace nemrix::test;

namespace {

class MacroFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Reading a block finds classes by the name in the stream, so they must be registered
        // before a test reads one.
        RegisterBoardTestClasses();
        BuildTranslationTable();
        SetLanguageIndex(0);
    }
    // Runs even when an ASSERT leaves a test early, so a language switched there does not reach
    // the next test.
    void TearDown() override { SetLanguageIndex(0); }
    // Declared before the board, which holds a pointer to it: members are destroyed in reverse
    // order, so the hooks outlive the board.
    TRecordingHooks hooks;
    TPlatine board{&hooks};
    TScriptPresenter presenter;
};

// Sets the edit row of the shared dialog to the text and confirms.
std::function<int(TPropDialog&)> Confirm(const QString& text) {
    // Captures the text by value because the script runs later, inside EditProperties. Row 0 must
    // be an edit row, as the cast is unchecked. Returning 1 confirms the dialog; the cancel
    // scripts below return 2.
    return [text](TPropDialog& d) {
        static_cast<TEditProp*>(d.Page().Rows().at(0))->EditEditor().SetText(text);
        return 1;
    };
}

}  // namespace

TEST_F(MacroFixture, PinTotalFollowsTheMacroPins) {
    auto macro = NewObject<TMakro>();
    EXPECT_EQ(macro->TypeTag, "MCR");
    EXPECT_EQ(macro->HelpContext, 13010);
    EXPECT_EQ(macro->InputCount, 1);
    EXPECT_EQ(macro->OutputCount, 1);

    struct Case {
        int pins, total, inputs, outputs;
    };
    // Odd counts round up and the total is split in half: 3 pins give a total of 4, so 2 inputs
    // and 2 outputs.
    for (const Case c : {Case{0, 0, 0, 0}, Case{1, 2, 1, 1}, Case{2, 2, 1, 1}, Case{3, 4, 2, 2}, Case{4, 4, 2, 2}}) {
        macro->SetPinTotal(c.pins);
        EXPECT_EQ(macro->PinTotal, c.total);
        EXPECT_EQ(macro->InputCount, c.inputs);
        EXPECT_EQ(macro->OutputCount, c.outputs);
    }

    // Three macro pins: 1 and 2 stand for the inputs, 3 for the first output; the second output
    // has no macro pin inside.
    macro->SetPinTotal(3);
    // With a total of 4, labels 1 and 2 go to the inputs and 3 to Outputs[0]. Number 5 lies past
    // the total and must leave the labels alone. Number 4 is not set, so Outputs[1] keeps its
    // default "A1".
    macro->SetMacroPinLabel(1, "A");
    macro->SetMacroPinLabel(2, "B");
    macro->SetMacroPinLabel(3, "CLOCK_INPUT");
    macro->SetMacroPinLabel(5, "none");
    EXPECT_EQ(macro->Inputs[0]->PinLabel, "A");
    EXPECT_EQ(macro->Inputs[1]->PinLabel, "B");
    EXPECT_EQ(macro->Outputs[0]->PinLabel, "CLOCK_INPU");  // at most 10 characters
    EXPECT_EQ(macro->Outputs[1]->PinLabel, "A1");
}

TEST_F(MacroFixture, TypeNameCaptionAndHint) {
    auto macro = NewObject<TMakro>();
    EXPECT_EQ(macro->GetTypeName(), "Makro");
    EXPECT_EQ(macro->Caption, "Makro");
    // GetTypeName follows the language at each call, while the caption is checked on a macro
    // created after the switch.
    SetLanguageIndex(1);
    EXPECT_EQ(macro->GetTypeName(), "Macro");
    EXPECT_EQ(NewObject<TMakro>()->Caption, "Macro");
    SetLanguageIndex(2);
    EXPECT_EQ(macro->GetTypeName(), "Macro");
    SetLanguageIndex(0);
    // A macro name takes the place of the translated type name, both in GetTypeName and in the two
    // lines of the hint.
    macro->MacroName = "Regler";
    macro->SetNumber(3);
    EXPECT_EQ(macro->GetTypeName(), "Regler");
    EXPECT_EQ(macro->GetHintText(), "Regler 3\rRegler");

    auto pin = NewObject<TBTPin>();
    EXPECT_EQ(pin->GetTypeName(), "Pin (Makros)");
    EXPECT_EQ(pin->TypeTag, "Pin");
    EXPECT_EQ(pin->HelpContext, 18520);
    ASSERT_EQ(pin->Inputs.size(), 1u);
    EXPECT_TRUE(pin->Outputs.empty());
    EXPECT_EQ(pin->Inputs[0]->PinLabel, "");
    pin->SetNumber(2);
    pin->PinName = "CLK";
    EXPECT_EQ(pin->GetHintText(), "Pin 2\rPin (Makros)\rCLK");
    SetLanguageIndex(1);
    EXPECT_EQ(pin->GetTypeName(), "Macro pin");
    SetLanguageIndex(2);
    EXPECT_EQ(pin->GetTypeName(), "Broche macro");
}

TEST_F(MacroFixture, RenamingAMacroPinRelabelsTheOuterPin) {
    TMakro* macro = PlaceMacro(board, "M", {"A", "B", "C"});
    ASSERT_EQ(macro->PinTotal, 4);
    TBTPin* third = macro->InnerBoard()->FindMacroPin(3);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(macro->Outputs[0]->PinLabel, "C");

    TPresenterScope scope(presenter);
    presenter.script = Confirm("CLKOUT7");
    // The new name must reach the outer macro without a further call from the test. Inner pin 3 is
    // the first output, as the total is 4.
    EXPECT_EQ(third->EditProperties(), 1);
    EXPECT_EQ(third->PinName, "CLKOU");  // cut to 5
    EXPECT_EQ(macro->Outputs[0]->PinLabel, "CLKOU");

    presenter.script = [](TPropDialog& d) {
        EXPECT_EQ(d.Caption, "Pin (Makros)");
        EXPECT_EQ(d.HelpContext, 18520);
        EXPECT_EQ(d.Page().Rows().at(0)->Caption(), "Bezeichnung");
        return 2;
    };
    EXPECT_EQ(third->EditProperties(), 2);
    EXPECT_EQ(third->PinName, "CLKOU");
}

TEST_F(MacroFixture, MacroDialogEditsTheName) {
    auto macro = NewObject<TMakro>();
    int renamed = 0;
    // Counts callbacks, not real changes: the cancelled dialog below raises it to 2 although the
    // name stays the same.
    macro->OnNameChanged = [&renamed](TMakro*) { ++renamed; };
    TPresenterScope scope(presenter);
    // The 16 characters are cut to the first 10.
    presenter.script = Confirm("Temperaturregler");
    EXPECT_EQ(macro->EditProperties(), 1);
    EXPECT_EQ(macro->MacroName, "Temperatur");
    EXPECT_EQ(renamed, 1);
    presenter.script = [](TPropDialog& d) {
        EXPECT_EQ(d.Caption, "Temperatur");
        EXPECT_EQ(d.HelpContext, 13010);
        static_cast<TEditProp*>(d.Page().Rows().at(0))->EditEditor().SetText("X");
        return 2;
    };
    EXPECT_EQ(macro->EditProperties(), 2);
    EXPECT_EQ(macro->MacroName, "Temperatur");
    EXPECT_EQ(renamed, 2);
}

TEST_F(MacroFixture, PastingAndDeletingMacroPinsChangesThePinTotal) {
    TMakro* macro = PlaceMacro(board, "M", {"A", "B"});
    TPlatine& inner = *macro->InnerBoard();
    QBuffer clip;
    clip.open(QIODevice::ReadWrite);
    // Duplicate works through the clipboard stream, and PlaceMacro copied the outer board's, so
    // the inner board gets its own here.
    inner.ClipboardStream = &clip;
    inner.SelectObject(inner.FindMacroPin(2), true);
    inner.Duplicate();
    EXPECT_EQ(inner.CountMacroPins(), 3);
    EXPECT_EQ(macro->PinTotal, 4);
    // Three pins raise the total to 4, so pin 2 is now an input and Outputs[0] stands for pin 3,
    // the copy, which is also named B. No pin 4 exists, hence the empty label.
    EXPECT_EQ(macro->Outputs[0]->PinLabel, "B");
    EXPECT_EQ(macro->Outputs[1]->PinLabel, "");
    // The macro on the holding board got new pin stubs for its new pins.
    EXPECT_TRUE(macro->Outputs[1]->HasStub);

    inner.DeletingMacroPin = true;
    inner.RemoveObject(inner.FindMacroPin(3));
    inner.DeletingMacroPin = false;
    EXPECT_EQ(inner.CountMacroPins(), 2);
    EXPECT_EQ(macro->PinTotal, 2);
    // Back at a total of 2, Outputs[0] stands for pin 2 again, the original B.
    EXPECT_EQ(macro->Outputs[0]->PinLabel, "B");
}

TEST_F(MacroFixture, MacroRecordWithoutAPageOrBoardIsStillComplete) {
    auto macro = NewObject<TMakro>();
    macro->MacroName = "Leer";
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        TWriter writer(&buffer);
        // No FlushBuffer follows, so the record must be complete in bytes once the braces end the
        // writer and the buffer.
        macro->WriteToStream(&buffer, writer);
    }
    // Base record, name, then form -2 with a new page's values, an empty block, a design block.
    TBytes tail;
    tail.Str("Leer").Int(-2).Int(0).Bool(false).Int(0).Int(0).Int(60).Int(90).Int(0).Int(0).Int(0);
    // A search rather than a comparison, since the base record comes first and is not spelled out
    // here.
    EXPECT_TRUE(bytes.contains(tail.data));

    TBytes block;
    block.Int(1).Str("TMakro").Raw(bytes).Bool(false);
    ReadBlockFromMemory(board, block.data);
    TMakro* read = ObjectsOf<TMakro>(board).at(0);
    EXPECT_EQ(read->MacroName, "Leer");
    EXPECT_TRUE(read->InnerBoard()->Objects.empty());
    // The written macro had no inner board; the one read back must have one, empty and set as its
    // Board.
    EXPECT_EQ(read->Board, read->InnerBoard());
}

TEST_F(MacroFixture, TheNotchMarksTheTopOrWhenMirroredTheBottom) {
    auto macro = NewObject<TMakro>();
    macro->TypeTag.clear();  // no tag text over the body
    macro->X = 100;
    macro->Y = 100;
    macro->LayoutPins();
    ASSERT_EQ(macro->BodyRect, (TRect{100, 100, 200, 180}));
    auto paint = [&macro] {
        QImage image(300, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        macro->Paint(&painter);
        // A painter must not be active on an image that goes away, so it ends before the image is
        // returned.
        painter.end();
        return image;
    };
    QImage plain = paint();
    // Column 150 is the middle of the body. Row 107 is 7 pixels below the top edge at 100 and row
    // 172 is 8 above the bottom edge at 180, so mirroring must swap their colours.
    EXPECT_EQ(plain.pixel(150, 107), qRgb(255, 255, 255));  // inside the notch
    EXPECT_EQ(plain.pixel(150, 135), qRgb(0, 0, 0));
    EXPECT_EQ(plain.pixel(150, 172), qRgb(0, 0, 0));
    macro->SetMirrored(true);
    QImage mirrored = paint();
    EXPECT_EQ(mirrored.pixel(150, 107), qRgb(0, 0, 0));
    EXPECT_EQ(mirrored.pixel(150, 172), qRgb(255, 255, 255));
    // Outputs on the left when mirrored: A0's stub end lies left of the body.
    EXPECT_LT(macro->Outputs[0]->StubX, macro->BodyRect.Left);
}
