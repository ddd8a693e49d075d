// The Phidgets drivers against a stand-in "phidget20" library built with the tests: it logs every
// call with its arguments and answers counts, input states and sensor values from environment
// variables the test sets.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>

#include "core/stream/IniFile.h"
#include "core/text/TextUtils.h"
#include "hardware/boards/DLL_Phidgets.h"
#include "hardware/boards/Io_Phidgets_IFK.h"
#include "hardware/boards/VendorBoardFixture.h"

namespace nemrix::hwtest {
namespace {

// Fixture for the Phidgets drivers. It hands the base class the library, the directory of the fake
// builds and the names of the environment variables that steer them. A test sets those variables,
// lets a driver open the dialog, load or run, and then compares the log that Calls() returns with
// the exact lines expected.
class PhidgetsTest : public VendorBoardTest {
protected:
    PhidgetsTest()
        : VendorBoardTest(Phidget20Library, NEMRIX_PHIDGETS_FAKE_DIR,
                          {"FAKE_PHIDGET_COUNTS", "FAKE_PHIDGET_COUNT_FAIL", "FAKE_PHIDGET_INPUTS",
                           "FAKE_PHIDGET_VALUES", "FAKE_PHIDGET_ATTACH"}) {}
    void SetUp() override {
        VendorBoardTest::SetUp();
        // The default device has 8 outputs, 20 inputs and 8 sensors, in the order in which the
        // ports stand in SubPorts. The last argument lets setenv overwrite, so a test can replace
        // these counts later with a call of its own.
        setenv("FAKE_PHIDGET_COUNTS", "8,20,8", 1);
    }

    // Accepts the driver's dialog, with `serial` typed into its serial number row when given.
    int AcceptDialog(TBTHardware& hardware, const char* serial = nullptr) {
        TScriptedPresenter presenter;
        TScopedPresenter scope(presenter);
        // The script captures locals by reference. That holds because it runs inside
        // EditProperties below, while presenter and scope still exist.
        presenter.script = [&](TPropDialog& dialog) {
            auto* row = dynamic_cast<TEditProp*>(FindRow(dialog.Page(), "Seriennummer"));
            EXPECT_NE(row, nullptr);
            // EXPECT_NE records a failure but goes on, and ASSERT_NE cannot be used in a lambda
            // that returns a value. The explicit return keeps the null row from being dereferenced
            // and ends the dialog as not accepted.
            if (row == nullptr) return 2;
            if (serial != nullptr) row->EditEditor().SetText(serial);
            return 1;
        };
        // Callers compare the result with 1 for an accepted dialog. An EConvertError raised for a
        // bad serial number passes through here to the caller, and the scope object is unwound on
        // the way.
        return hardware.EditProperties();
    }

    // Gives the pin counts in the order of SubPorts, so one comparison covers the number of ports,
    // their order and their sizes. An Interface Kit yields outputs, inputs, sensors; a servo
    // yields motors, then positions.
    static std::vector<int> PortSizes(const TPhidgets& driver) {
        std::vector<int> sizes;
        for (const auto& port : driver.SubPorts) sizes.push_back(port->PinCount());
        return sizes;
    }
};

TEST_F(PhidgetsTest, IdentityAndPortsByKind) {
    struct Case {
        const char* cls;
        const char* name;
        const char* praefix;
        const char* beschriftung;
        std::vector<std::string> ports;
    };
    // The expected names are single-byte Latin-1 text, with \xE4 for the a umlaut. The n that
    // follows is no hexadecimal digit, so the escape ends there without splitting the literal.
    const std::vector<Case> cases = {
        {"TPhidgets_IFK", "Interface Kit", "IFK-", "IFK",
         {"Digitalausg\xE4nge", "Digitaleing\xE4nge", "Sensoreing\xE4nge"}},
        {"TPhidgets_ACCEL", "Accelerometer", "ACC-", "ACC", {"Sensoreing\xE4nge"}},
        {"TPhidgets_TEMP", "Temp. Sensor", "TMP-", "TEMP", {"Sensoreing\xE4nge"}},
        {"TPhidgets_RFID", "RFID", "RFID-", "RFID", {"Sensoreing\xE4nge"}},
        {"TPhidgets_Servo", "Servo", "SRV-", "SERVO", {"Motoren", "Position"}},
        {"TPhidgets_Encoder", "Encoder", "ENC-", "ENC", {"Sensoreing\xE4nge"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        std::unique_ptr<TBauteil> object = CreateComponentByName(c.cls);
        // Both casts are to references, so a component or driver of the wrong kind throws
        // std::bad_cast and fails the test instead of leaving a null pointer behind.
        auto& driver = dynamic_cast<TPhidgets&>(*dynamic_cast<TBTHardware&>(*object).Driver);
        EXPECT_EQ(driver.Name, c.name);
        EXPECT_EQ(driver.Praefix(), c.praefix);
        EXPECT_EQ(driver.Beschriftung(), c.beschriftung);
        EXPECT_EQ(driver.BiboName(), std::string("Phidgets\r") + c.name);
        EXPECT_EQ(driver.HelpContext, 35500);
        Lines ports;
        for (const auto& port : driver.SubPorts) {
            ports.push_back(port->Name);
            // A newly built driver has 8 pins on each port, whatever its kind. The real sizes
            // arrive when the layout is read from a device.
            EXPECT_EQ(port->PinCount(), 8);
        }
        EXPECT_EQ(ports, c.ports);
    }
    TPhidgets_Servo servo;
    const TPin& motor = *servo.Outputs()->Pins[3];
    EXPECT_EQ(motor.Label, "M3");
    EXPECT_EQ(motor.Description, "Mot 3");
    // The motor range runs from -23 to 232 and not from 0. The run tests further down write 232,
    // the upper end, and expect it to reach the library unchanged.
    EXPECT_EQ(motor.RangeMin, -23.0L);
    EXPECT_EQ(motor.RangeMax, 232.0L);
    EXPECT_EQ(motor.Direction, 1);
    EXPECT_EQ(servo.Sensors()->Pins[2]->Label, "P2");
    EXPECT_EQ(servo.Sensors()->Pins[2]->Description, "Position 2");
    TPhidgets_IFK ifk;
    EXPECT_EQ(ifk.Outputs()->Pins[0]->Label, "DO0");
    EXPECT_EQ(ifk.Outputs()->Pins[0]->Description, "DOut0");
    EXPECT_EQ(ifk.Inputs()->Pins[7]->Description, "DIn7");
    EXPECT_EQ(ifk.Sensors()->Pins[1]->Description, "Sensor 1");
    EXPECT_FALSE(ifk.Sensors()->Pins[1]->RangeEditable);
    // The language is set before the next driver is constructed, because its port and pin names
    // are checked straight after construction.
    SetLanguageIndex(2);
    TPhidgets_ACCEL accel;
    // The literal is split after \xE9 because the next letter, e, is a hexadecimal digit. Written
    // in one piece, the escape would swallow it and no longer name one character.
    EXPECT_EQ(accel.Sensors()->Name, "Entr\xE9" "es sondes");
    EXPECT_EQ(accel.Sensors()->Pins[5]->Description, "Sondes 5");
    SetLanguageIndex(1);
    TPhidgets_Servo english;
    EXPECT_EQ(english.Outputs()->Name, "Motors");
    // Back to index 0, the language in which AcceptDialog finds its row under the name
    // Seriennummer.
    SetLanguageIndex(0);
}

TEST_F(PhidgetsTest, TheLayoutFollowsTheDevice) {
    Bench<TPhidgets_IFK> ifk;
    // Calls() returns what was logged since it was last asked and empties the log. Calling it
    // without using the result drops earlier lines, so the next comparison sees the dialog's calls
    // alone.
    Calls();
    EXPECT_EQ(AcceptDialog(*ifk.hardware), 1);
    // Accepting the dialog opens the device, asks the three counts and closes it again, so no
    // handle stays open between dialog and run. The 77 is the handle the fake library gives out;
    // it returns in each later call.
    EXPECT_EQ(Calls(), (Lines{"CPhidgetInterfaceKit_open(0,0)", "CPhidgetInterfaceKit_getNumOutputs(77)",
                              "CPhidgetInterfaceKit_getNumInputs(77)", "CPhidgetInterfaceKit_getNumSensors(77)",
                              "CPhidgetInterfaceKit_close(77)"}));
    EXPECT_EQ(PortSizes(ifk.driver()), (std::vector<int>{8, 20, 8}));
    // The component sees the driver from the other side: its inputs feed the 8 digital outputs,
    // and its outputs carry the 20 digital inputs plus the 8 sensors, 28 together.
    EXPECT_EQ(ifk.hardware->Inputs.size(), 8u);
    EXPECT_EQ(ifk.hardware->Outputs.size(), 28u);

    // The fixed layouts of the other kinds; RFID has no outputs port for its 4 outputs.
    struct Case {
        std::unique_ptr<TPhidgets> driver;
        const char* open;
        std::vector<int> sizes;
    };
    // A plain array, since its elements are built in place. Each case owns its driver through a
    // unique_ptr, which cannot be copied out of the initializer list a std::vector would take.
    Case cases[] = {
        {std::make_unique<TPhidgets_ACCEL>(), "CPhidgetAccelerometer_open(0,0)", {2}},
        {std::make_unique<TPhidgets_TEMP>(), "CPhidgetTemperatureSensor_open(0,0)", {2}},
        {std::make_unique<TPhidgets_RFID>(), "CPhidgetRFID_open(0,0)", {1}},
        {std::make_unique<TPhidgets_Servo>(), "CPhidgetServo_open(0,0)", {4, 4}},
        {std::make_unique<TPhidgets_Encoder>(), "CPhidgetEncoder_open(0,0)", {1}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.open);
        c.driver->ReadDeviceLayout();
        // The device still reports 8, 20 and 8, yet the ports get the sizes fixed for their kind.
        // The two counts are asked, as the log below shows, but do not decide the layout.
        EXPECT_EQ(PortSizes(*c.driver), c.sizes);
        EXPECT_EQ(Calls(), (Lines{c.open, "CPhidgetInterfaceKit_getNumOutputs(77)",
                                  "CPhidgetInterfaceKit_getNumInputs(77)", "CPhidgetInterfaceKit_close(77)"}));
    }

    // An Interface Kit that does not answer gets no pins.
    setenv("FAKE_PHIDGET_COUNT_FAIL", "1", 1);
    // The driver had 8, 20 and 8 pins from the dialog above. After a failed count these are
    // dropped to zero and not kept.
    ifk.driver().ReadDeviceLayout();
    EXPECT_EQ(PortSizes(ifk.driver()), (std::vector<int>{0, 0, 0}));
    unsetenv("FAKE_PHIDGET_COUNT_FAIL");

    // Loading a project reads the layout again.
    TPhidgets_IFK stored;
    // Set after stored was built, so the record holds the 8 pins per port of a new driver. If
    // loaded ends up with 2, 3 and 4, the sizes can only have come from the device.
    setenv("FAKE_PHIDGET_COUNTS", "2,3,4", 1);
    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { stored.writeToStream(s, w); });
    TPhidgets_IFK loaded;
    Calls();
    ReadRecord(data, [&](QIODevice* s, TReader& r) { loaded.readFromStream(s, r); });
    EXPECT_EQ(PortSizes(loaded), (std::vector<int>{2, 3, 4}));
    // Five calls are one full reading of the layout: open, the three counts and close.
    EXPECT_EQ(Calls().size(), 5u);
    EXPECT_TRUE(messages.empty());
}

TEST_F(PhidgetsTest, InterfaceKitRun) {
    // Twenty states, one per input: numbers 0, 2 and 15 to 19 are on. The upper ones are there to
    // show how far the states reach the pins.
    setenv("FAKE_PHIDGET_INPUTS", "1,0,1,0,0,0,0,0,0,0,0,0,0,0,0,1,1,1,1,1", 1);
    setenv("FAKE_PHIDGET_VALUES", "0,1000,7", 1);
    // The dialog is accepted in the bench's setup callback, so the component already has the
    // device's 8, 20 and 8 pins when the bench wires it and pins such as DI19 can be read by name.
    Bench<TPhidgets_IFK> bench([&](TBTHardware& hardware) { EXPECT_EQ(AcceptDialog(hardware), 1); });
    bench.Set("DO1", 5.0L);
    Calls();

    bench.h.Start();
    // Without a serial number the run opens with -1, while the dialog opened with 0. A number that
    // was typed in is passed on as it is, as the encoder test shows with 513.
    EXPECT_EQ(Calls(), (Lines{"CPhidgetInterfaceKit_open(0,-1)"}));

    // The first step writes every output; each poll waits 50 ms.
    EXPECT_EQ(TimedStep(bench), 100.0);
    Lines first = Calls();
    // The 38 calls of the first step fall into fixed ranges: 0 to 7 write the outputs, 8 reads, 9
    // to 28 ask the 20 inputs, 29 reads again, and 30 to 37 ask the 8 sensors.
    Lines writes(first.begin(), first.begin() + 8);
    EXPECT_EQ(writes, (Lines{"CPhidgetInterfaceKit_setOutputState(77,0,0)", "CPhidgetInterfaceKit_setOutputState(77,1,1)",
                             "CPhidgetInterfaceKit_setOutputState(77,2,0)", "CPhidgetInterfaceKit_setOutputState(77,3,0)",
                             "CPhidgetInterfaceKit_setOutputState(77,4,0)", "CPhidgetInterfaceKit_setOutputState(77,5,0)",
                             "CPhidgetInterfaceKit_setOutputState(77,6,0)", "CPhidgetInterfaceKit_setOutputState(77,7,0)"}));
    EXPECT_EQ(first.at(8), "CPhidgetInterfaceKit_read(77)");
    EXPECT_EQ(first.at(9), "CPhidgetInterfaceKit_getInputState(77,0)");
    EXPECT_EQ(first.at(28), "CPhidgetInterfaceKit_getInputState(77,19)");
    EXPECT_EQ(first.at(29), "CPhidgetInterfaceKit_read(77)");
    EXPECT_EQ(first.at(30), "CPhidgetInterfaceKit_getSensorRawValue(77,0)");
    EXPECT_EQ(first.size(), 38u);
    EXPECT_EQ(bench.Read("DI0"), 5.0L);
    EXPECT_EQ(bench.Read("DI1"), 0.0L);
    EXPECT_EQ(bench.Read("DI2"), 5.0L);
    EXPECT_EQ(bench.Read("DI15"), 5.0L);
    // All 20 states are asked, and the library reports these four as on, but their pins stay at 0.
    // The 16 states from DI0 to DI15 are the ones that reach the pins.
    for (const char* beyond : {"DI16", "DI17", "DI18", "DI19"}) EXPECT_EQ(bench.Read(beyond), 0.0L) << beyond;
    EXPECT_EQ(bench.Read("S1"), 1000.0L);  // unscaled
    EXPECT_EQ(bench.Read("S2"), 7.0L);

    // Later steps write only the outputs that changed.
    bench.h.Step();
    // 38 calls less the 8 writes leave 30, since no output has changed since the first step.
    EXPECT_EQ(Calls().size(), 30u);
    bench.Set("DO1", 0.0L);
    // A level of 3.0 already counts as on, so the call carries a 1. DO1 goes off in the same step,
    // and the writes follow the order of the pins, not the order of the Set calls.
    bench.Set("DO7", 3.0L);
    bench.h.Step();
    Lines changed = Calls();
    EXPECT_EQ(Lines(changed.begin(), changed.begin() + 3),
              (Lines{"CPhidgetInterfaceKit_setOutputState(77,1,0)", "CPhidgetInterfaceKit_setOutputState(77,7,1)",
                     "CPhidgetInterfaceKit_read(77)"}));

    bench.h.Stop();
    // Stopping closes the device and writes nothing before that, so the outputs are not switched
    // off by the driver.
    EXPECT_EQ(Calls(), (Lines{"CPhidgetInterfaceKit_close(77)"}));
    EXPECT_TRUE(messages.empty());
}

TEST_F(PhidgetsTest, OtherKindsPollWriteAndClose) {
    // Values for channels 0 and 1. Divided by 4 they give 1.5 and 2.5, which tells the two
    // channels apart and shows that fractions survive.
    setenv("FAKE_PHIDGET_VALUES", "6,10", 1);
    // The temperature sensor: one poll of 200 ms, two values divided by 4 in the stand-in.
    {
        Bench<TPhidgets_TEMP> bench([&](TBTHardware& hardware) { EXPECT_EQ(AcceptDialog(hardware), 1); });
        Calls();
        bench.h.Start();
        EXPECT_EQ(TimedStep(bench), 200.0);
        EXPECT_EQ(Calls(), (Lines{"CPhidgetTemperatureSensor_open(0,-1)", "CPhidgetTemperatureSensor_read(77)",
                                  "CPhidgetTemperatureSensor_getTemperature(77,0)",
                                  "CPhidgetTemperatureSensor_getTemperature(77,1)"}));
        EXPECT_EQ(bench.Read("S0"), 1.5L);
        EXPECT_EQ(bench.Read("S1"), 2.5L);
        bench.h.Stop();
        // The temperature sensor is closed through the Interface Kit's close entry. In this older
        // interface the other kinds end their runs the same way.
        EXPECT_EQ(Calls(), (Lines{"CPhidgetInterfaceKit_close(77)"}));
    }
    // The accelerometer waits 10 ms.
    {
        // No dialog here, so the driver keeps the 8 pins it was built with. The test therefore
        // looks at the wait and the last call and does not compare the whole log.
        Bench<TPhidgets_ACCEL> bench;
        bench.h.Start();
        EXPECT_EQ(TimedStep(bench), 10.0);
        bench.h.Stop();
        Lines calls = Calls();
        EXPECT_EQ(calls.back(), "CPhidgetInterfaceKit_close(77)");
    }
    // The servo writes its positions in every step, changed or not, and reads none to wait for.
    {
        Bench<TPhidgets_Servo> bench([&](TBTHardware& hardware) { EXPECT_EQ(AcceptDialog(hardware), 1); });
        bench.Set("M0", 232.0L);
        Calls();
        bench.h.Start();
        // Drops the open call, so that both passes of the loop can compare with the same list.
        Calls();
        for (int step = 0; step < 2; ++step) {
            EXPECT_EQ(TimedStep(bench), 50.0);
            EXPECT_EQ(Calls(), (Lines{"CPhidgetServo_setMotorPosition(77,0,232.0)",
                                      "CPhidgetServo_setMotorPosition(77,1,0.0)",
                                      "CPhidgetServo_setMotorPosition(77,2,0.0)",
                                      "CPhidgetServo_setMotorPosition(77,3,0.0)",
                                      "CPhidgetServo_getMotorPosition(77,0)", "CPhidgetServo_getMotorPosition(77,1)",
                                      "CPhidgetServo_getMotorPosition(77,2)", "CPhidgetServo_getMotorPosition(77,3)"}));
        }
        // The position pins carry what the library answers, 10 / 4 = 2.5 for channel 1, and not
        // the 0.0 that was written to motor 1.
        EXPECT_EQ(bench.Read("P1"), 2.5L);
        bench.h.Stop();
        EXPECT_EQ(Calls(), (Lines{"CPhidgetInterfaceKit_close(77)"}));
    }
    // The encoder's position is a whole number; RFID polls and sets no sensor pin.
    {
        Bench<TPhidgets_Encoder> encoder([&](TBTHardware& hardware) { EXPECT_EQ(AcceptDialog(hardware, "513"), 1); });
        Bench<TPhidgets_RFID> rfid([&](TBTHardware& hardware) { EXPECT_EQ(AcceptDialog(hardware), 1); });
        Calls();
        encoder.h.Start();
        encoder.h.Step();
        // The typed serial number reaches the open call. The encoder asks its position directly,
        // with no read call before it, and the 6 arrives undivided.
        EXPECT_EQ(Calls(), (Lines{"CPhidgetEncoder_open(0,513)", "CPhidgetEncoder_getEncoderPosition(77,0)"}));
        EXPECT_EQ(encoder.Read("S0"), 6.0L);
        encoder.h.Stop();
        rfid.h.Start();
        // Puts a value on the pin that the step would replace if it set the pin. It still holds
        // afterwards, although the read call shows that the poll took place.
        rfid.driver().Sensors()->Pins[0]->SetValue(3.0L);
        rfid.h.Step();
        // The first line belongs to the encoder's stop, since the log was not emptied between the
        // two runs.
        EXPECT_EQ(Calls(), (Lines{"CPhidgetInterfaceKit_close(77)", "CPhidgetRFID_open(0,-1)", "CPhidgetRFID_read(77)"}));
        EXPECT_EQ(rfid.driver().Sensors()->Pins[0]->Value, 3.0L);
        rfid.h.Stop();
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(PhidgetsTest, SerialNumberRowAndSettings) {
    Bench<TPhidgets_IFK> bench;
    TPhidgets_IFK& driver = bench.driver();
    EXPECT_EQ(AcceptDialog(*bench.hardware, "12345"), 1);
    EXPECT_EQ(driver.BaseAddress, 12345);
    EXPECT_EQ(PortSizes(driver), (std::vector<int>{8, 20, 8}));
    Calls();

    // Texts that are no serial number change nothing, the layout included.
    setenv("FAKE_PHIDGET_COUNTS", "1,1,1", 1);
    for (const char* text : {"70000", "12a", "-1", ""}) {
        SCOPED_TRACE(text);
        // The conversion error leaves EditProperties, and the old address stays. As the log is
        // empty after the loop, the text is checked before the device is opened.
        EXPECT_THROW(AcceptDialog(*bench.hardware, text), EConvertError);
        EXPECT_EQ(driver.BaseAddress, 12345);
        EXPECT_EQ(PortSizes(driver), (std::vector<int>{8, 20, 8}));
    }
    EXPECT_TRUE(Calls().empty());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TIniFile ini((dir.path() + "/HARDWARE.INI").toStdString());
    driver.WriteSettings(ini, "1.IFK-1");
    // The settings hold the serial number in hexadecimal, while the dialog takes it in decimal:
    // 12345 is 0x3039.
    EXPECT_EQ(ini.ReadString("1.IFK-1", "Device", ""), "3039");
    EXPECT_EQ(ini.ReadString("1.IFK-1", "Name", ""), "Interface Kit");
    ini.WriteString("1.IFK-2", "Device", "0002");
    driver.ReadSettings(ini, "1.IFK-2");
    EXPECT_EQ(driver.BaseAddress, 2);
    // The address belongs to the driver and its ports together, so loading the settings has to
    // bring the sensor port along.
    EXPECT_EQ(driver.Sensors()->BaseAddress, 2);
    // Reading the settings also reads the layout, now with the 1, 1 and 1 set above, and opens the
    // device under the new serial number.
    EXPECT_EQ(PortSizes(driver), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(Calls().front(), "CPhidgetInterfaceKit_open(0,2)");

    // The record round-trips byte for byte; a truncated one changes nothing.
    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
    TPhidgets_IFK copy;
    ReadRecord(data, [&](QIODevice* s, TReader& r) { copy.readFromStream(s, r); });
    EXPECT_EQ(copy.BaseAddress, 2);
    EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { copy.writeToStream(s, w); }), data);
    TPhidgets_IFK untouched;
    const QByteArray before = WriteRecord([&](QIODevice* s, TWriter& w) { untouched.writeToStream(s, w); });
    // Cutting 7 bytes off the end lets the reader get through most of the record before it fails.
    // Comparing the written bytes before and after shows that no part of it was taken over.
    EXPECT_ANY_THROW(ReadRecord(data.left(data.size() - 7), [&](QIODevice* s, TReader& r) {
        untouched.readFromStream(s, r);
    }));
    EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { untouched.writeToStream(s, w); }), before);
    EXPECT_TRUE(messages.empty());
}

TEST_F(PhidgetsTest, WithoutTheLibraryNoDialogAndWarnings) {
    // Without the library, and with one that lacks the entry the servo writes its positions with.
    const std::pair<const char*, std::string> variants[] = {
        {"missing", "Servo"}, {"partial", "Servo: libphidget20.so: CPhidgetServo_setMotorPosition"}};
    for (const auto& [variant, report] : variants) {
        SCOPED_TRACE(variant);
        UseLibraries(variant);
        messages.clear();
        Bench<TPhidgets_Servo> bench;
        // Values on both sides: one the run would write to a motor, and one a poll would
        // overwrite. They show below that neither happens.
        bench.Set("M0", 100.0L);
        bench.driver().Sensors()->Pins[0]->SetValue(1.0L);
        TScriptedPresenter presenter;
        TScopedPresenter scope(presenter);
        // The dialog is not shown at all and the result is 2, as if it had been cancelled. One
        // message is given instead.
        EXPECT_EQ(bench.hardware->EditProperties(), 2);
        EXPECT_EQ(presenter.shown, 0);
        EXPECT_EQ(messages, Lines{report});  // from the page that was built
        // The clock is compared across start, two steps and stop. An unchanged counter means that
        // a step without the library does not wait either.
        const int64_t before = clock.PerformanceCounter();
        bench.h.Start();
        bench.h.Step(2);
        bench.h.Stop();
        EXPECT_EQ(clock.PerformanceCounter(), before);
        // Once more at the run start and once at the run stop.
        EXPECT_EQ(messages, (Lines{report, report, report}));
        EXPECT_EQ(bench.Read("P0"), 1.0L);
        // The ports keep the 8 pins they were built with. No layout was read, which differs from a
        // device that fails to answer and leaves an Interface Kit with none.
        EXPECT_EQ(PortSizes(bench.driver()), (std::vector<int>{8, 8}));
        // This holds for the partial library too: one missing entry keeps the driver from using
        // the entries that are there.
        EXPECT_TRUE(Calls().empty());
    }
}

// libphidget21's interface: per device a handle is created, the device opened by serial number
// (-1: any) and waited for, asked through its own class's calls, and at the end closed and the
// handle deleted; the library polls by itself, so a step only waits; a servo is engaged before it
// is positioned. Pins, values and waits are those of the older interface.
TEST_F(PhidgetsTest, ThePhidget21LibraryDrivesTheInterfaceKitTheAccelerometerAndAServo) {
    UseLibraries("phidget21");
    setenv("FAKE_PHIDGET_COUNTS", "2,3,2", 1);
    setenv("FAKE_PHIDGET_INPUTS", "1,0,1", 1);
    setenv("FAKE_PHIDGET_VALUES", "6,1000", 1);
    {
        Bench<TPhidgets_IFK> ifk([&](TBTHardware& hardware) { EXPECT_EQ(AcceptDialog(hardware, "4711"), 1); });
        ASSERT_TRUE(Phidget21Interface());
        // The fake library numbers the handles it creates. Each bench below uses two, one for the
        // dialog and one for the run, which gives #1 and #2 here, #4 for the accelerometer's run
        // and #6 for the servo's.
        EXPECT_EQ(Calls(), (Lines{"CPhidgetInterfaceKit_create() -> #1", "CPhidget_open(#1,4711)",
                                  "CPhidget_waitForAttachment(#1,1000)", "CPhidgetInterfaceKit_getOutputCount(#1)",
                                  "CPhidgetInterfaceKit_getInputCount(#1)", "CPhidgetInterfaceKit_getSensorCount(#1)",
                                  "CPhidget_close(#1)", "CPhidget_delete(#1)"}));
        EXPECT_EQ(PortSizes(ifk.driver()), (std::vector<int>{2, 3, 2}));
        ifk.Set("DO1", 5.0L);
        ifk.h.Start();
        EXPECT_EQ(Calls(), (Lines{"CPhidgetInterfaceKit_create() -> #2", "CPhidget_open(#2,4711)",
                                  "CPhidget_waitForAttachment(#2,1000)"}));
        EXPECT_EQ(TimedStep(ifk), 100.0);
        // Seven calls for 2 outputs, 3 inputs and 2 sensors. No read call stands between them, yet
        // the step takes the same two waits of 50 ms.
        EXPECT_EQ(Calls(), (Lines{"CPhidgetInterfaceKit_setOutputState(#2,0,0)",
                                  "CPhidgetInterfaceKit_setOutputState(#2,1,1)",
                                  "CPhidgetInterfaceKit_getInputState(#2,0)", "CPhidgetInterfaceKit_getInputState(#2,1)",
                                  "CPhidgetInterfaceKit_getInputState(#2,2)",
                                  "CPhidgetInterfaceKit_getSensorRawValue(#2,0)",
                                  "CPhidgetInterfaceKit_getSensorRawValue(#2,1)"}));
        EXPECT_EQ(ifk.Read("DI0"), 5.0L);
        EXPECT_EQ(ifk.Read("DI1"), 0.0L);
        EXPECT_EQ(ifk.Read("DI2"), 5.0L);
        EXPECT_EQ(ifk.Read("S1"), 1000.0L);
        ifk.h.Stop();
        EXPECT_EQ(Calls(), (Lines{"CPhidget_close(#2)", "CPhidget_delete(#2)"}));
    }
    {
        Bench<TPhidgets_ACCEL> accel([&](TBTHardware& hardware) { EXPECT_EQ(AcceptDialog(hardware), 1); });
        EXPECT_EQ(PortSizes(accel.driver()), (std::vector<int>{2}));
        Calls();
        accel.h.Start();
        EXPECT_EQ(TimedStep(accel), 10.0);
        accel.h.Stop();
        EXPECT_EQ(Calls(), (Lines{"CPhidgetAccelerometer_create() -> #4", "CPhidget_open(#4,-1)",
                                  "CPhidget_waitForAttachment(#4,1000)", "CPhidgetAccelerometer_getAcceleration(#4,0)",
                                  "CPhidgetAccelerometer_getAcceleration(#4,1)", "CPhidget_close(#4)",
                                  "CPhidget_delete(#4)"}));
        // 6 / 4 = 1.5 and 1000 / 4 = 250. The Interface Kit above took the same 1000 as a raw
        // value, without the division.
        EXPECT_EQ(accel.Read("S0"), 1.5L);
        EXPECT_EQ(accel.Read("S1"), 250.0L);
    }
    {
        Bench<TPhidgets_Servo> servo([&](TBTHardware& hardware) { EXPECT_EQ(AcceptDialog(hardware), 1); });
        servo.Set("M0", 232.0L);
        Calls();
        servo.h.Start();
        // The motors are engaged at the start of the run, after the wait for the device and before
        // the first position is written by a step.
        EXPECT_EQ(Calls(), (Lines{"CPhidgetServo_create() -> #6", "CPhidget_open(#6,-1)",
                                  "CPhidget_waitForAttachment(#6,1000)", "CPhidgetServo_setEngaged(#6,0,1)",
                                  "CPhidgetServo_setEngaged(#6,1,1)", "CPhidgetServo_setEngaged(#6,2,1)",
                                  "CPhidgetServo_setEngaged(#6,3,1)"}));
        EXPECT_EQ(TimedStep(servo), 50.0);
        EXPECT_EQ(Calls(), (Lines{"CPhidgetServo_setPosition(#6,0,232.0)", "CPhidgetServo_setPosition(#6,1,0.0)",
                                  "CPhidgetServo_setPosition(#6,2,0.0)", "CPhidgetServo_setPosition(#6,3,0.0)",
                                  "CPhidgetServo_getPosition(#6,0)", "CPhidgetServo_getPosition(#6,1)",
                                  "CPhidgetServo_getPosition(#6,2)", "CPhidgetServo_getPosition(#6,3)"}));
        EXPECT_EQ(servo.Read("P0"), 1.5L);
        servo.h.Stop();
        // The motors are not disengaged first; closing and deleting the handle is all the stop
        // does.
        EXPECT_EQ(Calls(), (Lines{"CPhidget_close(#6)", "CPhidget_delete(#6)"}));
    }
    // A device that does not attach: no message, the calls' results are not examined, and the
    // handle is still closed and deleted.
    setenv("FAKE_PHIDGET_ATTACH", "13", 1);
    {
        Bench<TPhidgets_ACCEL> absent([&](TBTHardware& hardware) { EXPECT_EQ(AcceptDialog(hardware), 1); });
        Calls();
        absent.h.Start();
        absent.h.Step();
        absent.h.Stop();
        const Lines calls = Calls();
        // An ASSERT, because front() and back() on an empty list are undefined. The seven calls
        // are create, open, wait, two readings, close and delete, the same as with a device that
        // attached.
        ASSERT_EQ(calls.size(), 7u) << ::testing::PrintToString(calls);
        EXPECT_EQ(calls.front(), "CPhidgetAccelerometer_create() -> #8");
        EXPECT_EQ(calls.back(), "CPhidget_delete(#8)");
        // The channel values set above are still in force, and an attached device gave 1.5 for
        // them. Without attachment the pin stays at 0.
        EXPECT_EQ(absent.Read("S0"), 0.0L);
    }
    unsetenv("FAKE_PHIDGET_ATTACH");
    EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
}

}  // namespace
}  // namespace nemrix::hwtest
