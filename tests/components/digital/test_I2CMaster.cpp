/*
 * Plays I2C master programs on a simulated board under a virtual clock and checks the bus traffic,
 * the stored record and the program dialog. A falling edge on "|NOW" expands the program into a
 * queue of small bus steps, which the master plays from the front, and a slave component decodes
 * the two lines and drives the one read back. The bench wires source, master and slave in that
 * order; a test starts it, fires the edge, then steps or runs the queue out. Whether a transfer is
 * running is asked of the class, not of one master, so two masters on a board affect each other.
 * The dialog tests work on command lists without a board, and a scripted presenter stands in for
 * the user.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "components/ComponentFixture.h"
#include "components/digital/BT_I2C_Master.h"
#include "components/digital/Dlg_I2C_Programm.h"
#include "core/model/Props.h"
#include "core/model/ValueScope.h"
#include "core/stream/ObjectStream.h"
#include "platform/Clock.h"

namespace nemrix {
namespace {

using M = TBT_I2C_Master;
using test::CircuitHarness;
using test::TTestSource;

// A slave on the bus: watches the master's "/SCL" and "/SDA", records the data bit at every rising
// SCL edge (clock k counted from the last START condition) and drives the "SDA" line the master
// reads back: released, unless the master or the slave pulls it low. Pull(k) says whether the
// slave holds SDA low during clock k.
class TI2CSlave : public TGrundBT {
    NEMRIX_CLASS(TI2CSlave, TGrundBT)

public:
    // The input order must match the bench, which wires the master's clock output to input 0 and
    // its data output to input 1.
    TI2CSlave() {
        TypeTag = "SLV";
        SetInputCount(2);  // "/SCL", "/SDA" of the master
        SetOutputCount(1); // "SDA"
    }
    // Both lines count as released before the first step, so lines that are high at the start make
    // no rising edge and record no bit. Bits and Starts are not cleared here.
    void SimStart() override {
        prevScl_ = true;
        prevSda_ = true;
        pull_ = false;
        clock_ = 0;
        SetOutputBool(0, true);
    }
    void Calculate() override {
        // The master's outputs are active low: a high "/SCL" means the line is pulled down.
        // Negating here lets the rest of the method work with the real bus levels.
        const bool scl = !GetInputBool(0);
        const bool masterSda = !GetInputBool(1);
        // SCL must have been high in the previous step too; otherwise a data change in the same
        // step as a clock edge would count as a START.
        if (scl && prevScl_ && prevSda_ && !masterSda) {
            // START: SDA falls while SCL is high.
            clock_ = 0;
            pull_ = false;
            ++Starts;
        } else if (scl && !prevScl_) {
            // Records what the master drives, not the combined line, so an acknowledge clock with
            // the master released enters a 1 even while the slave pulls low. That extra bit is why
            // Bytes takes a stride.
            Bits.push_back(masterSda ? 1 : 0);
            // The answer is decided at the rising edge and holds until the next rising edge or
            // START, so it is still there when the master samples later in the same clock. The
            // counter goes up afterwards, which makes the first clock after START number 0 and the
            // acknowledge clock number 8.
            pull_ = Pull ? Pull(clock_) : false;
            ++clock_;
        }
        prevScl_ = scl;
        prevSda_ = masterSda;
        // Models the open line: it is high only when master and slave both let go. The master sees
        // this level one step later, because the slave runs after it.
        SetOutputBool(0, masterSda && !pull_ && !HoldLow);
    }
    std::string GetTypeName() const override { return "I2C slave"; }

    // The bytes in the recorded bits, each byte followed by (stride - 8) bits that are skipped.
    std::vector<int> Bytes(int stride) const {
        std::vector<int> bytes;
        // Only whole bytes are taken. The clock edge inside STOP also records a bit, and this
        // bound drops that tail.
        for (std::size_t at = 0; at + 8 <= Bits.size(); at += static_cast<std::size_t>(stride)) {
            int byte = 0;
            // The first bit on the bus is the highest: 1,0,1,0,0,0,0,0 builds up to 160.
            for (std::size_t k = 0; k < 8; ++k) byte = byte * 2 + Bits[at + k];
            bytes.push_back(byte);
        }
        return bytes;
    }

    // Called once at each rising edge; left empty, the slave never pulls by clock and so
    // acknowledges nothing.
    std::function<bool(int clock)> Pull;
    bool HoldLow = false;  // pulls SDA low at once, whatever the clock
    std::vector<int> Bits;
    int Starts = 0;

private:
    bool prevScl_ = true;
    bool prevSda_ = true;
    bool pull_ = false;
    int clock_ = 0;
};

// Acknowledges the address and the data bytes of a write (clock 8 of every 9).
bool AckEvery9th(int clock) { return clock % 9 == 8; }

// A master between a source of "ADR", "$WR", "CLK" (when wanted) and "|NOW" and a slave, on a
// virtual clock that starts well away from tick 0.
struct I2CBench {
    // Declaration order matters: the fake clock is put in place before the harness and its
    // components exist and is removed after they are gone. The references below point at
    // components added to h, and their initializers add them in signal order.
    platform::FakeClock clock;
    platform::ScopedClock scopedClock{clock};
    CircuitHarness h;
    TTestSource& source;
    M& master;
    TI2CSlave& slave;

    enum : int { srcADR = 0, srcWR = 1, srcCLK = 2, srcNOW = 3 };

    explicit I2CBench(const std::vector<int>& program, bool clkWired = false)
        : source(h.Add<TTestSource>(4)), master(h.Add<M>()), slave(h.Add<TI2CSlave>()) {
        clock.AdvanceMs(5000);
        master.Program = program;
        // Gives "$WR" an empty text from the start, so a test that sets none sends no data bytes.
        source.SetText(srcWR, "");
        h.Connect(source, srcADR, master, M::inADR);
        h.Connect(source, srcWR, master, M::inWR);
        // An unconnected "CLK" reads high, which is not the same as a wired one held low, so tests
        // of the external clock choose which they want.
        if (clkWired) h.Connect(source, srcCLK, master, M::inCLK);
        h.Connect(source, srcNOW, master, M::inNOW);
        // "|NOW" starts high, so that the start of the run is not itself a falling edge.
        source.Set(srcNOW, 5.0L);
        h.Connect(master, M::outSCL, slave, 0);
        h.Connect(master, M::outSDA, slave, 1);
        h.Connect(slave, 0, master, M::inSDA);
    }
    void Start() {
        h.Start();
        // The queue holds two idle steps after the start; three steps play them and leave it
        // empty. This relies on the internal clock, so tests that hold the clock switch it off
        // after this call or skip the call.
        h.Step(3);  // the idle steps are played
    }
    // One step with "|NOW" low (the falling edge), then "|NOW" high again.
    void Fire() {
        source.Set(srcNOW, 0.0L);
        h.Step();
        // The high level reaches the master with the next step. Two calls in a row without a step
        // between them would show it one long low and a single edge.
        source.Set(srcNOW, 5.0L);
    }
    // Steps until the queue is empty and one more step has found it so; the number of steps.
    int RunOut(int bound = 10000) {
        // The bound ends the loop when a wait gets no acknowledge, because nothing here advances
        // the virtual clock and the wait could not time out.
        int n = 0;
        while (!master.Queue().empty() && n < bound) {
            h.Step();
            ++n;
        }
        // Outputs such as BSY and "$RD" change when a step finds the queue already empty, not in
        // the step that plays the last entry.
        h.Step();
        return n + 1;
    }
    bool High(int output) const { return CircuitHarness::Out(master, output) >= 2.5L; }
};

const std::vector<int> kWriteProgram = {M::cmdStart,    M::cmdWriteAddress, M::cmdWaitAcknowledge,
                                        M::cmdDataByte, M::cmdWaitAcknowledge, M::cmdStop};

TEST(I2CMaster, ClassPinsAndTexts) {
    for (int lang = 0; lang < 3; ++lang) {
        test::ScopedLanguage language(lang);
        auto m = NewObject<M>();
        // The literal is split because C is a hex digit and would otherwise become part of the
        // \xB2 escape.
        EXPECT_EQ(m->GetTypeName(), "I\xB2" "C Master");
        EXPECT_EQ(m->TypeTag, "I2CM");
        EXPECT_EQ(m->HelpContext, 18757);
        EXPECT_TRUE(m->HasDialog);
        EXPECT_TRUE(m->Program.empty());
        EXPECT_TRUE(m->InternalClock);
        EXPECT_EQ(m->Loops, 1);
    }
    auto m = NewObject<M>();
    std::vector<std::string> in, out;
    for (const auto& pin : m->Inputs) in.push_back(pin->PinLabel);
    for (const auto& pin : m->Outputs) out.push_back(pin->PinLabel);
    EXPECT_EQ(in, (std::vector<std::string>{"SDA", "SCL", "ADR", "$WR", "CLK", "|NOW"}));
    EXPECT_EQ(out, (std::vector<std::string>{"ERR", "BSY", "$RD", "/SCL", "/SDA"}));
    EXPECT_EQ(M::CommandText(6), "  ACKNOWLEDE");
    EXPECT_EQ(M::CommandText(8), "  NO ACKNOWLEDE");
    EXPECT_EQ(M::CommandText(10), "-----  LOOP END  -----");
    // Code 11 is one past the last command and gives an empty text.
    EXPECT_EQ(M::CommandText(11), "");
}

TEST(I2CMaster, WriteTransferQueuesTheBusStepsAndTheSlaveSeesTheBytes) {
    I2CBench b(kWriteProgram);
    b.slave.Pull = AckEvery9th;
    b.source.Set(I2CBench::srcADR, 80.0L);
    b.source.SetText(I2CBench::srcWR, "A");
    b.Start();
    EXPECT_TRUE(b.master.Queue().empty());
    EXPECT_FALSE(b.High(M::outBSY));

    // The expansion, seen with the clock held.
    b.master.InternalClock = false;
    // With the clock held, the edge fills the queue but no entry is played, so the expansion can
    // be compared whole and BSY is still low.
    b.Fire();
    // A 1 bit is 3, 1, 0 and a 0 bit is 2, 1, 0: set the data line, raise the clock, lower it. 160
    // is 10100000, so its first and third groups start with 3. The sizes are 4 for START, 24 for a
    // byte, 4 for a wait and 3 for STOP: 4 + 24 + 4 + 24 + 4 + 3 = 63 entries.
    const std::vector<uint8_t> golden = {
        3, 1, 2, 0,                                                                          // START
        3, 1, 0, 2, 1, 0, 3, 1, 0, 2, 1, 0, 2, 1, 0, 2, 1, 0, 2, 1, 0, 2, 1, 0,              // 160
        3, 1, 12, 0,                                                                         // wait
        2, 1, 0, 3, 1, 0, 2, 1, 0, 2, 1, 0, 2, 1, 0, 2, 1, 0, 2, 1, 0, 3, 1, 0,              // 65
        3, 1, 12, 0,                                                                         // wait
        2, 1, 3};                                                                            // STOP
    EXPECT_EQ(std::vector<uint8_t>(b.master.Queue().begin(), b.master.Queue().end()), golden);
    EXPECT_TRUE(M::TransferRunning());
    EXPECT_FALSE(b.High(M::outBSY));

    b.master.InternalClock = true;
    int busy = 0;
    while (!b.master.Queue().empty() && busy < 200) {
        b.h.Step();
        ++busy;
        EXPECT_TRUE(b.High(M::outBSY)) << busy;
    }
    // One entry goes per step, so all 63 are played and neither wait costs extra: the slave pulls
    // SDA in time. The transfer counts as over once the queue is empty, one step before BSY falls.
    EXPECT_EQ(busy, 63);
    EXPECT_FALSE(M::TransferRunning());
    b.h.Step();
    EXPECT_FALSE(b.High(M::outBSY));
    EXPECT_FALSE(b.High(M::outERR));
    EXPECT_EQ(b.slave.Starts, 1);
    // A stride of 9 skips the acknowledge bit after each byte. Address 80 goes out as 80 * 2 =
    // 160, with the low bit 0 for a write.
    EXPECT_EQ(b.slave.Bytes(9), (std::vector<int>{160, 65}));
    // STOP leaves both lines released.
    EXPECT_FALSE(b.High(M::outSCL));
    EXPECT_FALSE(b.High(M::outSDA));
}

TEST(I2CMaster, AddressIsClampedRoundedAndDoubled) {
    struct Case {
        long double adr;
        int write;
    };
    // The address is held to 0..127, so 200 gives 127 * 2 = 254. Halves round to the even
    // neighbour: 80.5 becomes 80 and sends 160, while 81.5 becomes 82 and sends 164. The read
    // address is the same value plus 1.
    for (const Case& c : {Case{200.0L, 254}, Case{-3.0L, 0}, Case{80.5L, 160}, Case{81.5L, 164}, Case{80.4L, 160},
                          Case{127.6L, 254}}) {
        // Without waits in the program there are no acknowledge clocks, so the bytes follow each
        // other directly and are read with a stride of 8.
        I2CBench b({M::cmdStart, M::cmdWriteAddress, M::cmdReadAddress, M::cmdStop});
        b.source.Set(I2CBench::srcADR, c.adr);
        b.Start();
        b.Fire();
        b.RunOut();
        EXPECT_EQ(b.slave.Bytes(8), (std::vector<int>{c.write, c.write + 1})) << static_cast<double>(c.adr);
    }
}

TEST(I2CMaster, DataBytesFollowTheTextAndTheLastCharacterRepeats) {
    const std::vector<int> program = {M::cmdStart, M::cmdDataByte, M::cmdDataByte, M::cmdDataByte, M::cmdStop};
    I2CBench b(program);
    b.source.SetText(I2CBench::srcWR, "XY");
    b.Start();
    b.Fire();
    b.RunOut();
    EXPECT_EQ(b.slave.Bytes(8), (std::vector<int>{'X', 'Y', 'Y'}));

    // An empty text sends no data byte; START and STOP remain.
    I2CBench e(program);
    e.Start();
    e.master.InternalClock = false;
    e.Fire();
    // Four entries of START and three of STOP; the three data commands add none.
    EXPECT_EQ(e.master.Queue().size(), 7u);
}

TEST(I2CMaster, ReceivedBytesAppearOnRdWhenTheQueueIsEmpty) {
    const std::vector<int> program = {M::cmdStart,       M::cmdReadAddress,   M::cmdWaitAcknowledge,
                                      M::cmdReceiveByte, M::cmdNoAcknowledge, M::cmdStop};
    struct Case {
        std::function<bool(int)> pull;
        std::string expected;
    };
    const int sent = 0xA5;
    // The first expected text is one NUL character, built with a count because the literal "\0"
    // would convert to an empty string.
    const std::vector<Case> cases = {
        {[](int) { return true; }, std::string(1, '\0')},  // SDA held low
        {[sent](int k) { return k == 8 || (k >= 9 && k <= 16 && ((sent >> (16 - k)) & 1) == 0); },
         std::string(1, '\xA5')},
    };
    for (const Case& c : cases) {
        I2CBench b(program);
        b.slave.Pull = c.pull;
        b.Start();
        b.Fire();
        // The text is given out only when the queue has run empty.
        for (int k = 0; k < 30; ++k) b.h.Step();
        EXPECT_EQ(CircuitHarness::OutText(b.master, M::outRD), "");
        b.RunOut();
        EXPECT_EQ(CircuitHarness::OutText(b.master, M::outRD), c.expected);
        EXPECT_EQ(b.master.ReceivedText(), c.expected);
        EXPECT_FALSE(b.High(M::outERR));
    }
}

TEST(I2CMaster, ExternalClockPlaysOneStepPerLevelChange) {
    I2CBench b({M::cmdStart, M::cmdStop}, false);
    b.master.InternalClock = false;
    // Starts the harness directly, because the bench's own Start would step three times before the
    // queue could be looked at.
    b.h.Start();
    // "CLK" unconnected reads high: the first step sees one change and plays one idle step.
    b.h.Step(5);
    EXPECT_EQ(b.master.Queue().size(), 1u);
    b.Fire();
    b.h.Step(20);
    // The edge appends the seven entries of START and STOP behind the idle one that is left: 1 + 7
    // = 8. Twenty more steps without a level change play nothing.
    EXPECT_EQ(b.master.Queue().size(), 8u);

    I2CBench c({M::cmdStart, M::cmdStop}, true);
    c.master.InternalClock = false;
    c.h.Start();
    c.h.Step(3);  // "CLK" stays low: nothing is played
    EXPECT_EQ(c.master.Queue().size(), 2u);
    c.Fire();
    EXPECT_EQ(c.master.Queue().size(), 9u);
    bool level = false;
    for (int k = 1; k <= 5; ++k) {
        level = !level;
        c.source.Set(I2CBench::srcCLK, level ? 5.0L : 0.0L);
        // Three steps at each level show that the change counts, not the level or the number of
        // steps. Rising and falling both play one entry: after k changes, 9 - k are left.
        c.h.Step(3);
        EXPECT_EQ(c.master.Queue().size(), static_cast<std::size_t>(9 - k));
    }
}

TEST(I2CMaster, OneTransferAtATimeAcrossMasters) {
    I2CBench b(kWriteProgram);
    // "$WR" is empty, so the data byte drops out and the second wait directly follows the first,
    // at clock 9 instead of 17.
    b.slave.Pull = [](int k) { return k == 8 || k == 9; };
    b.source.Set(I2CBench::srcADR, 80.0L);
    // Master B before A in the list, with "|NOW" of its own.
    TTestSource& nowB = b.h.Add<TTestSource>(1);
    M& other = b.h.Add<M>();
    other.Program = {M::cmdStart};
    b.h.Connect(nowB, 0, other, M::inNOW);
    nowB.Set(0, 5.0L);
    b.Start();

    // B pulls both lines (START ends with SCL and SDA low), then its queue is empty.
    nowB.Set(0, 0.0L);
    // START is four entries, so ten steps are more than enough to play it out. The outputs are
    // active low, so the pulled lines show as high here.
    b.h.Step(10);
    ASSERT_TRUE(other.Queue().empty());
    EXPECT_GE(CircuitHarness::Out(other, M::outSCL), 2.5L);
    EXPECT_GE(CircuitHarness::Out(other, M::outSDA), 2.5L);
    nowB.Set(0, 5.0L);
    // B has to see the high level once, or the low set later would not be an edge to it.
    b.h.Step();

    // A transfers: B releases both lines, and its falling edge meanwhile is ignored and forgotten.
    b.Fire();
    b.master.InternalClock = true;
    b.h.Step();
    EXPECT_EQ(CircuitHarness::Out(other, M::outSCL), 0.0L);
    EXPECT_EQ(CircuitHarness::Out(other, M::outSDA), 0.0L);
    const std::size_t left = b.master.Queue().size();
    nowB.Set(0, 0.0L);
    b.h.Step();
    EXPECT_TRUE(other.Queue().empty());
    // A's own second edge is ignored too.
    b.Fire();
    // One entry went in the step with B's edge and one in the step inside Fire; an accepted edge
    // would have added entries instead.
    EXPECT_EQ(b.master.Queue().size(), left - 2);
    b.RunOut();
    EXPECT_FALSE(M::TransferRunning());
    // "|NOW" of B is still low from the ignored edge. These steps show that the edge is not made
    // up for once the bus is free again.
    b.h.Step(3);
    EXPECT_TRUE(other.Queue().empty());
    EXPECT_EQ(b.slave.Bytes(9), (std::vector<int>{160}));  // "$WR" empty: no data byte

    // A new edge at B starts its transfer.
    nowB.Set(0, 5.0L);
    b.h.Step();
    nowB.Set(0, 0.0L);
    // Holding B's clock keeps the four START entries in the queue, so the start can be counted.
    other.InternalClock = false;
    b.h.Step();
    EXPECT_EQ(other.Queue().size(), 4u);
}

TEST(I2CMaster, EmptyProgramStartsNoTransfer) {
    for (const std::vector<int>& program :
         {std::vector<int>{}, std::vector<int>{M::cmdLoopStart, M::cmdDataByte, M::cmdLoopEnd}}) {
        // The second program has commands, but with an empty "$WR" its loop yields no entries, so
        // it must count as empty too. An empty expansion may not claim the transfer, or the second
        // master on the same edge would be blocked.
        I2CBench b(program);
        M& other = b.h.Add<M>();
        other.Program = {M::cmdStart};
        b.h.Connect(b.source, I2CBench::srcNOW, other, M::inNOW);
        b.Start();
        other.InternalClock = false;
        b.Fire();
        EXPECT_TRUE(b.master.Queue().empty());
        // The same edge reached the other master after: it was free to start.
        EXPECT_EQ(other.Queue().size(), 4u);
        // This is the second master's transfer, held at its first entry.
        EXPECT_TRUE(M::TransferRunning());
    }
}

TEST(I2CMaster, AcknowledgeWaitTimesOutAfterMoreThanOneSecond) {
    // Adding the bench's 5000 ms to the second base gives 2^32 - 300, so the 1000 ms advance below
    // passes 2^32. The elapsed time must come out the same across that wrap.
    for (const uint64_t base : {uint64_t{0}, (uint64_t{1} << 32) - 5300}) {
        I2CBench b(kWriteProgram);
        b.clock.SetTickBase(base);
        b.source.SetText(I2CBench::srcWR, "A");
        b.Start();
        b.Fire();
        auto runToWait = [&b] {
            // Stops with the wait at the front, which means it is the next entry to be played and
            // its time has not begun.
            for (int k = 0; k < 100 && b.master.Queue().front() != M::kWaitAcknowledge; ++k) b.h.Step();
            ASSERT_EQ(b.master.Queue().front(), M::kWaitAcknowledge);
        };
        runToWait();
        const std::size_t waiting = b.master.Queue().size();
        // The first of these steps begins the wait; the others find no acknowledge and leave the
        // entry where it is.
        b.h.Step(5);
        // Exactly 1000 ms is still within the limit; the one further millisecond below ends the
        // wait. A timeout removes just the wait entry and raises ERR, and the rest of the transfer
        // goes on.
        b.clock.AdvanceMs(1000);
        b.h.Step();
        EXPECT_EQ(b.master.Queue().size(), waiting);
        EXPECT_FALSE(b.High(M::outERR));
        b.clock.AdvanceMs(1);
        b.h.Step();
        EXPECT_EQ(b.master.Queue().size(), waiting - 1);
        EXPECT_TRUE(b.High(M::outERR));
        EXPECT_TRUE(b.High(M::outBSY));

        // The second wait of the transfer waits again; an acknowledge after 300 ms ends it.
        runToWait();
        b.h.Step();
        // Together with the first wait this makes 1301 ms, so the entry staying in front shows
        // that each wait is timed on its own. ERR keeps the earlier timeout until an acknowledge
        // arrives.
        b.clock.AdvanceMs(300);
        b.h.Step();
        EXPECT_EQ(b.master.Queue().front(), M::kWaitAcknowledge);
        EXPECT_TRUE(b.High(M::outERR));
        b.slave.HoldLow = true;
        // Two steps are needed: the slave runs after the master, so the first puts the low level
        // on the line and the second lets the master read it and clear ERR.
        b.h.Step(2);
        EXPECT_FALSE(b.High(M::outERR));
        b.RunOut();
        EXPECT_FALSE(M::TransferRunning());
    }
}

TEST(I2CMaster, LoopRepeatsTheBody) {
    I2CBench b({M::cmdStart, M::cmdLoopStart, M::cmdDataByte, M::cmdLoopEnd, M::cmdStop});
    b.master.Loops = 3;
    b.source.SetText(I2CBench::srcWR, "XYZ");
    b.Start();
    b.Fire();
    b.RunOut();
    // The position in the text runs on through the passes, so three rounds of one data command
    // send three different characters.
    EXPECT_EQ(b.slave.Bytes(8), (std::vector<int>{'X', 'Y', 'Z'}));

    // A stored program with a second LOOP START inside the body still ends.
    I2CBench c({M::cmdLoopStart, M::cmdLoopStart, M::cmdDataByte, M::cmdLoopEnd});
    c.master.Loops = 4;
    c.source.SetText(I2CBench::srcWR, "Q");
    c.Start();
    c.master.InternalClock = false;
    c.Fire();
    // The test leaves open how many passes the doubled LOOP START gives. It asks for whole bytes
    // of 24 entries and at most five of them, which rules out an expansion that does not end.
    EXPECT_EQ(c.master.Queue().size() % 24, 0u);
    EXPECT_LE(c.master.Queue().size(), 24u * 5);
}

// ---- the record

QByteArray MasterRecord(M& base, bool clock, int32_t loops, int32_t count, const std::vector<int32_t>& codes) {
    // Builds the record by hand, so a test can store values the master itself would not write,
    // such as a count that does not match the codes.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        TWriter writer(&buffer);
        // The qualified call goes past the master's override and writes the base part alone; the
        // master's own fields follow in the order in which they are read back.
        static_cast<TIOBauteil&>(base).TIOBauteil::WriteToStream(&buffer, writer);
        writer.WriteBoolean(clock);
        writer.WriteInteger(loops);
        writer.WriteInteger(count);
        for (int32_t code : codes) writer.WriteInteger(code);
    }
    return buffer.data();
}

TEST(I2CMaster, RecordRoundTripAndBadRecords) {
    auto m = NewObject<M>();
    m->Program = kWriteProgram;
    m->InternalClock = false;
    m->Loops = 250;
    const QByteArray record = test::RecordOf(*m);
    EXPECT_EQ(record, MasterRecord(*m, false, 250, 6, {0, 2, 7, 3, 7, 5}));
    auto back = NewObject<M>();
    // The target starts with a program of its own, to show that reading replaces the list instead
    // of adding to it.
    back->Program = {M::cmdStop, M::cmdStop};
    test::ReadRecord(*back, record);
    EXPECT_EQ(back->Program, kWriteProgram);
    EXPECT_FALSE(back->InternalClock);
    EXPECT_EQ(back->Loops, 250);
    EXPECT_EQ(test::RecordOf(*back), record);

    // Loops outside the dialog's range are clamped.
    for (const auto& [stored, loops] : {std::pair{0, 1}, std::pair{-7, 1}, std::pair{200000, 100000}}) {
        auto c = NewObject<M>();
        test::ReadRecord(*c, MasterRecord(*c, true, stored, 0, {}));
        EXPECT_EQ(c->Loops, loops);
    }

    // Refused: a code outside 0..10, a count beyond the bytes left, a negative count.
    struct Bad {
        int32_t count;
        std::vector<int32_t> codes;
    };
    for (const Bad& bad : {Bad{2, {0, 11}}, Bad{1, {-1}}, Bad{1000000, {0, 5}}, Bad{-1, {}}}) {
        auto c = NewObject<M>();
        c->Program = {M::cmdStart};
        // The values set here and the default clock differ from those in the record. The clock and
        // the loops come before the codes in the stream, so finding them unchanged after the throw
        // shows that nothing is taken over until the whole record has been accepted.
        c->Loops = 9;
        EXPECT_THROW(test::ReadRecord(*c, MasterRecord(*c, false, 3, bad.count, bad.codes)), EReadError);
        EXPECT_EQ(c->Program, (std::vector<int>{M::cmdStart}));
        EXPECT_EQ(c->Loops, 9);
        EXPECT_TRUE(c->InternalClock);
    }
}

// ---- the dialog

TEST(I2CDialog, AddBtnClickRules) {
    const int S = M::cmdStart, P = M::cmdStop, W = M::cmdWriteAddress, D = M::cmdDataByte, LS = M::cmdLoopStart,
              LE = M::cmdLoopEnd;
    struct Case {
        const char* name;
        std::vector<int> before;
        int selected;
        int tag;
        std::vector<int> after;
        int selectedAfter;
    };
    // A command goes in before the selected line, or at the end when nothing is selected. A list
    // holds one LOOP START and one LOOP END, so adding another moves the first: it is taken out,
    // then put in at the unchanged index. In {LS, S, D, P} with index 3, removal leaves {S, D, P}
    // and insertion at 3 puts LS last. Without a selection that click changes nothing.
    const std::vector<Case> cases = {
        {"append", {S}, -1, P, {S, P}, -1},
        {"insert before the selection", {S, P}, 1, W, {S, W, P}, 1},
        {"first loop start", {S, P}, 1, LS, {S, LS, P}, 1},
        {"second loop start moves the first", {LS, S, D, P}, 3, LS, {S, D, P, LS}, 3},
        {"loop end moved up", {S, D, LE, P}, 1, LE, {S, LE, D, P}, 1},
        {"loop start without selection", {LS, S}, -1, LS, {LS, S}, -1},
        {"delete keeps the index", {S, W, P}, 1, TI2C_Dlg::kTagDelete, {S, P}, 1},
        {"delete the last line", {S, W, P}, 2, TI2C_Dlg::kTagDelete, {S, W}, -1},
        {"delete without selection", {S, W}, -1, TI2C_Dlg::kTagDelete, {S, W}, -1},
        {"up", {S, W, P}, 2, TI2C_Dlg::kTagUp, {S, P, W}, 1},
        {"up on the first", {S, W, P}, 0, TI2C_Dlg::kTagUp, {S, W, P}, 0},
        {"down", {S, W, P}, 0, TI2C_Dlg::kTagDown, {W, S, P}, 1},
        {"down on the last", {S, W, P}, 2, TI2C_Dlg::kTagDown, {S, W, P}, 2},
    };
    for (const Case& c : cases) {
        TI2C_Dlg dlg;
        dlg.Commands = c.before;
        dlg.Selected = c.selected;
        dlg.AddBtnClick(c.tag);
        EXPECT_EQ(dlg.Commands, c.after) << c.name;
        EXPECT_EQ(dlg.Selected, c.selectedAfter) << c.name;
    }
}

TEST(I2CDialog, ButtonsAndTexts) {
    std::vector<int> tags;
    for (const auto& button : TI2C_Dlg::Buttons()) tags.push_back(button.Tag);
    // The order of the buttons, which is not the order of the codes. Tags 0 to 10 are the commands
    // themselves; the last three edit the list.
    EXPECT_EQ(tags, (std::vector<int>{0, 5, 2, 1, 3, 7, 4, 6, 8, 9, 10, 11, 12, 13}));
    const std::vector<std::string> cancel = {"&Abbrechen", "&Cancel", "&Annuler"};
    for (int lang = 0; lang < 3; ++lang) {
        test::ScopedLanguage language(lang);
        EXPECT_EQ(TI2C_Dlg::CancelText(), cancel[static_cast<std::size_t>(lang)]);
        EXPECT_EQ(TI2C_Dlg::Caption(), "I2C MASTER");
    }
    TI2C_Dlg dlg;
    dlg.Commands = {M::cmdStart, M::cmdAcknowledge};
    // The argument is a line of the list, not a command code; a line past the end gives an empty
    // text.
    EXPECT_EQ(dlg.LineText(1), "  ACKNOWLEDE");
    EXPECT_EQ(dlg.LineText(2), "");

    bool runtime = true;
    // The mode is asked through a function that reads the local variable, so changing it is enough
    // before the next FormCreate. The variable is declared first and so outlives the scope that
    // refers to it.
    TValueScope scope(PropServices().RuntimeMode, std::function<bool()>([&runtime] { return runtime; }));
    dlg.FormCreate();
    EXPECT_FALSE(dlg.HelpButtonShown);
    runtime = false;
    dlg.FormCreate();
    EXPECT_TRUE(dlg.HelpButtonShown);
}

// A presenter that edits the dialog and answers with Result.
class TScriptedI2CPresenter : public TI2CDlgPresenter {
public:
    // Registers itself for its own lifetime, and the destructor clears the pointer so that no
    // later test reaches a dead presenter.
    TScriptedI2CPresenter() { SetI2CDlgPresenter(this); }
    ~TScriptedI2CPresenter() override { SetI2CDlgPresenter(nullptr); }
    int Execute(TI2C_Dlg& dialog) override {
        // Copied before the edits below, so a test can check what the master handed to the dialog.
        Seen = dialog.Commands;
        SeenHelp = dialog.HelpContext;
        dialog.FormShow();
        dialog.AddBtnClick(M::cmdStart);
        dialog.AddBtnClick(M::cmdStop);
        dialog.InternalClk = !dialog.InternalClk;
        dialog.Loops = 42;
        // The answer decides what happens to the edits above: 1 takes them over, 2 drops them.
        return Result;
    }
    int Result = 1;
    std::vector<int> Seen;
    int SeenHelp = 0;
};

TEST(I2CDialog, OkReplacesAndCancelKeeps) {
    TScriptedI2CPresenter presenter;
    auto m = NewObject<M>();
    m->Program = {M::cmdReceiveByte};
    // Cancel comes first on purpose. The presenter changes the dialog either way, so an unchanged
    // master shows that the dialog works on copies.
    presenter.Result = 2;
    EXPECT_EQ(m->EditProperties(), 2);
    EXPECT_EQ(presenter.Seen, (std::vector<int>{M::cmdReceiveByte}));
    EXPECT_EQ(presenter.SeenHelp, 18757);
    EXPECT_EQ(m->Program, (std::vector<int>{M::cmdReceiveByte}));
    EXPECT_TRUE(m->InternalClock);
    EXPECT_EQ(m->Loops, 1);

    presenter.Result = 1;
    EXPECT_EQ(m->EditProperties(), 1);
    // START and STOP appear once, after the old command: the cancelled round left nothing behind,
    // and the second dialog began from the master's own program.
    EXPECT_EQ(m->Program, (std::vector<int>{M::cmdReceiveByte, M::cmdStart, M::cmdStop}));
    EXPECT_FALSE(m->InternalClock);
    EXPECT_EQ(m->Loops, 42);
}

}  // namespace
}  // namespace nemrix
