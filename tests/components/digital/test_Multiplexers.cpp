// The digital multiplexers and demultiplexers on a board: selection, enable, and when the outputs
// are written.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/CircuitHarness.h"
#include "components/digital/DigitalBench.h"
#include "common/TestSupport.h"
#include "components/ComponentFixture.h"
#include "components/digital/BT_DMUX16.h"
#include "components/digital/BT_MUX16.h"
#include "components/digital/Bt_dmux2.h"
#include "components/digital/Bt_dmux4.h"
#include "components/digital/Bt_dmux8.h"
#include "components/digital/Bt_mux2.h"
#include "components/digital/Bt_mux4.h"
#include "components/digital/Bt_mux8.h"
#include "components/digital/RegisterDigital.h"
#include "components/LogicLevels.h"

namespace nemrix {
namespace {

using test::CircuitHarness;
using test::TTestSource;


// Counts an output as high from 2.5 upwards, so tests can ask for the logic level without naming
// the exact voltage.
bool High(const TIOBauteil& c, int output) { return CircuitHarness::Out(c, output) >= 2.5L; }

using test::PinLabels;

TEST(Multiplexers, ClassesTagsNamesAndPins) {
    test::ScopedLanguage language(0);
    RegisterDigitalComponents();
    struct Row {
        const char* cls;
        const char* tag;
        const char* names[3];
        int selects;
        bool demux;
    };
    // The names are in German, English and French order, with a carriage return between their two
    // lines and single-byte accents. The number is the count of select inputs.
    const Row rows[] = {
        {"TBTMUX2", "2MUX", {"2-Kanal\rMultiplexer", "2-Channel\rMultiplexer", "Multiplexeur\r2 canaux"}, 1, false},
        {"TBTMUX4", "4MUX", {"4-Kanal\rMultiplexer", "4-Channel\rMultiplexer", "Multiplexeur\r4 canaux"}, 2, false},
        {"TBTMUX8", "8MUX", {"8-Kanal\rMultiplexer", "8-Channel\rMultiplexer", "Multplixeur\r8 canaux"}, 3, false},
        {"TBTMUX16", "16MUX", {"16-Kanal\rMultiplexer", "16-Channel\rMultiplexer", "Multiplexeur\r16 canaux"}, 4, false},
        {"TBTDMUX2", "2DMX", {"2-Kanal\rDemultiplexer", "2-Channel\rDemultiplexer", "D\xE9multiplexeur\r2 canaux"}, 1, true},
        {"TBTDMUX4", "4DMX", {"4-Kanal\rDemultiplexer", "4-Channel\rDemultiplexer", "D\xE9multiplexeur\r4 canaux"}, 2, true},
        {"TBTDMUX8", "8DMX", {"8-Kanal\rDemultiplexer", "8-Channel\rDemultiplexer", "D\xE9multiplexeur\r8 canaux"}, 3, true},
        {"TBTDMUX16", "16DMX", {"16-Kanal\rDemultiplexer", "16-Channel\rDemultiplexer", "D\xE9multiplexeur\r16 canaux"}, 4, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cls);
        std::unique_ptr<TBauteil> object = test::MakeMember<TGrundBT>(row.cls, row.tag, row.names, 27000);
        auto* mux = dynamic_cast<TGrundBT*>(object.get());
        ASSERT_NE(mux, nullptr);
        // Each select input doubles the channels: 3 give 1 << 3 = 8.
        const int channels = 1 << row.selects;
        std::vector<std::string> inputs = {"EN"};
        for (int s = 0; s < row.selects; ++s) inputs.push_back("S" + std::to_string(s));
        std::vector<std::string> outputs;
        if (row.demux) {
            // The outputs run from the top channel down, so "Qk" is output channels - 1 - k. With
            // four channels "Q0" is output 3, which the demultiplexer test relies on.
            for (int k = channels - 1; k >= 0; --k) outputs.push_back("Q" + std::to_string(k));
        } else {
            // Data inputs follow "EN" and the selects, so "D0" is input 1 + selects. The inverted
            // output comes first: "/Q" is output 0 and "Q" output 1.
            for (int d = 0; d < channels; ++d) inputs.push_back("D" + std::to_string(d));
            outputs = {"/Q", "Q"};
        }
        EXPECT_EQ(PinLabels(mux->Inputs), inputs);
        EXPECT_EQ(PinLabels(mux->Outputs), outputs);
    }
}

TEST(Multiplexers, SelectEnableAndUnconnectedInputs) {
    // TBTMUX4 inputs: "EN", "S0", "S1", "D0".."D3". Each row drives some inputs (the others stay
    // unconnected and read high) and gives "Q".
    struct Row {
        const char* what;
        std::vector<std::pair<int, long double>> driven;
        bool q;
    };
    // The first number of a pair is the input: 0 is "EN", 1 and 2 are the selects, 3 to 6 the
    // data. "S0" counts 1 and "S1" 2, so low and high select "D2", input 5. Open selects read high
    // and give 3, "D3". "EN" low holds "Q" low whatever is selected.
    const Row rows[] = {
        {"all unconnected: D3, high", {}, true},
        {"all unconnected but D3 low", {{6, L}}, false},
        {"D2 low is not selected by default", {{5, L}}, true},
        {"S0 low, S1 high passes D2 low", {{1, L}, {2, H}, {5, L}}, false},
        {"S0 low, S1 high passes D2 high", {{1, L}, {2, H}, {5, H}, {6, L}}, true},
        {"S0 high, S1 low passes D1", {{1, H}, {2, L}, {4, L}}, false},
        {"EN low", {{0, L}}, false},
        {"EN low, selected data high", {{0, L}, {1, H}, {2, H}, {6, H}}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A new circuit for each row, because a connection made for one row would leave that input
        // driven in the next.
        CircuitHarness h;
        auto& source = h.Add<TTestSource>(7);
        auto& mux = h.Add<TBTMUX4>();
        for (const auto& [input, value] : row.driven) {
            h.Connect(source, input, mux, input);
            source.Set(input, value);
        }
        h.Start();
        // Right after the start, before the first step, "Q" is low and "/Q" high whatever the
        // inputs carry.
        EXPECT_FALSE(High(mux, 1));
        EXPECT_TRUE(High(mux, 0));
        h.Step();
        EXPECT_EQ(High(mux, 1), row.q);
        EXPECT_NE(High(mux, 0), row.q);
        // Both outputs are written in every step.
        mux.Outputs[0]->Value = mux.Outputs[1]->Value = 2.0L;
        // Both outputs were set to 2.0, below the 2.5 limit, so both count as low. One of them has
        // to be high after the step, which takes a new write although no input changed.
        h.Step();
        EXPECT_EQ(High(mux, 1), row.q);
        EXPECT_NE(High(mux, 0), row.q);
    }
}

TEST(Multiplexers, DemultiplexerWritesOnlyWhenTheSelectionChanges) {
    // All unconnected: the top output ("Q15", output 0) is high, every other one low.
    {
        CircuitHarness h;
        auto& demux = h.Add<TBTDMUX16>();
        h.Start();
        h.Step();
        // Four open selects read high and give 15, and "Q15" is output 16 - 1 - 15 = 0.
        for (int k = 0; k < 16; ++k) EXPECT_EQ(High(demux, k), k == 0) << k;
    }
    CircuitHarness h;
    auto& source = h.Add<TTestSource>(3);
    auto& demux = h.Add<TBTDMUX4>();
    for (int i = 0; i < 3; ++i) h.Connect(source, i, demux, i);
    // Inputs 1 and 2 are left at the source's initial level, which selects channel 0.
    source.Set(0, H);  // enabled, selection 0
    h.Start();
    // The first step writes even for selection 0 (the outputs were tampered with before it).
    for (const auto& pin : demux.Outputs) pin->Value = H;
    // With all four outputs forced high, a demultiplexer that took selection 0 for its starting
    // state would write nothing and leave them so.
    h.Step();
    EXPECT_EQ(CircuitHarness::Out(demux, 3), H);  // "Q0"
    for (int k = 0; k < 3; ++k) EXPECT_EQ(CircuitHarness::Out(demux, k), L) << k;
    // The same selection again writes nothing.
    demux.Outputs[0]->Value = 1.0L;
    // 1.0 differs from the low level written before, so finding it again after the step proves
    // that no write took place.
    h.Step();
    EXPECT_EQ(CircuitHarness::Out(demux, 0), 1.0L);
    // Selection 2 ("S1" high): "Q2" (output 1).
    source.Set(2, H);
    // "S1" alone counts 2, and "Q2" is output 4 - 1 - 2 = 1.
    h.Step();
    for (int k = 0; k < 4; ++k) EXPECT_EQ(High(demux, k), k == 1) << k;
    // Disabled: all low.
    source.Set(0, L);
    // The selects still say 2, yet "Q2" has to go low: a change of "EN" alone also leads to a
    // write.
    h.Step();
    for (int k = 0; k < 4; ++k) EXPECT_FALSE(High(demux, k)) << k;
}

}  // namespace
}  // namespace nemrix
