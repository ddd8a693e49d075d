// The port read and write components on the in-memory port space, in circuits: one transfer per
// falling clock edge with the data of that step, the ports requested, names, pins, the input
// counts after a record round trip and after the property page.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/CircuitHarness.h"
#include "hardware/framework/DRV_NT40.h"
#include "hardware/framework/DRV_Port.h"
#include "hardware/protocols/Io_rport.h"
#include "hardware/protocols/Io_rwprt.h"
#include "hardware/protocols/Io_wport.h"
#include "hardware/protocols/Io_wwprt.h"
#include "hardware/framework/test_HardwareFixture.h"

namespace nemrix::hwtest {
namespace {

using test::CircuitHarness;
using test::TTestSource;
using Access = platform::FakePortIoDevice::Access;

// Runs the port register components in small harness circuits and checks what reaches an in-memory
// port device. The circuit tests build a driver by class name through Place, start the harness,
// set the source outputs, step, and then compare either the device's access log or the driver's
// output pins. Logs are cleared after the start, so only accesses of the stepped part count. The
// last test needs no circuit: it checks texts, streaming and the property page on bare driver
// objects. Warning hook, direct access flag and language index are shared beyond one test, so they
// are put back after use.
class PortRegisterTest : public HardwareTest {
protected:
    void SetUp() override {
        HardwareTest::SetUp();
        RegisterPortRegisterInterfaces();
        RearmPortAccessWarning();
        SetDirectPortAccess(false);
        // The hook captures this fixture, so TearDown has to remove it before the fixture object
        // goes away; otherwise a later warning would write into a destroyed vector.
        SetPortWarningHook([this](const std::string& caption, const std::string&) { warnings.push_back(caption); });
    }
    void TearDown() override {
        SetPortWarningHook(nullptr);
        RearmPortAccessWarning();
        SetDirectPortAccess(false);
        NT40().CloseDevice();
        HardwareTest::TearDown();
    }

    // The hosted driver at the base address, fed by a source placed before it (so the source's
    // values of a step reach the driver in the same step).
    struct TPlaced {
        TTestSource* source = nullptr;
        TBTHardware* hardware = nullptr;
        TPortRegisterInterface& Driver() const { return static_cast<TPortRegisterInterface&>(*hardware->Driver); }
    };
    // Builds the component, sets its address, then places the source and the hardware in that
    // order. Source output k drives hardware input k, so the tests can address an input by its
    // index alone.
    TPlaced Place(CircuitHarness& h, const std::string& className, uint16_t base) {
        std::unique_ptr<TBauteil> object = CreateComponentByName(className);
        auto* hardware = dynamic_cast<TBTHardware*>(object.get());
        EXPECT_NE(hardware, nullptr);
        // Ownership passes from the base class pointer to the typed unique_ptr given to h.Place
        // below. Without the release the component would be deleted when this function returns.
        object.release();
        hardware->Driver->BaseAddress = base;
        hardware->Driver->UpdatePorts();
        TPlaced placed;
        placed.source = &h.Add<TTestSource>(static_cast<int>(hardware->Inputs.size()));
        placed.hardware = &h.Place(h.Main(), std::unique_ptr<TBTHardware>(hardware));
        for (int k = 0; k < static_cast<int>(hardware->Inputs.size()); ++k) h.Connect(*placed.source, k, *hardware, k);
        return placed;
    }

    // Keeps only the write accesses, in log order, so that reads cannot disturb a comparison.
    std::vector<Access> Writes() const {
        std::vector<Access> writes;
        for (const Access& a : device.log) {
            if (a.write) writes.push_back(a);
        }
        return writes;
    }

    std::vector<std::string> warnings;
};

// Puts bit i on source output i as 5 V or 0 V. Bits from count upwards are ignored: 0x8144 with
// count 8 gives 0x44, so only outputs 2 and 6 are high.
void SetData(TTestSource& source, uint32_t bits, int count) {
    for (int i = 0; i < count; ++i) source.Set(i, (bits >> i) & 1 ? 5.0L : 0.0L);
}

TEST_F(PortRegisterTest, WritersWriteOncePerFallingEdgeWithTheDataOfThatStep) {
    const struct {
        const char* cls;
        int width;
        bool word;
    } drivers[] = {{"TwPort", 8, false}, {"TwPort16", 16, true}};
    // (data, clock) per step; the write happens in step 3 only.
    const struct {
        uint32_t data;
        bool clock;
    } steps[] = {{0x11, false}, {0x2222, true}, {0x3333, true}, {0x8144, false}, {0x55, false}, {0x66, false}};
    for (const auto& d : drivers) {
        SCOPED_TRACE(d.cls);
        CircuitHarness h;
        TPlaced p = Place(h, d.cls, 0x378);
        // The data inputs come first and the clock is the last one, at index width.
        ASSERT_EQ(static_cast<int>(p.hardware->Inputs.size()), d.width + 1);
        EXPECT_EQ(p.hardware->Inputs[static_cast<std::size_t>(d.width)]->PinLabel, "|CK");
        h.Start();
        device.log.clear();
        for (const auto& s : steps) {
            // Data and clock are both set before the step, so the step with the falling edge
            // already carries its new data.
            SetData(*p.source, s.data, d.width);
            p.source->Set(d.width, s.clock ? 5.0L : 0.0L);
            h.Step();
        }
        // The clock is high in steps 1 and 2 and low in step 3, counted from 0, so 0x8144 is the
        // word written; the 8-bit driver has only the low byte, 0x44. The low clock in step 0 must
        // not count as an edge, nor may the data changes in steps 4 and 5 write again.
        const uint16_t expected = d.word ? 0x8144 : 0x44;
        EXPECT_EQ(Writes(), (std::vector<Access>{{true, d.word, 0x378, expected}}));

        // Clock held low: no write at all.
        device.log.clear();
        // The clock is already low from the last step, so new data alone must not cause a write.
        for (int i = 0; i < 5; ++i) {
            SetData(*p.source, 0xFF, d.width);
            p.source->Set(d.width, 0.0L);
            h.Step();
        }
        EXPECT_TRUE(Writes().empty());
        h.Stop();
    }
}

TEST_F(PortRegisterTest, ReadersShowThePortFromTheFallingEdgeOn) {
    const struct {
        const char* cls;
        int width;
        uint16_t base;
    } drivers[] = {{"TrPort", 8, 0x278}, {"TrPort16", 16, 0x300}};
    for (const auto& d : drivers) {
        SCOPED_TRACE(d.cls);
        CircuitHarness h;
        TPlaced p = Place(h, d.cls, d.base);
        ASSERT_EQ(p.hardware->Inputs.size(), 1u);
        ASSERT_EQ(static_cast<int>(p.hardware->Outputs.size()), d.width);
        EXPECT_EQ(p.hardware->Inputs[0]->PinLabel, "|CK");
        // The outputs run from the highest bit down: output 0 is D7 or D15, and the last output is
        // D0.
        EXPECT_EQ(p.hardware->Outputs[0]->PinLabel, "D" + std::to_string(d.width - 1));
        h.Start();
        // Only the data port's addresses are granted.
        EXPECT_TRUE(device.Granted(d.base));
        // A 16-bit port covers two byte addresses, base and base + 1; an 8-bit port covers base
        // alone.
        EXPECT_EQ(device.Granted(d.base + 1u), d.width == 16);
        EXPECT_FALSE(device.Granted(d.base - 1u));
        EXPECT_FALSE(device.Granted(d.base + 2u));

        // The byte at base is the low half. The 16-bit reader therefore sees 0x8001, with bits 0
        // and 15 high, while the 8-bit reader sees 0x01.
        device.SetRegister(d.base, 0x01);
        device.SetRegister(static_cast<uint16_t>(d.base + 1), 0x80);
        // The clock has to be high first, so that the later low level forms a falling edge.
        p.source->Set(0, 5.0L);
        h.Step(2);
        for (const auto& out : p.hardware->Outputs) EXPECT_EQ(out->Value, 0.0L);  // no edge yet
        p.source->Set(0, 0.0L);
        h.Step();
        for (int k = 0; k < d.width; ++k) {
            const int bit = d.width - 1 - k;  // output 0 is the highest bit
            const bool high = bit == 0 || (d.width == 16 && bit == 15);
            EXPECT_EQ(p.hardware->Outputs[static_cast<std::size_t>(k)]->Value, high ? 5.0L : 0.0L) << bit;
        }
        // The port changes, but no new edge: the outputs keep what was read.
        device.SetRegister(d.base, 0x00);
        h.Step(2);
        // The last output is bit 0. It was read as 1 and the register now holds 0, so 5 V shows
        // that the old reading is kept.
        EXPECT_EQ(p.hardware->Outputs[static_cast<std::size_t>(d.width - 1)]->Value, 5.0L);
        h.Stop();
    }
}

// The address text is read as hexadecimal in either letter case, and only the low 16 bits are
// kept: "12345" becomes 0x2345. With the addresses 0 and 254 the driver runs but leaves the device
// alone.
TEST_F(PortRegisterTest, AddressTextAndUnservedAddresses) {
    const struct {
        const char* text;
        uint16_t base;
        bool touched;
    } cases[] = {{"3f8", 1016, true}, {"0", 0, false}, {"FE", 254, false}, {"12345", 0x2345, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CircuitHarness h;
        TPlaced p = Place(h, "TwPort", 0);
        TPortRegisterInterface& driver = p.Driver();
        driver.CreateConfigDialog();
        // This fills the text from the current address, so it has to run before the test puts its
        // own text there; ApplyConfig then turns the text into BaseAddress.
        driver.getKonfigData();
        driver.BaseAddressText = c.text;
        driver.ApplyConfig();
        driver.FreeConfigDialog();
        EXPECT_EQ(driver.BaseAddress, c.base);
        h.Start();
        device.log.clear();
        // High, low, high, low gives two falling edges, hence two writes where the address is
        // served.
        for (bool clock : {true, false, true, false}) {
            p.source->Set(0, 5.0L);
            p.source->Set(8, clock ? 5.0L : 0.0L);
            h.Step();
        }
        EXPECT_EQ(device.log.empty(), !c.touched);
        if (c.touched) {
            EXPECT_EQ(Writes().size(), 2u);
        }
        h.Stop();
    }
}

TEST_F(PortRegisterTest, NamesPinsAndInputCounts) {
    const struct {
        const char* cls;
        int inputs;
        const char* prefix;
        // The three text arrays are indexed by language: 0 German, 1 English, 2 French.
        const char* names[3];
        const char* palette[3];
        const char* caption[3];
        // Null skips the check; the 8-bit rows use it because they have no bit 15.
        const char* pin15French;
    } cases[] = {
        {"TwPort", 9, "WPort8-", {"8-Bit-Register (write)", "Port write (8 bit)", "Ecriture port (8 bits)"},
         {"Port-WRITE", "Port-WRITE", "Port-Ecriture"}, {"Port-WRITE", "Port-WRITE", "Port-Ecriture"}, nullptr},
        {"TrPort", 1, "RPort8-", {"8-Bit-Register (read)", "Port read (8 bit)", "Lecture port (8 bits)"},
         {"Port-READ", "Port-READ", "Port-Lecture"}, {"Port-READ", "Port-READ", "Port-Lecture"}, nullptr},
        {"TwPort16", 17, "WPort16-", {"16-Bit-Register (write)", "Port write (16 bit)", "Ecriture port (16 bits)"},
         {"Port-WRITE\r(16)", "Port-WRITE\r(16)", "Port-Ecriture\r(16)"},
         {"Port-WRITE (16)", "Port-WRITE (16)", "Port-Ecriture (16)"}, "Bit 15"},
        {"TrPort16", 1, "RPort16-", {"16-Bit-Register (read)", "Port read (16 bit)", "Lecture Port (16 bits)"},
         {"Port-READ\r(16)", "Port-READ\r(16)", "Port-Lecture\r(16)"},
         {"Port-READ (16)", "Port-READ (16)", "Port-Lecture (16)"}, "Bits 15"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cls);
        for (int language = 0; language < 3; ++language) {
            SetLanguageIndex(language);
            // A new object is made after each language change, so texts chosen at construction are
            // in the language under test.
            auto object = FindClass(c.cls).Create();
            auto& driver = dynamic_cast<TPortRegisterInterface&>(*object);
            EXPECT_EQ(driver.Name, c.names[language]);
            EXPECT_EQ(driver.BiboName(), c.palette[language]);
            EXPECT_EQ(driver.Beschriftung(), c.caption[language]);
            // The literal is split because a hex escape takes every hex digit that follows;
            // unsplit, the "e" of "es" would become part of the escape.
            static const char* const kDataPort[] = {"Daten", "Data", "Donn\xE9" "es"};
            EXPECT_EQ(driver.SubPorts[0]->Name, kDataPort[language]);
            if (language == 2 && c.pin15French != nullptr) {
                EXPECT_EQ(driver.SubPorts[0]->Pins[15]->Description, c.pin15French);
            }
        }
        // Back to German for the rest of the row, where the property page is searched for a German
        // label.
        SetLanguageIndex(0);
        auto object = FindClass(c.cls).Create();
        auto& driver = dynamic_cast<TPortRegisterInterface&>(*object);
        EXPECT_EQ(driver.Praefix(), c.prefix);
        EXPECT_EQ(driver.HelpContext, 42000);
        EXPECT_EQ(driver.BaseAddress, 0);
        EXPECT_EQ(driver.InputCount, c.inputs);

        driver.BaseAddress = 0x2F8;
        const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
        auto copyObject = FindClass(c.cls).Create();
        auto& copy = dynamic_cast<TPortRegisterInterface&>(*copyObject);
        ReadRecord(data, [&](QIODevice* s, TReader& r) { copy.readFromStream(s, r); });
        // Reading the record must neither lose pins nor add them to those the constructor made.
        EXPECT_EQ(copy.InputCount, c.inputs);
        EXPECT_EQ(copy.BaseAddress, 0x2F8);

        copy.CreateConfigDialog();
        copy.getKonfigData();
        EXPECT_NE(FindRow(copy.ConfigPage(), "Adresse [hex]"), nullptr);
        // The address is shown with four upper-case hex digits, so 0x2F8 gets a leading zero.
        EXPECT_EQ(copy.BaseAddressText, "02F8");
        copy.ApplyConfig();
        copy.FreeConfigDialog();
        // Applying the page with its text unchanged must leave the pins as they were.
        EXPECT_EQ(copy.InputCount, c.inputs);
    }
}

}  // namespace
}  // namespace nemrix::hwtest
