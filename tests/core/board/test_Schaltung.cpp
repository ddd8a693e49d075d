/*
 * Exercises a circuit board through its binary block format and its editing operations, mostly by
 * comparing bytes, labels and wire ends. The central path writes a board to memory or to a file,
 * reads the bytes into a second board and writes that one again; equal bytes mean nothing was
 * lost. Hand-built blocks cover older layouts, and cut or altered ones check that a failed read
 * leaves the board as it was. Later tests edit a board directly and look at numbering, selection,
 * dialogs, repainting and wires. Boards made by the fixture report to one recording object, so
 * counts taken from it are only meaningful relative to a point noted or cleared beforehand.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>
#include <algorithm>
#include <set>

#include "core/board/BoardTestSupport.h"
#include "core/board/DesignBlock.h"
#include "core/model/Globals.h"
#include "core/board/JumpDdeLinks.h"
#include "core/text/TextUtils.h"
#include "core/text/Translator.h"
#include "uikit/KitStartup.h"

using namespace nemrix;
using namespace nemrix::test;

namespace {

class BoardFixture : public ::testing::Test {
protected:
    // The texts compared below are German, such as "Testgatter" or "Klasse TNichtDa nicht
    // gefunden", so the language is fixed before a board exists. A failed ASSERT leaves SetUp
    // early with a null board; GoogleTest then skips the test body, so no test has to check the
    // pointer.
    void SetUp() override {
        RegisterBoardTestClasses();
        SetLanguageIndex(0);
        BuildTranslationTable();
        ASSERT_TRUE(dir.isValid());
        board = std::make_unique<TPlatine>(&hooks);
        // The board gets a plain pointer to the fixture's buffer. Boards from NewBoard get the
        // same one, so what one board copies another could paste.
        board->ClipboardStream = &clipboard;
        clipboard.open(QIODevice::ReadWrite);
    }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Gives a second, empty board for reading back. The caller owns it, and as a local of the test
    // body it is gone before the fixture's hooks and clipboard are.
    std::unique_ptr<TPlatine> NewBoard() {
        auto b = std::make_unique<TPlatine>(&hooks);
        b->ClipboardStream = &clipboard;
        return b;
    }

    // The board of the round-trip tests: two components, three wires, a text label and a macro
    // with two macro pins (and a gate and a wire inside).
    void BuildSampleBoard(TPlatine& b) {
        // The values set here differ from the defaults the other tests show: brightness 7 against
        // 3, print scale 0.75 against 0.5, printer 2 against -1, element number 2 against 1. A
        // field dropped on the way would therefore come back visibly wrong instead of matching by
        // luck.
        auto* gate = PlaceComponent<TBoardTestGate>(b, 300, 300);
        gate->Inputs[1]->Inverted = true;
        gate->SetCaption("Eingang");
        auto* lamp = PlaceComponent<TBoardTestLamp>(b, 800, 300);
        lamp->Brightness = 7;
        // A0 of the gate at (440, 360), E0 of the lamp at (760, 340).
        b.CreateSegment({440, 360}, {600, 360});
        b.CreateSegment({600, 360}, {600, 340});
        b.CreateSegment({600, 340}, {760, 340});
        auto text = NewObject<TText>();
        text->X = 100;
        text->Y = 600;
        // E4 is a single byte above the ASCII range, so the label also checks that such a
        // character passes through the block unchanged.
        text->LabelText = "Hallo \xE4";
        text->LabelFont.Style = TTextFont::kBold | TTextFont::kItalic;
        text->LabelFont.Color = 0x0000FF;
        b.AppendObject(std::move(text));
        TMakro* macro = PlaceMacro(b, "Filter", {"IN", "OUT"}, 1200, 300);
        TPlatine& inner = *macro->InnerBoard();
        PlaceComponent<TBoardTestGate>(inner, 600, 200);
        inner.CreateSegment({240, 240}, {560, 240});
        inner.CleanUpAll();
        auto* page = static_cast<TDesignModel*>(macro->MacroPage);
        page->SetBounds(16, 24, 200, 150);
        page->ElementNumber = 2;
        page->Transparent = true;
        page->FrontplattenNR = 1;
        page->Look.WebTitle = false;
        page->Look.HtmlHead = {"<b>"};
        b.Print.PrintHeadline = "Kopf";
        b.Print.PrintTextLines = {"Zeile 1", "Zeile 2"};
        // 0.75 has an exact binary value, which lets the read-back test compare the scale with
        // plain equality.
        b.Print.PrintScale = 0.75L;
        b.Print.PrinterIndex = 2;
        b.CleanUpAll();
    }

    QTemporaryDir dir;
    TRecordingHooks hooks;
    QBuffer clipboard;
    // Declared last on purpose: members are destroyed in reverse order, so the board goes first,
    // while the hooks and the clipboard it points to still exist. Moving it above them would leave
    // it with dangling pointers during its destruction.
    std::unique_ptr<TPlatine> board;
};

}  // namespace

// ---- the circuit block ---------------------------------------------------------------------------

TEST_F(BoardFixture, GoldenBytesOfASegmentAndATextLabel) {
    // Only EndDot is changed from its default, so the two Booleans closing the segment record
    // differ, 08 then 09, and a swap of the two would be noticed.
    TSegment* s = board->CreateSegment({440, 360}, {600, 360});
    s->EndDot = true;
    auto text = NewObject<TText>();
    text->X = 100;
    text->Y = 200;
    board->AppendObject(std::move(text));

    TBytes expected;
    // Each value starts with a type byte: 02 is a one-byte integer, 03 a two-byte one with the low
    // byte first, 08 false and 09 true. So 03b801 is 0x01B8 = 440, 036801 is 360 and 035802 is
    // 600.
    expected.Int(2).Str("TSegment").Hex("0200" "03b801" "036801" "035802" "036801" "08" "09");
    expected.Str("TText").Hex("0200");
    // The text label is stored as one raw record of 94 bytes, not as tagged values. Strings in it
    // have a length byte and a fixed room: the font name fills bytes 0 to 31, the label text bytes
    // 43 to 93. Starting from zeros means that unused room must be written as zeros too.
    QByteArray raw(94, '\0');
    raw[0] = 5;
    raw.replace(1, 5, "Arial");
    // The height is a 16-bit number, low byte first: E5 FF is 0xFFE5, which is -27. The casts are
    // there because these byte values do not fit a signed char.
    raw[32] = char(0xE5);  // height -27
    raw[33] = char(0xFF);
    raw[39] = 100;  // X
    raw[41] = char(200);  // Y
    raw[43] = 4;
    raw.replace(44, 4, "Text");
    expected.Raw(raw);
    // Taken before the print settings are appended, since a memory block ends with the last
    // object. The order of these two statements is what separates the two expectations.
    const QByteArray memory = expected.data;
    // File streams end with the print settings: origin, preview offset, size 120, scale 0.5,
    // empty headline, black and white, page centre, no background, printer -1, orientation 0, no
    // text lines.
    expected.Hex("0200" "0200" "0200" "0200" "0278" "05" "0000000000000080fe3f" "0600" "09" "09" "08" "02ff" "0200"
                 "0200");

    EXPECT_EQ(WriteBlockToMemory(*board).toHex(), memory.toHex());
    EXPECT_EQ(WriteBlockToFile(*board, Path("golden.bin")).toHex(), expected.data.toHex());
}

TEST_F(BoardFixture, FileAndMemoryBlocksReadBackAndRewriteIdentically) {
    BuildSampleBoard(*board);
    const QByteArray file = WriteBlockToFile(*board, Path("a.bin"));
    // Memory streams do not carry the page number of a macro page: the page keeps the one the
    // reader prepared (0 here).
    const QByteArray memoryWithPanel = WriteBlockToMemory(*board);
    // The number has to be 0 before the comparison block is taken: a board read from memory starts
    // with 0 and rewrites 0, so a block made with the sample's 1 could not be reproduced. That the
    // two blocks differ shows the number does influence the bytes.
    static_cast<TDesignModel*>(ObjectsOf<TMakro>(*board)[0]->MacroPage)->FrontplattenNR = 0;
    const QByteArray memory = WriteBlockToMemory(*board);
    EXPECT_NE(memoryWithPanel, memory);
    ASSERT_GT(file.size(), memory.size());

    auto fromFile = NewBoard();
    // The bytes are compared after a rewrite instead of field by field, so a field the writer
    // knows is covered without being named here. The individual checks further down catch what a
    // matching error in reader and writer would hide.
    ReadBlockFromFile(*fromFile, Path("b.bin"), file, 45);
    EXPECT_EQ(WriteBlockToFile(*fromFile, Path("c.bin")).toHex(), file.toHex());
    EXPECT_EQ(fromFile->Print.PrintHeadline, "Kopf");
    EXPECT_EQ(fromFile->Print.PrintTextLines, (std::vector<std::string>{"Zeile 1", "Zeile 2"}));
    EXPECT_EQ(fromFile->Print.PrintScale, 0.75L);

    auto fromMemory = NewBoard();
    ReadBlockFromMemory(*fromMemory, memory);
    EXPECT_EQ(WriteBlockToMemory(*fromMemory).toHex(), memory.toHex());
    EXPECT_EQ(fromMemory->Print.PrintHeadline, "");  // no print settings in memory blocks

    // What came back.
    auto gates = ObjectsOf<TBoardTestGate>(*fromFile);
    ASSERT_EQ(gates.size(), 1u);
    EXPECT_TRUE(gates[0]->Inputs[1]->Inverted);
    EXPECT_EQ(gates[0]->Caption, "Eingang");
    EXPECT_TRUE(gates[0]->Outputs[0]->WireAttached == false);  // attached flags are not stored
    auto macros = ObjectsOf<TMakro>(*fromFile);
    ASSERT_EQ(macros.size(), 1u);
    TMakro& macro = *macros[0];
    EXPECT_EQ(macro.MacroName, "Filter");
    EXPECT_EQ(macro.PinTotal, 2);
    EXPECT_EQ(macro.Inputs[0]->PinLabel, "IN");
    EXPECT_EQ(macro.Outputs[0]->PinLabel, "OUT");
    ASSERT_NE(macro.InnerBoard(), nullptr);
    // The name is not taken from the macro's own name: it is the outer board's name, an underscore
    // and the macro's label, here MAIN and MCR1.
    EXPECT_EQ(macro.InnerBoard()->BoardName, "MAIN_MCR1");
    EXPECT_EQ(macro.InnerBoard()->ParentBoard, fromFile.get());
    EXPECT_EQ(macro.InnerBoard()->CountMacroPins(), 2);
    EXPECT_EQ(Wires(*macro.InnerBoard()).size(), 1u);
    auto* page = static_cast<TDesignModel*>(macro.MacroPage);
    EXPECT_EQ(page->Left, 16);
    EXPECT_EQ(page->Width, 200);
    EXPECT_EQ(page->ElementNumber, 2);
    EXPECT_TRUE(page->Transparent);
    EXPECT_EQ(page->FrontplattenNR, 1);  // only file streams carry the page number
    EXPECT_EQ(static_cast<TDesignModel*>(ObjectsOf<TMakro>(*fromMemory)[0]->MacroPage)->FrontplattenNR, 0);
    EXPECT_EQ(page->ElementName, "Makro 1: Filter");
    EXPECT_EQ(page->Look.HtmlHead, std::vector<std::string>{"<b>"});
    // Every object read is selected, the pin stubs with their components.
    for (const auto& o : fromFile->Objects) EXPECT_TRUE(o->Selected);
}

TEST_F(BoardFixture, PinStubsAreNeverWrittenAndSelectedOnlyCountsTheSelection) {
    auto* gate = PlaceComponent<TBoardTestGate>(*board, 300, 300);
    PlaceComponent<TBoardTestGate>(*board, 600, 300);
    EXPECT_EQ(board->Objects.size(), 2u);  // the stub ends are no objects
    for (const auto& pin : gate->Inputs) EXPECT_TRUE(pin->HasStub);
    // Selected after both gates are placed, so exactly one of the two objects counts for the
    // second block.
    board->SelectObject(gate, true);

    QByteArray all = WriteBlockToMemory(*board);
    QByteArray selected = WriteBlockToMemory(*board, true);
    // A block opens with its object count as a tagged integer, so 0202 means two objects and 0201
    // one. The stubs of the gates' pins must not raise it.
    EXPECT_EQ(all.left(2).toHex(), "0202");
    EXPECT_EQ(selected.left(2).toHex(), "0201");
    EXPECT_FALSE(all.contains("TSegment"));
}

TEST_F(BoardFixture, LibraryBlocksCarryNoElementBooleans) {
    PlaceComponent<TBoardTestLamp>(*board, 300, 300);
    const QByteArray project = WriteBlockToMemory(*board);
    // The flag changes only the writer: the single lamp loses its closing has-element Boolean,
    // which is one byte, hence the size difference of exactly 1.
    board->LibraryWriting = true;
    const QByteArray library = WriteBlockToMemory(*board);
    EXPECT_EQ(library.size() + 1, project.size());
    EXPECT_EQ(static_cast<uint8_t>(project.back()), 8);  // has-element false

    auto target = NewBoard();
    {
        // The inner braces end the scope object before the strict read below. Were it still alive
        // there, that reader would accept the shorter record and the expected error would not
        // come.
        TLibraryLoadingScope loading;
        ReadBlockFromMemory(*target, library);
    }
    EXPECT_EQ(ObjectsOf<TBoardTestLamp>(*target).size(), 1u);
    // A project reader without the library flag needs the Boolean: the block is one byte short.
    auto strict = NewBoard();
    EXPECT_THROW(ReadBlockFromMemory(*strict, library), EReadError);
    EXPECT_TRUE(strict->Objects.empty());
}

// ---- older versions -----------------------------------------------------------------------------

TEST_F(BoardFixture, Version2BlockReadsWithDefaultsAndIsRewrittenInTheCurrentLayout) {
    // After the count each object gives its class name, an integer, its position, its numbers of
    // inputs and outputs and the mirrored flag, then its own fields and the has-element flag. The
    // gate's record shows how the layout grew: with three pins it has two Booleans here, five in
    // version 39, and six plus a caption in the current form.
    TBytes v2;
    v2.Int(3);
    v2.Str("TBoardTestGate").Int(0).Int(300).Int(300).Int(2).Int(1).Bool(false).Bool(false);
    v2.Str("TSegment").Int(0).Int(440).Int(360).Int(600).Int(360).Bool(false).Bool(false);
    // A macro record of the oldest form: Left, Top, Width, Height, the inner block, the design
    // block with its decorations only.
    v2.Str("TMakro").Int(0).Int(1000).Int(1000).Int(1).Int(1).Bool(false).Str("Alt");
    // The oldest form starts directly with Left, where the later forms have a negative marker, -1
    // or -2, followed by the element number. So 10 is a coordinate here and not a form.
    v2.Int(10).Int(20).Int(300).Int(200);
    // The inner block sits in the middle of the macro's record: its own count, one macro pin, and
    // then the macro goes on with the decoration count and its has-element flag. Dropping any of
    // these values would shift the reading of everything behind it.
    v2.Int(1).Str("TBTPin").Int(0).Int(200).Int(200).Int(1).Int(0).Bool(false).Str("P1").Bool(false);
    v2.Int(0);
    v2.Bool(false);
    // No print settings below version 40, even in a file.
    ReadBlockFromFile(*board, Path("v2.bin"), v2.data, 2);

    auto* gate = ObjectsOf<TBoardTestGate>(*board).at(0);
    EXPECT_EQ(gate->Caption, "Testgatter");
    EXPECT_FALSE(gate->Inputs[0]->Inverted);
    EXPECT_FALSE(gate->RuntimeAdjustable);
    EXPECT_EQ(board->Print.PrintSize, 120);
    EXPECT_EQ(board->Print.PrinterIndex, -1);
    TMakro* macro = ObjectsOf<TMakro>(*board).at(0);
    EXPECT_EQ(macro->MacroName, "Alt");
    EXPECT_EQ(macro->Caption, "Makro");  // the type name, taken before the name was read
    auto* page = static_cast<TDesignModel*>(macro->MacroPage);
    EXPECT_EQ(page->Left, 10);
    EXPECT_EQ(page->Top, 20);
    EXPECT_EQ(page->Width, 300);
    EXPECT_EQ(page->Height, 200);
    EXPECT_EQ(page->ElementNumber, 1);  // the number the page got on creation
    EXPECT_FALSE(page->Transparent);
    EXPECT_EQ(page->FrontplattenNR, 0);
    EXPECT_EQ(page->Look, TDesignLook{});
    // The total follows the macro pins found inside: one pin gives 1, raised to 2, which makes one
    // input and one output. The output has no macro pin behind it and keeps an empty label.
    EXPECT_EQ(macro->PinTotal, 2);  // one macro pin, raised to an even total
    EXPECT_EQ(macro->Inputs[0]->PinLabel, "P1");
    EXPECT_EQ(macro->Outputs[0]->PinLabel, "");
    EXPECT_EQ(hooks.macrosRead, 1);

    // Rewritten: caption and invert flags in every component, the macro record of form -2 and
    // the design block with look and web fields, print settings in file streams.
    const QByteArray rewritten = WriteBlockToMemory(*board);
    EXPECT_TRUE(rewritten.contains(TBytes().Str("Testgatter").data));
    // The values read from the oldest form reappear behind the marker -2, with the element number
    // 1 and the transparency flag now written out ahead of Left and Top.
    EXPECT_TRUE(rewritten.contains(TBytes().Str("Alt").Int(-2).Int(1).Bool(false).Int(10).Int(20).data));
    auto again = NewBoard();
    ReadBlockFromMemory(*again, rewritten);
    EXPECT_EQ(WriteBlockToMemory(*again).toHex(), rewritten.toHex());
    const QByteArray rewrittenFile = WriteBlockToFile(*board, Path("v2-45.bin"));
    auto againFile = NewBoard();
    ReadBlockFromFile(*againFile, Path("v2-45b.bin"), rewrittenFile, 45);
    EXPECT_EQ(WriteBlockToFile(*againFile, Path("v2-45c.bin")).toHex(), rewrittenFile.toHex());
}

TEST_F(BoardFixture, Version39BlockHasInvertFlagsButNoCaptionAndNoPrintSettings) {
    TBytes v39;
    v39.Int(2);
    v39.Str("TBoardTestGate").Int(0).Int(300).Int(300).Int(2).Int(1).Bool(true);
    // One flag per pin, inputs before outputs. The middle one differs from its neighbours, so a
    // reader that is off by one pin would not pass the checks below.
    v39.Bool(true).Bool(false).Bool(true);  // invert flags E0, E1, A0
    v39.Bool(false);
    // Macro record form -1: element number, transparency and bounds, no page number.
    v39.Str("TMakro").Int(0).Int(1000).Int(1000).Int(1).Int(1).Bool(false).Bool(false).Bool(false).Str("M");
    v39.Int(-1).Int(3).Bool(true).Int(5).Int(6).Int(70).Int(80);
    v39.Int(0);  // inner block: no objects
    v39.Int(0);  // design block: no decorations, nothing more below version 40
    v39.Bool(false);
    ReadBlockFromFile(*board, Path("v39.bin"), v39.data, 39);

    auto* gate = ObjectsOf<TBoardTestGate>(*board).at(0);
    EXPECT_TRUE(gate->Mirrored);
    EXPECT_TRUE(gate->Inputs[0]->Inverted);
    EXPECT_FALSE(gate->Inputs[1]->Inverted);
    EXPECT_TRUE(gate->Outputs[0]->Inverted);
    EXPECT_EQ(gate->Caption, "Testgatter");
    TMakro* macro = ObjectsOf<TMakro>(*board).at(0);
    auto* page = static_cast<TDesignModel*>(macro->MacroPage);
    EXPECT_EQ(page->ElementNumber, 3);
    EXPECT_TRUE(page->Transparent);
    EXPECT_EQ(page->FrontplattenNR, 0);
    EXPECT_EQ(page->Left, 5);
    EXPECT_EQ(page->Height, 80);
    // The record said one input and one output, yet the total is 0: the pins inside decide, not
    // the stored counts.
    EXPECT_EQ(macro->PinTotal, 0);  // no macro pins inside
    EXPECT_EQ(board->Print.PrintScale, 0.5L);

    const QByteArray rewritten = WriteBlockToMemory(*board);
    // Everything after the name keeps its order and values; only the marker changes from -1 to -2.
    // Searching for the whole run of values also fixes that nothing is inserted between them.
    EXPECT_TRUE(rewritten.contains(TBytes().Str("M").Int(-2).Int(3).Bool(true).Int(5).Int(6).Int(70).Int(80).Int(0).data));
    auto again = NewBoard();
    ReadBlockFromMemory(*again, rewritten);
    EXPECT_EQ(WriteBlockToMemory(*again).toHex(), rewritten.toHex());
}

// ---- failures -----------------------------------------------------------------------------------

namespace {

// What a board looks like from outside: its block, its selection and the component labels.
struct TBoardState {
    QByteArray block;
    std::vector<bool> selected;
    std::vector<std::string> labels;
    std::string headline;
    friend bool operator==(const TBoardState&, const TBoardState&) = default;
};

TBoardState StateOf(TPlatine& b) {
    TBoardState s;
    s.block = WriteBlockToMemory(b);
    for (const auto& o : b.Objects) {
        s.selected.push_back(o->Selected);
        // Wires and text labels are no components and add no entry, so this list can be shorter
        // than the one of selection flags. Labels contain the number, so a gap left in the
        // numbering by a failed read shows up here.
        if (auto* c = dynamic_cast<TIOBauteil*>(o.get())) s.labels.push_back(c->Label());
    }
    s.headline = b.Print.PrintHeadline;
    return s;
}

// The caller notes how many additions were recorded before the read, and only later ones are
// checked. The pointers serve as keys in the set and are not followed, because the components may
// already have been destroyed.
void ExpectEveryAddedComponentRemoved(const TRecordingHooks& hooks, std::size_t firstAdded) {
    std::set<TIOBauteil*> removed(hooks.removed.begin(), hooks.removed.end());
    for (std::size_t i = firstAdded; i < hooks.added.size(); ++i) {
        EXPECT_TRUE(removed.count(hooks.added[i]) != 0) << "component " << i << " stayed";
    }
}

}  // namespace

TEST_F(BoardFixture, TruncatedBlocksFailAndLeaveTheBoardAsItWas) {
    auto source = NewBoard();
    BuildSampleBoard(*source);
    const QByteArray block = WriteBlockToMemory(*source);

    // The board must not be empty, otherwise a failed paste that cleared the selection or
    // renumbered existing components would go unnoticed.
    auto* existing = PlaceComponent<TBoardTestGate>(*board, 100, 100);
    PlaceComponent<TBoardTestLamp>(*board, 100, 500);
    board->SelectObject(existing, true);
    const TBoardState before = StateOf(*board);

    // The count takes two bytes, so the shortest cut holds the count and one byte of the first
    // record; the longest lacks only the last byte. All cuts go into the same board, so anything
    // left over from one would still be there in the next.
    for (int length = 3; length < block.size(); ++length) {
        SCOPED_TRACE(length);
        QByteArray cut = block.left(length);
        // The buffer works directly on the array it is given, so the cut has to be a named
        // variable that lives as long as the stream.
        QBuffer stream(&cut);
        stream.open(QIODevice::ReadOnly);
        const std::size_t firstAdded = hooks.added.size();
        EXPECT_THROW(board->PasteFromStream(&stream, 45), EReadError);
        // A successful paste switches to placing and starts dragging, as the numbering test shows.
        // A failed one must not leave the board waiting for a place for objects that do not exist.
        EXPECT_EQ(board->EditMode, TPlatine::kModeEdit);
        EXPECT_FALSE(board->Dragging);
        // Stops at the first difference: all lengths are compared with the same earlier state, so
        // one damaged board would make every later message worthless.
        ASSERT_TRUE(StateOf(*board) == before);
        ExpectEveryAddedComponentRemoved(hooks, firstAdded);
    }
}

TEST_F(BoardFixture, CorruptedBlocksEitherReadOrLeaveTheBoardAsItWas) {
    auto source = NewBoard();
    BuildSampleBoard(*source);
    const QByteArray block = WriteBlockToMemory(*source);
    PlaceComponent<TBoardTestGate>(*board, 100, 100);
    const TBoardState before = StateOf(*board);

    int failures = 0;
    for (int i = 0; i < block.size(); ++i) {
        // FF inverts all eight bits, 5A only four of them. A type byte 02 thus becomes FD or 58,
        // and lengths and values are altered in two different ways as well.
        for (const char flip : {char(0xFF), char(0x5A)}) {
            SCOPED_TRACE(i);
            QByteArray bad = block;
            bad[i] = char(bad[i] ^ flip);
            // A new board for each attempt, since a changed byte may still read well, for instance
            // inside a caption, and then the objects stay. It gets the same single gate as the
            // reference board, which keeps the two states comparable.
            auto target = NewBoard();
            PlaceComponent<TBoardTestGate>(*target, 100, 100);
            const std::size_t firstAdded = hooks.added.size();
            try {
                ReadBlockFromMemory(*target, bad);
            } catch (const EReadError&) {
                ++failures;
                ASSERT_TRUE(StateOf(*target) == before);
                ExpectEveryAddedComponentRemoved(hooks, firstAdded);
            }
        }
    }
    // Guards the test itself: if almost every altered block were accepted, the checks in the catch
    // branch would hardly run and prove nothing.
    EXPECT_GT(failures, 100);
}

TEST_F(BoardFixture, FailedFileReadKeepsThePrintSettings) {
    auto source = NewBoard();
    BuildSampleBoard(*source);
    const QByteArray file = WriteBlockToFile(*source, Path("full.bin"));
    // The headline stands ahead of the cut and has been passed when the reader fails. That "alt"
    // survives shows that settings are taken over only once they have been read completely.
    board->Print.PrintHeadline = "alt";
    // Cut inside the print settings of the main board (the last item is the text line count).
    EXPECT_THROW(ReadBlockFromFile(*board, Path("cut.bin"), file.left(file.size() - 3), 45), EReadError);
    EXPECT_EQ(board->Print.PrintHeadline, "alt");
    EXPECT_TRUE(board->Objects.empty());
}

TEST_F(BoardFixture, UnknownClassAndFailingElementHookRollBack) {
    TBytes unknown;
    // A complete gate in the current layout. Its first five Booleans are the mirrored flag, three
    // invert flags for two inputs and one output, and one further flag; the caption and the
    // has-element flag follow. The count promises a second object, whose class is not known, so
    // the failure comes when one component is already on the board.
    unknown.Int(2).Str("TBoardTestGate").Int(0).Int(300).Int(300).Int(2).Int(1).Bool(false).Bool(false).Bool(false)
        .Bool(false).Bool(false).Str("G").Bool(false);
    unknown.Str("TNichtDa");
    try {
        ReadBlockFromMemory(*board, unknown.data);
        FAIL() << "no error";
    } catch (const EReadError& e) {
        EXPECT_EQ(std::string(e.what()), "Klasse TNichtDa nicht gefunden");
    }
    EXPECT_TRUE(board->Objects.empty());
    // Exactly the one gate that had been added is reported as removed; the unknown object never
    // became a component.
    EXPECT_EQ(hooks.removed.size(), 1u);

    auto source = NewBoard();
    BuildSampleBoard(*source);
    // The sample holds one lamp already, so this one is numbered TL2 and comes last in the block.
    // The hook therefore fails late, with the gate, the first lamp and the macro already read.
    PlaceComponent<TBoardTestLamp>(*source, 300, 900);
    hooks.failOnAdd = "TL2";
    const std::size_t firstAdded = hooks.added.size();
    EXPECT_THROW(ReadBlockFromMemory(*board, WriteBlockToMemory(*source)), EReadError);
    EXPECT_TRUE(board->Objects.empty());
    ExpectEveryAddedComponentRemoved(hooks, firstAdded);
    hooks.failOnAdd.clear();
}

TEST_F(BoardFixture, DeeplyNestedMacrosAreRefused) {
    // A macro whose inner block holds a macro, and so on, deeper than any real circuit.
    TBytes nested;
    // Tied to the constant, so the block stays deeper than permitted if the limit is changed.
    const int depth = TPlatine::kMaxMacroNesting + 5;
    for (int i = 0; i < depth; ++i) {
        // Each round writes a count of 1 and a macro record up to the place where its inner block
        // begins; the next round's count continues exactly there. With no pins there are no invert
        // flags, so only two Booleans precede the empty caption and the name.
        nested.Int(1).Str("TMakro").Int(0).Int(0).Int(0).Int(0).Int(0).Bool(false).Bool(false).Str("").Str("N");
        nested.Int(-2).Int(1).Bool(false).Int(0).Int(0).Int(60).Int(90).Int(0);
    }
    EXPECT_THROW(ReadBlockFromMemory(*board, nested.data), EReadError);
    EXPECT_TRUE(board->Objects.empty());
}

// ---- naming and numbering -------------------------------------------------------------------

TEST_F(BoardFixture, NumberingFollowsInsertDeleteAndPaste) {
    auto* g1 = PlaceComponent<TBoardTestGate>(*board, 100, 100);
    auto* g2 = PlaceComponent<TBoardTestGate>(*board, 100, 400);
    auto* l1 = PlaceComponent<TBoardTestLamp>(*board, 400, 100);
    auto* g3 = PlaceComponent<TBoardTestGate>(*board, 100, 700);
    // Numbers run separately for each kind of component, so the lamp placed between the gates is
    // TL1 and does not take a number from them.
    EXPECT_EQ(g1->Label() + g2->Label() + l1->Label() + g3->Label(), "TG1TG2TL1TG3");

    board->RemoveObject(g2);
    // Components behind the removed one move up, so numbers stay without gaps and a label is no
    // lasting identity: TG2 now means another gate than before.
    EXPECT_EQ(g3->Label(), "TG2");
    EXPECT_EQ(board->Objects.size(), 3u);
    // Only the address is compared; the removed gate must not be used any more.
    EXPECT_EQ(hooks.removed.back(), g2);

    board->SelectObject(g1, true);
    board->CopySelection();
    board->PasteFromStream(&clipboard, 45);
    auto gates = ObjectsOf<TBoardTestGate>(*board);
    ASSERT_EQ(gates.size(), 3u);
    // The pasted gate is appended at the end and takes the next free number, 3, because the
    // removal had brought the board down to two gates.
    EXPECT_EQ(gates[2]->Label(), "TG3");
    EXPECT_TRUE(gates[2]->Selected);
    EXPECT_FALSE(g1->Selected);
    EXPECT_EQ(board->EditMode, TPlatine::kModePlace);
    EXPECT_EQ(board->SavedMode, TPlatine::kModeEdit);
    EXPECT_TRUE(board->Dragging);
    EXPECT_EQ(board->Cursor, 4);
    EXPECT_EQ(hooks.placing, 1);

    // Pasting while the pasted objects still follow the mouse is ignored.
    board->Duplicate();
    EXPECT_EQ(ObjectsOf<TBoardTestGate>(*board).size(), 3u);
}

TEST_F(BoardFixture, InnerBoardsAreNamedAfterTheirMacros) {
    TMakro* m1 = PlaceMacro(*board, "A", {"X"});
    TMakro* m2 = PlaceMacro(*board, "B", {"Y"});
    TMakro* inner = PlaceMacro(*m2->InnerBoard(), "C", {"Z"});
    // Set last, so the name has to be passed down to inner boards that exist already, through two
    // levels for the innermost macro.
    board->SetBoardName("MAIN");
    EXPECT_EQ(m1->InnerBoard()->BoardName, "MAIN_MCR1");
    EXPECT_EQ(m2->InnerBoard()->BoardName, "MAIN_MCR2");
    EXPECT_EQ(inner->InnerBoard()->BoardName, "MAIN_MCR2_MCR1");

    board->RemoveObject(m1);
    // Removing the first macro renumbers the second, and its inner board's name contains that
    // number. The new name must reach the boards below as well, so MAIN_MCR2_MCR1 becomes
    // MAIN_MCR1_MCR1.
    EXPECT_EQ(m2->Number, 1);
    EXPECT_EQ(m2->InnerBoard()->BoardName, "MAIN_MCR1");
    EXPECT_EQ(inner->InnerBoard()->BoardName, "MAIN_MCR1_MCR1");
    EXPECT_EQ(m2->MacroPage->GetElementName(), "B 1: B");
}

TEST_F(BoardFixture, CopyAndPasteOfAMacroKeepsItsInnerBoard) {
    auto* gate = PlaceComponent<TBoardTestGate>(*board, 100, 100);
    TMakro* macro = PlaceMacro(*board, "Sub", {"I", "O"});
    PlaceComponent<TBoardTestGate>(*macro->InnerBoard(), 600, 200);
    macro->InnerBoard()->CreateSegment({240, 240}, {560, 240});
    const std::size_t innerCount = macro->InnerBoard()->Objects.size();
    board->SelectObject(gate, true);
    board->SelectObject(macro, true);

    board->Duplicate();
    auto gates = ObjectsOf<TBoardTestGate>(*board);
    auto macros = ObjectsOf<TMakro>(*board);
    ASSERT_EQ(gates.size(), 2u);
    ASSERT_EQ(macros.size(), 2u);
    EXPECT_EQ(gates[1]->Label(), "TG2");
    EXPECT_EQ(macros[1]->Label(), "MCR2");
    TPlatine* copy = macros[1]->InnerBoard();
    ASSERT_NE(copy, nullptr);
    // The copy needs a board of its own: shared between both macros, a change inside one would
    // alter the other.
    EXPECT_NE(copy, macro->InnerBoard());
    EXPECT_EQ(copy->Objects.size(), innerCount);
    EXPECT_EQ(copy->BoardName, "MAIN_MCR2");
    EXPECT_EQ(copy->OwnerMacro, macros[1]);
    // Numbering starts afresh on each board, so the gate inside the copy is TG1 although the outer
    // board has a TG1 and a TG2.
    EXPECT_EQ(ObjectsOf<TBoardTestGate>(*copy).at(0)->Label(), "TG1");
    EXPECT_EQ(macros[1]->Inputs[0]->PinLabel, "I");
    EXPECT_EQ(macros[1]->MacroPage->GetElementName(), "Makro 2: Sub");
    EXPECT_FALSE(macro->Selected);
    EXPECT_TRUE(macros[1]->Selected);
}

// ---- selection and properties ----------------------------------------------------------------

TEST_F(BoardFixture, SelectionQueries) {
    EXPECT_FALSE(board->CanEditSelection());
    auto* g = PlaceComponent<TBoardTestGate>(*board, 100, 100);
    auto* l1 = PlaceComponent<TBoardTestLamp>(*board, 400, 100);
    auto* l2 = PlaceComponent<TBoardTestLamp>(*board, 400, 400);
    TSegment* wire = board->CreateSegment({0, 0}, {100, 0});
    TMakro* macro = PlaceMacro(*board, "M", {});

    // Wires can be selected but are not counted as components. The wire stays selected through the
    // next checks, so it must disturb neither the single selection nor the question whether
    // editing is possible.
    board->SelectObject(wire, true);
    EXPECT_TRUE(board->AnySelected());
    EXPECT_EQ(board->SelectedCount(), 0);
    EXPECT_EQ(board->SingleSelected(), nullptr);
    board->SelectObject(l1, true);
    EXPECT_EQ(board->SingleSelected(), l1);
    EXPECT_TRUE(board->OneComponentSelected());
    EXPECT_FALSE(board->OneMacroSelected());
    EXPECT_TRUE(board->CanEditSelection());
    board->SelectObject(l2, true);
    EXPECT_TRUE(board->CanEditSelection());  // two lamps
    board->SelectObject(g, true);
    EXPECT_FALSE(board->CanEditSelection());  // a gate among them
    board->SelectAll(false);
    board->SelectObject(macro, true);
    EXPECT_TRUE(board->OneMacroSelected());
    EXPECT_FALSE(board->ClipboardFilled());
    board->CopySelection();
    EXPECT_TRUE(board->ClipboardFilled());
}

TEST_F(BoardFixture, AValueTheDialogRefusesIsReportedAndTheBoardGoesOn) {
    auto* lamp = PlaceComponent<TBoardTestLamp>(*board, 300, 300);
    board->SelectObject(lamp, true);
    TScriptPresenter presenter;
    TPresenterScope scope(presenter);
    // Stands for a dialog that fails on a number it cannot accept. The error must end in the
    // application's handler and not escape from EditSelection.
    presenter.script = [](TPropDialog&) -> int { throw EConvertError("70000"); };
    std::vector<std::string> reported;
    // The handler is global and refers to the local vector, so it is taken away again right after
    // the call, before the vector goes out of scope.
    SetApplicationExceptionHandler([&](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            reported.push_back(e.what());
        }
    });
    EXPECT_NO_THROW(board->EditSelection());
    SetApplicationExceptionHandler(nullptr);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find("70000"), std::string::npos);
    EXPECT_EQ(lamp->Brightness, 3);
    EXPECT_TRUE(lamp->Selected);
}

TEST_F(BoardFixture, PropertiesOfOneObjectGoToTheSelectedOnes) {
    std::vector<TBoardTestLamp*> lamps;
    for (int i = 0; i < 4; ++i) lamps.push_back(PlaceComponent<TBoardTestLamp>(*board, 300 + 200 * i, 300));
    auto* gate = PlaceComponent<TBoardTestGate>(*board, 100, 900);
    for (auto* lamp : lamps) board->SelectObject(lamp, true);

    TScriptPresenter presenter;
    TPresenterScope scope(presenter);
    presenter.script = [](TPropDialog& d) {
        // The first row of the lamp's dialog edits its brightness, as the checks show. The cast is
        // unchecked, so this script fits only as long as that row stays first and remains a spin
        // field.
        static_cast<TSpinProp*>(d.Page().Rows()[0])->SpinEditor().SetValue(42);
        return 1;
    };
    hooks.answerYes = true;
    board->EditSelection();
    // The lamps stand at 300, 500, 700 and 900. Handing over all properties must not include the
    // position, or they would end up on top of each other.
    for (std::size_t i = 0; i < lamps.size(); ++i) {
        EXPECT_EQ(lamps[i]->Brightness, 42);
        EXPECT_EQ(lamps[i]->X, 300 + 200 * static_cast<int>(i));  // positions kept
        EXPECT_EQ(lamps[i]->Y, 300);
        EXPECT_EQ(lamps[i]->Inputs[0]->StubSelected, true);
    }
    EXPECT_EQ(gate->Inputs.size(), 2u);
    // The last string is split because a hexadecimal escape takes in all hexadecimal digits that
    // follow: without the break, the "be" of "bernehmen" would become part of the character.
    EXPECT_EQ(hooks.events.back(),
              "ask Eigenschaften|S\xE4mtliche Eigenschaften f\xFCr gew\xE4hlte Objekte \xFC" "bernehmen?");

    // No: only the first one changes; Cancel: nothing, no question.
    hooks.answerYes = false;
    presenter.script = [](TPropDialog& d) {
        static_cast<TSpinProp*>(d.Page().Rows()[0])->SpinEditor().SetValue(5);
        return 1;
    };
    board->EditSelection();
    EXPECT_EQ(lamps[0]->Brightness, 5);
    EXPECT_EQ(lamps[1]->Brightness, 42);
    // The number of recorded events is noted first, so that an unchanged count after Cancel proves
    // that the question was not asked.
    const std::size_t events = hooks.events.size();
    presenter.script = [](TPropDialog&) { return 2; };
    board->EditSelection();
    EXPECT_EQ(hooks.events.size(), events);
}

TEST_F(BoardFixture, AnObjectChangedInItsDialogIsDrawnAgainAtOnce) {
    auto* lamp = PlaceComponent<TBoardTestLamp>(*board, 300, 300);
    board->SelectObject(lamp, true);
    TScriptPresenter presenter;
    TPresenterScope scope(presenter);

    // Cancel: nothing changed, nothing drawn.
    presenter.script = [](TPropDialog&) { return 2; };
    // Placing and selecting may have caused repaints already; they are dropped so that only those
    // of the dialog are counted.
    hooks.repainted.clear();
    board->EditSelection();
    EXPECT_TRUE(hooks.repainted.empty());

    // OK: the object is drawn with what the dialog set while it stays selected.
    presenter.script = [](TPropDialog& d) {
        static_cast<TSpinProp*>(d.Page().Rows()[0])->SpinEditor().SetValue(7);
        return 1;
    };
    board->EditSelection();
    EXPECT_EQ(lamp->Brightness, 7);
    EXPECT_TRUE(lamp->Selected);
    EXPECT_NE(std::find(hooks.repainted.begin(), hooks.repainted.end(), lamp), hooks.repainted.end());
}

// ---- jumps and DDE ------------------------------------------------------------------------------

namespace {

// Combines an ordinary component with the jump interface. The board has no knowledge of this
// class, so finding it shows that the search goes by the interface and not by a list of classes.
class TBoardTestJump : public TGrundBT, public TJumpLink {
    NEMRIX_CLASS(TBoardTestJump, TGrundBT)

public:
    TBoardTestJump() { TypeTag = "J"; }
};

class TBoardTestDde : public TGrundBT, public TDdeServerLink {
    NEMRIX_CLASS(TBoardTestDde, TGrundBT)

public:
    TBoardTestDde() { TypeTag = "DDE"; }
    // Notes the calls in order with their arguments, so that one comparison checks which calls
    // came, how often and in what sequence.
    std::vector<std::string> calls;
    void SetDdeBoardName(const std::string& name) override { calls.push_back("name " + name); }
    void ClearItems() override { calls.push_back("clear"); }
    void CreateItems() override { calls.push_back("create " + std::to_string(Number)); }
};

}  // namespace

TEST_F(BoardFixture, JumpsAndDdeServersAreFoundThroughTheirInterfaces) {
    EXPECT_EQ(board->Jumps, nullptr);
    auto* j1 = PlaceComponent<TBoardTestJump>(*board, 100, 100);
    PlaceComponent<TBoardTestGate>(*board, 100, 400);
    auto* j2 = PlaceComponent<TBoardTestJump>(*board, 100, 700);
    board->CollectJumps();
    ASSERT_NE(board->Jumps, nullptr);
    // The list keeps the order of the board, and the gate placed between the two jumps is left
    // out.
    EXPECT_EQ(*board->Jumps, (std::vector<TIOBauteil*>{j1, j2}));

    TMakro* macro = PlaceMacro(*board, "D", {});
    auto* dde = PlaceComponent<TBoardTestDde>(*macro->InnerBoard(), 100, 100);
    dde->calls.clear();
    board->SetBoardName("MAIN");
    // Called on the outer board although the server lies inside a macro, so both the naming and
    // the creation have to descend into inner boards.
    board->CreateDdeServerItems();
    EXPECT_EQ(dde->calls, (std::vector<std::string>{"name MAIN_MCR1", "create 1"}));

    // A macro board still named "MAIN" (being loaded) creates no items.
    dde->calls.clear();
    // The field is assigned directly, because SetBoardName would tell the server its name and
    // thereby add an entry to the list that must stay empty.
    macro->InnerBoard()->BoardName = "MAIN";
    macro->InnerBoard()->CreateDdeServerItems();
    EXPECT_TRUE(dde->calls.empty());
}

TEST_F(BoardFixture, AComponentThatLosesPinsHasItsOldAreaPaintedAgain) {
    auto* gate = PlaceComponent<TBoardTestGate>(*board, 300, 300);
    board->CleanUpAll();
    TRect before;
    gate->GetOuterRect(before);
    ASSERT_TRUE(gate->Inputs[1]->HasStub);
    // Both areas are taken before the change: the second input disappears with its stub, and
    // afterwards there is nothing left to compute the rectangle from.
    const TRect stubBefore = StubRect(*gate->Inputs[1]);
    hooks.invalidated.clear();

    gate->SetInputCount(1);

    // Asks for one invalidated rectangle that contains the whole area; several that cover it only
    // together do not count.
    auto covered = [&](const TRect& r) {
        return std::any_of(hooks.invalidated.begin(), hooks.invalidated.end(), [&](const TRect& a) {
            return a.Left <= r.Left && a.Top <= r.Top && a.Right >= r.Right && a.Bottom >= r.Bottom;
        });
    };
    EXPECT_TRUE(covered(before));
    EXPECT_TRUE(covered(stubBefore));
}

namespace {

QPoint StubEnd(const TBauteilPin& pin) { return {pin.StubX, pin.StubY}; }

// A wire from the pin's stub end outwards, 200 units to its side.
TSegment* WireOn(TPlatine& board, const TBauteilPin& pin, bool input) {
    const QPoint end = StubEnd(pin);
    return board.CreateSegment(end + QPoint(input ? -200 : 200, 0), end);
}

// Accepts either end, so the tests do not depend on the direction in which a wire is stored.
bool EndsAt(const TSegment& s, QPoint p) { return s.StartPoint() == p || s.EndPoint() == p; }

}  // namespace

// A change of a component's pins that moves the pins that remain takes the wire ends on them
// along (all at once: a pin may take another's old place); a wire on a pin that is gone stays,
// and steps one grid step aside where a pin that remains comes to lie.
TEST_F(BoardFixture, WiresFollowThePinsThatRemainWhenAComponentsPinsChange) {
    // The inputs' count: the output moves with the centred column.
    auto* gate = PlaceComponent<TBoardTestGate>(*board, 1000, 1000);
    TSegment* e0 = WireOn(*board, *gate->Inputs[0], true);
    TSegment* e1 = WireOn(*board, *gate->Inputs[1], true);
    TSegment* a0 = WireOn(*board, *gate->Outputs[0], false);
    board->CleanUpAll();
    const QPoint e1Place = StubEnd(*gate->Inputs[1]);
    const QPoint a0Before = StubEnd(*gate->Outputs[0]);
    gate->SetInputCount(4);
    // Makes sure that the output really moved; otherwise the wire would end on it without having
    // followed anything.
    ASSERT_NE(StubEnd(*gate->Outputs[0]), a0Before);
    EXPECT_TRUE(EndsAt(*a0, StubEnd(*gate->Outputs[0])));
    EXPECT_TRUE(EndsAt(*e0, StubEnd(*gate->Inputs[0])));
    EXPECT_TRUE(EndsAt(*e1, StubEnd(*gate->Inputs[1])));
    EXPECT_TRUE(gate->Outputs[0]->WireAttached);
    gate->SetInputCount(1);
    EXPECT_TRUE(EndsAt(*a0, StubEnd(*gate->Outputs[0])));
    EXPECT_TRUE(EndsAt(*e0, StubEnd(*gate->Inputs[0])));
    // The place was noted with two inputs, but the wire has meanwhile followed E1 through the
    // layout with four. That it ends there still shows that E1 did not move when inputs were added
    // below it.
    EXPECT_TRUE(EndsAt(*e1, e1Place));  // E1 is gone: its wire stays

    // A wire drawn to the output's place runs slanting once the output moved down: upwards from
    // its new place. It is still drawn where it lies and found under the pointer.
    gate->SetInputCount(2);
    const QPoint far = StubEnd(*gate->Outputs[0]) + QPoint(300, 0);
    // This wire's start lies on the output and its other end is free. When the output moves, only
    // the start goes along, which is how a level wire becomes a slanting one.
    TSegment* slant = board->CreateSegment(StubEnd(*gate->Outputs[0]), far);
    gate->SetInputCount(4);
    ASSERT_TRUE(EndsAt(*slant, StubEnd(*gate->Outputs[0])));
    ASSERT_TRUE(slant->IsDiagonal());
    TRect outer;
    slant->GetOuterRect(outer);
    for (const QPoint p : {slant->StartPoint(), slant->EndPoint()}) {
        // For a wire that runs upwards the start has the larger y. A rectangle built from start
        // and end without sorting would have its top below its bottom, and no point could meet
        // these conditions.
        EXPECT_TRUE(p.x() > outer.Left && p.x() < outer.Right && p.y() > outer.Top && p.y() < outer.Bottom);
    }
    EXPECT_TRUE(slant->HitTest((slant->StartPoint() + slant->EndPoint()) / 2, nullptr));

    // The properties of one component given to another of its class: the record lays the pins out
    // at the source's place on the way; the wires follow the target's pins that remain.
    auto* source = PlaceComponent<TBoardTestGate>(*board, 4000, 1000);
    source->SetInputCount(4);
    auto* target = PlaceComponent<TBoardTestGate>(*board, 7000, 1000);
    TSegment* t0 = WireOn(*board, *target->Inputs[0], true);
    TSegment* ta = WireOn(*board, *target->Outputs[0], false);
    TSegment* sa = WireOn(*board, *source->Outputs[0], false);
    // Noted beforehand because the target is laid out at the source's place for a moment. Wires
    // ending there must not be mistaken for the target's and carried off to x = 7000.
    const QPoint sourceOutput = StubEnd(*source->Outputs[0]);
    board->SelectAll(false);
    board->SelectObject(target, true);
    board->CopyPropertiesToSelection(*source);
    ASSERT_EQ(target->Inputs.size(), 4U);
    EXPECT_EQ(target->X, 7000);
    EXPECT_TRUE(EndsAt(*t0, StubEnd(*target->Inputs[0])));
    EXPECT_TRUE(EndsAt(*ta, StubEnd(*target->Outputs[0])));
    EXPECT_TRUE(EndsAt(*sa, sourceOutput));  // the source's wires are no business of the target's

    // A macro whose pins are made anew and labelled after (a macro pin deleted inside): the pins
    // that remain by their labels, D on E's old place and E on the place of the pin that went,
    // whose wire steps aside.
    TMakro* macro = PlaceMacro(*board, "M", {"A", "B", "C", "D", "E", "F"}, 10000, 1000);
    ASSERT_EQ(macro->Outputs.size(), 3U);
    // Looks the pin up anew at each call. The macro's pins are replaced when a macro pin is
    // deleted, so a pointer kept from before the deletion must not be used afterwards.
    auto outputLabelled = [&](const std::string& label) -> TBauteilPin* {
        for (const auto& pin : macro->Outputs) {
            if (pin->PinLabel.str() == label) return pin.get();
        }
        return nullptr;
    };
    TSegment* d = WireOn(*board, *outputLabelled("D"), false);
    TSegment* e = WireOn(*board, *outputLabelled("E"), false);
    TSegment* f = WireOn(*board, *outputLabelled("F"), false);
    // Copied as points, for the same reason: the pins they belong to do not outlive the deletions.
    const QPoint ePlace = StubEnd(*outputLabelled("E"));
    const QPoint fPlace = StubEnd(*outputLabelled("F"));
    TPlatine& inner = *macro->InnerBoard();
    auto macroPin = [&](const std::string& name) -> TBTPin* {
        for (const auto& object : inner.Objects) {
            if (auto* pin = dynamic_cast<TBTPin*>(object.get()); pin != nullptr && pin->PinName == name) return pin;
        }
        return nullptr;
    };
    // Six labels give three inputs, A to C, and three outputs, D to F. Without F five remain,
    // raised to an even six; without C as well there are four, which leaves two outputs. The
    // second removal thus reaches the outputs although C was an input.
    for (const char* name : {"F", "C"}) {
        inner.DeletingMacroPin = true;
        inner.RemoveObject(macroPin(name));
        inner.DeletingMacroPin = false;
    }
    ASSERT_EQ(macro->Outputs.size(), 2U);
    ASSERT_NE(outputLabelled("D"), nullptr);
    ASSERT_NE(outputLabelled("E"), nullptr);
    EXPECT_EQ(StubEnd(*outputLabelled("D")), ePlace);
    EXPECT_EQ(StubEnd(*outputLabelled("E")), fPlace);
    EXPECT_TRUE(EndsAt(*d, StubEnd(*outputLabelled("D"))));
    EXPECT_TRUE(EndsAt(*e, StubEnd(*outputLabelled("E"))));
    // E now lies where F was, so F's wire would appear connected to E. Its end moves 20 units in
    // x, away from the macro, and stays unattached.
    EXPECT_TRUE(EndsAt(*f, fPlace + QPoint(20, 0)));
}
