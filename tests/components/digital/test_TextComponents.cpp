// The text components on a board: each rule as a table of inputs and outputs, the dialogs, the
// records and the retained states of the buffer and the hold.
#include "core/text/PinValueText.h"
#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "components/ComponentFixture.h"
#include "components/digital/BT_Str_Konstante.h"
#include "components/digital/BT_Str_Val.h"
#include "components/digital/BT_String_ASCII.h"
#include "components/digital/BT_String_Buffer.h"
#include "components/digital/BT_String_CHR.h"
#include "components/digital/BT_String_Compare.h"
#include "components/digital/BT_String_Copy.h"
#include "components/digital/BT_String_Delete.h"
#include "components/digital/BT_String_Fomat.h"
#include "components/digital/BT_String_Hold.h"
#include "components/digital/BT_String_Index.h"
#include "components/digital/BT_String_Insert.h"
#include "components/digital/BT_String_Length.h"
#include "components/digital/BT_String_Mux.h"
#include "components/digital/BT_String_Parts.h"
#include "components/digital/BT_String_Plus.h"
#include "components/digital/BT_String_Pos.h"
#include "components/digital/BT_String_Replace.h"
#include "components/digital/BT_String_Trim.h"
#include "components/digital/BT_String_Upper.h"
#include "components/digital/DigitalBench.h"
#include "components/digital/RegisterDigital.h"
#include "core/model/ClassRegistry.h"
#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "core/run/RetainedStates.h"
#include "core/text/formats.h"
#include "components/LogicLevels.h"

namespace nemrix {
namespace {

using test::CircuitHarness;
using test::TScriptedPresenter;
using test::TTestSource;


// An input's drive: a text, a value, or nothing (unconnected).
using Drive = std::optional<std::variant<std::string, long double>>;
// Leaves the pin without a connection. This differs from driving an empty text or a 0, since
// several components treat an unconnected pin as high.
const Drive U = std::nullopt;
// Text given as a character pointer ends at its first zero byte. The std::string overload below
// keeps zero bytes inside the text.
Drive T(const char* text) { return std::string(text); }
Drive T(const std::string& text) { return text; }
// Whole numbers passed here become long double first, so the variant holds its numeric
// alternative.
Drive V(long double value) { return value; }

// A component of class C after one step with its inputs driven as given (inputs beyond the list
// unconnected). The source sits before the component in the list, so the step sees the values.
template <class C>
struct TextBench {
    // Members are initialised in the order of their declaration. The circuit must exist before the
    // references into it, and the source must be added before the component, so this order must
    // not be changed.
    CircuitHarness h;
    TTestSource& source;
    C& part;

    // Only creates the parts and sizes the source; nothing is connected yet. This leaves room to
    // configure the component, such as its pin count or format, before Run. The one extra output
    // gives a component without inputs a valid source too.
    explicit TextBench(const std::vector<Drive>& inputs, int sourceOutputs = 0)
        : source(h.Add<TTestSource>(std::max<int>(sourceOutputs, static_cast<int>(inputs.size())) + 1)),
          part(h.Add<C>()) {}

    // Wires and drives the inputs, starts and steps once.
    C& Run(const std::vector<Drive>& inputs) {
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            // Set dereferences the drive without a check, so an empty one must be skipped here.
            // Skipping also leaves the pin unconnected.
            if (!inputs[i]) continue;
            Set(static_cast<int>(i), inputs[i]);
            h.Connect(source, static_cast<int>(i), part, static_cast<int>(i));
        }
        // Wiring and values are in place before the start, and exactly one step follows. A list
        // longer than the one given to the constructor could address outputs the source does not
        // have.
        h.Start();
        h.Step();
        return part;
    }
    // The drive must hold something. A text and a number go to different setters of the source,
    // and get_if returns null when the variant holds the number.
    void Set(int i, const Drive& d) {
        if (const auto* text = std::get_if<std::string>(&*d)) {
            source.SetText(i, *text);
        } else {
            source.Set(i, std::get<long double>(*d));
        }
    }
};

// Returns a copy of the text, because the bench and the component that owns the text are destroyed
// when the function ends.
template <class C>
std::string TextOut(const std::vector<Drive>& inputs, int output = 0) {
    TextBench<C> bench(inputs);
    return CircuitHarness::OutText(bench.Run(inputs), output);
}

template <class C>
long double ValueOut(const std::vector<Drive>& inputs, int output = 0) {
    TextBench<C> bench(inputs);
    return CircuitHarness::Out(bench.Run(inputs), output);
}

TEST(TextComponents, ClassesTagsNamesPinsAndHelp) {
    test::ScopedLanguage language(2);
    // The rows create their objects from the class name as text, so the classes are registered
    // before the loop.
    RegisterDigitalComponents();
    struct Row {
        const char* cls;
        const char* tag;
        const char* frenchName;
        std::vector<std::string> inputs;
        std::vector<std::string> outputs;
        bool dialog;
    };
    // The pin lists are in index order, which later tests rely on. The parts outputs run backwards
    // from "$4" to "$1", and the multiplexer has its enable first, then the selects, then the
    // data.
    const Row rows[] = {
        {"TBT_Str_Fest", "$CNST", "$Const", {}, {"$"}, true},
        {"TBT_Str_Value", "$VAL", "$Value", {"$"}, {"V"}, false},
        {"TBTStrPlus", "$ADD", "$Add", {"$1", "$2"}, {"$"}, true},
        {"TBTStrCopy", "$C", "$Copy", {"$", "P", "N"}, {"$"}, false},
        {"TBTStrReplace", "$RPL", "$Replace", {"$", "$Old", "$New", "All", "CS"}, {"$"}, false},
        {"TBTStrCompare", "$CMP", "$Compare", {"$A", "$B"}, {"A>B", "A=B", "A<B"}, false},
        {"TBTStrChr", "$CHR", "$Character", {"ASC"}, {"$CHR"}, false},
        {"TBTStrASCII", "$ASC", "$ASCII", {"$CHR"}, {"ASC"}, false},
        {"TBTStrInsert", "$INS", "$Insert", {"$", "$Ins", "Pos"}, {"$"}, false},
        {"TBTStrLength", "$LEN", "$Length", {"$"}, {"L"}, false},
        {"TBTStrPos", "$POS", "$Position", {"$M", "$S"}, {"Pos"}, false},
        {"TBTStrTrim", "$TRM", "$Trim", {"$", "L", "R"}, {"$"}, false},
        {"TBTStrUpper", "$UPP", "$Upper", {"$", "U/L"}, {"$"}, false},
        {"TBTStrIndex", "$Idx", "$Index", {"$", "[i]"}, {"$Chr"}, false},
        {"TBTStrDelete", "$DEL", "$Delete", {"$", "P", "N"}, {"$"}, false},
        {"TBTStrFormat", "$FMT", "$Format", {"V"}, {"$"}, true},
        {"TBTStrParts", "$Part", "$Part", {"$"}, {"$4", "$3", "$2", "$1"}, true},
        {"TBTStrBuffer", "$BUF", "$Buffer", {"$", "|W", "|R", "/CLR", "N"}, {"$Buf", "$Data"}, false},
        {"TBTStrMux",
         "$MUX",
         "$Multipl\xE9xeur",
         {"EN", "S0", "S1", "S2", "$0", "$1", "$2", "$3", "$4", "$5", "$6", "$7"},
         {"$"},
         true},
        {"TBTStrHold", "$HLD", "$Hold", {"$", "/Hld"}, {"$"}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cls);
        std::unique_ptr<TBauteil> object = CreateBoardObject(row.cls);
        auto* c = dynamic_cast<TIOBauteil*>(object.get());
        // Stops the test at a class that cannot be created or has no pins, before the pointer is
        // used.
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->TypeTag, row.tag);
        EXPECT_EQ(c->GetTypeName(), row.frenchName);
        // A new object has no caption of its own yet, so it shows the type name in the chosen
        // language.
        EXPECT_EQ(c->GetCaption(), row.frenchName);
        EXPECT_EQ(c->HelpContext, 35010);
        EXPECT_EQ(c->HasDialog, row.dialog);
        EXPECT_EQ(test::PinLabels(c->Inputs), row.inputs);
        EXPECT_EQ(test::PinLabels(c->Outputs), row.outputs);
    }
}

TEST(TextComponents, CopyDeleteIndexInsert) {
    struct Row {
        const char* what;
        std::string (*run)(const std::vector<Drive>&, int);
        std::vector<Drive> in;
        std::string out;
    };
    // Each address picks one instance of the helper, so components of different types can share
    // one table.
    const auto copy = &TextOut<TBTStrCopy>;
    const auto del = &TextOut<TBTStrDelete>;
    const auto index = &TextOut<TBTStrIndex>;
    const auto insert = &TextOut<TBTStrInsert>;
    // Positions count from 1. A P halfway between two numbers rounds to the even one, so 2.5 gives
    // 2 and 3.5 gives 4. Copy raises a P below 1 to 1, while Delete with P unconnected removes
    // nothing. Insert places the text before the character at Pos, at the front for 0 and at the
    // end for anything past the last character. The number source is cut before its decimal
    // separator, so the row holds with either separator.
    const Row rows[] = {
        {"copy 2,3", copy, {T("abcdef"), V(2), V(3)}, "bcd"},
        {"copy from after the end", copy, {T("abcdef"), V(7), V(3)}, ""},
        {"copy from the last", copy, {T("abcdef"), V(6), V(3)}, "f"},
        {"copy P 0 counts as 1", copy, {T("abcdef"), V(0), V(2)}, "ab"},
        {"copy P 2.5 rounds to 2", copy, {T("abcdef"), V(2.5L), V(2)}, "bc"},
        {"copy P 3.5 rounds to 4", copy, {T("abcdef"), V(3.5L), V(2)}, "de"},
        {"copy P negative counts as 1", copy, {T("abcdef"), V(-4), V(1)}, "a"},
        {"copy N unconnected", copy, {T("abcdef"), V(2), U}, ""},
        {"copy N beyond the word range", copy, {T("abcdef"), V(2), V(70000)}, "bcdef"},
        {"copy of a number source", copy, {V(1234.5L), V(2), V(3)}, "234"},
        {"delete P unconnected", del, {T("abc"), U, V(2)}, "abc"},
        {"delete 2,10", del, {T("abc"), V(2), V(10)}, "a"},
        {"delete after the end", del, {T("abc"), V(9), V(1)}, "abc"},
        {"delete 1,1", del, {T("abc"), V(1), V(1)}, "bc"},
        {"delete N unconnected", del, {T("abc"), V(1), U}, "abc"},
        {"index unconnected", index, {T("abc"), U}, ""},
        {"index 3", index, {T("abc"), V(3)}, "c"},
        {"index 4", index, {T("abc"), V(4)}, ""},
        {"insert at 0", insert, {T("abc"), T("XY"), V(0)}, "XYabc"},
        {"insert at 2", insert, {T("abc"), T("XY"), V(2)}, "aXYbc"},
        {"insert at 4", insert, {T("abc"), T("XY"), V(4)}, "abcXY"},
        {"insert at 99", insert, {T("abc"), T("XY"), V(99)}, "abcXY"},
        {"insert into nothing", insert, {U, T("XY"), U}, "XY"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Default arguments are not part of a function pointer's type, so the output index has to
        // be passed here.
        EXPECT_EQ(row.run(row.in, 0), row.out);
    }
}

TEST(TextComponents, ReplaceLeftToRightWithoutOverlap) {
    struct Row {
        const char* what;
        std::vector<Drive> in;  // "$", "$Old", "$New", "All", "CS"
        std::string out;
    };
    // The search goes on behind each replacement and never looks at inserted text: "aaa" with "aa"
    // to "b" gives "b" and then the single "a" left over. Ignoring case affects only the matching;
    // the replacement and the rest keep their letters. The literals are split after \xDF because
    // the following "e" would count as a hex digit.
    const Row rows[] = {
        {"all", {T("aXa"), T("a"), T("b"), V(H), V(H)}, "bXb"},
        {"first only", {T("aXa"), T("a"), T("b"), V(L), V(H)}, "bXa"},
        {"case-insensitive", {T("aXa"), T("A"), T("b"), V(H), V(L)}, "bXb"},
        {"case-sensitive misses", {T("aXa"), T("A"), T("b"), V(H), V(H)}, "aXa"},
        {"case-insensitive keeps the rest's case", {T("AbcABC"), T("b"), T("-"), V(H), V(L)}, "A-cA-C"},
        {"case-insensitive in the code page", {T("\xE9t\xC9"), T("\xC9"), T("e"), V(H), V(L)}, "ete"},
        {"empty old", {T("aXa"), T(""), T("b"), V(H), V(H)}, "aXa"},
        {"flags unconnected: all, case-sensitive", {T("aXaA"), T("a"), T("b"), U, U}, "bXbA"},
        {"no overlap", {T("aaa"), T("aa"), T("b"), V(H), V(H)}, "ba"},
        {"inserted text not searched", {T("ab"), T("b"), T("bb"), V(H), V(H)}, "abb"},
        {"no expansion of sharp s", {T("Stra\xDF" "e"), T("STRASSE"), T("x"), V(H), V(L)}, "Stra\xDF" "e"},
        {"replacement inserted unchanged", {T("xAx"), T("a"), T("bC"), V(H), V(L)}, "xbCx"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(TextOut<TBTStrReplace>(row.in), row.out);
    }
}

TEST(TextComponents, CompareCharactersAndCodes) {
    struct CompareRow {
        const char* a;
        const char* b;
        int high;  // the output that is high: 0 "A>B", 1 "A=B", 2 "A<B"
    };
    // Characters compare by their unsigned code: "A" (65) is below "a" (97), and \xE9 (233) is
    // above "z" (122), which a signed comparison would turn round. A text that is the beginning of
    // another is the smaller one.
    const CompareRow compares[] = {
        {"ab", "abc", 2}, {"b", "a", 0}, {"a", "a", 1}, {"A", "a", 2}, {"\xE9", "z", 0}, {"", "", 1},
    };
    for (const CompareRow& row : compares) {
        SCOPED_TRACE(std::string(row.a) + " / " + row.b);
        TextBench<TBTStrCompare> bench({T(row.a), T(row.b)});
        bench.Run({T(row.a), T(row.b)});
        // Checks all three outputs, so that exactly one is high and the other two are low.
        for (int k = 0; k < 3; ++k) EXPECT_EQ(CircuitHarness::Out(bench.part, k), k == row.high ? H : L) << k;
    }

    // The code is taken modulo 256: 321 - 256 = 65, which is "A".
    EXPECT_EQ(TextOut<TBTStrChr>({V(321)}), "A");
    // Code 0 gives a text of one zero byte, not an empty text. The expected value is built with a
    // length, since a plain literal would end at the zero.
    EXPECT_EQ(TextOut<TBTStrChr>({V(256)}), std::string(1, '\0'));
    EXPECT_EQ(TextOut<TBTStrChr>({V(233)}), "\xE9");
    EXPECT_EQ(TextOut<TBTStrChr>({U}), std::string(1, '\0'));
    // Only the first character counts, and it is read as an unsigned byte, so \xE9 is 233. An
    // empty text gives 0, the same as a text that starts with a zero byte.
    EXPECT_EQ(ValueOut<TBTStrASCII>({T("")}), 0.0L);
    EXPECT_EQ(ValueOut<TBTStrASCII>({T("\xE9")}), 233.0L);
    EXPECT_EQ(ValueOut<TBTStrASCII>({T("AB")}), 65.0L);
    // The result is the position of the first match, counted from 1, so 0 is free to mean not
    // found. An empty search text also counts as not found, and case matters.
    EXPECT_EQ(ValueOut<TBTStrPos>({T("hello"), T("")}), 0.0L);
    EXPECT_EQ(ValueOut<TBTStrPos>({T("hello"), T("lo")}), 4.0L);
    EXPECT_EQ(ValueOut<TBTStrPos>({T("hello"), T("L")}), 0.0L);
    EXPECT_EQ(ValueOut<TBTStrPos>({T("hello"), T("l")}), 3.0L);
    // Every byte counts as one character, including those above 0x7F.
    EXPECT_EQ(ValueOut<TBTStrLength>({T("\xE4\x80")}), 2.0L);
    EXPECT_EQ(ValueOut<TBTStrLength>({U}), 0.0L);
}

TEST(TextComponents, TrimUpperValueAndFormat) {
    // Tabs and control characters such as \x01 are trimmed along with spaces. Unconnected L and R
    // act as high, so both ends are trimmed.
    EXPECT_EQ(TextOut<TBTStrTrim>({T(" \t x \x01"), U, U}), "x");
    EXPECT_EQ(TextOut<TBTStrTrim>({T(" \t x \x01"), V(H), V(L)}), "x \x01");
    EXPECT_EQ(TextOut<TBTStrTrim>({T(" \t x \x01"), V(L), V(H)}), " \t x");
    EXPECT_EQ(TextOut<TBTStrTrim>({T(" \xA0x"), U, U}), "\xA0x");  // 160 is no blank here
    // Only the letters a to z change case in these rows; \xE9 passes through in both directions,
    // unlike in the case-insensitive replace.
    EXPECT_EQ(TextOut<TBTStrUpper>({T("H\xE9llo"), V(H)}), "H\xE9LLO");
    EXPECT_EQ(TextOut<TBTStrUpper>({T("H\xE9LLO"), V(L)}), "h\xE9llo");
    EXPECT_EQ(TextOut<TBTStrUpper>({T("ab"), U}), "AB");

    // The dollar sign marks a hexadecimal number: 1 * 16 + 15 = 31. Further down a comma is
    // accepted as the decimal separator, and an unconnected input gives 0.
    EXPECT_EQ(ValueOut<TBT_Str_Value>({T("$1F")}), 31.0L);
    EXPECT_EQ(ValueOut<TBT_Str_Value>({T("abc true")}), 5.0L);
    EXPECT_EQ(ValueOut<TBT_Str_Value>({T("1,5")}), 1.5L);
    EXPECT_EQ(ValueOut<TBT_Str_Value>({U}), 0.0L);

    const TFormat standard;
    // The expected text comes from the format class itself, so this checks that the component
    // applies its format, not what the format writes.
    EXPECT_EQ(TextOut<TBTStrFormat>({V(3.14159L)}), standard.FormatValue(3.14159));
    TextBench<TBTStrFormat> bench({V(2.5L)});
    // The format is set before Run, because the only step, and with it the only output, happens
    // there.
    bench.part.Format.Flags = fmFixed;
    bench.part.Format.Digits = 3;
    bench.part.Format.Decimals = 1;
    bench.part.Format.Prefix = "U=";
    bench.part.Format.Suffix = " V";
    TFormat fixed;
    fixed.Assign(bench.part.Format);
    EXPECT_EQ(CircuitHarness::OutText(bench.Run({V(2.5L)}), 0), fixed.FormatValue(2.5));
    // The check above would also pass if both sides ignored the fields; the prefix shows that they
    // reached the output.
    EXPECT_EQ(CircuitHarness::OutText(bench.part, 0).substr(0, 2), "U=");
}

TEST(TextComponents, PlusConcatenatesInPinOrder) {
    std::vector<Drive> inputs;
    std::string expected;
    // Every text starts with its own letter and every third one has an extra dash, so a swapped or
    // lost input changes the result. Input 5 stays unconnected and must add nothing, not even a
    // blank.
    for (int i = 0; i < 16; ++i) {
        const std::string part = std::string(1, static_cast<char>('a' + i)) + (i % 3 == 0 ? "-" : "");
        inputs.push_back(i == 5 ? U : T(part));
        if (i != 5) expected += part;
    }
    TextBench<TBTStrPlus> bench(inputs);
    // The pins must exist before Run connects them by index up to 15.
    bench.part.SetInputCount(16);
    EXPECT_EQ(bench.part.Inputs[15]->PinLabel, "$16");
    EXPECT_EQ(CircuitHarness::OutText(bench.Run(inputs), 0), expected);
    // A value source is written as its number text.
    EXPECT_EQ(TextOut<TBTStrPlus>({T("U="), V(1.5L)}), "U=" + LocalizeDecimalSeparator("1.5"));
}

TEST(TextComponents, PartsSplitAtTheDelimiter) {
    struct Row {
        const char* what;
        std::string text;
        int outputs;
        int delimiter;
        std::vector<std::string> parts;  // "$1", "$2", ...
    };
    // With n outputs the text is cut at most n - 1 times, and the last part takes the rest with
    // its delimiters. "1,2;3,4" with three outputs and a comma is cut twice, into "1", "2;3" and
    // "4". Parts that find no text are empty.
    const Row rows[] = {
        {"remainder on the last", "a;b;c", 2, ';', {"a", "b;c"}},
        {"fewer parts than outputs", "a", 4, ';', {"a", "", "", ""}},
        {"empty part kept in the remainder", "a;;b", 2, ';', {"a", ";b"}},
        {"empty text", "", 3, ';', {"", "", ""}},
        {"exactly n parts", "a;b;c", 3, ';', {"a", "b", "c"}},
        {"leading delimiter", ";x", 2, ';', {"", "x"}},
        {"comma", "1,2;3,4", 3, 0x2C, {"1", "2;3", "4"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TextBench<TBTStrParts> bench({T(row.text)});
        bench.part.SetOutputCount(row.outputs);
        bench.part.Delimiter = row.delimiter;
        bench.Run({T(row.text)});
        // The loop indexes the outputs from the number of expected parts, so the two counts have
        // to agree first.
        ASSERT_EQ(bench.part.Outputs.size(), row.parts.size());
        for (std::size_t k = 0; k < row.parts.size(); ++k) {
            // "$k+1" is output n-1-k.
            const std::size_t output = row.parts.size() - 1 - k;
            EXPECT_EQ(bench.part.Outputs[output]->PinLabel, "$" + std::to_string(k + 1));
            EXPECT_EQ(bench.part.Outputs[output]->Text, row.parts[k]) << k;
        }
    }
}

TEST(TextComponents, ConstantDrivesItsTextAtStartAndStop) {
    CircuitHarness h;
    auto& constant = h.Add<TBT_Str_Fest>();
    constant.Text = "one";
    h.Start();
    EXPECT_EQ(CircuitHarness::OutText(constant, 0), "one");
    // A change while running is not picked up by a step. The output is written again only at the
    // stop, as the checks below show.
    constant.Text = "two";
    h.Step();
    EXPECT_EQ(CircuitHarness::OutText(constant, 0), "one");
    h.Stop();
    EXPECT_EQ(CircuitHarness::OutText(constant, 0), "two");
    // The hint ends with the text in quotes. The tail is eight characters: the carriage return,
    // the equals sign, the space and the five of "two" with its quotes.
    EXPECT_EQ(constant.GetHintText().substr(constant.GetHintText().size() - 8), "\r= \"two\"");
}

TEST(TextComponents, Dialogs) {
    test::ScopedLanguage language(1);
    // The presenter stands in for the user: Edit is called with the open dialog to change its
    // rows, and Result is the answer with which it closes. It also records the caption, the help
    // context and the rows for the checks. The settings stay until replaced, so they carry over
    // from one dialog to the next.
    TScriptedPresenter presenter;

    // The constant: caption, "String" row and the options block.
    auto constant = NewObject<TBT_Str_Fest>();
    constant->SetCaption("Greeting");
    // An assertion inside this lambda leaves only the lambda, not the test.
    presenter.Edit = [](TPropDialog& dialog) {
        auto* row = TScriptedPresenter::Row<TEditProp>(dialog, "String");
        ASSERT_NE(row, nullptr);
        row->EditEditor().SetText(QStringLiteral("Gr\u00FC\u00DFe"));
    };
    // The row is edited in this round too, but closing with 2 drops the entry, so the text stays
    // empty. The same entry closed with 1 is taken over.
    presenter.Result = 2;
    constant->EditProperties();
    EXPECT_EQ(constant->Text, "");
    presenter.Result = 1;
    constant->EditProperties();
    EXPECT_EQ(presenter.Caption, QString("Greeting"));
    EXPECT_EQ(presenter.HelpContext, 35010);
    EXPECT_EQ(presenter.RowCaptions,
              (std::vector<std::string>{"String", "Options", "Name", "Configurable at run-time"}));
    // The editor works in Unicode while the component stores one byte per character, so the two
    // special letters arrive as FC and DF.
    EXPECT_EQ(constant->Text, "Gr\xFC\xDF" "e");

    // Parts: 256 delimiter items, the output count, and the options block.
    auto parts = NewObject<TBTStrParts>();
    std::vector<std::string> items;
    int shown = -1;
    // The items and the preset are copied out while the dialog is open, and compared after it has
    // closed.
    presenter.Edit = [&](TPropDialog& dialog) {
        auto* delimiter = TScriptedPresenter::Row<TComboProp>(dialog, "Separator");
        auto* outputs = TScriptedPresenter::Row<TComboProp>(dialog, "Outputs");
        ASSERT_NE(delimiter, nullptr);
        ASSERT_NE(outputs, nullptr);
        items = delimiter->ComboEditor().Items();
        shown = delimiter->ComboEditor().ItemIndex();
        // The list has one item for each character code in order, so the index is the code itself.
        // The output list starts at 2, so index 5 below means 7 outputs.
        delimiter->ComboEditor().UserSelect(0x2C);
        outputs->ComboEditor().UserSelect(5);
    };
    parts->EditProperties();
    ASSERT_EQ(items.size(), 256u);
    EXPECT_EQ(items[0], "$00 - ");
    EXPECT_EQ(items[0x3B], "$3B - ;");
    EXPECT_EQ(items[255], "$FF - \xFF");
    // The preset is 59, which is 0x3B, the semicolon that a new component splits at.
    EXPECT_EQ(shown, 59);
    EXPECT_EQ(parts->Delimiter, 0x2C);
    EXPECT_EQ(parts->OutputCount, 7);
    EXPECT_EQ(parts->Outputs[0]->PinLabel, "$7");

    // Plus: the input-count dialog with the type name as caption and no options block.
    auto plus = NewObject<TBTStrPlus>();
    // The caption is set to something other than the type name, so the check can tell which of the
    // two the dialog shows.
    plus->SetCaption("Joiner");
    presenter.Edit = [](TPropDialog& dialog) {
        // The input list also starts at 2, so index 14 stands for 16 inputs.
        TScriptedPresenter::Row<TComboProp>(dialog, "Inputs")->ComboEditor().UserSelect(14);
    };
    plus->EditProperties();
    EXPECT_EQ(presenter.Caption, QString("$Add"));
    EXPECT_EQ(presenter.RowCaptions, std::vector<std::string>{"Inputs"});
    EXPECT_EQ(plus->InputCount, 16);

    // Format: the format row and the options block.
    auto format = NewObject<TBTStrFormat>();
    // The previous hook looks for an "Inputs" row, which this dialog does not have, so it must be
    // removed first.
    presenter.Edit = nullptr;
    format->EditProperties();
    EXPECT_EQ(presenter.RowCaptions,
              (std::vector<std::string>{"Format", "Options", "Name", "Configurable at run-time"}));

    // Multiplexer: the tag as caption, the channel drop-down preset to the type.
    auto mux = NewObject<TBTStrMux>();
    int preset = -1;
    presenter.Edit = [&](TPropDialog& dialog) {
        auto* row = TScriptedPresenter::Row<TComboProp>(dialog, "Channels");
        ASSERT_NE(row, nullptr);
        preset = row->ComboEditor().ItemIndex();
        EXPECT_EQ(row->ComboEditor().Items(), (std::vector<std::string>{"2", "4", "8", "16"}));
        // Index 0 is the type with 2 channels. One select line is enough for it, which leaves four
        // pins: enable, select and two data inputs.
        row->ComboEditor().UserSelect(0);
    };
    mux->EditProperties();
    EXPECT_EQ(presenter.Caption, QString("$MUX"));
    EXPECT_EQ(presenter.HelpContext, 35010);
    EXPECT_EQ(preset, 2);
    EXPECT_EQ(test::PinLabels(mux->Inputs), (std::vector<std::string>{"EN", "S0", "$0", "$1"}));
}

TEST(TextComponents, Records) {
    // Plus with 16 inputs reopens with 16 inputs.
    auto plus = NewObject<TBTStrPlus>();
    plus->SetInputCount(16);
    // The mark sits on the last pin, which a new component does not have. It survives only if
    // reading creates the added pins and restores their state.
    plus->Inputs[15]->Inverted = true;
    auto plus2 = NewObject<TBTStrPlus>();
    test::ReadRecord(*plus2, test::RecordOf(*plus));
    EXPECT_EQ(plus2->InputCount, 16);
    EXPECT_EQ(plus2->Inputs[15]->PinLabel, "$16");
    EXPECT_TRUE(plus2->Inputs[15]->Inverted);
    // With true, RecordOf gives just the base record. Equality with the full one shows that this
    // component adds no fields of its own, so the input count comes from the base part.
    EXPECT_EQ(test::RecordOf(*plus2), test::RecordOf(*plus, true));

    // The constant's text with CR LF and bytes 80..FF.
    auto constant = NewObject<TBT_Str_Fest>();
    // The counter is an int because a byte-sized one could never exceed 0xFF, and the loop would
    // not end.
    for (int c = 0x80; c <= 0xFF; ++c) constant->Text += static_cast<char>(c);
    constant->Text += "\r\nend";
    auto constant2 = NewObject<TBT_Str_Fest>();
    const QByteArray record = test::RecordOf(*constant);
    test::ReadRecord(*constant2, record);
    EXPECT_EQ(constant2->Text, constant->Text);
    // Writing the copy again must give the same bytes, which also covers fields not compared one
    // by one.
    EXPECT_EQ(test::RecordOf(*constant2), record);

    // The format record, also read from a file of an older version.
    auto format = NewObject<TBTStrFormat>();
    format->Format.Flags = fmHexadecimal;
    format->Format.Digits = 4;
    format->Format.Prefix = "0x";
    const QByteArray full = test::RecordOf(*format);
    const QByteArray base = test::RecordOf(*format, true);
    auto format2 = NewObject<TBTStrFormat>();
    test::ReadRecord(*format2, full);
    EXPECT_EQ(format2->Format, format->Format);
    // A file of version 3: the base record without the run-time flag and the caption.
    QBuffer tail;
    // Writes the two fields on their own only to learn how many bytes they take up, since the
    // caption's length varies.
    tail.open(QIODevice::WriteOnly);
    {
        TWriter writer(&tail);
        writer.WriteBoolean(format->RuntimeAdjustable);
        writer.WriteString(format->GetCaption());
    }
    // Both fields stand at the very end of the base record, so cutting that many bytes removes
    // exactly them. The component's own part begins in the full record where the base ends, and is
    // appended unchanged.
    const QByteArray old = base.left(base.size() - tail.data().size()) + full.mid(base.size());
    auto format3 = NewObject<TBTStrFormat>();
    test::ReadRecord(*format3, old, 3);
    EXPECT_EQ(format3->Format, format->Format);

    // Parts: delimiter 44 and 7 outputs.
    auto parts = NewObject<TBTStrParts>();
    parts->Delimiter = 44;
    parts->SetOutputCount(7);
    auto parts2 = NewObject<TBTStrParts>();
    test::ReadRecord(*parts2, test::RecordOf(*parts));
    EXPECT_EQ(parts2->Delimiter, 44);
    EXPECT_EQ(parts2->OutputCount, 7);
    // The outputs are numbered backwards, so with seven of them "$1" is at index 7 - 1 - 0 = 6.
    EXPECT_EQ(parts2->Outputs[6]->PinLabel, "$1");

    // A multiplexer stored with 21 inputs opens as 16 channels; an unknown count as 8.
    auto mux = NewObject<TBTStrMux>();
    // Type 3 has 16 channels: one enable, four selects and sixteen data pins make 21. The data
    // therefore starts at index 5, which puts "$15" at 20 and "S3" at 4.
    mux->SetType(3);
    auto mux2 = NewObject<TBTStrMux>();
    test::ReadRecord(*mux2, test::RecordOf(*mux));
    EXPECT_EQ(mux2->Type(), 3);
    EXPECT_EQ(mux2->Inputs[20]->PinLabel, "$15");
    EXPECT_EQ(mux2->Inputs[4]->PinLabel, "S3");
    // A hold component with five inputs serves only to supply a base record whose count fits none
    // of the multiplexer types, which have 4, 7, 12 or 21 inputs.
    auto odd = NewObject<TBTStrHold>();
    odd->SetInputCount(5);
    auto mux3 = NewObject<TBTStrMux>();
    // A new multiplexer already has 8 channels. Starting from 2 makes the change to 8 visible as
    // an effect of reading the record.
    mux3->SetType(0);
    test::ReadRecord(*mux3, test::RecordOf(*odd, true));
    EXPECT_EQ(mux3->Type(), 2);
    EXPECT_EQ(mux3->InputCount, 12);
    EXPECT_EQ(mux3->Inputs[11]->PinLabel, "$7");
}

// ---- buffer, multiplexer, hold

enum { BufText, BufW, BufR, BufClr, BufN };

struct BufferBench {
    CircuitHarness h;
    // Added before the buffer, so a step passes new source values to the buffer without a delay.
    // The member order fixes this.
    TTestSource& source = h.Add<TTestSource>(5);
    TBTStrBuffer& buffer = h.Add<TBTStrBuffer>();

    // Only the listed inputs are wired. Write, read and clear start high where connected, so no
    // edge or clear is pending, and the text starts empty.
    explicit BufferBench(std::vector<int> connected = {BufText, BufW, BufR, BufClr, BufN}) {
        for (int i : connected) {
            h.Connect(source, i, buffer, i);
            if (i != BufText && i != BufN) source.Set(i, H);
        }
        source.SetText(BufText, "");
    }
    // Both readers return a reference to the live output text, so a result kept across a step
    // would change with it.
    const std::string& Buf() const { return CircuitHarness::OutText(buffer, 0); }
    const std::string& Data() const { return CircuitHarness::OutText(buffer, 1); }
};

TEST(TextBuffer, WriteAndReadOnFallingEdges) {
    BufferBench b;
    b.h.Start();
    // An edge is a low level after a high one seen in an earlier step. Without this step the first
    // low level below would not count as a fall.
    b.h.Step();  // both edge inputs recorded high
    b.source.SetText(BufText, "abc");
    b.source.Set(BufW, L);
    b.h.Step();
    EXPECT_EQ(b.Buf(), "abc");
    b.h.Step();  // a low level is no edge
    EXPECT_EQ(b.Buf(), "abc");
    // A read takes N characters from the front into the data output and removes them from the
    // buffer: "abc" with 2 gives "ab" and leaves "c".
    b.source.Set(BufN, 2);
    b.source.Set(BufR, L);
    b.h.Step();
    EXPECT_EQ(b.Data(), "ab");
    EXPECT_EQ(b.Buf(), "c");
    // N beyond the buffer takes what there is.
    b.source.Set(BufR, H);
    b.h.Step();
    b.source.Set(BufN, 10);
    b.source.Set(BufR, L);
    b.h.Step();
    EXPECT_EQ(b.Data(), "c");
    EXPECT_EQ(b.Buf(), "");
    // "/CLR" low clears in every step it stays low.
    b.source.Set(BufW, H);
    b.h.Step();
    b.source.Set(BufW, L);
    b.h.Step();
    EXPECT_EQ(b.Buf(), "abc");
    b.source.Set(BufClr, L);
    b.h.Step();
    EXPECT_EQ(b.Buf(), "");
    EXPECT_EQ(b.Data(), "");
    // The buffer is refilled behind the component's back while "/CLR" is still low. It is emptied
    // again, so clearing depends on the level and not on the edge.
    b.buffer.Buffer = "x";
    b.h.Step();
    EXPECT_EQ(b.buffer.Buffer, "");
}

TEST(TextBuffer, WriteBeforeReadAndTheEdgeRules) {
    {
        // Both edges in one step on an empty buffer.
        BufferBench b;
        b.h.Start();
        b.h.Step();
        b.source.SetText(BufText, "xy");
        b.source.Set(BufN, 1);
        // The write comes first, so the read already finds "xy" and takes "x". In the opposite
        // order the data would be empty and the buffer would hold "xy".
        b.source.Set(BufW, L);
        b.source.Set(BufR, L);
        b.h.Step();
        EXPECT_EQ(b.Data(), "x");
        EXPECT_EQ(b.Buf(), "y");
    }
    {
        // N unconnected: the read gives the empty text and removes nothing; "/CLR" unconnected never
        // clears.
        BufferBench b({BufText, BufW, BufR});
        b.h.Start();
        b.h.Step();
        b.source.SetText(BufText, "abc");
        b.source.Set(BufW, L);
        b.source.Set(BufR, L);
        b.h.Step();
        EXPECT_EQ(b.Data(), "");
        EXPECT_EQ(b.Buf(), "abc");
        // Three more steps with both inputs low change nothing, since neither of them falls again.
        b.h.Step(3);
        EXPECT_EQ(b.Buf(), "abc");
    }
    {
        // An input high at the start falls only in a later step; one low at the start never fell.
        BufferBench b;
        b.source.SetText(BufText, "abc");
        b.source.Set(BufW, L);
        b.h.Start();
        b.h.Step();
        EXPECT_EQ(b.Buf(), "");
        // A high step is what makes the following low level an edge. It writes nothing itself.
        b.source.Set(BufW, H);
        b.h.Step();
        EXPECT_EQ(b.Buf(), "");
        b.source.Set(BufW, L);
        b.h.Step();
        EXPECT_EQ(b.Buf(), "abc");
    }
    {
        // Unconnected edge inputs never fall.
        BufferBench b({BufText});
        b.source.SetText(BufText, "abc");
        b.h.Start();
        b.h.Step(3);
        EXPECT_EQ(b.Buf(), "");
    }
}

TEST(TextBuffer, BufferAndDataSurviveStopAndStartByteForByte) {
    QTemporaryDir dir;
    const std::string file = dir.filePath("states.set").toStdString();
    // The text holds characters that matter in an ini file: a line break, a semicolon, an equals
    // sign and a space at the end. Any of them would be lost or misread if it were written
    // unprotected.
    const std::string buffered = "a\r\nb ; =c ";
    const std::string data = "\xE9";
    BufferBench b;
    auto& hold = b.h.Add<TBTStrHold>();
    b.h.Start();
    // The fields are set directly, without a step, so the saved state is exactly these texts.
    b.buffer.Buffer = buffered;
    b.buffer.Data = data;
    hold.Held = " \"quoted\" \\ \x01";
    {
        TIniFile ini(file);
        SaveStates(b.h.Main(), ini);
    }
    // Saving has to come before the stop, because the stop empties the texts.
    b.h.Stop();
    // A stop repeats the start reset.
    EXPECT_EQ(b.Buf(), "");
    EXPECT_EQ(CircuitHarness::OutText(hold, 0), "");
    b.h.Start();
    {
        TIniFile ini(file);
        LoadStates(b.h.Main(), ini);
    }
    EXPECT_EQ(b.buffer.Buffer, buffered);
    // The field and the output pin are checked separately: loading has to update both, since no
    // step runs after it.
    EXPECT_EQ(b.Buf(), buffered);
    EXPECT_EQ(b.Data(), data);
    EXPECT_EQ(hold.Held, " \"quoted\" \\ \x01");
    EXPECT_EQ(CircuitHarness::OutText(hold, 0), hold.Held);
    {
        // A plain text stands in the file as it is.
        TIniFile ini(file);
        EXPECT_EQ(ini.ReadString("MAIN." + b.buffer.Label(), "Data", "?"), data);
        // A missing key reads as the empty text.
        ini.DeleteKey("MAIN." + b.buffer.Label(), "Data");
        LoadStates(b.h.Main(), ini);
        EXPECT_EQ(b.Data(), "");
    }
}

TEST(TextBuffer, StateTextEncoding) {
    struct Row {
        std::string text;
        std::string stored;
    };
    // A text is stored as it is when nothing in it could be misread. A leading quote, a space at
    // either end or a control character puts it in quotes with escapes: CR and LF as \r and \n,
    // others as \x and two hex digits, so a tab becomes \x09. Quotes inside the text and bytes
    // from 0x80 up need no protection.
    const Row rows[] = {
        {"plain text", "plain text"},
        {"", ""},
        {"in \"quotes\"", "in \"quotes\""},
        {"\"lead", "\"\\\"lead\""},
        {" lead", "\" lead\""},
        {"trail ", "\"trail \""},
        {"a\r\nb", "\"a\\r\\nb\""},
        {std::string("n\0l\t", 4), "\"n\\x00l\\x09\""},
        {"back\\slash\x7F", "\"back\\\\slash\\x7F\""},
        {"\xE9\x80", "\xE9\x80"},
    };
    // Every row is checked in both directions, so what is stored always decodes to the text it
    // came from.
    for (const Row& row : rows) {
        EXPECT_EQ(EncodeStateText(row.text), row.stored);
        EXPECT_EQ(DecodeStateText(row.stored), row.text);
    }
    // Damaged escapes read as their characters.
    EXPECT_EQ(DecodeStateText("\"a\\xZZ\\q\\\""), "axZZq\\");
}

TEST(TextMultiplexer, SelectsEnablesAndChannelCounts) {
    {
        // Unconnected 8-channel multiplexer: "$7".
        CircuitHarness h;
        // One output for each pin of the type with 8 channels: enable at 0, selects at 1 to 3 and
        // data from 4 on.
        auto& source = h.Add<TTestSource>(12);
        auto& mux = h.Add<TBTStrMux>();
        for (int d = 0; d < 8; ++d) {
            source.SetText(4 + d, "t" + std::to_string(d));
            h.Connect(source, 4 + d, mux, 4 + d);
        }
        h.Start();
        // After the start and before the first step the output is still empty; the selection is
        // made in the step.
        EXPECT_EQ(CircuitHarness::OutText(mux, 0), "");
        h.Step();
        // Unconnected selects read high, so the channel is 1 + 2 + 4 = 7, and the unconnected
        // enable lets it through.
        EXPECT_EQ(CircuitHarness::OutText(mux, 0), "t7");
        // S1 low: 5.
        h.Connect(source, 2, mux, 2);
        source.Set(2, L);
        h.Start();
        h.Step();
        EXPECT_EQ(CircuitHarness::OutText(mux, 0), "t5");
        // EN low: empty.
        h.Connect(source, 0, mux, 0);
        source.Set(0, L);
        h.Start();
        h.Step();
        EXPECT_EQ(CircuitHarness::OutText(mux, 0), "");
    }
    {
        // 2 channels with S0 low: "$0".
        CircuitHarness h;
        auto& source = h.Add<TTestSource>(4);
        auto& mux = h.Add<TBTStrMux>();
        // The type is set before wiring because it moves the pins: with 2 channels there is one
        // select at index 1, and the data begins at 2. Input 0, the enable, stays unconnected and
        // so reads high.
        mux.SetType(0);
        source.Set(1, L);
        source.SetText(2, "zero");
        source.SetText(3, "one");
        for (int i = 1; i < 4; ++i) h.Connect(source, i, mux, i);
        h.Start();
        h.Step();
        EXPECT_EQ(CircuitHarness::OutText(mux, 0), "zero");
        // The select changes without a restart, so the channel is chosen anew in the step.
        source.Set(1, H);
        h.Step();
        EXPECT_EQ(CircuitHarness::OutText(mux, 0), "one");
    }
}

TEST(TextHold, PassesWhileHighAndKeepsWhileLow) {
    CircuitHarness h;
    auto& source = h.Add<TTestSource>(2);
    auto& hold = h.Add<TBTStrHold>();
    h.Connect(source, 0, hold, 0);
    source.SetText(0, "first");
    h.Start();
    h.Step();
    EXPECT_EQ(CircuitHarness::OutText(hold, 0), "first");  // "/Hld" unconnected passes
    h.Connect(source, 1, hold, 1);
    source.Set(1, L);
    // The restart empties the held text. With the hold input low from the first step, the waiting
    // "first" does not get through.
    h.Start();
    h.Step();
    EXPECT_EQ(CircuitHarness::OutText(hold, 0), "");  // held since the start: the empty text
    source.Set(1, H);
    h.Step();
    EXPECT_EQ(CircuitHarness::OutText(hold, 0), "first");
    // The level and the text change before the same step. The old text remains, so a low level
    // already holds in the step in which it arrives.
    source.Set(1, L);
    source.SetText(0, "second");
    h.Step();
    EXPECT_EQ(CircuitHarness::OutText(hold, 0), "first");
}

}  // namespace
}  // namespace nemrix
