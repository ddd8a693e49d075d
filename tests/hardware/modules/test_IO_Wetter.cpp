// The ELV weather-sensor receiver: the decoding of each sensor family, the frame assembler, the
// sensor list and the pin sets, then receivers on pseudo-terminals (one port shared by two
// sensors, two ports fed at once, codes of no sensor), the property page as the user plays it and
// the record.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/model/Props.h"
#include "core/stream/IniFile.h"
#include "hardware/framework/Pin_edit.h"
#include "hardware/modules/IO_Wetter.h"
#include "hardware/modules/test_SerialModuleFixture.h"

namespace nemrix::hwtest {
namespace {

// Lays out STX, the code, five data bytes and ETX. Data not given stays 0, so code 3 with {0x01,
// 0x2C} gives 2, 3, 1, 44, 0, 0, 0, 3. More than five values would overwrite the ETX and then run
// past the array.
TWeatherFrame FrameOf(int code, std::initializer_list<int> data) {
    TWeatherFrame frame{kWeatherStx, static_cast<uint8_t>(code), 0, 0, 0, 0, 0, kWeatherEtx};
    std::size_t i = 2;
    for (int d : data) frame[i++] = static_cast<uint8_t>(d);
    return frame;
}

std::string FrameBytes(int code, std::initializer_list<int> data) {
    const TWeatherFrame frame = FrameOf(code, data);
    return std::string(frame.begin(), frame.end());
}

// The decoder gets ready frames here, without the assembler. The first two data bytes join as
// seven-bit halves: 0x01, 0x2C is 1 x 128 + 44 = 172, a temperature of 17.2. Bit 6 of the first
// byte is the sign: 0x7F, 0x7F is 63 x 128 + 127 = 8191, less 8192 is -1, so -0.1.
TEST(WeatherFrame, EachFamilyDecodesItsFields) {
    // Code 33 masks the first byte to 0x0F: 15 x 128 + 5 = 1925. Codes 88, 90, 104 and 111
    // multiply by ten to the power of the third byte's low two bits, so 130 with a 2 gives 13000
    // and 5 with a 0 stays 5. Code 127 keeps the low three bits of each data byte: 9 becomes 1, 15
    // becomes 7. The last five codes lie at the edges of the gaps between the families and must
    // give no value.
    const struct {
        int code;
        std::initializer_list<int> data;
        std::vector<TWeatherPinValue> values;
    } cases[] = {
        {3, {0x01, 0x2C}, {{0, 17.2L}}},
        {5, {0x7F, 0x7F}, {{0, -0.1L}}},  // the sign bit takes 8192 off
        {12, {0x40, 0x00}, {{0, -819.2L}}},
        {20, {0x00, 0x64, 55}, {{0, 10.0L}, {1, 55.0L}}},
        {33, {0x1F, 0x05, 9}, {{0, 1925.0L}}},  // four bits of d1 count
        {48, {0x41, 0x10, 0x06, 0x01, 0x02}, {{0, -804.8L}, {2, 2.0L}, {1, 130.0L}}},
        {70, {0x00, 0xC8 & 0x7F, 40, 0x07, 0x70}, {{0, 7.2L}, {1, 40.0L}, {2, 1008.0L}}},
        {88, {0x01, 0x02, 0x02}, {{0, 13000.0L}}},
        {90, {0x7F, 0x7F, 0x07}, {{0, 16383000.0L}}},  // d3 and 3 = 3: x 1000
        {104, {0x00, 0x05, 0x01}, {{0, 50.0L}}},
        {111, {0x00, 0x05, 0x00}, {{0, 5.0L}}},
        {127, {9, 10, 11, 12, 15}, {{0, 1.0L}, {1, 2.0L}, {2, 3.0L}, {3, 4.0L}, {4, 7.0L}}},
        {80, {1, 2, 3, 4, 5}, {}},
        {87, {1, 2, 3, 4, 5}, {}},
        {96, {1, 2, 3, 4, 5}, {}},
        {112, {1, 2, 3, 4, 5}, {}},
        {126, {1, 2, 3, 4, 5}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const std::vector<TWeatherPinValue> values = DecodeWeatherFrame(FrameOf(c.code, c.data));
        // Values are compared by position, so their order counts too: code 48 reports pin 2 before
        // pin 1.
        ASSERT_EQ(values.size(), c.values.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            EXPECT_EQ(values[i].Pin, c.values[i].Pin);
            EXPECT_NEAR(static_cast<double>(values[i].Value), static_cast<double>(c.values[i].Value), 1e-9);
        }
    }
}

// Each case feeds a fresh assembler and looks at its state only after the last byte. A finished
// frame outlives stray bytes behind it and lasts until the next STX. An STX also drops a frame
// half received: after 2, 9, 9 the second 2 starts the count anew. STX is recognised on the raw
// byte, before bit 7 is cleared, so 0x82 goes in as the data byte 2 and restarts nothing.
TEST(WeatherFrame, AssemblerCompletesOnlyWithEtxAsTheEighthByte) {
    const TWeatherFrame outdoor = FrameOf(3, {0x01, 0x2C});
    const struct {
        const char* what;
        std::string bytes;
        bool complete;
        TWeatherFrame frame;
    } cases[] = {
        {"a whole frame", Bytes({2, 3, 0x01, 0x2C, 0, 0, 0, 3}), true, outdoor},
        {"ETX as the 7th byte", Bytes({2, 3, 1, 2, 3, 4, 3}), false, {}},
        {"ETX as the 9th byte", Bytes({2, 3, 1, 2, 3, 4, 5, 6, 3}), false, {}},
        {"no ETX at the 8th byte", Bytes({2, 3, 1, 2, 3, 4, 5, 4}), false, {}},
        {"STX restarts", Bytes({2, 9, 9, 2, 3, 0x01, 0x2C, 0, 0, 0, 3}), true, outdoor},
        {"bit 7 cleared", Bytes({2, 0x83, 0x81, 0xAC, 0x80, 0, 0, 3}), true, outdoor},
        {"0x82 is no STX", Bytes({2, 3, 0x82, 0x83, 1, 1, 1, 3}), true, FrameOf(3, {2, 3, 1, 1, 1})},
        {"0x83 is no ETX", Bytes({2, 3, 1, 2, 3, 4, 5, 0x83}), false, {}},
        {"bytes after a frame leave it", Bytes({2, 3, 0x01, 0x2C, 0, 0, 0, 3, 7, 7, 7}), true, outdoor},
        {"the next STX ends it", Bytes({2, 3, 0x01, 0x2C, 0, 0, 0, 3, 2}), false, {}},
        {"a frame after stray bytes", Bytes({5, 6, 3, 2, 3, 0x01, 0x2C, 0, 0, 0, 3}), true, outdoor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TWeatherFrameAssembler assembler;
        for (char b : c.bytes) assembler.Feed(static_cast<uint8_t>(b));
        EXPECT_EQ(assembler.Complete(), c.complete);
        if (c.complete) {
            EXPECT_EQ(assembler.Frame(), c.frame);
        }
    }
}

TEST(WeatherFrame, SensorListTypesAndBases) {
    SetLanguageIndex(0);
    const std::vector<std::string> list = WeatherSensorList();
    ASSERT_EQ(list.size(), 13u);
    EXPECT_EQ(list[0], "Fernbedienung");
    EXPECT_EQ(list[1], "Aussensensor I   V1.1");
    EXPECT_EQ(list[7], "Windsensor V1.1");
    EXPECT_EQ(list[12], "Pyranometer V1.2");
    SetLanguageIndex(1);
    EXPECT_EQ(WeatherSensorList()[3], "Outdoor sensor II V1.1");
    SetLanguageIndex(2);
    EXPECT_EQ(WeatherSensorList()[11], "Capteur de luminosit\xE9 V1.2");
    EXPECT_EQ(WeatherSensorList()[7], "An\xE9mom\xE8tre V1.1");
    SetLanguageIndex(0);

    // A type covers eight codes, with the address in the low three bits: 51 = 48 + 3 is type 7,
    // address 3. Type 0 is the exception with the single code 127. Codes in the gaps, such as 80,
    // 100, 112 and 126, and those above 127 give -1.
    const struct {
        int code, type;
    } cases[] = {{127, 0}, {0, 1},   {7, 1},    {8, 2},    {51, 7},   {79, 10},  {88, 11}, {95, 11},
                 {104, 12}, {111, 12}, {80, -1}, {100, -1}, {112, -1}, {126, -1}, {128, -1}, {200, -1}};
    for (const auto& c : cases) EXPECT_EQ(WeatherSensorType(c.code), c.type) << c.code;
    EXPECT_EQ(WeatherTypeBase(0), 127);
    EXPECT_EQ(WeatherTypeBase(11), 88);
    EXPECT_EQ(WeatherTypeBase(13), -1);
    EXPECT_EQ(WeatherTypeBase(-1), -1);
}

using WettersensorTest = SerialModuleTest;

std::string Labels(const TIOPort& port) {
    std::string labels;
    for (const auto& pin : port.Pins) labels += pin->Label + " ";
    return labels;
}

TEST_F(WettersensorTest, EachRangeNamesThePortAndItsPinsInEveryLanguage) {
    const struct {
        int language, code;
        std::string name, labels, first;
        long double min, max;
    } cases[] = {
        {0, 0, "Aussensensor V1.1", "T ", "Temperatur", -30.0L, 70.0L},
        {0, 9, "Aussensensor V1.2", "T ", "Temperatur", -30.0L, 70.0L},
        {1, 17, "Outdoor sensor V1.1 with humidity", "T H ", "Temperature", -30.0L, 70.0L},
        {0, 30, "Aussensensor V1.2 mit Feuchte", "T F ", "Temperatur", -30.0L, 70.0L},
        {2, 32, "Capteur de pluie V1.1", "Z ", "Compteur", 0.0L, 4095.0L},
        {0, 51, "Windsensor V1.1", "V W D ", "Geschwindigkeit", 0.0L, 500.0L},
        {1, 60, "Wind sensor V1.2", "V D R ", "Velocity", 0.0L, 500.0L},
        {2, 64, "Capteur int\xE9rieur V1.1", "T H P ", "Temp\xE9rature", -30.0L, 70.0L},
        {0, 88, "Helligkeitssensor V1.2", "H ", "Helligkeit", 0.0L, 0.0L},
        {2, 90, "Luxm\xE8tre V1.2", "L ", "Luminosit\xE9", 0.0L, 0.0L},
        {1, 104, "Pyranometer V1.2", "P ", "Radiation", 0.0L, 0.0L},
        {0, 127, "Fernbedienung", "C T G A B ", "Hauscode", 0.0L, 7.0L},
        {1, 127, "Remote control", "I T G A C ", "ID", 0.0L, 7.0L},
        {2, 127, "Commandes", "I T G A C ", "ID", 0.0L, 7.0L},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The language has to be set before the driver is built. A new sensor already has code 0,
        // so SetSensor(0) changes nothing and the names checked for that case are the ones given
        // at construction.
        SetLanguageIndex(c.language);
        TWettersensor driver;
        driver.Sensor().SetSensor(c.code);
        EXPECT_EQ(driver.Sensor().Name, c.name);
        EXPECT_EQ(Labels(driver.Sensor()), c.labels);
        EXPECT_EQ(driver.Sensor().PinAt(0).Description, c.first);
        EXPECT_EQ(driver.Sensor().PinAt(0).RangeMin, c.min);
        EXPECT_EQ(driver.Sensor().PinAt(0).RangeMax, c.max);
    }
    SetLanguageIndex(1);
    TWettersensor english;
    EXPECT_EQ(english.Name, "ELV weather sensor");
    EXPECT_EQ(english.BiboName(), "ELV\rWeather sensor");
    EXPECT_EQ(english.Sensor().Name, "Outdoor sensor V1.1");  // a new sensor: code 0
    SetLanguageIndex(0);

    // An unchanged code leaves the pins as they are; a code of no range leaves none.
    TWettersensor driver;
    driver.Sensor().PinAt(0).Description = "Garten";
    driver.Sensor().SetSensor(0);
    EXPECT_EQ(driver.Sensor().PinAt(0).Description, "Garten");
    driver.Sensor().SetSensor(84);
    EXPECT_EQ(driver.Sensor().PinCount(), 0);
}

double Value(const TWettersensor& driver, int pin) { return static_cast<double>(driver.Sensor().PinAt(pin).Value); }

// MachEsJetzt takes one waiting byte from the port and then decodes the frame if a complete one is
// held. The number of steps is therefore part of the test, and a complete frame acts again on
// later steps while the line is silent.
TEST_F(WettersensorTest, AFrameIsDecodedOnEveryStepUntilTheNextStx) {
    TWettersensor driver;
    driver.Sensor().SetSensor(51);
    OnPeer(driver);
    driver.SimStart();
    EXPECT_EQ(driver.Comm()->BaudRate(), TBaudRate::__19200);
    EXPECT_EQ(driver.Comm()->Parity(), TParity::Odd);
    EXPECT_EQ(driver.Comm()->Stopbits(), TStopBits::_2);
    EXPECT_EQ(driver.Comm()->Databits(), TDataBits::_8);

    // The data byte 2 is sent as 0x82, because a bare 2 on the line is STX and would restart the
    // frame. The assembler clears bit 7, so 0x86, 0x81, 0x82 arrive as 6, 1, 2 and give the values
    // of the code 48 case above.
    Answer(driver, FrameBytes(51, {0x41, 0x10, 0x86, 0x81, 0x82}));
    for (int step = 0; step < 7; ++step) driver.MachEsJetzt();  // one byte per step
    EXPECT_EQ(Value(driver, 0), 0.0);
    driver.MachEsJetzt();
    EXPECT_NEAR(Value(driver, 0), -804.8, 1e-9);
    EXPECT_EQ(Value(driver, 1), 130.0);
    EXPECT_EQ(Value(driver, 2), 2.0);

    // The pin is cleared by hand so that a new 130 can only come from decoding the held frame once
    // more.
    driver.Sensor().PinAt(1).SetValue(0.0L);
    driver.MachEsJetzt();  // nothing waiting: the same frame again
    EXPECT_EQ(Value(driver, 1), 130.0);

    // A lone STX ends the held frame and opens one that is never filled. The step that reads it
    // comes before the pin is cleared, so the step after must leave the 0 alone.
    Answer(driver, Bytes({kWeatherStx}));
    driver.MachEsJetzt();
    driver.Sensor().PinAt(1).SetValue(0.0L);
    driver.MachEsJetzt();
    EXPECT_EQ(Value(driver, 1), 0.0);
    EXPECT_EQ(Received(), "");  // the receiver is only listened to
    driver.SimStop();
}

// Drivers with the same COM number share the open port and the frame being put together there. A
// call takes the next byte no matter whose frame it belongs to, and only the driver with the
// frame's code decodes it.
TEST_F(WettersensorTest, SensorsOnOnePortTakeOnlyTheirOwnFrames) {
    TWettersensor first, second;
    second.Sensor().SetSensor(1);
    OnPeer(first);
    OnPeer(second);
    first.SimStart();
    second.SimStart();
    EXPECT_EQ(first.Comm(), second.Comm());

    Answer(first, FrameBytes(1, {0x01, 0x2C}) + FrameBytes(0, {0x00, 0x64}));
    // Sixteen bytes at two a step take eight steps. The second driver reads both ETX bytes, that
    // of its own frame in step 4 and that of the other frame in step 8. The first driver has had
    // its turn by then and decodes 100 / 10 = 10.0 only in step 9, hence nine rounds.
    for (int step = 0; step < 9; ++step) {  // a circuit step serves both: two bytes
        first.MachEsJetzt();
        second.MachEsJetzt();
    }
    EXPECT_NEAR(Value(first, 0), 10.0, 1e-9);
    EXPECT_NEAR(Value(second, 0), 17.2, 1e-9);
    second.SimStop();
    first.SimStop();
}

// Both drivers have code 0, so the code filter cannot hide a mix-up: with one assembler for the
// two ports, the STX of the second line would throw away what the first had collected.
TEST_F(WettersensorTest, TwoPortsFedAtOnceKeepTheirFramesApart) {
    test::PtyPeer other;
    ASSERT_TRUE(other.Ok());
    {
        // The port table is loaded from an INI file that gives a device for each COM number. It
        // has to be read inside this block, because the directory is deleted at the closing brace.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        TIniFile ini((dir.path() + "/NEMRIX.INI").toStdString());
        ASSERT_TRUE(ini.WriteString(kComPortsSection, "COM" + std::to_string(kCom), peer.Path()));
        ASSERT_TRUE(ini.WriteString(kComPortsSection, "COM" + std::to_string(kCom + 1), other.Path()));
        LoadComDevices(ini);
    }
    TWettersensor first, second;  // the same sensor code on both ports
    OnPeer(first);
    OnPeer(second, kCom + 1);
    first.SimStart();
    second.SimStart();
    const std::string a = FrameBytes(0, {0x01, 0x2C});
    const std::string b = FrameBytes(0, {0x40, 0x0A});
    // Each line gets one byte in turn, so both frames are half done at the same time. 0x40, 0x0A
    // is 10 less 8192, which makes -818.2.
    for (std::size_t i = 0; i < a.size(); ++i) {
        Answer(first, a.substr(i, 1));
        first.MachEsJetzt();
        Answer(second, other, b.substr(i, 1));
        second.MachEsJetzt();
    }
    EXPECT_NEAR(Value(first, 0), 17.2, 1e-9);
    EXPECT_NEAR(Value(second, 0), -818.2, 1e-9);
    second.SimStop();
    first.SimStop();
}

TEST_F(WettersensorTest, CodesOfNoSensorLoadAndDecodeNothing) {
    for (const int code : {100, 200}) {
        SCOPED_TRACE(code);
        TWettersensor stored;
        stored.Sensor().SetSensor(code);
        stored.SetComPort(kCom);
        const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { stored.writeToStream(s, w); });

        TWettersensor driver;
        ReadRecord(data, [&](QIODevice* s, TReader& r) { driver.readFromStream(s, r); });
        EXPECT_EQ(driver.Sensor().SensorCode, code);
        EXPECT_EQ(driver.Sensor().PinCount(), 0);
        EXPECT_EQ(driver.OutputCount(), 0);
        driver.SimStart();
        Answer(driver, FrameBytes(code, {1, 2, 3, 4, 5}));
        for (int step = 0; step < 9; ++step) driver.MachEsJetzt();
        driver.SimStop();

        // The page shows no sensor and keeps the code until one is chosen.
        driver.CreateConfigDialog();
        driver.getKonfigData();
        ASSERT_NE(driver.SensorRow, nullptr);
        // Such a code has type -1, so no entry is selected. The address row still shows the low
        // three bits: 100 & 7 = 4 and 200 & 7 = 0.
        EXPECT_EQ(driver.SensorRow->ItemIndex(), -1);
        EXPECT_EQ(driver.AddressRow->Value(), code & 7);
        driver.ApplyConfig();
        EXPECT_EQ(driver.Sensor().SensorCode, code);
        driver.FreeConfigDialog();
    }
}

// The presenter runs the script in place of the dialog; its result 1 stands for OK and 2 for
// Cancel. A chosen type changes the code, the pins and the pin dialog's list at once, while a
// changed address waits for OK or for the next choice of a type.
TEST_F(WettersensorTest, SensorRowAppliesTheTypeAtOnceAndTheAddressAtOk) {
    Bench<TWettersensor> bench;
    TWettersensor& driver = bench.driver();
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);

    presenter.script = [&](TPropDialog& dialog) {
        EXPECT_NE(FindRow(dialog.Page(), "COM"), nullptr);
        EXPECT_NE(FindRow(dialog.Page(), "Sensor"), nullptr);
        EXPECT_TRUE(driver.AddressRow->Enabled());
        driver.SensorRow->UserSelect(0);  // the remote control takes no address
        EXPECT_FALSE(driver.AddressRow->Enabled());
        EXPECT_EQ(driver.Sensor().SensorCode, 127);
        EXPECT_EQ(PinEdit().Portliste().size(), 1u);
        EXPECT_EQ(PinEdit().Portliste()[0]->PinCount(), 5);
        // The next choice picks this address up: base 48 of type 7 plus 3 gives 51.
        driver.AddressRow->SetValue(3);
        driver.SensorRow->UserSelect(7);
        EXPECT_TRUE(driver.AddressRow->Enabled());
        EXPECT_EQ(driver.Sensor().SensorCode, 51);
        return 1;
    };
    bench.hardware->EditProperties();
    EXPECT_EQ(presenter.captions.back(), "ELV Wettersensor");
    EXPECT_EQ(driver.Sensor().SensorCode, 51);
    ASSERT_EQ(bench.hardware->Outputs.size(), 3u);
    EXPECT_EQ(driver.OutputPinLabel(0), "V");
    EXPECT_EQ(driver.OutputPinLabel(1), "W");
    EXPECT_EQ(driver.OutputPinLabel(2), "D");

    // The address alone changes at OK; a pin named in the pin dialog survives an OK that changes
    // nothing.
    presenter.script = [&](TPropDialog&) {
        driver.AddressRow->SetValue(5);
        return 1;
    };
    bench.hardware->EditProperties();
    EXPECT_EQ(driver.Sensor().SensorCode, 53);
    driver.Sensor().PinAt(0).Description = "Wind Dach";
    presenter.script = [&](TPropDialog&) { return 1; };
    bench.hardware->EditProperties();
    EXPECT_EQ(driver.Sensor().PinAt(0).Description, "Wind Dach");

    // Cancelled: the sensor before the edit.
    presenter.script = [&](TPropDialog&) {
        // Type 9 starts at 64, which with address 5 makes 69. The choice has already replaced the
        // wind sensor's pins, so Cancel has to bring back the code and the pins together,
        // including the name the user gave.
        driver.SensorRow->UserSelect(9);
        EXPECT_EQ(driver.Sensor().SensorCode, 69);
        return 2;
    };
    bench.hardware->EditProperties();
    EXPECT_EQ(driver.Sensor().SensorCode, 53);
    EXPECT_EQ(driver.Sensor().PinAt(0).Description, "Wind Dach");

    // Either flag alone must lock the sensor, so each round sets just one. The two rows are then
    // not made, and ApplyConfig has to leave the code as it is.
    for (const bool runtime : {true, false}) {
        TWettersensor edited;
        edited.EditedInRuntimeMode = runtime;
        edited.EditedWhileRunning = !runtime;
        edited.CreateConfigDialog();
        edited.getKonfigData();
        EXPECT_EQ(FindRow(edited.ConfigPage(), "Sensor"), nullptr);
        EXPECT_EQ(FindRow(edited.ConfigPage(), "Adresse"), nullptr);
        EXPECT_NE(FindRow(edited.ConfigPage(), "COM"), nullptr);
        edited.ApplyConfig();
        EXPECT_EQ(edited.Sensor().SensorCode, 0);
        edited.FreeConfigDialog();
    }
}

TEST_F(WettersensorTest, RecordLeadsWithTheCodeAndEndsWithTheComByte) {
    TWettersensor driver;
    driver.Sensor().SetSensor(66);
    driver.Sensor().PinAt(2).Description = "Druck";
    driver.SetComPort(12);
    driver.BuildPinTable();
    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
    ReadRecord(data, [&](QIODevice*, TReader& r) { EXPECT_EQ(r.ReadInteger(), 66); });
    EXPECT_EQ(data.back(), '\x0C');

    TWettersensor read;
    ReadRecord(data, [&](QIODevice* s, TReader& r) { read.readFromStream(s, r); });
    EXPECT_EQ(read.Sensor().SensorCode, 66);
    EXPECT_EQ(read.Sensor().PinAt(2).Description, "Druck");
    EXPECT_EQ(read.ComNumber(), 12);
    EXPECT_EQ(read.Sensor().ComNumber, 12);

    // The stored code: 255 reads as the remote control; a number that is no byte is refused.
    const QByteArray rest = data.mid(WriteRecord([](QIODevice*, TWriter& w) { w.WriteInteger(int32_t{66}); }).size());
    // Puts another code in front of the unchanged remainder. This works because the code leads the
    // record, so cutting off as many bytes as the number 66 takes leaves the rest whole.
    const auto withCode = [&](int32_t code) {
        return WriteRecord([&](QIODevice*, TWriter& w) { w.WriteInteger(code); }) + rest;
    };
    TWettersensor remote;
    ReadRecord(withCode(255), [&](QIODevice* s, TReader& r) { remote.readFromStream(s, r); });
    EXPECT_EQ(remote.Sensor().SensorCode, 127);
    for (const int32_t code : {256, -1}) {
        TWettersensor refused;
        EXPECT_THROW(ReadRecord(withCode(code), [&](QIODevice* s, TReader& r) { refused.readFromStream(s, r); }),
                     EReadError)
            << code;
    }
}

}  // namespace
}  // namespace nemrix::hwtest
