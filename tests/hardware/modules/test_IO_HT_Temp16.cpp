// The HYGROSENS temperature system: the line assembly shared by the sensor systems, the temperature
// lines and the binding of sensor IDs to pins, then the driver on a pseudo-terminal (binding,
// values on the current pin, one line per step, a line that never ends), the count row and the
// record.
#include <gtest/gtest.h>

#include "core/model/Props.h"
#include "hardware/framework/Pin_edit.h"
#include "hardware/modules/IO_HT_Feuchte.h"
#include "hardware/modules/IO_HT_Temp16.h"
#include "hardware/modules/test_SerialModuleFixture.h"

namespace nemrix::hwtest {
namespace {

// Text waits in one string until a CR ends a line. The limit of 4096 characters holds while it has
// no CR: 4095 characters plus "bbb" keep one "b". The CR itself gets through even when the text is
// full, or the line could never end.
TEST(SensorLines, AssemblyTakesOneLineCutTo50Characters) {
    const std::string long60(60, 'x');
    const struct {
        const char* what;
        std::string before, bytes;
        bool line;
        std::string taken, after;
    } cases[] = {
        {"no CR yet", "V01", "FF", false, "", "V01FF"},
        {"a line", "V01", "FF38\r", true, "V01FF38", ""},
        {"two lines: the first", "", "V01FF38\rI0\r", true, "V01FF38", "I0\r"},
        {"an empty line", "", "\rV0\r", true, "", "V0\r"},
        {"cut to 50", "", long60 + "\rV", true, std::string(50, 'x'), "V"},
        {"a full text drops the bytes before the CR", std::string(4096, 'a'), "bbb\rV01", true, std::string(50, 'a'),
         "V01"},
        {"a full text keeps nothing more", std::string(4095, 'a'), "bbb", false, "", std::string(4095, 'a') + "b"},
        {"a text with a CR takes everything", "V\r", std::string(5000, 'c'), true, "V", std::string(5000, 'c')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string received = c.before;
        AppendSensorBytes(received, c.bytes);
        // A marker value, to show that the output is left untouched when no whole line is there.
        std::string line = "unchanged";
        EXPECT_EQ(TakeSensorLine(received, line), c.line);
        EXPECT_EQ(line, c.line ? c.taken : std::string("unchanged"));
        EXPECT_EQ(received, c.after);
    }
}

// An ID begins at the eighth character and is cut to 12. A value is the word in characters 4 to 7,
// divided by 100: 7FFF is 32767 and gives 327.67, 8000 is -32768 and gives -327.68, and digits
// after the seventh are ignored.
TEST(SensorLines, TemperatureLinesAndWords) {
    using Kind = TTemp16Line::TKind;
    const struct {
        std::string line;
        Kind kind;
        std::string id;
        long double value;
    } cases[] = {
        {"I010203" "28A1B2C3D4E5", Kind::Ident, "28A1B2C3D4E5", 0.0L},
        {"I010203" "28A1B2C3D4E5FF", Kind::Ident, "28A1B2C3D4E5", 0.0L},  // 12 characters
        {"I010203" "28A1", Kind::Ident, "28A1", 0.0L},
        {"I01020", Kind::None, "", 0.0L},  // 6 characters: not handled
        {"V01FF38", Kind::Value, "", -2.0L},
        {"V010898", Kind::Value, "", 22.0L},
        {"V017FFF12", Kind::Value, "", 327.67L},
        {"V018000", Kind::Value, "", -327.68L},
        {"V01zz10", Kind::Value, "", 0.16L},  // what is no hex digit counts as 0
        {"X01FF38", Kind::None, "", 0.0L},
        {" V01FF38", Kind::None, "", 0.0L},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const TTemp16Line decoded = DecodeTemp16Line(c.line);
        EXPECT_EQ(decoded.Kind, c.kind);
        EXPECT_EQ(decoded.Id, c.id);
        EXPECT_NEAR(static_cast<double>(decoded.Value), static_cast<double>(c.value), 1e-12);
    }
    // Positions count from 1 and include both ends, so 4 to 7 is "FF38": 65336 as a word, 65336 -
    // 65536 = -200 as a signed one.
    EXPECT_EQ(LineWord("V01FF38", 4, 7), 0xFF38);
    EXPECT_EQ(SignedLineWord("V01FF38", 4, 7), -200);
    EXPECT_EQ(LineWord("V0", 4, 7), 0);  // past the end
    // A line that ends early gives the digits it has, 0xFF and not 0xFF00.
    EXPECT_EQ(LineWord("V01FF", 4, 7), 0xFF);
}

// The part after "#" is the ID, and a description without one is a free pin. All pins are searched
// for the ID before a free one is taken, so "BBBB" is found on pin 1 although pin 0 is free. A
// match marked with "?" has every "?" in its text turned into "#", also the one inside the name.
// The result is -1 if nothing fits.
TEST(SensorLines, SensorIdsBindToTheFirstFreePin) {
    using Descriptions = std::vector<std::string>;
    const struct {
        const char* what;
        Descriptions before;
        std::string id;
        int current;
        Descriptions after;
    } cases[] = {
        {"a new ID", {"Sensor 1", "Sensor 2"}, "AAAA", 0, {"Sensor 1#AAAA", "Sensor 2"}},
        {"the next new ID", {"Sensor 1#AAAA", "Sensor 2"}, "BBBB", 1, {"Sensor 1#AAAA", "Sensor 2#BBBB"}},
        {"a known ID", {"Sensor 1#AAAA", "Sensor 2#BBBB"}, "AAAA", 0, {"Sensor 1#AAAA", "Sensor 2#BBBB"}},
        {"a known ID marked ?", {"Sensor 1", "K?che?BBBB"}, "BBBB", 1, {"Sensor 1", "K#che#BBBB"}},
        {"every pin bound", {"S#AAAA", "S#BBBB"}, "CCCC", -1, {"S#AAAA", "S#BBBB"}},
        {"a free pin after bound ones", {"S#AAAA", "S", "T"}, "CCCC", 1, {"S#AAAA", "S#CCCC", "T"}},
        {"no pins", {}, "AAAA", -1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Descriptions descriptions = c.before;
        EXPECT_EQ(BindSensorId(descriptions, c.id), c.current);
        EXPECT_EQ(descriptions, c.after);
    }
}

using HTTemp16Test = SerialModuleTest;

// Seven characters stand before the ID, so it begins where DecodeTemp16Line looks for it.
std::string IdLine(const std::string& id) { return "I010203" + id + "\r"; }

double Value(const TIOPort& port, int pin) { return static_cast<double>(port.PinAt(pin).Value); }

TEST_F(HTTemp16Test, IdLinesBindPinsAndValueLinesSetTheCurrentPin) {
    THT_Temp16 driver;
    OnPeer(driver);
    driver.SimStart();
    EXPECT_EQ(driver.Comm()->BaudRate(), TBaudRate::___4800);
    EXPECT_EQ(driver.Comm()->Databits(), TDataBits::_8);
    EXPECT_EQ(driver.Comm()->Parity(), TParity::None);
    EXPECT_EQ(driver.Comm()->Stopbits(), TStopBits::_1);
    auto& port = static_cast<THT_Temp16AInPort&>(driver.Data());
    ASSERT_EQ(port.PinCount(), 20);

    // A value line names no sensor; it belongs to the ID line before it. Without one the value has
    // no pin and is dropped.
    Answer(driver, "V01FF38\r");  // before any "I" line: no pin is current
    driver.MachEsJetzt();
    for (int pin = 0; pin < port.PinCount(); ++pin) EXPECT_EQ(Value(port, pin), 0.0) << pin;

    const char* const ids[] = {"28A1B2C3D4E5", "28FFFFFF0001", "2800000000FF"};
    for (int i = 0; i < 3; ++i) {
        // Moving the clock gives each reading its own time, so the time stamp check cannot pass on
        // the stamp of an earlier round.
        clock.AdvanceMs(5);
        Answer(driver, IdLine(ids[i]) + "V01" + (i == 1 ? "FF38" : "0898") + "\r");
        driver.MachEsJetzt();
        EXPECT_EQ(port.CurrentPin, i);
        // Both lines arrived together but a step takes one, so the value reaches the pin in the
        // second step.
        driver.MachEsJetzt();  // the value line, one step later
        EXPECT_EQ(port.PinAt(i).TimeStamp, clock.PerformanceCounter());
    }
    EXPECT_EQ(port.PinAt(0).Description, std::string("Sensor 1#") + ids[0]);
    EXPECT_EQ(port.PinAt(2).Description, std::string("Sensor 3#") + ids[2]);
    EXPECT_EQ(port.PinAt(3).Description, "Sensor 4");
    EXPECT_EQ(Value(port, 0), 22.0);
    EXPECT_EQ(Value(port, 1), -2.0);
    EXPECT_EQ(Value(port, 2), 22.0);

    // The first ID comes back after two others: it has to find pin 0 again, not take the free pin
    // 3. 0x0064 = 100 gives 1.0.
    Answer(driver, IdLine(ids[0]) + "V010064\r");
    driver.MachEsJetzt();
    driver.MachEsJetzt();
    EXPECT_EQ(port.CurrentPin, 0);
    EXPECT_EQ(Value(port, 0), 1.0);
    EXPECT_EQ(port.PinAt(3).Description, "Sensor 4");

    // A new run starts without a current pin; the bindings stay.
    driver.SimStop();
    driver.SimStart();
    // The current pin is reset because the first value line of a run may belong to any sensor. The
    // old values are gone as well: pin 1 held -2.0 and reads 0 below.
    EXPECT_EQ(port.CurrentPin, -1);
    Answer(driver, "V010001\r");
    driver.MachEsJetzt();
    for (int pin = 0; pin < port.PinCount(); ++pin) EXPECT_EQ(Value(port, pin), 0.0) << pin;
    EXPECT_EQ(Received(), "");  // the system is only listened to
    driver.SimStop();
}

TEST_F(HTTemp16Test, ALineThatNeverEndsStaysBoundedAndTheNextLineDecodes) {
    THT_Temp16 driver;
    OnPeer(driver);
    driver.SimStart();
    auto& port = static_cast<THT_Temp16AInPort&>(driver.Data());
    // 5000 bytes in total, more than the 4096 kept, so the limit is reached during the last step.
    for (int step = 0; step < 5; ++step) {  // 1000 bytes a step
        Answer(driver, std::string(1000, 'x'));
        driver.MachEsJetzt();
    }
    EXPECT_EQ(port.Received.size(), kSensorLinePendingLimit);
    // Bytes beyond the limit are still taken from the port and dropped; left there, they would
    // fill its queue and hold back the CR.
    EXPECT_EQ(driver.Comm()->InQueCount(), 0);

    Answer(driver, "\r" + IdLine("28A1B2C3D4E5") + "V010898\r");
    driver.MachEsJetzt();  // the cut text ends as a line of its own
    // The run of "x" is neither an ID nor a value line, so it costs a step and changes nothing.
    EXPECT_EQ(port.CurrentPin, -1);
    driver.MachEsJetzt();
    EXPECT_EQ(port.CurrentPin, 0);
    driver.MachEsJetzt();
    EXPECT_EQ(Value(port, 0), 22.0);
    EXPECT_TRUE(port.Received.empty());
    driver.SimStop();
}

TEST_F(HTTemp16Test, CountRowAddsAndRemovesPinsAtTheEndAtOnce) {
    Bench<THT_Temp16> bench;
    THT_Temp16& driver = bench.driver();
    driver.Data().PinAt(0).Description = "Vorlauf";
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    presenter.script = [&](TPropDialog& dialog) {
        EXPECT_NE(FindRow(dialog.Page(), "COM"), nullptr);
        EXPECT_NE(FindRow(dialog.Page(), "Kan\xE4le"), nullptr);
        EXPECT_TRUE(driver.CountRow->Enabled());
        EXPECT_EQ(driver.CountRow->Value(), 20);
        // The row acts at once, while the dialog is open: the new pins get label and raw range,
        // and the pin editor's port list follows.
        driver.CountRow->SetValue(25);
        EXPECT_EQ(driver.Data().PinCount(), 25);
        EXPECT_EQ(driver.Data().PinAt(24).Label, "T25");
        EXPECT_EQ(driver.Data().PinAt(24).RawMax, 0xFFFF);
        EXPECT_EQ(PinEdit().Portliste()[0]->PinCount(), 25);
        // Pins go from the end, so the lower ones keep their descriptions; "Vorlauf" on pin 0 is
        // checked after the dialog.
        driver.CountRow->SetValue(3);
        EXPECT_EQ(driver.Data().PinCount(), 3);
        EXPECT_EQ(driver.OutputPinLabel(2), "T3");
        return 1;
    };
    bench.hardware->EditProperties();
    // The component's output pins follow the driver's count when the dialog ends with OK.
    EXPECT_EQ(bench.hardware->Outputs.size(), 3u);
    EXPECT_EQ(driver.Data().PinAt(0).Description, "Vorlauf");

    presenter.script = [&](TPropDialog&) {
        driver.CountRow->SetValue(99);  // the row keeps within 1 ... 64
        EXPECT_EQ(driver.Data().PinCount(), 64);
        return 2;
    };
    bench.hardware->EditProperties();
    // Since the row changes the driver while the dialog is open, cancelling has to bring back the
    // count from before, here from 64 to 3.
    EXPECT_EQ(driver.Data().PinCount(), 3);  // cancelled
    EXPECT_EQ(bench.hardware->Outputs.size(), 3u);

    // The humidity sensor shows the row, disabled, and keeps its two pins.
    THT_Feuchte humidity;
    humidity.CreateConfigDialog();
    humidity.getKonfigData();
    ASSERT_NE(humidity.CountRow, nullptr);
    EXPECT_FALSE(humidity.CountRow->Enabled());
    EXPECT_EQ(humidity.CountRow->Value(), 2);
    // Set past the disabled row, to show that applying the configuration ignores the count for a
    // sensor with a fixed number of pins.
    humidity.SensorCountChoice = 10;
    humidity.ApplyConfig();
    EXPECT_EQ(humidity.Data().PinCount(), 2);
    humidity.FreeConfigDialog();
}

TEST_F(HTTemp16Test, RecordKeepsEveryPinWithItsBoundId) {
    THT_Temp16 driver;
    driver.SetSensorCount(64);
    OnPeer(driver);
    driver.SimStart();
    Answer(driver, IdLine("28A1B2C3D4E5") + IdLine("28FFFFFF0001"));
    // Two steps for two ID lines, one binding each.
    driver.MachEsJetzt();
    driver.MachEsJetzt();
    driver.SimStop();
    EXPECT_EQ(driver.OutputPinName(1), "Sensor 2#28FFFFFF0001");  // the component's pin names follow
    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
    // The COM number is the last byte of the record.
    EXPECT_EQ(data.back(), static_cast<char>(kCom));

    THT_Temp16 read;
    ReadRecord(data, [&](QIODevice* s, TReader& r) { read.readFromStream(s, r); });
    ASSERT_EQ(read.Data().PinCount(), 64);
    EXPECT_EQ(read.OutputCount(), 64);
    EXPECT_EQ(read.Data().PinAt(1).Description, "Sensor 2#28FFFFFF0001");
    EXPECT_EQ(read.Data().PinAt(63).Label, "T64");
    EXPECT_EQ(read.ComNumber(), kCom);
    // Writing the driver that was read gives the same bytes, which covers fields that have no
    // check of their own here.
    EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { read.writeToStream(s, w); }), data);

    // A known ID finds its pin in the new driver.
    read.SimStart();
    Answer(read, IdLine("28FFFFFF0001"));
    read.MachEsJetzt();
    // The binding lives in the description, so it comes back with the record and the ID finds pin
    // 1 without being bound anew.
    EXPECT_EQ(static_cast<THT_Temp16AInPort&>(read.Data()).CurrentPin, 1);
    read.SimStop();
}

}  // namespace
}  // namespace nemrix::hwtest
