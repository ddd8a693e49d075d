// The COM send, receive and control components in circuits, against a pseudo-terminal whose
// master the test holds as the device (the COM number mapped to the slave), and a fake serial
// device for the modem lines; records and property pages of every mode.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/CircuitHarness.h"
#include "common/PtyPeer.h"
#include "hardware/protocols/ByteSequences.h"
#include "hardware/protocols/Io_com.h"
#include "hardware/framework/test_HardwareFixture.h"
#include "platform/FakeSerialDevice.h"
#include "platform/Locale.h"

namespace nemrix::hwtest {
namespace {

using test::CircuitHarness;
using test::TTestSource;

// The fixture maps this number to the pseudo-terminal. Tests also map kCom + 1 (8) and kCom + 2
// (9), and the record test uses port 12, so a new value must keep these numbers apart.
constexpr int kCom = 7;

// Taking ints lets callers write bytes above 0x7F without a narrowing error. Appending one char at
// a time keeps zero bytes, which a C string would end at.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

class ComTest : public HardwareTest {
protected:
    // The port table is emptied before the number is mapped, so a port left by an earlier test
    // can't be reused. The US locale fixes the decimal point that texts such as "3.14" and "12.5"
    // depend on. If the pseudo-terminal can't be opened, the fatal assertion keeps the test body
    // from running.
    void SetUp() override {
        HardwareTest::SetUp();
        RegisterComInterfaces();
        SerialPortTable().FreeAll();
        platform::SetLocale(platform::LocaleSettings::EnglishUS());
        ASSERT_TRUE(peer.Ok());
        test::MapComPort(kCom, peer.Path());
    }
    // Ports go before the device mapping they were opened through, and the base fixture is torn
    // down last, the reverse of SetUp.
    void TearDown() override {
        SerialPortTable().FreeAll();
        ResetComDevices();
        platform::ResetLocale();
        HardwareTest::TearDown();
    }

    // A pair of non-owning pointers: the harness owns both objects, so a TPlaced must not be used
    // after its CircuitHarness has gone out of scope.
    struct TPlaced {
        TTestSource* source = nullptr;
        TBTHardware* hardware = nullptr;
        // The cast is unchecked, so it holds only for components whose driver is a TComInterface,
        // as with every class name passed to Place.
        TComInterface& Driver() const { return static_cast<TComInterface&>(*hardware->Driver); }
        long double Out(int k) const { return hardware->Outputs.at(static_cast<std::size_t>(k))->Value; }
    };

    // The component on the COM number, fed by a source placed before it.
    TPlaced Place(CircuitHarness& h, const std::string& className, int com = kCom,
                  const std::function<void(TComInterface&)>& setup = nullptr) {
        std::unique_ptr<TBauteil> object = CreateComponentByName(className);
        auto* hardware = dynamic_cast<TBTHardware*>(object.get());
        EXPECT_NE(hardware, nullptr);
        // Ownership leaves the TBauteil pointer here and is taken up again as a TBTHardware
        // pointer when the harness places the component. In between, the driver is set up through
        // the raw pointer.
        object.release();
        auto& driver = static_cast<TComInterface&>(*hardware->Driver);
        driver.SetComPort(com);
        // The callback has to run before ParseFrame, because it may set PrefixText and SuffixText,
        // and the frame bytes are derived from those texts.
        if (setup) setup(driver);
        driver.ParseFrame();
        driver.UpdatePorts();
        TPlaced placed;
        // The source gets as many channels as the component has inputs and is wired index to
        // index, so Set(k, ...) on the source drives input k of the component.
        placed.source = &h.Add<TTestSource>(static_cast<int>(hardware->Inputs.size()));
        placed.hardware = &h.Place(h.Main(), std::unique_ptr<TBTHardware>(hardware));
        for (int k = 0; k < static_cast<int>(hardware->Inputs.size()); ++k) h.Connect(*placed.source, k, *hardware, k);
        return placed;
    }

    // A falling edge on the sender's trigger (the last input): high in one step, low in the next.
    static void Trigger(CircuitHarness& h, TPlaced& p) {
        // For the byte sender with nine inputs this is index 8, for the number sender with two it
        // is index 1. The helper leaves the trigger low, so it can be called again.
        const int trigger = static_cast<int>(p.hardware->Inputs.size()) - 1;
        p.source->Set(trigger, 5.0L);
        h.Step();
        p.source->Set(trigger, 0.0L);
        h.Step();
    }

    // Waits until the port's receive queue holds n bytes.
    bool Queued(TComInterface& driver, int n) {
        // Bytes written by the peer reach the port asynchronously, so the queue is polled for up
        // to three seconds. The circuit isn't stepped meanwhile, which lets a test decide in which
        // step the waiting bytes are read.
        QDeadlineTimer deadline(3000);
        while (driver.Comm()->InQueCount() < n) {
            if (deadline.hasExpired()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // googletest builds a new fixture object for each test, so every test gets its own
    // pseudo-terminal and can't see bytes left over from another.
    test::PtyPeer peer;
};

// ------------------------------------------------------------------------------- senders

TEST_F(ComTest, ByteSenderWritesOneFramedByteOnAFallingEdge) {
    // Inputs 0 and 7 are high in both cases, giving 0x01 + 0x80 = 0x81. The suffix is set even
    // when empty, because the other senders' tests show a CR LF when they leave it alone.
    const struct {
        const char* prefix;
        const char* suffix;
        std::string expected;
    } cases[] = {{"", "", Bytes({0x81})}, {"$02", "$03", Bytes({0x02, 0x81, 0x03})}};
    for (const auto& c : cases) {
        CircuitHarness h;
        TPlaced p = Place(h, "TComByteSenden", kCom, [&](TComInterface& d) {
            d.PrefixText = c.prefix;
            d.SuffixText = c.suffix;
        });
        p.source->Set(0, 5.0L);
        p.source->Set(7, 5.0L);
        h.Start();
        h.Step(3);  // trigger held low: nothing
        Trigger(h, p);
        // Only this rising edge is new, and the trigger stays high afterwards. ReceiveAll must
        // then hold exactly one frame, so a byte sent while idle or on the rise would fail the
        // comparison.
        p.source->Set(8, 5.0L);  // rising: nothing
        h.Step(2);
        EXPECT_EQ(peer.ReceiveAll(), c.expected) << c.prefix;
        h.Stop();
    }
}

TEST_F(ComTest, SequenceSenderSendsTheChosenSequenceWhole) {
    // The text lists 400 decimal numbers, 0 to 255 and then 0 to 143, and long400Bytes holds the
    // same values raw. It checks that a long sequence isn't cut and that a zero byte doesn't end
    // it.
    std::string long400;
    for (int i = 0; i < 400; ++i) long400 += std::to_string(i % 256) + " ";
    std::string long400Bytes;
    for (int i = 0; i < 400; ++i) long400Bytes += static_cast<char>(i % 256);
    const struct {
        int sequence;
        std::string text;
        std::string expected;
    } cases[] = {
        {0, "\"OK\" 13", Bytes({0x4F, 0x4B, 0x0D, 0x0D, 0x0A})},
        {255, "$FF", Bytes({0xFF, 0x0D, 0x0A})},
        {3, "", Bytes({0x0D, 0x0A})},
        {1, long400, long400Bytes + Bytes({0x0D, 0x0A})},
    };
    for (const auto& c : cases) {
        CircuitHarness h;
        TPlaced p = Place(h, "TComBytefolgeSenden", kCom, [&](TComInterface& d) {
            // Texts is offset by one from the number on the inputs: sequence 0 is in Texts[1] and
            // sequence 255 in Texts[256].
            static_cast<TComBytefolgeOutPort&>(d.Port()).Texts[static_cast<std::size_t>(c.sequence) + 1] = c.text;
        });
        // The number is applied in binary with the lowest bit on input 0, so sequence 3 sets
        // inputs 0 and 1 high and the rest low.
        for (int i = 0; i < 8; ++i) p.source->Set(i, (c.sequence >> i) & 1 ? 5.0L : 0.0L);
        h.Start();
        Trigger(h, p);
        // A sequence without text still sends the suffix, so case 3 expects just 0x0D 0x0A.
        EXPECT_EQ(peer.ReceiveCount(c.expected.size()), c.expected) << c.sequence;
        h.Stop();
    }
}

TEST_F(ComTest, NumberAndStringSenders) {
    {
        CircuitHarness h;
        TPlaced p = Place(h, "TComZahlSenden");
        p.source->Set(0, 3.14159L);
        h.Start();
        Trigger(h, p);
        // The bytes spell " 3.14" and CR LF: with the default format, 3.14159 comes out with a
        // leading space and two decimals.
        EXPECT_EQ(peer.ReceiveUntil("\r\n"), Bytes({0x20, 0x33, 0x2E, 0x31, 0x34, 0x0D, 0x0A}));
        h.Stop();
    }
    {
        CircuitHarness h;
        TPlaced p = Place(h, "TComZahlSenden", kCom, [](TComInterface& d) {
            // A prefix of 40 characters already exceeds the limit. The formatted text is cut to 30
            // characters, leaving nothing of the number, while the suffix is added after the cut
            // and arrives whole.
            static_cast<TComZahlOutPort&>(d.Port()).Format.Prefix = std::string(40, 'x');
        });
        h.Start();
        Trigger(h, p);
        EXPECT_EQ(peer.ReceiveUntil("\r\n"), std::string(30, 'x') + "\r\n");
        h.Stop();
    }
    // The 5000 characters show that strings aren't subject to the 30-character cut of the number
    // sender. The count of size + 2 covers the CR LF suffix.
    for (const std::string& text : {std::string("ABC"), std::string(5000, 'q')}) {
        CircuitHarness h;
        TPlaced p = Place(h, "TComStringSenden");
        p.source->SetText(0, text);
        h.Start();
        Trigger(h, p);
        EXPECT_EQ(peer.ReceiveCount(text.size() + 2), text + "\r\n");
        h.Stop();
    }
}

TEST_F(ComTest, NoComNumberSendsNothing) {
    CircuitHarness h;
    // COM number 0 means no port is chosen; the trigger must then pass without an error and
    // without a byte reaching the peer.
    TPlaced p = Place(h, "TComByteSenden", 0);
    h.Start();
    Trigger(h, p);
    EXPECT_EQ(peer.ReceiveAll(), "");
    h.Stop();
}

// ------------------------------------------------------------------------------- receivers

TEST_F(ComTest, ByteReceiverReadsFromTheStepAfterArming) {
    CircuitHarness h;
    TPlaced p = Place(h, "TComByteEmpfangen");
    ASSERT_EQ(p.hardware->Inputs.size(), 1u);
    ASSERT_EQ(p.hardware->Outputs.size(), 9u);
    EXPECT_EQ(p.hardware->Inputs[0]->PinLabel, "|CK");
    EXPECT_EQ(p.hardware->Outputs[0]->PinLabel, "BSY");
    EXPECT_EQ(p.hardware->Outputs[1]->PinLabel, "DI7");
    h.Start();
    p.source->Set(0, 5.0L);
    h.Step();
    // Both bytes are queued before the falling edge, so the test also shows that arming doesn't
    // discard what is already waiting.
    peer.Send(Bytes({0xA5, 0x3C}));
    ASSERT_TRUE(Queued(p.Driver(), 2));
    p.source->Set(0, 0.0L);
    h.Step();  // the arming step reads nothing
    EXPECT_EQ(p.Out(0), 5.0L);
    h.Step();
    EXPECT_EQ(p.Out(0), 0.0L);
    std::string bits;
    // Output 0 is BSY and output k carries bit 8 - k, so reading outputs 1 to 8 in order gives the
    // byte with its highest bit first: 0xA5 is 10100101.
    for (int k = 1; k <= 8; ++k) bits += p.Out(k) == 5.0L ? '1' : '0';
    EXPECT_EQ(bits, "10100101");
    // A second falling edge while armed is ignored: one byte per arming.
    p.source->Set(0, 5.0L);
    h.Step();
    p.source->Set(0, 0.0L);
    // The first of these steps arms again, the second reads the waiting 0x3C and the third finds
    // the receiver idle. DI0 was high for 0xA5 and is low for 0x3C, which shows that the second
    // byte was taken.
    h.Step(3);
    EXPECT_EQ(p.Out(0), 0.0L);
    EXPECT_EQ(p.Out(8), 0.0L);  // DI0 of 3C
    h.Stop();
}

TEST_F(ComTest, TextReceiversCompleteAtTheSyncBytes) {
    // The default sync byte is CR, and it isn't part of the result. Text without a number yields
    // 0. The string case sends 304 characters before the CR and keeps the last 250: 246 times A
    // plus "12.5".
    const struct {
        const char* cls;
        std::string sent;
        long double value;
        std::string text;
    } cases[] = {
        {"TComZahlEmpfangen", "12.5\r", 12.5L, ""},
        {"TComZahlEmpfangen", "abc\r", 0.0L, ""},
        {"TComStringEmpfangen", std::string(300, 'A') + "12.5\r", 0.0L, std::string(246, 'A') + "12.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cls);
        CircuitHarness h;
        TPlaced p = Place(h, c.cls);
        h.Start();
        p.source->Set(0, 5.0L);
        h.Step();
        p.source->Set(0, 0.0L);
        h.Step();
        EXPECT_EQ(p.Out(0), 5.0L);
        peer.Send(c.sent);
        // With the whole message queued first, a single step must consume everything up to the
        // sync byte and drop BSY. Otherwise the result would depend on when the bytes arrive.
        ASSERT_TRUE(Queued(p.Driver(), static_cast<int>(c.sent.size())));
        h.Step();
        EXPECT_EQ(p.Out(0), 0.0L);
        if (std::string(c.cls) == "TComZahlEmpfangen") {
            EXPECT_EQ(p.Out(1), c.value);
        } else {
            EXPECT_EQ(p.hardware->Driver->getStringInput(0), c.text);
        }
        h.Stop();
    }
}

TEST_F(ComTest, ReceiversWithoutAPortStayArmed) {
    test::MapComPort(kCom + 1, "/nonexistent/tty");
    // Two ways to have no port: 0 selects none, and kCom + 1 is mapped to a path that can't be
    // opened. In both cases BSY must stay high and the steps must not raise an error.
    for (int com : {0, kCom + 1}) {
        CircuitHarness h;
        TPlaced p = Place(h, "TComZahlEmpfangen", com);
        h.Start();
        p.source->Set(0, 5.0L);
        h.Step();
        p.source->Set(0, 0.0L);
        h.Step(3);
        EXPECT_EQ(p.Out(0), 5.0L) << com;
        h.Stop();
    }
}

// ------------------------------------------------------------------------------- modem lines

TEST_F(ComTest, ControlSetsRtsAndDtrInEveryStep) {
    // Declared before the harness, so it is destroyed after it and the device outlives the circuit
    // that uses it.
    platform::ScopedFakeSerialDevice fake("/fake/com-lines");
    test::MapComPort(kCom + 2, fake.Path());
    CircuitHarness h;
    TPlaced p = Place(h, "TComControl", kCom + 2);
    p.source->Set(0, 5.0L);  // RTS high, DTR low
    h.Start();
    // The device is looked up only after Start, since it exists for the test once the simulation
    // has opened the port.
    ASSERT_NE(fake.Device(), nullptr);
    // Drops calls made while the port was being opened, so that the list holds only what the three
    // steps do.
    fake.Device()->ClearEscapeCalls();
    h.Step(3);
    using namespace platform;
    // Three steps give six calls, RTS before DTR each time. The lines are set again in each step
    // although the inputs don't change.
    EXPECT_EQ(fake.Device()->EscapeCalls(),
              (std::vector<uint32_t>{kSetRts, kClrDtr, kSetRts, kClrDtr, kSetRts, kClrDtr}));
    h.Stop();

    // A pseudo-terminal has no modem lines: the step raises the escape failure.
    test::MapComPort(kCom, peer.Path());
    // This driver runs outside a harness, so the test itself makes the calls in order: choose the
    // port, update the ports, start, run one step, stop.
    auto driver = NewObject<TComControl>();
    driver->SetComPort(kCom);
    driver->UpdatePorts();
    driver->SimStart();
    try {
        driver->MachEsJetzt();
        // A non-fatal failure lets the function go on, so SimStop still closes the run when the
        // expected error doesn't come.
        ADD_FAILURE() << "no error";
    } catch (const ECommError& error) {
        EXPECT_NE(std::string(error.what()).find("EscapeCommFunction failure"), std::string::npos);
    }
    driver->SimStop();
}

// ------------------------------------------------------------------------------- records and page

QByteArray Record(TComInterface& driver) {
    return WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
}

TEST_F(ComTest, RecordsRoundTripInEveryMode) {
    // The position in this array is the mode number that the driver must report, so the order must
    // not change.
    const char* classes[] = {"TComByteSenden",    "TComBytefolgeSenden", "TComZahlSenden", "TComByteEmpfangen",
                             "TComZahlEmpfangen", "TComControl",         "TComStringSenden", "TComStringEmpfangen"};
    for (int mode = 0; mode < 8; ++mode) {
        SCOPED_TRACE(classes[mode]);
        auto object = FindClass(classes[mode]).Create();
        auto& driver = dynamic_cast<TComInterface&>(*object);
        EXPECT_EQ(driver.Mode, mode);
        driver.SetComPort(12);
        driver.Comm()->SetBaudRate(TBaudRate::_115200);
        driver.Comm()->SetParity(TParity::Even);
        driver.PrefixText = "\"<\"";
        // Modes with fields of their own in the port get one of them set, so the comparison of the
        // records covers these fields too.
        if (mode == 1) static_cast<TComBytefolgeOutPort&>(driver.Port()).Texts[200] = "1 2 3";
        if (mode == 2) static_cast<TComZahlOutPort&>(driver.Port()).Format.Decimals = 4;
        if (mode == 4 || mode == 7) static_cast<TComTextInPort&>(driver.Port()).SetSyncString("$0A");
        const QByteArray data = Record(driver);

        // Port settings belong to the port table. Emptying it means that the copy's baud rate and
        // parity must come from the record and not from the port 12 configured above.
        SerialPortTable().FreeAll();
        auto copyObject = FindClass(classes[mode]).Create();
        auto& copy = dynamic_cast<TComInterface&>(*copyObject);
        ReadRecord(data, [&](QIODevice* s, TReader& r) { copy.readFromStream(s, r); });
        EXPECT_EQ(Record(copy), data);
        EXPECT_EQ(copy.ComNumber(), 12);
        EXPECT_EQ(copy.Comm()->BaudRate(), TBaudRate::_115200);
        // Receivers have only the trigger. The byte and sequence senders have eight data inputs
        // plus the trigger, and the number sender, string sender and control have two inputs.
        EXPECT_EQ(copy.InputCount, TComInterface::IsReceiverMode(mode) ? 1 : (mode <= 1 ? 9 : 2));
    }
}

TEST_F(ComTest, OldNumberRecordsAndRefusedModes) {
    // An old record of the number sender: where new records hold 255, it holds the decimals and
    // no format record follows.
    const struct {
        // The record below stores two digit counts, 6 and then 5, and the flags decide which one
        // is used: flags 4 take the 6, flags 1 take the 5.
        uint8_t flags;
        int digits;
    } cases[] = {{4, 6}, {1, 5}};
    for (const auto& c : cases) {
        TComZahlSenden source;
        // The driver's own fields, the port's record with the older fields, then the rest.
        const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) {
            // The 2 is the mode of the number sender. The qualified TIOPort calls that follow
            // bypass the overrides, so only the base fields are written and the older layout can
            // be built by hand after them.
            w.WriteInteger(int32_t{2});
            source.TIOPort::writeToStream(s, w);
            source.Port().TIOPort::writeToStream(s, w);
            w.WriteInteger(int32_t{0});
            w.Write(&c.flags, 1);
            w.WriteInteger(int32_t{6});
            w.WriteInteger(int32_t{5});
            // The decimals, in the place where a newer record has its 255 marker. The port number
            // comes next.
            w.WriteInteger(int32_t{3});
            w.WriteInteger(int32_t{kCom});
            for (int i = 0; i < 4; ++i) w.WriteInteger(int32_t{0});
            w.WriteString("");
            // The suffix is the last field, so reading it back correctly also shows that the
            // reader stayed in step through all the older fields before it.
            w.WriteString("13 10");
        });
        TComZahlSenden copy;
        ReadRecord(data, [&](QIODevice* s, TReader& r) { copy.readFromStream(s, r); });
        const TFormat& format = static_cast<TComZahlOutPort&>(copy.Port()).Format;
        EXPECT_EQ(format.Flags, c.flags);
        EXPECT_EQ(format.Digits, c.digits);
        EXPECT_EQ(format.Decimals, 3);
        EXPECT_EQ(copy.SuffixText, "13 10");
    }

    TComByteSenden driver;
    QByteArray data = Record(driver);
    // The byte sender's mode is 0, so this turns it into 9, beyond the highest mode 7, and reading
    // must be refused.
    data[1] = 9;  // the mode Integer's value (tag, then 4 bytes)
    TComByteSenden copy;
    EXPECT_THROW(ReadRecord(data, [&](QIODevice* s, TReader& r) { copy.readFromStream(s, r); }), EReadError);
}

// Stands in for the modal sequence dialog: it returns the preset result at once and makes an edit
// only when that result is 1, the confirming one. SetSequences must have supplied at least five
// texts before ShowModal, because index 4 is written directly.
class TFakeSequenceForm : public TByteSequenceForm {
public:
    void SetFormCaption(const QString&) override {}
    int ShowModal() override {
        ++shown;
        if (result == 1) texts[4] = "$04";
        return result;
    }
    void SetSequences(const std::vector<std::string>& t) override { texts = t; }
    std::vector<std::string> Sequences() const override { return texts; }
    std::vector<std::string> texts;
    int result = 1;
    int shown = 0;
};

TEST_F(ComTest, PageRowsAndSequencesTakenOnlyWhenBothDialogsConfirm) {
    const struct {
        const char* cls;
        std::vector<const char*> rows;
    } cases[] = {
        {"TComByteSenden", {"Parameter", "Baud", "Optionen", "Rahmen"}},
        {"TComBytefolgeSenden", {"Abfolgen", "Rahmen"}},
        {"TComZahlSenden", {"Format", "Rahmen"}},
        {"TComZahlEmpfangen", {"Trennzeichen"}},
        {"TComStringEmpfangen", {"Trennzeichen"}},
        {"TComControl", {"COM"}},
    };
    for (const auto& c : cases) {
        auto object = FindClass(c.cls).Create();
        auto& driver = dynamic_cast<TComInterface&>(*object);
        driver.CreateConfigDialog();
        driver.getKonfigData();
        // FindRow gives null for a caption that isn't on the page, so the lists name rows that
        // must exist but don't exclude others. Rows that must be absent are checked separately
        // below.
        for (const char* row : c.rows) EXPECT_NE(FindRow(driver.ConfigPage(), row), nullptr) << c.cls << " " << row;
        if (std::string(c.cls) == "TComControl") { EXPECT_EQ(FindRow(driver.ConfigPage(), "Baud"), nullptr); }
        if (std::string(c.cls) == "TComByteSenden") {
            EXPECT_EQ(FindRow(driver.ConfigPage(), "Trennzeichen"), nullptr);
        }
        driver.RestoreConfig();
        driver.FreeConfigDialog();
    }

    TFakeSequenceForm form;
    // The form is registered globally but lives on this function's stack, so it has to be
    // unregistered before the function ends.
    SetByteSequenceForm(&form);
    const struct {
        int dialogResult;
        bool pageOk;
        bool taken;
    } flows[] = {{1, true, true}, {2, true, false}, {1, false, false}};
    // Each flow starts with a new driver, so an edit accepted in the first can't show up in the
    // later ones. In the third, the dialog confirms "$04" but RestoreConfig discards it with the
    // rest of the page.
    for (const auto& f : flows) {
        TComBytefolgeSenden driver;
        form.result = f.dialogResult;
        driver.CreateConfigDialog();
        driver.getKonfigData();
        FindRow(driver.ConfigPage(), "Abfolgen")->Edit();
        if (f.pageOk) {
            driver.ApplyConfig();
        } else {
            driver.RestoreConfig();
        }
        driver.FreeConfigDialog();
        // The dialog's index 4 ends up in Texts[5], the same offset of one as between sequence
        // number and Texts.
        EXPECT_EQ(static_cast<TComBytefolgeOutPort&>(driver.Port()).Texts[5], f.taken ? "$04" : "");
    }
    SetByteSequenceForm(nullptr);
}

}  // namespace
}  // namespace nemrix::hwtest
