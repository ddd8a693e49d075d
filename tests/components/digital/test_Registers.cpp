// Registers, transparent latches and shift registers on a board: when data is taken and shown,
// resets and loads, shifting in both directions, and the retained contents.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "common/CircuitHarness.h"
#include "components/digital/DigitalBench.h"
#include "common/TestSupport.h"
#include "components/ComponentFixture.h"
#include "components/digital/BT_Register_16Bit.h"
#include "components/digital/BT_Register_16Bit_transparent.h"
#include "components/digital/BT_Register_2Bit.h"
#include "components/digital/BT_Register_2Bit_transparent.h"
#include "components/digital/BT_Register_4Bit.h"
#include "components/digital/BT_Register_4Bit_transparent.h"
#include "components/digital/BT_Register_8Bit.h"
#include "components/digital/BT_Register_8Bit_transparent.h"
#include "components/digital/BT_Schieberegister_16Bit.h"
#include "components/digital/BT_Schieberegister_16Bit_ladbar.h"
#include "components/digital/BT_Schieberegister_4Bit.h"
#include "components/digital/BT_Schieberegister_4Bit_ladbar.h"
#include "components/digital/BT_Schieberegister_8Bit.h"
#include "components/digital/BT_Schieberegister_8Bit_ladbar.h"
#include "components/digital/RegisterDigital.h"
#include "core/stream/IniFile.h"
#include "core/run/RetainedStates.h"
#include "components/LogicLevels.h"

namespace nemrix {
namespace {

using test::CircuitHarness;
using test::TTestSource;


using test::NumberedLabels;
using test::PinLabels;

int Shown(const TIOBauteil& c) { return test::ShownValue(c); }

// Step advances the circuit once and then reads the outputs back as one number, so every call
// moves time on. Two identical expectations in a row are two steps, not a repeated reading.
template <class T>
struct Bench : test::DigitalBench<T> {
    using test::DigitalBench<T>::DigitalBench;
    int Step() {
        // The base class depends on T, so its members h and part are found only through this->.
        this->h.Step();
        return Shown(this->part);
    }
};

TEST(Registers, ClassesTagsNamesAndPins) {
    test::ScopedLanguage language(0);
    RegisterDigitalComponents();
    struct Row {
        const char* cls;
        const char* tag;
        const char* names[3];
        int bits;
        bool latch;
    };
    const Row rows[] = {
        {"TBTREG2", "2REG", {"2-bit Register", "Register (2 bit)", "Registre (2 bits)"}, 2, false},
        {"TBTREG4", "4REG", {"4-bit Register", "Register (4 bit)", "Registre (4 bits)"}, 4, false},
        {"TBTREG8", "8REG", {"8-bit Register", "Register (8 bit)", "Registre 8 bits"}, 8, false},
        {"TBTREG16", "16REG", {"16-bit Register", "Register (16 bit)", "Registre 16 bits"}, 16, false},
        {"TBTREG2_T", "2LAT", {"2-bit Latch", "Latch (2-bit)", "Latch (2 bits)"}, 2, true},
        {"TBTREG4_T", "4LAT", {"4-bit Latch", "Latch (4-bit)", "Latch 4 bits"}, 4, true},
        {"TBTREG8_T", "8LAT", {"8-bit Latch", "Latch (8-bit)", "Latch 8 bits"}, 8, true},
        {"TBTREG16_T", "16LAT", {"16-bit Latch", "Latch (16-bit)", "Latch (16 bits)"}, 16, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cls);
        std::unique_ptr<TBauteil> object = test::MakeMember<TRegisterBT>(row.cls, row.tag, row.names, 25000);
        auto* reg = dynamic_cast<TRegisterBT*>(object.get());
        // A failed assertion leaves the whole test, so no later row runs; without it the pin
        // checks below would dereference a null pointer.
        ASSERT_NE(reg, nullptr);
        // Reset comes first and the clock second in both kinds. Their labels differ only in the
        // clock, which is "|CK" on the registers and plain "CK" on the latches.
        std::vector<std::string> inputs = {"/RST", row.latch ? "CK" : "|CK"};
        for (const std::string& d : NumberedLabels("D", row.bits, false)) inputs.push_back(d);
        EXPECT_EQ(PinLabels(reg->Inputs), inputs);
        EXPECT_EQ(PinLabels(reg->Outputs), NumberedLabels("Q", row.bits, true));
    }
}

TEST(ShiftRegisters, ClassesTagsNamesAndPins) {
    test::ScopedLanguage language(0);
    RegisterDigitalComponents();
    struct Row {
        const char* cls;
        const char* tag;
        const char* names[3];
        int bits;
        bool load;
    };
    // The French names are split after \xE9 because a hex escape takes every hex digit that
    // follows, and the "ca" of "calage" would be read as part of it.
    const Row rows[] = {
        {"TBTSREG", "SR-", {"Schieberegister\r(4 bit)", "Shift register\r(4 bit)", "Reg. \xE0 d\xE9" "calage\r(4)"}, 4, false},
        {"TBTSREG8", "SR8-", {"Schieberegister\r(8 bit)", "Shift register\r(8 bit)", "Reg. \xE0 d\xE9" "calage\r(8)"}, 8, false},
        {"TBTSREG16", "SR16-", {"Schieberegister\r(16 bit)", "Shift register\r(16 bit)", "Reg. \xE0 d\xE9" "calage\r(16)"}, 16, false},
        {"TBTSREGL", "SRL-", {"Schieberegister\r(4 bit, ladbar)", "Shift register\rwith load (4 bit)", "Reg. \xE0 d\xE9" "calage\ravec charg. (4)"}, 4, true},
        {"TBTSREGL8", "SRL8-", {"Schieberegister\r(8 bit, ladbar)", "Shift register\rwith load (8 bit)", "Reg. \xE0 d\xE9" "calage\ravec charg.(8)"}, 8, true},
        {"TBTSREGL16", "SRL16-", {"Schieberegister\r(16 Bit, ladbar)", "Shift register\rwith load (16 bit)", "Reg. \xE0 d\xE9" "calage\ravec charg. (16)"}, 16, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cls);
        std::unique_ptr<TBauteil> object = test::MakeMember<TShiftRegisterBT>(row.cls, row.tag, row.names, 26000);
        auto* reg = dynamic_cast<TShiftRegisterBT*>(object.get());
        ASSERT_NE(reg, nullptr);
        std::vector<std::string> inputs = {"|CK", "/RST", "L/R", "DL", "DR"};
        // The load pins are appended behind the five serial pins, so clock, reset, direction and
        // the two serial inputs have the same index with and without load.
        if (row.load) {
            inputs.push_back("/LD");
            for (const std::string& d : NumberedLabels("D", row.bits, false)) inputs.push_back(d);
        }
        EXPECT_EQ(PinLabels(reg->Inputs), inputs);
        EXPECT_EQ(PinLabels(reg->Outputs), NumberedLabels("Q", row.bits, true));
    }
}

// Input indices of the registers and latches, in pin order. The data bits follow on from D0, so
// bit i is input D0 + i.
enum { RST, CK, D0 };

TEST(Registers, DataTakenAtTheRisingEdgeShowsAtTheFallingEdge) {
    Bench<TBTREG4> b;
    b.h.Start();
    // The clock has to be seen low in a step first; otherwise setting it high later would not be a
    // rising edge.
    b.Set(CK, false);
    b.Data(D0, 4, 5);
    EXPECT_EQ(b.Step(), 0);
    b.Set(CK, true);
    EXPECT_EQ(b.Step(), 0);  // taken, not shown
    b.Data(D0, 4, 3);        // changed while the clock is high: not taken
    EXPECT_EQ(b.Step(), 0);
    b.Set(CK, false);
    EXPECT_EQ(b.Step(), 5);
    EXPECT_EQ(b.Step(), 5);

    // A reset clears at once and keeps the value taken: 9 is taken, the reset comes while the clock
    // is high, and the falling edge after it shows 9.
    b.Data(D0, 4, 9);
    b.Set(CK, true);
    EXPECT_EQ(b.Step(), 5);
    b.Set(RST, false);
    EXPECT_EQ(b.Step(), 0);
    // Releasing the reset brings nothing back by itself. The output stays 0 until the clock falls,
    // because only that edge passes on the value taken.
    b.Set(RST, true);
    EXPECT_EQ(b.Step(), 0);
    b.Set(CK, false);
    EXPECT_EQ(b.Step(), 9);
}

TEST(Registers, LatchFollowsItsDataWhileTheClockIsHigh) {
    Bench<TBTREG8_T> b;
    b.h.Start();
    // No clock change happens between the two values, so the second one shows that the output
    // follows the data by level and not by edge.
    for (int value : {17, 200}) {
        b.Data(D0, 8, value);
        EXPECT_EQ(b.Step(), value);
    }
    // Clock and data change together before one step. The result is 200 and not 99, so a low clock
    // already holds in the step in which it arrives.
    b.Set(CK, false);
    b.Data(D0, 8, 99);
    EXPECT_EQ(b.Step(), 200);
    b.Set(RST, false);
    EXPECT_EQ(b.Step(), 0);

    // Unconnected clock and reset read high: transparent.
    Bench<TBTREG2_T> open({D0, D0 + 1});
    open.h.Start();
    open.Data(D0, 2, 2);
    EXPECT_EQ(open.Step(), 2);
}

TEST(Registers, RetainedValuesShowAtLoad) {
    QTemporaryDir dir;
    const std::string file = dir.filePath("states.set").toStdString();
    CircuitHarness h;
    auto& reg = h.Add<TBTREG16>();
    auto& latch = h.Add<TBTREG4_T>();
    auto& narrow = h.Add<TBTREG2>();
    {
        // Each TIniFile lives in its own block, so it is destroyed before the next one opens the
        // same file.
        TIniFile ini(file);
        ini.WriteInteger("MAIN." + reg.Label(), "State", 40000);
        ini.WriteInteger("MAIN." + reg.Label(), "StateInternal", 1234);
        ini.WriteInteger("MAIN." + latch.Label(), "State", 0x3A);  // beyond 4 bits
        // Only the low two bits fit: 7 & 3 = 3. In the same way the latch keeps 0x3A & 0xF = 0xA.
        ini.WriteInteger("MAIN." + narrow.Label(), "State", 7);
    }
    h.Start();
    {
        TIniFile ini(file);
        // No step runs between loading and the checks, so loading itself has to put the values on
        // the outputs. It comes after Start so that the start does not replace them.
        LoadStates(h.Main(), ini);
    }
    EXPECT_EQ(Shown(reg), 40000);
    EXPECT_EQ(reg.Internal, 1234);
    EXPECT_EQ(Shown(latch), 0xA);
    EXPECT_EQ(Shown(narrow), 3);
    {
        TIniFile ini(file);
        SaveStates(h.Main(), ini);
        // A latch has no separately taken value and writes no such key, whereas the edge-driven
        // register does. The default of -1 below keeps a missing key apart from a stored number.
        EXPECT_FALSE(ini.ValueExists("MAIN." + latch.Label(), "StateInternal"));
        EXPECT_EQ(ini.ReadInteger("MAIN." + reg.Label(), "StateInternal", -1), 1234);
    }
}

// Input indices of the shift registers, in pin order. LD and SD0 exist only on the types with
// load; on the others the pins end at DR.
enum { SCK, SRST, LR, DL, DR, LD, SD0 };

// One clock period of a shift register: a high step, then the falling-edge step.
template <class T>
int Shift(Bench<T>& b) {
    // The high level needs a step of its own, because a falling edge is recognised against the
    // level of an earlier step. The clock is left low, ready for the next call.
    b.Set(SCK, true);
    b.h.Step();
    b.Set(SCK, false);
    return b.Step();
}

// Every period doubles the value and adds the 1 that enters at bit 0: 0, 1, 3, 7, 15. The next
// would be 31, which four bits cut back to 15.
TEST(ShiftRegisters, UnconnectedInputsShiftOnesInFromTheRight) {
    Bench<TBTSREG> b({SCK});
    b.h.Start();
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i) seen.push_back(Shift(b));
    EXPECT_EQ(seen, (std::vector<int>{1, 3, 7, 15, 15}));
}

TEST(ShiftRegisters, RightShiftTakesDRAndSerialBitsAreSampledBeforeTheEdge) {
    for (bool dr : {false, true}) {
        Bench<TBTSREG> b;
        b.h.Start();
        // The right shift needs a known start value. The 1 in bit 0 then drops out, and DR enters
        // at bit 3, which gives 8 for a high input and 0 for a low one.
        ASSERT_EQ(Shift(b), 1);  // left, "DL" high
        b.Set(LR, false);
        b.Set(DR, dr);
        EXPECT_EQ(Shift(b), dr ? 8 : 0);
    }
    // "DL" high before the edge, low in the edge step itself: the 1 still enters.
    Bench<TBTSREG8> b;
    b.h.Start();
    b.Set(SCK, true);
    b.h.Step();
    b.Set(SCK, false);
    b.Set(DL, false);
    EXPECT_EQ(b.Step(), 1);
    // By now "DL" has been low for a whole step, so a 0 enters and the 1 moves up to bit 1.
    EXPECT_EQ(Shift(b), 2);
}

TEST(ShiftRegisters, LoadWinsOverResetAndLagsInEdgeSteps) {
    Bench<TBTSREGL16> b;
    b.h.Start();
    b.Set(SCK, false);
    b.Set(LD, false);
    b.Data(SD0, 16, 0x8001);
    EXPECT_EQ(b.Step(), 0x8001);  // same step outside an edge
    // A change in a falling-edge step shows one step later.
    b.Set(SCK, true);
    b.Data(SD0, 16, 0x1234);
    EXPECT_EQ(b.Step(), 0x1234);
    b.Set(SCK, false);
    b.Data(SD0, 16, 0x4321);
    EXPECT_EQ(b.Step(), 0x1234);
    EXPECT_EQ(b.Step(), 0x4321);
    // "/RST" low with "/LD" low: the load value sampled before the reset.
    b.Set(SRST, false);
    b.Data(SD0, 16, 0x0F0F);
    EXPECT_EQ(b.Step(), 0x4321);
    // "/LD" high: cleared.
    b.Set(LD, true);
    EXPECT_EQ(b.Step(), 0);

    // The 16-bit left shift wraps: 0x8001 with "DL" low becomes 0x0002.
    b.Set(SRST, true);
    b.Set(LD, false);
    b.Data(SD0, 16, 0x8001);
    EXPECT_EQ(b.Step(), 0x8001);
    // "DL" goes low before the high step of the period, so the bit sampled for the shift is 0.
    // Doubling 0x8001 gives 0x10002, and the cut to 16 bits leaves 0x0002.
    b.Set(LD, true);
    b.Set(DL, false);
    EXPECT_EQ(Shift(b), 0x0002);
}

TEST(ShiftRegisters, RetainedValueShowsAtLoad) {
    QTemporaryDir dir;
    const std::string file = dir.filePath("states.set").toStdString();
    CircuitHarness h;
    auto& wide = h.Add<TBTSREG16>();
    auto& narrow = h.Add<TBTSREGL>();
    {
        TIniFile ini(file);
        // 0xBEEF has its top bit set, so a value handled as a signed 16-bit number would come back
        // negative. The narrow register keeps only 0x1F & 0xF = 0xF.
        ini.WriteInteger("MAIN." + wide.Label(), "State", 0xBEEF);
        ini.WriteInteger("MAIN." + narrow.Label(), "State", 0x1F);
    }
    h.Start();
    {
        TIniFile ini(file);
        LoadStates(h.Main(), ini);
    }
    EXPECT_EQ(Shown(wide), 0xBEEF);
    EXPECT_EQ(Shown(narrow), 0xF);
}

}  // namespace
}  // namespace nemrix
