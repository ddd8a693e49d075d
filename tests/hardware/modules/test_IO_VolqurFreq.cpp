// The Kivra FREQ module on a pseudo-terminal: the computed generator pins, the request bytes with
// their one-shot edge bits, the decoding of replies with the rounding by gate value, the 15 ms
// reply check, a silent module, a stray byte, the page, the record and the names.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "hardware/modules/IO_VolqurFreq.h"
#include "hardware/modules/VolqurFixture.h"

namespace nemrix::hwtest {
namespace {

// Plays the module's side of the serial line: replies are built byte by byte, handed to the
// driver, and its pins are compared with values worked out by hand. FreqReply lays out one reply,
// and Exchange runs a full cycle of request, answer, wait and decoding step. Time comes from the
// fixture's clock, so a test has to advance it before the driver looks at a reply. The driver
// keeps one request open at a time, so a cycle must be finished before the next step can send
// anything.
std::string FreqReply(uint32_t a, uint32_t b, uint32_t c, uint32_t n, uint8_t gate,
                      std::array<uint8_t, 3> ports = {0, 0, 0}, std::array<uint16_t, 6> ad = {}) {
    // Four 32-bit values, three port bytes, the gate, six 16-bit A/D readings and a closing zero
    // make 16 + 3 + 1 + 12 + 1 = 33 bytes, low byte first. The tests that cut a reply or shift it
    // by one byte depend on this length.
    std::string s = LittleEndian(a, 4) + LittleEndian(b, 4) + LittleEndian(c, 4) + LittleEndian(n, 4);
    for (uint8_t p : ports) s += static_cast<char>(p);
    s += static_cast<char>(gate);
    for (uint16_t v : ad) s += LittleEndian(v, 2);
    s += '\0';
    return s;
}

class VolqurFreqTest : public VolqurModuleTest<TVolqurFreq> {
protected:
    // Sends a request (the driver not awaiting), answers it and steps once the 15 ms have passed.
    std::string Exchange(const std::string& reply) {
        // Two steps make one exchange: this one sends, the one after the wait decodes. Without the
        // clock advance between them the second step would leave the reply in the queue and the
        // pins would keep their old values.
        driver.MachEsJetzt();
        const std::string request = peer.ReceiveCount(TVolqurFreq::kRequestSize);
        Answer(driver, reply);
        clock.AdvanceMs(TVolqurFreq::kCheckIntervalMs);
        driver.MachEsJetzt();
        return request;
    }
    long double Pin(TIOPort& port, int index) { return port.PinAt(index).Value; }
    double Frequency() { return static_cast<double>(driver.Counter().PinAt(TCounterPort::kF).Value); }
};

TEST_F(VolqurFreqTest, ComputedGeneratorPinsFollowTheBytesJustSent) {
    // The first row by hand: SC1 = 2 divides 18432000 Hz by 8, and 18432000 / (2 * 8 * (99 + 1))
    // is 11520 Hz. TB2 = 1 counts in 0.0005 ms, so TH2 = 100 and TL2 = 300 give 0.05 and 0.15 ms,
    // and 100 of 400 ticks are 25 %. The other rows hold the special cases: CP1 = 255 with MD1 = 2
    // gives 0 Hz, SC1 = 6 gives 0 Hz, and a zero TH2 or TL2 clears both times and the pulse width.
    const struct {
        int sc1, md1, cp1, tb2, th2, tl2, cp3;
        long double f1, pw1, timeHigh, timeLow, pw2, pw3;
    } cases[] = {
        {2, 2, 99, 1, 100, 300, 128, 11520.0L, 50, 0.05L, 0.15L, 25, 50},
        {2, 2, 255, 1, 100, 0, 0, 0.0L, 50, 0, 0, 0, 0},
        {1, 0, 0, 0, 0, 300, 255, 36000.0L, 50, 0, 0, 0, 100},
        {1, 1, 100, 3, 1, 1, 0, 18432000.0L / 2 / 255, 39, 0.5L, 0.5L, 50, 0},
        {3, 3, 10, 2, 3, 1, 1, 288000.0L / 256, 4, 0.015L, 0.005L, 75, 0},
        {6, 0, 0, 0, 0, 0, 0, 0.0L, 50, 0, 0, 0, 0},
    };
    // One driver serves all rows, so each row sets every generator pin it depends on; a pin left
    // out would carry over from the row before.
    for (const auto& c : cases) {
        TGEN1Port& g1 = driver.Gen1();
        TGEN2Port& g2 = driver.Gen2();
        g1.PinAt(TGEN1Port::kSC1).SetValue(c.sc1);
        g1.PinAt(TGEN1Port::kMD1).SetValue(c.md1);
        g1.PinAt(TGEN1Port::kCP1).SetValue(c.cp1);
        g2.PinAt(TGEN2Port::kTB2).SetValue(c.tb2);
        g2.PinAt(TGEN2Port::kTH2).SetValue(c.th2);
        g2.PinAt(TGEN2Port::kTL2).SetValue(c.tl2);
        driver.Gen3().PinAt(TGEN3Port::kCP3).SetValue(c.cp3);
        // The request is sent directly and never answered: the computed pins must be right without
        // any reply.
        driver.SendRequest();
        SCOPED_TRACE(testing::Message() << "SC1 " << c.sc1 << " MD1 " << c.md1 << " CP1 " << c.cp1);
        EXPECT_NEAR(static_cast<double>(Pin(g1, TGEN1Port::kF1)), static_cast<double>(c.f1), 1e-9);
        // Pulse widths are whole percentages and are compared exactly, for example CP1 = 100 with
        // MD1 = 1 gives 39. Frequencies and times are fractions and get a tolerance.
        EXPECT_EQ(Pin(g1, TGEN1Port::kPW1), c.pw1);
        EXPECT_NEAR(static_cast<double>(Pin(g2, TGEN2Port::kTimeHigh)), static_cast<double>(c.timeHigh), 1e-15);
        EXPECT_NEAR(static_cast<double>(Pin(g2, TGEN2Port::kTimeLow)), static_cast<double>(c.timeLow), 1e-15);
        EXPECT_EQ(Pin(g2, TGEN2Port::kPW2), c.pw2);
        EXPECT_EQ(Pin(driver.Gen3(), TGEN3Port::kPW3), c.pw3);
    }
}

TEST_F(VolqurFreqTest, TheRequestCarriesOutputsGeneratorsOptionsAndOneShotEdges) {
    Start();
    EXPECT_EQ(driver.Comm()->BaudRate(), TBaudRate::__57600);
    EXPECT_EQ(driver.Comm()->Parity(), TParity::None);
    EXPECT_EQ(driver.Comm()->Databits(), TDataBits::_8);
    EXPECT_EQ(driver.Comm()->Stopbits(), TStopBits::_1);
    EXPECT_EQ(clock.TickCount(), 100u);  // the pause at run start

    driver.DigitalOut().PinAt(0).SetDigital(true);  // B2
    driver.DigitalOut().PinAt(TDOPort::kD7).SetDigital(true);
    driver.Counter().PinAt(TCounterPort::kGT).SetValue(3);
    driver.Gen1().PinAt(TGEN1Port::kCP1).SetValue(99);
    driver.Gen3().PinAt(TGEN3Port::kCP3).SetValue(128);
    driver.Gen1().PinAt(TGEN1Port::kSC1).SetValue(2);
    driver.Gen1().PinAt(TGEN1Port::kMD1).SetValue(2);
    driver.Gen2().PinAt(TGEN2Port::kTB2).SetValue(1);
    driver.Gen2().PinAt(TGEN2Port::kTH2).SetValue(100);
    driver.Gen2().PinAt(TGEN2Port::kTL2).SetValue(300);
    driver.AD().Source = 2;
    // Bytes 1 and 2 are CP1 = 99 (0x63) and CP3 = 128 (0x80). Byte 3 packs SC1 = 2, MD1 = 2 and
    // TB2 = 1 as 0x02 + 0x20 + 0x40 = 0x62. Bytes 4 to 7 are TH2 = 100 and TL2 = 300, low byte
    // first, so 300 = 0x012C goes out as 2C 01. Source 2 is sent as 3 in the last byte.
    const std::string request = Bytes({0x0B, 0x63, 0x80, 0x62, 0x64, 0x00, 0x2C, 0x01, 0xA0, 0x03});
    const std::string reply = FreqReply(0, 0, 0, 0, 0);
    EXPECT_EQ(Exchange(reply), request);
    EXPECT_FALSE(driver.Awaiting);

    // |RES and |TG2 falling: their bits in the next request only; a rise sets nothing.
    TPin& reset = driver.Counter().PinAt(TCounterPort::kRES);
    TPin& trigger = driver.Gen2().PinAt(TGEN2Port::kTG2);
    reset.SetDigital(true);
    trigger.SetDigital(true);
    // Both pins are high during this whole exchange, so the falls that follow are real edges and
    // not just the level the run began with.
    EXPECT_EQ(Exchange(reply), request);
    reset.SetDigital(false);
    std::string withReset = request;
    // The reset bit is 0x08 in byte 3: 0x62 becomes 0x6A.
    withReset[3] = 0x6A;
    EXPECT_EQ(Exchange(reply), withReset);
    trigger.SetDigital(false);
    std::string withTrigger = request;
    // The trigger bit is 0x10 in byte 8: 0xA0 becomes 0xB0. Byte 3 is back at 0x62 here, which
    // shows that the reset bit was sent once although |RES is still low.
    withTrigger[8] = static_cast<char>(0xB0);
    EXPECT_EQ(Exchange(reply), withTrigger);
    // Both pins stay low, yet the request is the plain one again: the bits follow the edge and not
    // the level.
    EXPECT_EQ(Exchange(reply), request);

    // Options, CT2 and EC1, source VCC; values beyond a field are cut, odd ones give 0.
    const struct {
        std::function<void()> change;
        int byte;
        int value;
    } cases[] = {
        {[&] { driver.AD().Source = 1; }, 9, 0x01},
        {[&] { driver.AD().Source = 0; }, 9, 0x00},
        {[&] { driver.AD().Source = 7; }, 9, 0x03},
        {[&] { driver.OptionB0 = driver.OptionB1 = driver.OptionB4 = driver.OptionD7 = true; }, 8, 0xE7},
        {[&] { driver.Gen2().PinAt(TGEN2Port::kCT2).SetDigital(true); }, 8, 0xEF},
        {[&] { driver.Gen1().PinAt(TGEN1Port::kEC1).SetValue(5); }, 8, 0xCF},
        {[&] { driver.Gen1().PinAt(TGEN1Port::kCP1).SetValue(256 + 7.5L); }, 1, 0x08},
        {[&] { driver.Gen1().PinAt(TGEN1Port::kCP1).SetValue(NAN); }, 1, 0x00},
        {[&] { driver.Gen1().PinAt(TGEN1Port::kCP1).SetValue(1e30L); }, 1, 0x00},
        {[&] { driver.Gen2().PinAt(TGEN2Port::kTH2).SetValue(65536 + 2); }, 4, 0x02},
        {[&] { driver.Counter().PinAt(TCounterPort::kGT).SetValue(15); }, 0, 0x0F},
    };
    for (const auto& c : cases) {
        c.change();
        const std::string sent = Exchange(reply);
        // An assertion that ends the test, because the next line indexes into the string and must
        // not do so on a short request.
        ASSERT_EQ(sent.size(), 10u);
        EXPECT_EQ(static_cast<uint8_t>(sent[static_cast<std::size_t>(c.byte)]), c.value) << "byte " << c.byte;
    }
}

TEST_F(VolqurFreqTest, RepliesGiveFrequencyPeriodCounterAndPorts) {
    Start();
    TCounterPort& counter = driver.Counter();
    // A starting value no reply produces, so the first row can tell an untouched elapsed time from
    // one set to 0.
    counter.PinAt(TCounterPort::kTE).SetValue(1.5L);
    // One timer tick is 256 / 18432000 s, about 13.9 microseconds, or 72000 ticks a second.
    const long double tick = 256.0L / 18432000.0L;
    // B - A is the period and C - B the elapsed time, both in ticks: 7 ticks give 72000 / 7 =
    // 10285.7, rounded to 10286 Hz. With no period the count is divided by the gate in hundredths
    // of a second: 12345 / 2.55 = 4841.2, shown as 4841. The period pin uses the unrounded
    // frequency. In the fifth row 1000 ticks have passed since the last edge of a 7-tick signal,
    // so the frequency drops to 0 while the period stays. The count pin is filled only in the row
    // with gate 0.
    const struct {
        uint32_t a, b, c, n;
        uint8_t gate;
        long double f, t, te, cnt;
    } cases[] = {
        // No gate and no period: the counter value, no period, the elapsed time kept.
        {5, 5, 5, 777, 0, 0, 0, 1.5L, 777},
        {0, 7, 14, 0, 255, 10286, 7 * tick, 7 * tick, 0},
        {0, 0, 0, 12345, 255, 4841, 1 / (12345 / 2.55L), 0, 0},
        {0, 0, 0, 12345, 31, 39820, 1 / (12345 / 0.31L), 0, 0},
        {0, 7, 7 + 1000, 0, 255, 0, 7 * tick, 1000 * tick, 0},
        // The module's timer wraps: B below A is still a period of 7 ticks.
        {0xFFFFFFFCu, 3, 10, 0, 255, 10286, 7 * tick, 7 * tick, 0},
    };
    for (const auto& c : cases) {
        Exchange(FreqReply(c.a, c.b, c.c, c.n, c.gate));
        SCOPED_TRACE(testing::Message() << "A " << c.a << " B " << c.b << " C " << c.c << " G " << int(c.gate));
        EXPECT_FALSE(driver.Awaiting);
        EXPECT_NEAR(static_cast<double>(Pin(counter, TCounterPort::kF)), static_cast<double>(c.f), 1e-9);
        EXPECT_NEAR(static_cast<double>(Pin(counter, TCounterPort::kT)), static_cast<double>(c.t), 1e-15);
        EXPECT_NEAR(static_cast<double>(Pin(counter, TCounterPort::kTE)), static_cast<double>(c.te), 1e-15);
        EXPECT_EQ(Pin(counter, TCounterPort::kCNT), c.cnt);
    }

    // A/D readings against the reference, and the ports (D shifted).
    driver.AD().Millivolts = 1100;
    // Full scale is 1023, so 1023 reads as the reference of 1.1 V and 512 as 512 * 1.1 / 1023,
    // about 0.55 V. Port D begins at D2: 0xFC shifted right by two gives 0x3F, all six pins high.
    Exchange(FreqReply(0, 0, 0, 0, 0, {0x15, 0x2A, 0xFC}, {1023, 0, 512, 0, 0, 1}));
    EXPECT_NEAR(static_cast<double>(Pin(driver.AD(), 0)), 1.1, 1e-12);
    EXPECT_NEAR(static_cast<double>(Pin(driver.AD(), 2)), 512 * 1.1 / 1023, 1e-12);
    EXPECT_EQ(driver.AD().PinAt(5).RangeMax, 1.1L);
    EXPECT_EQ(driver.ReadPort(0).GetPinsAsWord(), 0x15);
    EXPECT_EQ(driver.ReadPort(1).GetPinsAsWord(), 0x2A);
    EXPECT_EQ(driver.ReadPort(2).GetPinsAsWord(), 0x3F);
    // The reference is changed between two replies, and the same raw 1023 must now read 5 V.
    driver.AD().Millivolts = 5000;
    Exchange(FreqReply(0, 0, 0, 0, 0, {0, 0, 0}, {1023}));
    EXPECT_NEAR(static_cast<double>(Pin(driver.AD(), 0)), 5.0, 1e-12);
}

TEST(VolqurFreqRounding, SignificantDigitsFollowMagnitudeAndGate) {
    // The digits kept grow with the value and with the gate. For 1234.56 a gate of 15 keeps two
    // digits (1200), 127 keeps three (1230) and 255 keeps four (1235); for 123456 a gate of 15
    // already keeps four (123500). Gate 0 leaves 1234.5678 alone but still cuts 0.012345678 to
    // seven digits, and 100, which is none of the values 3, 7, 15 up to 255, also gives seven.
    const struct {
        int gate;
        long double x, rounded;
    } cases[] = {
        {255, 0.0123456789L, 0.01234568L}, {3, 0.123456L, 0.12346L},  {255, 1.234567L, 1.235L},
        {63, 12.3456L, 12.3L},             {31, 123.456L, 120.0L},     {63, 123.456L, 123.0L},
        {255, 1234.56L, 1235.0L},          {127, 1234.56L, 1230.0L},   {15, 1234.56L, 1200.0L},
        {15, 123456.0L, 123500.0L},        {255, 123456.7L, 123457.0L}, {63, 1234567.0L, 1235000.0L},
        {255, 12345678.0L, 12345680.0L},   {7, 12345678.0L, 12300000.0L}, {0, 1234.5678L, 1234.5678L},
        {0, 0.012345678L, 0.01234568L},    {100, 1234.5678L, 1234.568L},
    };
    for (const auto& c : cases) {
        // The tolerance is relative, since the expected values run from about 0.01 to over ten
        // million.
        EXPECT_NEAR(static_cast<double>(TVolqurFreq::RoundFrequency(c.gate, c.x)), static_cast<double>(c.rounded),
                    static_cast<double>(c.rounded) * 1e-12)
            << "G " << c.gate << " x " << static_cast<double>(c.x);
    }
}

TEST_F(VolqurFreqTest, AnIncompleteReplyIsLeftAndCheckedAgainAfter15Ms) {
    Start();
    driver.MachEsJetzt();
    EXPECT_EQ(Received().size(), 10u);
    const std::string reply = FreqReply(0, 7, 14, 0, 255);
    // Twenty of the 33 bytes. The check finds too few and must leave them in the queue, because
    // the rest is appended behind them.
    Answer(driver, reply.substr(0, 20));
    clock.AdvanceMs(15);
    driver.MachEsJetzt();
    EXPECT_TRUE(driver.Awaiting);
    EXPECT_EQ(driver.Comm()->InQueCount(), 20);
    Answer(driver, reply.substr(20));
    // The reply is complete now, but the failed check started a new 15 ms interval: after 14 ms
    // nothing is decoded, one more millisecond takes it.
    clock.AdvanceMs(14);
    driver.MachEsJetzt();
    EXPECT_TRUE(driver.Awaiting);
    EXPECT_DOUBLE_EQ(Frequency(), 0);
    clock.AdvanceMs(1);
    driver.MachEsJetzt();
    EXPECT_FALSE(driver.Awaiting);
    EXPECT_DOUBLE_EQ(Frequency(), 10286);
    EXPECT_EQ(Received(), "");  // taking a reply sends nothing
}

TEST_F(VolqurFreqTest, ASilentModuleKeepsTheDriverAwaitingUntilTheNextRun) {
    Start();
    // The reply carries both a period and a count of 99. The period wins: 10286 Hz, not 99 / 2.55.
    Exchange(FreqReply(0, 7, 14, 99, 255));
    driver.MachEsJetzt();
    EXPECT_EQ(Received().size(), 10u);
    // Five seconds without an answer. The driver has no timeout of its own: it neither repeats the
    // request nor clears the frequency it last showed.
    for (int step = 0; step < 50; ++step) {
        clock.AdvanceMs(100);
        driver.MachEsJetzt();
    }
    EXPECT_EQ(Received(), "");
    EXPECT_TRUE(driver.Awaiting);
    EXPECT_DOUBLE_EQ(Frequency(), 10286);

    // Only a new start clears the waiting state, after which the next step sends again.
    driver.SimStop();
    driver.SimStart();
    EXPECT_FALSE(driver.Awaiting);
    driver.MachEsJetzt();
    EXPECT_EQ(Received().size(), 10u);

    TVolqurFreq unset;  // no COM port: nothing at all
    unset.SimStart();
    unset.MachEsJetzt();
    EXPECT_FALSE(unset.Awaiting);
    unset.SimStop();
}

TEST_F(VolqurFreqTest, AStrayByteSpoilsOnlyTheReplyItPrecedes) {
    Start();
    driver.MachEsJetzt();
    Received();
    // The extra byte moves every field by one place: A reads 0x55, B 0x0700 and C 0x0E00, so the
    // period is 1707 ticks instead of 7. The driver cannot notice this and takes the first 33 of
    // the 34 bytes as a reply.
    Answer(driver, "\x55" + FreqReply(0, 7, 14, 0, 255));
    clock.AdvanceMs(15);
    driver.MachEsJetzt();
    EXPECT_FALSE(driver.Awaiting);
    EXPECT_NE(Frequency(), 10286);
    EXPECT_EQ(driver.Comm()->InQueCount(), 1);

    // The byte left over has to be dropped before this reply is read. If it stayed in front, this
    // reply and the ones after it would be shifted as well.
    Exchange(FreqReply(0, 0, 0, 12345, 31));
    EXPECT_DOUBLE_EQ(Frequency(), 39820);
    Exchange(FreqReply(0, 7, 14, 0, 255));
    EXPECT_DOUBLE_EQ(Frequency(), 10286);
}

TEST_F(VolqurFreqTest, PortsPinsAndPageAreAsTheModuleNamesThem) {
    // The names are compared byte for byte, trailing blanks and brackets included. The umlaut is
    // the single byte 0xE4, not UTF-8.
    const std::vector<std::string> names{"Z\xE4hler", "ADC", "Port B (read) ", "Port C (read) ", "Port D (read) ",
                                         "Digital OUT", "Generator 1 @D6", "Generator 2 @D3 Pulse",
                                         "Generator 3 @B3) 72KHz PWM"};
    ASSERT_EQ(driver.SubPorts.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(driver.SubPorts[i]->Name, names[i]);
    // The pins of port D start at D2, so index 5 is D7.
    const TPin& d7 = driver.ReadPort(2).PinAt(5);
    EXPECT_EQ(d7.Description, "Port D (read) 7");
    EXPECT_EQ(d7.Label, "D7");
    EXPECT_EQ(d7.Direction, 0);
    EXPECT_EQ(d7.DirectionSelectable, 1);
    EXPECT_FALSE(driver.ReadPort(2).IsInputPort);
    EXPECT_EQ(driver.AD().PinAt(3).Label, "ADC3");
    EXPECT_EQ(driver.AD().PinAt(3).RangeMax, 1.1L);
    EXPECT_EQ(driver.AD().PinAt(3).RawMax, 1023);
    EXPECT_EQ(driver.Gen1().PinAt(TGEN1Port::kF1).Description, "Frequency {Hz]");
    // GT, |RES, DOUT x6, SC1, MD1, CP1, EC1, TB2, TH2, TL2, CT2, |TG2, CP3.
    EXPECT_EQ(driver.InputCount, 18);
    EXPECT_EQ(driver.Name, "VOLQUR Kivra / FREQ");
    EXPECT_EQ(driver.Praefix(), "Kivra");
    EXPECT_EQ(driver.BiboName(), "Kivra / FREQ");

    EXPECT_EQ(PageRows(driver), (std::vector<std::string>{
                                    "caption|ADC VREF",
                                    "combo|SOURCE|120|EXTERNAL|VCC|INTERNAL 1.1 V",
                                    "spin|VREF [mV] |120|0..5300",
                                    "caption|Konfiguration",
                                    "check|B0 = RESET input (Counter)",
                                    "check|B4 = ENABLE input (Counter) ",
                                    "check|B1 = SYNC/TRG input (Generator 2)",
                                    "check|D7 = CLOCK output (Gate)",
                                    "caption|Optionen",
                                    "spin|Request Delay [ms] |90|0..5300",
                                }));

    const struct {
        int language;
        const char* counter;
        const char* configuration;
    } languages[] = {{1, "Counter", "Configuration"}, {2, "Compteur", "Configuration"}};
    for (const auto& l : languages) {
        SetLanguageIndex(l.language);
        // A new driver is built after each switch of the language, since its port names are
        // compared as well as its page.
        TVolqurFreq translated;
        EXPECT_EQ(translated.Counter().Name, l.counter);
        EXPECT_EQ(PageRows(translated).at(3), std::string("caption|") + l.configuration);
        EXPECT_EQ(PageRows(translated).at(8), "caption|Options");
    }
    // The index outlives this test, and the German texts expected above need it at 0.
    SetLanguageIndex(0);
}

TEST_F(VolqurFreqTest, TheRecordRoundTripsAndSelectsThePort) {
    driver.OptionB4 = driver.OptionD7 = true;
    driver.RequestDelay = 250;
    driver.AD().Source = 1;
    driver.AD().Millivolts = 4096;
    driver.SetComPort(12);
    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
    // The base part is written by the base class itself, so only the module's own fields are
    // spelled out: the COM number as a 32-bit integer, four flags, then delay, source and
    // millivolts. The two set options, B4 and D7, are the second and fourth flag, as on the page.
    const QByteArray expected = WriteRecord([&](QIODevice* s, TWriter& w) {
        driver.TIOInterface::writeToStream(s, w);
        w.WriteInteger(int32_t{12});
        for (bool b : {false, true, false, true}) w.WriteBoolean(b);
        for (int32_t v : {250, 1, 4096}) w.WriteInteger(v);
    });
    EXPECT_EQ(data, expected);

    TVolqurFreq read;
    ReadRecord(data, [&](QIODevice* s, TReader& r) { read.readFromStream(s, r); });
    EXPECT_EQ(read.ComNumber(), 12);
    // Loading a record also has to hand the selected port to the sub-ports, not just to the
    // driver.
    EXPECT_EQ(read.Counter().Comm, read.Comm());
    EXPECT_TRUE(read.OptionB4 && read.OptionD7 && !read.OptionB0 && !read.OptionB1);
    EXPECT_EQ(read.AD().Millivolts, 4096);
    EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { read.writeToStream(s, w); }), data);

    // A record that breaks off changes nothing.
    TVolqurFreq kept;
    kept.RequestDelay = 7;
    // Only the last three bytes are missing. The COM number and the delay stand earlier and could
    // be read, yet both keep their old values, so nothing may be assigned before the whole record
    // has been read.
    EXPECT_ANY_THROW(
        ReadRecord(data.left(data.size() - 3), [&](QIODevice* s, TReader& r) { kept.readFromStream(s, r); }));
    EXPECT_EQ(kept.RequestDelay, 7);
    EXPECT_EQ(kept.ComNumber(), 0);
}

}  // namespace
}  // namespace nemrix::hwtest
