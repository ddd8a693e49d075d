// The AK ModulBus modules on a pseudo-terminal: the AD210's cycle of PWM byte and two requests
// with the request delay and its settle at the run start, the WR64 and the relay interface that
// send only changes (and always in the first step of a run), the RD30's start handshake and
// event bytes; pages and records.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/model/Props.h"
#include "hardware/boards/SerialByteFixture.h"
#include "hardware/boards/io_AKModulBus_AD210.h"
#include "hardware/boards/io_AKModulBus_RD30.h"
#include "hardware/boards/io_AKModulBus_Relais_Interface.h"
#include "hardware/boards/io_AKModulBus_WR64.h"

namespace nemrix::hwtest {
namespace {

using ModulBusTest = SerialByteTest;

// Follows one full cycle step by step: PWM byte, request for input 1, its two reply bytes, request
// for input 2, its two reply bytes. Each call of MachEsJetzt does at most one of these, so the
// number of calls between checks matters.
TEST_F(ModulBusTest, AD210SettlesThenCyclesPwmByteAndTwoRequests) {
    TAD210 driver;
    OnPeer(driver);
    {
        // What the module sends while it settles is dropped.
        TScopedHookedClock hooked(clock);
        // The hook runs in the middle of the 500 ms wait and puts two bytes into the receive
        // queue. If they survived the start they would be taken for the first reply and shift each
        // later one.
        hooked.hooked.onSleep = [&](int ms) {
            EXPECT_EQ(ms, 500);
            Answer(driver, Bytes({0x55, 0x66}));
        };
        driver.SimStart();
        EXPECT_EQ(hooked.hooked.sleeps, std::vector<int>{500});
    }
    EXPECT_EQ(driver.Comm()->BaudRate(), TBaudRate::__38400);
    EXPECT_EQ(driver.Comm()->InQueCount(), 0);
    TPin& pwm = driver.Pwm().PinAt(0);
    TPin& a1 = driver.Inputs().PinAt(0);
    TPin& a2 = driver.Inputs().PinAt(1);
    // Above the range: 300 is sent as 255, the 0xFF behind the command byte 0x40.
    pwm.SetValue(300.0L);
    driver.MachEsJetzt();
    EXPECT_EQ(Received(), Bytes({0x40, 0xFF}));
    driver.MachEsJetzt();
    EXPECT_EQ(Received(), Bytes({0x3A}));
    driver.MachEsJetzt();  // nothing waits: nothing happens
    EXPECT_EQ(Received(), "");
    // The high byte comes first: 0x03FF is 1023, and at 0.03 per count the pin gets 30.69. The
    // second reply, 0x000A, gives 10 * 0.03 = 0.3.
    Answer(driver, Bytes({0x03, 0xFF}));
    driver.MachEsJetzt();  // one byte per step
    // After the first of two bytes the pin must still show its old value, not half a reading.
    EXPECT_EQ(a1.Value, 0.0L);
    driver.MachEsJetzt();
    EXPECT_NEAR(static_cast<double>(a1.Value), 30.69, 1e-12);
    EXPECT_EQ(Received(), "");
    driver.MachEsJetzt();  // with delay 0 the next request follows at once
    EXPECT_EQ(Received(), Bytes({0x3B}));
    Answer(driver, Bytes({0x00, 0x0A}));
    driver.MachEsJetzt();
    driver.MachEsJetzt();
    EXPECT_NEAR(static_cast<double>(a2.Value), 0.3, 1e-12);
    const struct {
        long double value;
        int byte;
    } pwmCases[] = {{-1.0L, 0x00}, {127.5L, 0x80}, {126.5L, 0x7E}, {std::numeric_limits<long double>::quiet_NaN(), 0x00}};
    for (const auto& c : pwmCases) {
        pwm.SetValue(c.value);
        driver.MachEsJetzt();
        EXPECT_EQ(Received(), Bytes({0x40, c.byte})) << static_cast<double>(c.value);
        driver.MachEsJetzt();
        EXPECT_EQ(Received(), Bytes({0x3A}));
        // Both replies are queued at once. The five steps are two reads, the request for input 2
        // and two reads, which brings the cycle back to the PWM byte for the next pass.
        Answer(driver, Bytes({0x00, 0x01, 0x00, 0x02}));
        for (int n = 0; n < 5; ++n) driver.MachEsJetzt();
        EXPECT_EQ(Received(), Bytes({0x3B}));
    }
    driver.SimStop();

    // A run starts the cycle afresh; the request delay spaces the sends.
    driver.RequestDelay = 100;
    driver.SimStart();
    // The first send of a run does not wait for the delay. The request after it is held back at 99
    // ms and goes out at 100 ms.
    driver.MachEsJetzt();
    EXPECT_EQ(Received(), Bytes({0x40, 0x00}));
    clock.AdvanceMs(99);
    driver.MachEsJetzt();
    EXPECT_EQ(Received(), "");
    clock.AdvanceMs(1);
    driver.MachEsJetzt();
    EXPECT_EQ(Received(), Bytes({0x3A}));
    driver.SimStop();

    // A closed port: no settle, nothing sent.
    TAD210 closed;
    closed.SetComPort(kCom + 5);
    closed.SimStart();
    closed.MachEsJetzt();
    // The cycle stays at its first command when there is no open port to send to.
    EXPECT_EQ(closed.Command, TAD210::kOutput);
}

// Both modules remember the last byte sent and stay silent while it is unchanged. The first step
// of a run sends regardless, since the module's state is not known then.
TEST_F(ModulBusTest, OutputModulesSendChangesAndTheFirstStepOfEachRun) {
    TWR64 wr64;
    OnPeer(wr64);
    wr64.Address = 5;
    wr64.Group = 3;
    wr64.SimStart();
    wr64.MachEsJetzt();
    // Address, group and the output byte. All outputs are low, and the byte is sent even so.
    EXPECT_EQ(Received(), Bytes({5, 3, 0x00}));
    wr64.MachEsJetzt();
    EXPECT_EQ(Received(), "");
    wr64.Outputs().PinAt(7).SetValue(5.0L);
    // Exactly 2.5 counts as low, so bit 1 stays clear and only bit 7 gives 0x80.
    wr64.Outputs().PinAt(1).SetValue(2.5L);
    wr64.MachEsJetzt();
    EXPECT_EQ(Received(), Bytes({5, 3, 0x80}));
    wr64.SimStop();
    // Every output high: still sent in the first step of the next run.
    for (int n = 0; n < 8; ++n) wr64.Outputs().PinAt(n).SetValue(5.0L);
    wr64.SimStart();
    wr64.MachEsJetzt();
    EXPECT_EQ(Received(), Bytes({5, 3, 0xFF}));
    wr64.SimStop();

    TRelInt relays;
    OnPeer(relays);
    relays.Address = 1;
    relays.SimStart();
    EXPECT_EQ(relays.Comm()->Stopbits(), TStopBits::_2);
    EXPECT_EQ(relays.Comm()->BaudRate(), TBaudRate::___9600);
    relays.Relays().PinAt(0).SetValue(5.0L);
    relays.Relays().PinAt(7).SetValue(5.0L);
    relays.MachEsJetzt();
    // The second byte is the address and the fourth holds the relays: bit 0 and bit 7 make 0x81.
    EXPECT_EQ(Received(), Bytes({0x1B, 0x01, 0x40, 0x81, 0x00}));
    relays.MachEsJetzt();
    EXPECT_EQ(Received(), "");
    relays.SimStop();
    relays.MachEsJetzt();  // not running
    EXPECT_EQ(Received(), "");
}

TEST_F(ModulBusTest, RD30HandshakeAndEventBytes) {
    // The clock is hooked for the whole test because the module's answer has to arrive while the
    // start is sleeping.
    TScopedHookedClock hooked(clock);
    // One bit per input, with D1 in bit 0 of the first byte. The 0xC0 sets the top two bits of the
    // last byte, numbers 31 and 32, which have no pin; D2 to D30 must stay low.
    std::string handshakeAnswer = Bytes({0x01, 0x00, 0x00, 0xC0});
    Bench<TRD30> bench(OnPeerBench<TRD30>());
    TRD30& driver = bench.driver();
    hooked.hooked.onSleep = [&](int ms) {
        // The start sleeps twice. The four request bytes are out by the second wait, so the answer
        // is given there and the 100 ms wait passes unanswered.
        if (ms != 1000) return;
        EXPECT_EQ(peer.ReceiveCount(4), Bytes({0x20, 0x21, 0x22, 0x23}));
        if (!handshakeAnswer.empty()) Answer(driver, handshakeAnswer);
    };
    bench.h.Start();
    EXPECT_EQ(hooked.hooked.sleeps, (std::vector<int>{100, 1000}));
    bench.h.Step();
    EXPECT_EQ(bench.Read("D1"), 5.0L);
    for (int n = 2; n <= 30; ++n) EXPECT_EQ(bench.Read("D" + std::to_string(n)), 0.0L) << n;

    // Bit 7 sets an input, bit 6 clears it, and the low bits carry its number: 0x85 is 0x80 + 5,
    // D5 on; 0x45 is 0x40 + 5, D5 off. The events build on one another, so the rows that must
    // change nothing are compared with the value left by an earlier row.
    const struct {
        int event;
        const char* input;
        long double value;
    } events[] = {
        {0x85, "D5", 5.0L}, {0x45, "D5", 0.0L}, {0x9E, "D30", 5.0L}, {0x85, "D5", 5.0L},
        {0x05, "D5", 5.0L},  // neither bit 7 nor bit 6
        {0x80, "D5", 5.0L},  // input 0
        {0xDF, "D30", 5.0L},  // input 31
        {0x41, "D1", 0.0L},
    };
    for (const auto& e : events) {
        Answer(driver, Bytes({e.event}));
        bench.h.Step();
        // The first step takes the byte; the second lets the bench see the changed pin.
        bench.h.Step();
        EXPECT_EQ(bench.Read(e.input), e.value) << std::hex << e.event;
    }
    bench.h.Stop();

    // Fewer than four answer bytes leave the inputs (a wired input keeps its value at the start).
    handshakeAnswer = Bytes({0xFF, 0xFF});
    // PinAt counts from 0, so this is D5, still high from its last event.
    driver.Inputs().PinAt(4).Wired = true;
    driver.SimStart();
    EXPECT_EQ(driver.Inputs().PinAt(4).Value, 5.0L);
    driver.SimStop();
}

TEST_F(ModulBusTest, IdentityPagesAndRecords) {
    // The number of inputs is seen from the circuit: the AD210 takes only the PWM value, the RD30
    // only delivers, so it has none.
    const struct {
        TSerialInterface* driver;
        const char* name;
        const char* prefix;
        const char* bibo;
        const char* port;
        int inputs;
    } drivers[] = {
        {new TAD210, "AD210", "AD210-", "AD210", "ADC", 1},
        {new TWR64, "WR64", "WR64-", "WR64", "DOUT", 8},
        {new TRD30, "RD30", "RD30-", "RD30", "DIN", 0},
        {new TRelInt, "RelInt", "RelInt-", "Rel. Interface", "REL", 8},
    };
    for (const auto& d : drivers) {
        // The drivers are created bare in the table and each gets its owner here. The checks in
        // the loop are EXPECT, because leaving early would leak the drivers not yet reached.
        std::unique_ptr<TSerialInterface> owned(d.driver);
        EXPECT_EQ(owned->Name, d.name);
        EXPECT_EQ(owned->Praefix(), d.prefix);
        EXPECT_EQ(owned->BiboName(), d.bibo);
        EXPECT_EQ(owned->Beschriftung(), d.bibo);
        EXPECT_EQ(owned->SubPorts[0]->Name, d.port);
        EXPECT_EQ(owned->InputCount, d.inputs) << d.name;
        EXPECT_EQ(owned->HelpContext, 35500);
    }
    TAD210 ad210;
    EXPECT_EQ(ad210.Pwm().PinAt(0).Description, "PWM [0..255]");
    EXPECT_EQ(ad210.Inputs().PinAt(1).Description, "ADC 2");
    // Ten bits, matching the reply 0x03FF as the highest reading.
    EXPECT_EQ(ad210.Inputs().PinAt(1).RawMax, 1023);
    ad210.CreateConfigDialog();
    ad210.getKonfigData();
    EXPECT_NE(FindRow(ad210.ConfigPage(), "Optionen"), nullptr);
    // The blank at the end belongs to the label and is part of the comparison.
    EXPECT_NE(FindRow(ad210.ConfigPage(), "Request Delay [ms] "), nullptr);
    ad210.FreeConfigDialog();
    TWR64 wr64;
    wr64.CreateConfigDialog();
    wr64.getKonfigData();
    EXPECT_NE(FindRow(wr64.ConfigPage(), "Adresse"), nullptr);
    EXPECT_NE(FindRow(wr64.ConfigPage(), "Ger\xE4t"), nullptr);
    EXPECT_NE(FindRow(wr64.ConfigPage(), "Gruppe"), nullptr);
    wr64.FreeConfigDialog();
    TRD30 rd30;
    EXPECT_EQ(rd30.Inputs().PinAt(29).Label, "D30");

    ad210.RequestDelay = 2500;
    ad210.SetComPort(6);
    EXPECT_EQ(RoundTrip(ad210)->RequestDelay, 2500);
    wr64.Address = 200;
    wr64.Group = 7;
    wr64.SetComPort(8);
    auto wr64Copy = RoundTrip(wr64);
    EXPECT_EQ(wr64Copy->Address, 200);
    EXPECT_EQ(wr64Copy->Group, 7);
    EXPECT_EQ(wr64Copy->ComNumber(), 8);
    TRelInt relays;
    relays.Address = 17;
    relays.SetComPort(2);
    EXPECT_EQ(RoundTrip(relays)->Address, 17);
    rd30.SetComPort(30);
    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { rd30.writeToStream(s, w); });
    // The COM port number is the last byte of the record: 30 is 0x1E.
    EXPECT_EQ(data.back(), '\x1E');
    EXPECT_EQ(RoundTrip(rd30)->ComNumber(), 30);
}

}  // namespace
}  // namespace nemrix::hwtest
