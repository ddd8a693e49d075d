// The analog comparator, sample and hold, relays, analog multiplexers, amplifier, gain, offset
// and limiter; the identity of every source, switch and amplifier class.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "components/ComponentFixture.h"
#include "components/analog/BT_AnalogMux.h"
#include "components/analog/BT_AnalogVergleicher.h"
#include "components/analog/BT_Gain.h"
#include "components/analog/BT_Limiter.h"
#include "components/analog/BT_Offset.h"
#include "components/analog/BT_Relais.h"
#include "components/analog/BT_Relais_2.h"
#include "components/analog/BT_Sample_and_Hold.h"
#include "components/analog/BT_Verstaerker.h"
#include "components/analog/Bt_AnalogDemux.h"
#include "components/analog/RegisterAnalog.h"
#include "core/model/ClassRegistry.h"
#include "core/model/GrundBT.h"
#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "core/text/PinValueText.h"
#include "core/model/Props.h"
#include "core/run/RetainedStates.h"
#include "core/board/BoardTestSupport.h"

namespace nemrix {
namespace {

using test::CircuitHarness;
using test::Drive;
using test::Out;
using test::TScriptedPresenter;
using test::TTestSource;

// Lists the labels by pin index, which is not the order on the body: an output list starts with
// the bottom pin.
std::vector<std::string> Labels(const TIOBauteil::TPinList& pins) {
    std::vector<std::string> labels;
    for (const auto& pin : pins) labels.push_back(pin->PinLabel);
    return labels;
}

// The index of the output with the label (-1 when none).
int OutputIndexOfLabel(const TIOBauteil& c, const std::string& label) {
    for (std::size_t i = 0; i < c.Outputs.size(); ++i) {
        if (c.Outputs[i]->PinLabel == label) return static_cast<int>(i);
    }
    return -1;
}
long double OutOf(const TIOBauteil& c, const std::string& label) {
    const int i = OutputIndexOfLabel(c, label);
    if (i < 0) {
        // Records the failure before returning 0, so a mistyped label cannot pass a check that
        // expects 0.
        ADD_FAILURE() << "no output " << label;
        return 0.0L;
    }
    return Out(c, i);
}
// Uses 2.5 as the lowest high level, the same limit at which the relay's "SEL" switches below.
bool HighOf(const TIOBauteil& c, const std::string& label) { return OutOf(c, label) >= 2.5L; }
// The label of the demultiplexer's output of channel j.
std::string A(int j) { return "A" + std::to_string(j); }

TEST(SignalBlocks, ClassesTagsNamesPinsAndSymbols) {
    test::ScopedLanguage english(1);
    // CreateBoardObject looks classes up by name, so they have to be registered before the first
    // row.
    RegisterAnalogComponents();
    struct Row {
        const char* cls;
        const char* tag;
        const char* name;
        int help;
        bool dialog;
        std::vector<std::string> inputs;
        std::vector<std::string> outputs;  // by index: the last output is the top pin
    };
    const Row rows[] = {
        {"TBTFktGenerator", "SG", "Signal generator", 18445, false, {"f", "A"}, {"DWN", "RUP", "TRI", "REC", "SIN"}},
        {"TBTPulse", "PG", "Pulse generator", 18296, false, {"TH", "TL"}, {"CLK"}},
        {"TBTRampenGenerator", "RG", "Ramp generator", 18446, false, {"Y1", "Y2", "T", "Y0", "|RUN"}, {"RUN", "T", "Y"}},
        {"TBTAnalogVgl", "ACP", "Analogue\rcomparator", 18430, false, {"A", "B"}, {"A<B", "A=B", "A>B"}},
        {"TBTSample", "S&H", "Sample & Hold", 18425, false, {"E", "/Hld"}, {"A"}},
        {"TBTRelais", "REL", "Relay\r2 Inputs", 18420, false, {"E0", "E1", "SEL"}, {"A"}},
        {"TBTRelais_2", "REL", "Relay\r2 Outputs", 18422, false, {"E", "SEL"}, {"A1", "A0"}},
        {"TBTAnalogMux", "AMUX", "Analogue\rMultiplexer", 18455, true,
         {"EN", "S0", "S1", "S2", "I0", "I1", "I2", "I3", "I4", "I5", "I6", "I7"}, {"A"}},
        {"TBTAnalogDemux", "ADMX", "Analogue\rDemultiplexer", 18460, true, {"EN", "IN", "S0", "S1", "S2"},
         {"A7", "A6", "A5", "A4", "A3", "A2", "A1", "A0"}},
        {"TBTVerstaerker", "AMP", "Amplifier", 18405, false, {"In", "A", "Off"}, {"Out"}},
        {"TBTGain", "GAIN", "Gain", 18406, true, {""}, {""}},
        {"TBTOffset", "BIAS", "Offset", 18407, true, {"x"}, {"y"}},
        {"TBTLimiter", "LIM", "Limiter", 18450, false, {"EN", "IN", "LiH", "LiL"}, {"ClpL", "ClpH", "A"}},
        {"TBTRandom", "RND", "Random", 18545, true, {}, {"A"}},
        {"TBTVcc", "", "Vcc (+5V)", 18530, false, {}, {""}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cls);
        std::unique_ptr<TBauteil> object = CreateBoardObject(row.cls);
        auto* c = dynamic_cast<TGrundBT*>(object.get());
        // Ends the test here when the class is unknown or of another kind, as the lines below use
        // the pointer.
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->TypeTag, row.tag);
        EXPECT_EQ(c->GetTypeName(), row.name);
        EXPECT_EQ(c->HelpContext, row.help);
        EXPECT_EQ(c->HasDialog, row.dialog);
        EXPECT_EQ(Labels(c->Inputs), row.inputs);
        EXPECT_EQ(Labels(c->Outputs), row.outputs);
        // The symbol is drawn inside the body, plain and mirrored.
        for (const bool mirrored : {false, true}) {
            c->SetMirrored(mirrored);
            QImage image(600, 1200, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            // Moves the body to (100, 100), so the pixel at (0, 0) stays background and can serve
            // as the reference.
            painter.translate(-c->X + 100, -c->Y + 100);
            c->Paint(&painter);
            // The painter is ended before the pixels of the image are read.
            painter.end();
            EXPECT_NE(image.pixel(0, 0), image.pixel(100 + c->BodyRect.Width() / 2, 100 + c->BodyRect.Height() / 2 - 14))
                << "no symbol, mirrored " << mirrored;
        }
    }
    // Tags chosen by the language at creation, names in the other languages.
    struct Lang {
        int index;
        const char* generator;
        const char* comparator;
        const char* demuxName;
    };
    // The accented letters are single bytes written as hex escapes. An escape takes in any hex
    // digit that follows, so it must be followed by another kind of character, as the "m" here, or
    // the literal be split.
    for (const Lang& lang : {Lang{0, "SG", "AVG", "Demultiplexer\ranalog"}, Lang{2, "GS", "CPA", "D\xE9multiplexeur\ranalogique"}}) {
        test::ScopedLanguage in(lang.index);
        EXPECT_EQ(CreateBoardObject("TBTFktGenerator")->ClassName(), "TBTFktGenerator");
        // The created object lives until the end of the statement, so the reference stays valid
        // for the comparison.
        EXPECT_EQ(dynamic_cast<TIOBauteil&>(*CreateBoardObject("TBTFktGenerator")).TypeTag, lang.generator);
        EXPECT_EQ(dynamic_cast<TIOBauteil&>(*CreateBoardObject("TBTAnalogVgl")).TypeTag, lang.comparator);
        EXPECT_EQ(NewObject<TBTAnalogDemux>()->GetTypeName(), lang.demuxName);
    }
    test::ScopedLanguage german(0);
    EXPECT_EQ(NewObject<TBTGain>()->GetTypeName(), "Verst\xE4rkung");
}

TEST(SignalBlocks, Comparator) {
    // The comparison has no tolerance: 1e-300 against 0 counts as greater, not equal. In each row
    // exactly one of the three outputs is high.
    const struct {
        long double a, b;
        bool greater, equal, less;
    } rows[] = {{2.5L, 2.5L, false, true, false}, {2.5L, 0, true, false, false}, {-1, 0, false, false, true},
                {1e-300L, 0, true, false, false}};
    auto c = NewObject<TBTAnalogVgl>();
    for (const auto& r : rows) {
        auto src = Drive(*c, {r.a, r.b});
        c->Calculate();
        EXPECT_EQ(HighOf(*c, "A>B"), r.greater) << r.a << " " << r.b;
        EXPECT_EQ(HighOf(*c, "A=B"), r.equal) << r.a << " " << r.b;
        EXPECT_EQ(HighOf(*c, "A<B"), r.less) << r.a << " " << r.b;
    }
    // "B" unconnected reads 0.
    auto src = Drive(*c, {2.5L});
    // The loop connected "B", so it has to be disconnected by hand before the open input can be
    // tested.
    test::Connect(*c, 1, nullptr);
    c->Calculate();
    EXPECT_TRUE(HighOf(*c, "A>B"));
    EXPECT_FALSE(HighOf(*c, "A=B"));
    EXPECT_FALSE(HighOf(*c, "A<B"));
}

TEST(SignalBlocks, SampleAndHoldKeepsItsValueAcrossRuns) {
    QTemporaryDir dir;
    const std::string file = dir.filePath("states.set").toStdString();
    CircuitHarness h;
    auto& src = h.Add<TTestSource>(2);
    auto& sh = h.Add<TBTSample>();
    auto& open = h.Add<TBTSample>();  // "/Hld" unconnected: passes the input
    h.Connect(src, 0, sh, 0);
    h.Connect(src, 1, sh, 1);
    h.Connect(src, 0, open, 0);
    h.Start();
    src.Set(0, 3.2L);
    src.Set(1, 5);
    h.Step();
    EXPECT_EQ(h.Out(sh, 0), 3.2L);
    // The hold goes low in the same step in which the input changes to 1. The output must keep
    // 3.2, while the block with its hold input open follows to 1.
    src.Set(1, 0);
    src.Set(0, 1.0L);
    h.Step(2);
    EXPECT_EQ(h.Out(sh, 0), 3.2L);
    EXPECT_EQ(h.Out(open, 0), 1.0L);
    {
        // A stop writes the states first, then runs the stop operations.
        TIniFile ini(file);
        SaveStates(h.Main(), ini);
        // The section is made of the board's name and the component's, and the held value is
        // stored under "Hold". It is compared as a double, the type the file gives back.
        EXPECT_EQ(ini.ReadFloat("MAIN.S&H1", "Hold", 0), 3.2);
    }
    h.Stop();
    // The next run holds from the start: the state is loaded after the run start.
    h.Start();
    // The new run starts at 0; the held value comes back through LoadStates and not from the
    // object itself.
    EXPECT_EQ(h.Out(sh, 0), 0.0L);
    {
        TIniFile ini(file);
        LoadStates(h.Main(), ini);
    }
    // On platforms where long double is wider than double, 3.2L differs from this value, and
    // comparing with it would fail.
    const long double stored = 3.2;  // the state file holds a double
    EXPECT_EQ(h.Out(sh, 0), stored);
    h.Step(3);
    EXPECT_EQ(h.Out(sh, 0), stored);
    h.Stop();
}

TEST(SignalBlocks, Relays) {
    // Two inputs: "SEL" high or unconnected picks "E1".
    auto r1 = NewObject<TBTRelais>();
    auto in = Drive(*r1, {1.5L, -2.0L, 5.0L});
    // The switching level is 2.5, and it counts as high: 2.4 still picks "E0", 2.5 picks "E1".
    for (const auto& [sel, expected] : {std::pair{5.0L, -2.0L}, {0.0L, 1.5L}, {2.4L, 1.5L}, {2.5L, -2.0L}}) {
        in->Set(2, sel);
        r1->Calculate();
        EXPECT_EQ(Out(*r1), expected) << sel;
    }
    test::Connect(*r1, 2, nullptr);
    r1->Calculate();
    EXPECT_EQ(Out(*r1), -2.0L);

    // Two outputs: the output not selected is driven to 0.
    auto r2 = NewObject<TBTRelais_2>();
    auto src = Drive(*r2, {4.0L, 5.0L});
    // The first row comes back as the third, so both outputs are seen going from driven to 0.
    for (const auto& [sel, a0, a1] : {std::tuple{5.0L, 0.0L, 4.0L}, {0.0L, 4.0L, 0.0L}, {5.0L, 0.0L, 4.0L}}) {
        src->Set(1, sel);
        r2->Calculate();
        EXPECT_EQ(OutOf(*r2, "A0"), a0) << sel;
        EXPECT_EQ(OutOf(*r2, "A1"), a1) << sel;
    }
    test::Connect(*r2, 1, nullptr);
    // "A1" already shows 4 from the last row. The new value 7 tells a fresh write from a left-over
    // one.
    src->Set(0, 7.0L);
    r2->Calculate();
    EXPECT_EQ(OutOf(*r2, "A0"), 0.0L);
    EXPECT_EQ(OutOf(*r2, "A1"), 7.0L);
}

TEST(SignalBlocks, MultiplexerSelectsTheDataInput) {
    auto mux = NewObject<TBTAnalogMux>();
    // Twelve inputs are "EN", three selects and eight data inputs, the size a new multiplexer has.
    // The input numbers below depend on it.
    ASSERT_EQ(mux->Inputs.size(), 12u);
    mux->Calculate();  // all unconnected: "I7", which reads 0
    EXPECT_EQ(Out(*mux), 0.0L);
    // EN, S0..S2, then I0..I7 = 10, 11, ... 17.
    auto src = Drive(*mux, {5, 0, 0, 0, 10, 11, 12, 13, 14, 15, 16, 17});
    // "S0" is the lowest bit: with "S1" and "S2" high the channel is 2 + 4 = 6, whose input
    // carries 16. The last row selects channel 5, but "EN" is low and the output is 0.
    const struct {
        long double en, s0, s1, s2, out;
    } rows[] = {{5, 0, 0, 0, 10}, {5, 5, 0, 0, 11}, {5, 0, 5, 5, 16}, {5, 5, 5, 5, 17}, {0, 5, 0, 5, 0}};
    for (const auto& r : rows) {
        src->Set(0, r.en);
        src->Set(1, r.s0);
        src->Set(2, r.s1);
        src->Set(3, r.s2);
        mux->Calculate();
        EXPECT_EQ(Out(*mux), r.out);
    }
    // Disconnects "EN" and the three selects but leaves the data inputs driven. Open, the four
    // read high, which selects channel 1 + 2 + 4 = 7 and its 17.
    for (int i = 0; i < 4; ++i) test::Connect(*mux, i, nullptr);
    mux->Calculate();
    EXPECT_EQ(Out(*mux), 17.0L);
}

TEST(SignalBlocks, ChannelDialogAndRecords) {
    test::ScopedLanguage english(1);
    TScriptedPresenter presenter;
    int choice = 0;
    // Runs for three dialogs and expects "8" to be shown in each: the cancelled one must leave the
    // multiplexer at eight channels, and the demultiplexer is new.
    presenter.Edit = [&](TPropDialog& d) {
        auto* row = TScriptedPresenter::Row<TComboProp>(d, "Channels");
        // A failed ASSERT leaves just this function, not the test, but that is enough to keep the
        // null row from being used.
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->ComboEditor().Items(), (std::vector<std::string>{"2", "4", "8", "16"}));
        EXPECT_EQ(row->ComboEditor().ItemIndex(), 2);
        row->ComboEditor().UserSelect(choice);
    };
    auto mux = NewObject<TBTAnalogMux>();
    auto demux = NewObject<TBTAnalogDemux>();
    presenter.Result = 2;
    mux->EditProperties();
    EXPECT_EQ(presenter.Caption, "AMUX");
    EXPECT_EQ(presenter.HelpContext, 18455);
    EXPECT_EQ(mux->Inputs.size(), 12u);  // Cancel changes nothing
    presenter.Result = 1;
    mux->EditProperties();
    demux->EditProperties();
    EXPECT_EQ(presenter.Caption, "ADMX");
    EXPECT_EQ(Labels(mux->Inputs), (std::vector<std::string>{"EN", "S0", "I0", "I1"}));
    EXPECT_EQ(Labels(demux->Inputs), (std::vector<std::string>{"EN", "IN", "S0"}));
    EXPECT_EQ(Labels(demux->Outputs), (std::vector<std::string>{"A1", "A0"}));

    // The kind follows from the stored input count.
    mux->SetKind(3);
    // Kind 3 has 16 channels and kind 1 has 4. The copies start with 8, so reading the record has
    // to enlarge one and shrink the other.
    demux->SetKind(1);
    auto muxCopy = NewObject<TBTAnalogMux>();
    auto demuxCopy = NewObject<TBTAnalogDemux>();
    test::ReadRecord(*muxCopy, test::RecordOf(*mux));
    test::ReadRecord(*demuxCopy, test::RecordOf(*demux));
    // A multiplexer of 16 channels has 1 + 4 + 16 = 21 inputs, a demultiplexer of 4 has "EN", "IN"
    // and two selects.
    EXPECT_EQ(muxCopy->Inputs.size(), 21u);
    EXPECT_EQ(muxCopy->Inputs.back()->PinLabel, "I15");
    EXPECT_EQ(Labels(demuxCopy->Inputs), (std::vector<std::string>{"EN", "IN", "S0", "S1"}));
    EXPECT_EQ(demuxCopy->Outputs.size(), 4u);
    // An input count of no kind is refused.
    mux->SetInputCount(5);
    // The four kinds have 4, 7, 12 and 21 inputs, so 5 matches none of them.
    EXPECT_THROW(test::ReadRecord(*muxCopy, test::RecordOf(*mux)), EReadError);
}

TEST(SignalBlocks, DemultiplexerWritesOnSelectionAndValueChanges) {
    auto demux = NewObject<TBTAnalogDemux>();
    // The names follow the order of the input pins and serve as their indices; here "IN" comes
    // before the selects.
    enum { EN, IN, S0, S1, S2 };
    auto src = Drive(*demux, {5, 3, 0, 5, 0});  // channel 2
    demux->SimStart();
    demux->Calculate();
    for (int j = 0; j < 8; ++j) EXPECT_EQ(OutOf(*demux, A(j)), j == 2 ? 3.0L : 0.0L) << j;
    src->Set(S0, 5);
    src->Set(S1, 0);
    src->Set(S2, 5);  // channel 5
    // The switch from 2 to 5 has to clear the old output as well as write the new one.
    demux->Calculate();
    EXPECT_EQ(OutOf(*demux, "A2"), 0.0L);
    EXPECT_EQ(OutOf(*demux, "A5"), 3.0L);
    // A value change on the same channel writes only that output.
    demux->Outputs[static_cast<std::size_t>(OutputIndexOfLabel(*demux, "A0"))]->Value = 9;
    // The 9 just planted in "A0" is a marker: it survives as long as a calculation leaves the
    // unselected outputs alone.
    src->Set(IN, 4);
    demux->Calculate();
    EXPECT_EQ(OutOf(*demux, "A5"), 4.0L);
    EXPECT_EQ(OutOf(*demux, "A0"), 9.0L);
    // "EN" low: all 0; rising: the selected output takes the input at once.
    src->Set(EN, 0);
    // Here the marker in "A0" has to go too, since disabling writes 0 to the whole set of outputs.
    demux->Calculate();
    for (int j = 0; j < 8; ++j) EXPECT_EQ(OutOf(*demux, A(j)), 0.0L) << j;
    src->Set(EN, 5);
    // The input has stayed at 4 since it was last written, so a check for value changes alone
    // would leave "A5" at 0.
    demux->Calculate();
    EXPECT_EQ(OutOf(*demux, "A5"), 4.0L);
}

// After a channel switch the newly selected output always follows the input, also when the input
// then returns to the value it had before the switch.
// The output pins from the top of the body, as the board draws them.
std::vector<TBauteilPin*> OutputPinsFromTop(const TIOBauteil& c) {
    // The pointers lead into the component's own pins, so they are taken after the number of
    // channels has been set.
    std::vector<TBauteilPin*> pins;
    for (const auto& pin : c.Outputs) pins.push_back(pin.get());
    // Y grows downwards on the board, so the smallest value is the top pin.
    std::sort(pins.begin(), pins.end(), [](const TBauteilPin* a, const TBauteilPin* b) { return a->StubY < b->StubY; });
    return pins;
}

// Each channel count: the outputs read "A0", "A1" ... from the top, and the channel selected
// drives the pin of its place from the top.
TEST(SignalBlocks, DemultiplexerOutputsReadFromTheTop) {
    enum { EN, IN };
    for (int kind = 0; kind < 4; ++kind) {
        // The kinds 0 to 3 give 2, 4, 8 and 16 channels.
        const int channels = 2 << kind;
        SCOPED_TRACE(channels);
        auto demux = NewObject<TBTAnalogDemux>();
        demux->SetKind(kind);
        // Puts the pins in their places for the new channel count; the sorting below goes by those
        // positions.
        demux->LayoutPins();
        const std::vector<TBauteilPin*> pins = OutputPinsFromTop(*demux);
        ASSERT_EQ(static_cast<int>(pins.size()), channels);
        for (int j = 0; j < channels; ++j) EXPECT_EQ(pins[static_cast<std::size_t>(j)]->PinLabel, A(j));
        // "EN" and "IN" plus kind + 1 selects: for 8 channels (kind 2) that is 2 + 3 = 5.
        const int inputs = 2 + kind + 1;
        auto src = std::make_unique<test::TPinSource>(inputs);
        for (int i = 0; i < inputs; ++i) test::Connect(*demux, i, src->Pin(i));
        src->Set(EN, 5);
        src->Set(IN, 7);
        demux->SimStart();
        for (int j = 0; j < channels; ++j) {
            // Puts bit s of the channel number on select s: channel 5 makes "S0" and "S2" high and
            // "S1" low.
            for (int s = 0; s <= kind; ++s) src->Set(2 + s, (j >> s) & 1 ? 5 : 0);
            demux->Calculate();
            // Looks at the pins that are not selected as well, so an output left over from the
            // previous channel fails here.
            for (int p = 0; p < channels; ++p) {
                EXPECT_EQ(pins[static_cast<std::size_t>(p)]->Value, p == j ? 7.0L : 0.0L) << "channel " << j << ", pin " << p;
            }
        }
    }
}

// A circuit stored with a demultiplexer whose wires leave its top and its bottom output, the top
// output inverted: read back, the top wire carries channel "A0" inverted and the bottom one "A1",
// as the pins' places, their stored order and their stored inversion say.
TEST(SignalBlocks, StoredDemultiplexerKeepsItsWiresOnTheirSignals) {
    RegisterAnalogComponents();
    // Wires and test parts are read back by class name like the components, so they need
    // registering too.
    RegisterClass<TSegment>();
    RegisterClass<TTestSource>();
    RegisterClass<test::TTestProbe>();
    enum { EN, IN, S0 };
    // Declared outside the block so that it outlives the first circuit, which is gone before the
    // second is read from these bytes.
    QByteArray stored;
    {
        CircuitHarness h;
        auto& src = h.Add<TTestSource>(3);
        auto two = NewObject<TBTAnalogDemux>();
        // The channel count is set before the object goes onto the board, so its two output pins
        // exist when the wires are drawn.
        two->SetKind(0);
        auto& demux = h.Place(h.Main(), std::move(two));
        auto& probe = h.Add<test::TTestProbe>(2);
        for (int i = 0; i < 3; ++i) h.Connect(src, i, demux, i);
        const std::vector<TBauteilPin*> pins = OutputPinsFromTop(demux);
        ASSERT_EQ(pins.size(), 2u);
        pins[0]->Inverted = true;
        h.Wire(demux, *pins[0], *probe.Inputs[0]);
        h.Wire(demux, *pins[1], *probe.Inputs[1]);
        stored = test::WriteBlockToMemory(h.Main());
    }
    // The stored record keeps the pins in their order: the top output is the last, and inverted.
    CircuitHarness h;
    test::ReadBlockFromMemory(h.Main(), stored);
    TTestSource* src = nullptr;
    TBTAnalogDemux* demux = nullptr;
    test::TTestProbe* probe = nullptr;
    // Pointers into the first circuit are of no use here, so the objects are found by class; the
    // board holds one of each.
    for (const auto& o : h.Main().Objects) {
        if (auto* c = dynamic_cast<TTestSource*>(o.get())) src = c;
        if (auto* c = dynamic_cast<TBTAnalogDemux*>(o.get())) demux = c;
        if (auto* c = dynamic_cast<test::TTestProbe*>(o.get())) probe = c;
    }
    ASSERT_TRUE(src != nullptr && demux != nullptr && probe != nullptr);
    ASSERT_EQ(Labels(demux->Outputs), (std::vector<std::string>{"A1", "A0"}));
    EXPECT_TRUE(demux->Outputs[1]->Inverted);
    EXPECT_FALSE(demux->Outputs[0]->Inverted);
    h.Start();
    src->Set(EN, 5);
    src->Set(IN, 3);
    // Channel 0 drives the top output, whose inversion turns 3 into -3, while the bottom one is 0.
    // Select 5 swaps them: an inverted 0 stays 0 and the bottom wire carries 3. The first row
    // repeats to show the way back.
    const struct {
        long double select, top, bottom;
    } rows[] = {{0, -3, 0}, {5, 0, 3}, {0, -3, 0}};
    for (const auto& r : rows) {
        src->Set(S0, r.select);
        h.Step(2);
        ASSERT_EQ(probe->Values.size(), 2u);
        EXPECT_EQ(probe->Values[0], r.top) << r.select;
        EXPECT_EQ(probe->Values[1], r.bottom) << r.select;
    }
}

TEST(SignalBlocks, DemultiplexerNewChannelFollowsTheInputAfterASwitch) {
    enum { EN, IN, S0, S1, S2 };
    struct Step {
        int channel;
        long double in;
    };
    // In the first case the input is 0 on channel 1, then 3 together with the switch to channel 2,
    // then 0 again. If the switch did not update the value remembered for comparison, that last 0
    // would look unchanged and "A2" would stay at 3.
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"input rises with the switch, then falls back", {{1, 0}, {2, 3}, {2, 0}}},
        {"input held, switch, then falls to the old value", {{1, 0}, {1, 3}, {1, 0}, {2, 3}, {2, 0}}},
        {"back to the first channel", {{1, 3}, {1, 3}, {2, 0}, {1, 3}, {1, 0}}},
    };
    for (const auto& c : cases) {
        // A fresh demultiplexer for each case, so no remembered channel or value carries over.
        auto demux = NewObject<TBTAnalogDemux>();
        auto src = Drive(*demux, {5, 0, 0, 0, 0});
        demux->SimStart();
        for (std::size_t k = 0; k < c.steps.size(); ++k) {
            const Step& step = c.steps[k];
            src->Set(IN, step.in);
            // Splits the channel number into its bits: channel 2 sets "S1" alone.
            src->Set(S0, (step.channel & 1) != 0 ? 5 : 0);
            src->Set(S1, (step.channel & 2) != 0 ? 5 : 0);
            src->Set(S2, (step.channel & 4) != 0 ? 5 : 0);
            demux->Calculate();
            for (int j = 0; j < 8; ++j) {
                EXPECT_EQ(OutOf(*demux, A(j)), j == step.channel ? step.in : 0.0L) << c.name << ", step " << k << ", A" << j;
            }
        }
    }
}

TEST(SignalBlocks, AmplifierClamps) {
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    // The output is in x a + off, limited to 1e20 either way, and the gain itself to 1e12, as 1 x
    // 1e13 gives 1e12. In the last row -2e20 + 1e20 gives -1e20; limiting the product before
    // adding the offset would give 0.
    const struct {
        long double in, a, off, out;
    } rows[] = {{1e15L, 1e15L, 0, 1e20L},  {-1e25L, 1, 0, -1e20L}, {2, 3, 1, 7},
                {1, 1e13L, 0, 1e12L},      {0, 5, 3e20L, 1e20L},   {-1e20L, 2, 1e20L, -1e20L}};
    auto amp = NewObject<TBTVerstaerker>();
    for (const auto& r : rows) {
        auto src = Drive(*amp, {r.in, r.a, r.off});
        amp->Calculate();
        EXPECT_EQ(Out(*amp), r.out) << r.in << " " << r.a << " " << r.off;
    }
    auto src = Drive(*amp, {nan, 1, 0});
    amp->Calculate();
    // A NaN goes through the limits, and since it is unequal to itself it needs isnan instead of
    // EXPECT_EQ.
    EXPECT_TRUE(std::isnan(Out(*amp)));
    for (int i = 0; i < 3; ++i) test::Connect(*amp, i, nullptr);
    // With the inputs open the result is 0, which also shows that the NaN of the previous
    // calculation is not kept.
    amp->Calculate();
    EXPECT_EQ(Out(*amp), 0.0L);
}

TEST(SignalBlocks, GainAndOffsetBodiesHintsDialogsAndRecords) {
    test::ScopedLanguage german(0);
    auto gain = NewObject<TBTGain>();
    EXPECT_EQ(gain->Value, 1.0L);
    gain->Value = 2.5L;
    auto src = Drive(*gain, {4});
    gain->Calculate();
    EXPECT_EQ(Out(*gain), 10.0L);
    // The expected text goes through the same localisation as the block's, so the test holds with
    // a decimal comma as well as a point.
    EXPECT_EQ(gain->ValueText(), LocalizeDecimalSeparator("2.5"));
    EXPECT_TRUE(gain->GetHintText().ends_with("\r= " + LocalizeDecimalSeparator("2.5")));

    auto offset = NewObject<TBTOffset>();
    // The body shows the sign even for 0 and shortens 3.14159 to 3.14; this concerns the text and
    // not the value used in calculating.
    const struct {
        long double value;
        const char* body;
    } bodies[] = {{-1.25L, "-1.25"}, {0, "+0"}, {3.14159L, "+3.14"}};
    for (const auto& b : bodies) {
        offset->Value = b.value;
        EXPECT_EQ(offset->BodyText(), LocalizeDecimalSeparator(b.body));
    }
    offset->Value = -1.25L;
    auto x = Drive(*offset, {4});
    offset->Calculate();
    EXPECT_EQ(Out(*offset), 2.75L);

    // Cancel changes nothing, not even by rounding to the text; OK takes the text.
    TScriptedPresenter presenter;
    std::string caption;
    // Takes the caption by reference, so the loop can point the same script at the gain's row and
    // then at the offset's.
    presenter.Edit = [&](TPropDialog& d) { TScriptedPresenter::Row<TEditProp>(d, caption)->EditEditor().SetText("0.5"); };
    for (TValueBlockCommon* block : {static_cast<TValueBlockCommon*>(gain.get()), static_cast<TValueBlockCommon*>(offset.get())}) {
        caption = block == gain.get() ? "Verst\xE4rkung" : "Offset";
        // Has more digits than a displayed text is likely to keep, so a Cancel that wrote the text
        // back would change it.
        block->Value = 1.234567891234L;
        presenter.Result = 2;
        block->EditProperties();
        EXPECT_EQ(block->Value, 1.234567891234L);
        EXPECT_EQ(presenter.RowCaptions,
                  (std::vector<std::string>{caption, "Optionen", "Name", "Zur Laufzeit einstellbar"}));
        presenter.Result = 1;
        block->EditProperties();
        EXPECT_EQ(block->Value, 0.5L);
        // The record holds the value as a Float.
        block->Value = -0.1L;
        const QByteArray record = test::RecordOf(*block);
        // The 11 bytes are one type tag and the ten bytes of an 80-bit extended value.
        EXPECT_EQ(record.size(), test::RecordOf(*block, true).size() + 11);
        // Both branches are converted to the common base pointer, because the conditional operator
        // needs one type for the two classes.
        auto copy = block == gain.get() ? std::unique_ptr<TValueBlockCommon>(NewObject<TBTGain>())
                                        : std::unique_ptr<TValueBlockCommon>(NewObject<TBTOffset>());
        test::ReadRecord(*copy, record);
        EXPECT_EQ(copy->Value, -0.1L);
    }
}

TEST(SignalBlocks, LimiterClipsAndFlags) {
    // A value equal to a limit passes without a flag, and with "EN" low the input passes
    // unlimited. With the limits crossed (high 0, low 5) an input of 3 breaks both: both flags are
    // set and the low limit decides the output, 5.
    const struct {
        long double en, in, hi, lo, a;
        bool clipHigh, clipLow;
    } rows[] = {{5, 7, 5, 0, 5, true, false},  {5, -1, 5, 0, 0, false, true}, {5, 3, 5, 0, 3, false, false},
                {5, 3, 0, 5, 5, true, true},   {0, 7, 5, 0, 7, false, false}, {0, -1, 5, 0, -1, false, false},
                {5, 5, 5, 0, 5, false, false}};
    auto lim = NewObject<TBTLimiter>();
    for (const auto& r : rows) {
        auto src = Drive(*lim, {r.en, r.in, r.hi, r.lo});
        lim->Calculate();
        EXPECT_EQ(OutOf(*lim, "A"), r.a) << r.in;
        EXPECT_EQ(HighOf(*lim, "ClpH"), r.clipHigh) << r.in;
        EXPECT_EQ(HighOf(*lim, "ClpL"), r.clipLow) << r.in;
    }
    // "EN" is first driven low, where 7 would pass unchanged. The 5 expected below therefore comes
    // from disconnecting it.
    auto src = Drive(*lim, {0, 7, 5, 0});
    test::Connect(*lim, 0, nullptr);  // unconnected "EN" reads high
    lim->Calculate();
    EXPECT_EQ(OutOf(*lim, "A"), 5.0L);
    EXPECT_TRUE(HighOf(*lim, "ClpH"));
}

}  // namespace
}  // namespace nemrix
