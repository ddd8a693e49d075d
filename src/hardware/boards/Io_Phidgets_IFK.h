#pragma once
// The Phidgets USB devices, reached through the vendor library "phidget20.dll" or, on Linux, the
// Phidgets library libphidget21 (DLL_Phidgets, which speaks either interface):
// the Interface Kit, the Accelerometer, the Temperature Sensor, the RFID reader, the Servo
// controller and the Encoder. One driver class, TPhidgets, builds its ports by the device kind;
// six small descendants fix the kind.
//
// A device is chosen by its serial number (kept in the 16-bit base address; 0 opens the first
// device of its kind). After the dialog, after loading and after reading the settings file the
// driver opens the device once and sizes its ports to the counts it reports. During a run the
// input and sensor ports poll the library (the older interface; libphidget21 polls by itself) and
// then wait 10 ms (Accelerometer), 200 ms (Temperature Sensor) or 50 ms (every other kind) inside
// TIOPort::Delay; the output port writes digital outputs on change and servo positions in every
// step (through libphidget21 the servo's motors are engaged at the run start).
//
// Without the library, or with one that lacks an entry the device kind calls, the dialog does not
// open (result 2), the run start warns (naming the entries lacking), and the device stays idle.
//
// GUI thread only.
#include <cstdint>
#include <string>

#include "hardware/boards/DLL_Phidgets.h"
#include "hardware/framework/Io_ports.h"

namespace nemrix {

// The device kinds, in the order of their drivers.
enum class TPhidgetKind : uint8_t { InterfaceKit = 0, Accelerometer, TemperatureSensor, RFID, Servo, Encoder };

class TPhidgets_Port : public TIOPort {
    NEMRIX_CLASS(TPhidgets_Port, TIOPort)

public:
    phidget20::THandle Handle = 0;  // the library's handle of the open device
    TPhidgetKind Kind = TPhidgetKind::InterfaceKit;
    bool Served = false;  // the run started with the device's entries all there

    // The read entry of the kind (none for servo and encoder) when the port has pins, then the
    // kind's wait.
    void Poll();
    // The wait after a poll in milliseconds: 10, 200 or 50 by kind.
    static double PollWaitMs(TPhidgetKind kind);
    // Clears the pins and builds `count` new ones.
    void Resize(int count);

protected:
    TPhidgets_Port() = default;
    // Appends pin i of the port's sort.
    virtual void AddPortPin(int index) = 0;
    // The port may call the library: it runs and started with the library serving its device.
    bool Serving() const;
};

// Digital outputs, or the servo motors' positions (kind Servo).
class TPhidgets_DOutPort : public TPhidgets_Port {
    NEMRIX_CLASS(TPhidgets_DOutPort, TPhidgets_Port)
public:
    explicit TPhidgets_DOutPort(TPhidgetKind kind = TPhidgetKind::InterfaceKit);
    void MachEsJetzt() override;
    // Forgets the states written: the first step writes every output.
    void SimStart() override;

protected:
    void AddPortPin(int index) override;
};

class TPhidgets_DInPort : public TPhidgets_Port {
    NEMRIX_CLASS(TPhidgets_DInPort, TPhidgets_Port)
public:
    explicit TPhidgets_DInPort(TPhidgetKind kind = TPhidgetKind::InterfaceKit);
    void MachEsJetzt() override;

protected:
    void AddPortPin(int index) override;
};

// Sensor values, or the servo positions read back (kind Servo); unscaled.
class TPhidgets_Sensors : public TPhidgets_Port {
    NEMRIX_CLASS(TPhidgets_Sensors, TPhidgets_Port)
public:
    explicit TPhidgets_Sensors(TPhidgetKind kind = TPhidgetKind::InterfaceKit);
    void MachEsJetzt() override;

protected:
    void AddPortPin(int index) override;
};

class TPhidgets : public TIOInterface {
    NEMRIX_CLASS(TPhidgets, TIOInterface)

public:
    // The vendor library the driver loads, which a packaged project carries.
    std::vector<std::string> PackageLibraries() const override;
    static constexpr int kInitialPins = 8;

    TPhidgetKind Kind() const { return kind_; }
    // The ports the kind has (null where it has none).
    TPhidgets_DOutPort* Outputs() const { return outputs_; }
    TPhidgets_DInPort* Inputs() const { return inputs_; }
    TPhidgets_Sensors* Sensors() const { return sensors_; }
    // The library's handle of the device open during a run.
    phidget20::THandle Handle = 0;
    // The serial number as the dialog's text row shows it.
    std::string SerialText;

    // Loads the library; when it is missing or lacks an entry the device kind calls through the
    // library's interface, the driver-required warning with the device name (and the file and
    // the entries it lacks).
    bool LoadDriver();
    // The library is loaded with every entry the device kind calls. No message.
    bool Served() const;
    // Opens the device once, asks how many outputs, inputs and sensors it has, closes it and sizes
    // the ports accordingly (only with the library loaded).
    void ReadDeviceLayout();

    void getKonfigData() override;
    // The serial text must be a whole number 0 .. 65535; otherwise the conversion error, before
    // anything changed.
    void ApplyConfig() override;
    // Without the library: 2, the dialog not shown.
    int RunConfigDialog() override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    void readStoredFromStream(QIODevice* stream, TReader& reader) override;
    void AskDeviceAfterRecord() override;
    void SimStart() override;
    void SimStop() override;
    // "Name" and "Device" (the serial number as 4 hex digits).
    void WriteSettings(TIniFile& ini, const std::string& section) override;
    void ReadSettings(TIniFile& ini, const std::string& section) override;
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;

protected:
    explicit TPhidgets(TPhidgetKind kind);

private:
    void GiveHandleToPorts(bool served);

    TPhidgetKind kind_;
    TPhidgets_DOutPort* outputs_ = nullptr;
    TPhidgets_DInPort* inputs_ = nullptr;
    TPhidgets_Sensors* sensors_ = nullptr;
    bool open_ = false;  // the run opened the device
};

class TPhidgets_IFK : public TPhidgets {
    NEMRIX_CLASS(TPhidgets_IFK, TPhidgets)
public:
    TPhidgets_IFK() : TPhidgets(TPhidgetKind::InterfaceKit) {}
};

class TPhidgets_ACCEL : public TPhidgets {
    NEMRIX_CLASS(TPhidgets_ACCEL, TPhidgets)
public:
    TPhidgets_ACCEL() : TPhidgets(TPhidgetKind::Accelerometer) {}
};

class TPhidgets_TEMP : public TPhidgets {
    NEMRIX_CLASS(TPhidgets_TEMP, TPhidgets)
public:
    TPhidgets_TEMP() : TPhidgets(TPhidgetKind::TemperatureSensor) {}
};

class TPhidgets_RFID : public TPhidgets {
    NEMRIX_CLASS(TPhidgets_RFID, TPhidgets)
public:
    TPhidgets_RFID() : TPhidgets(TPhidgetKind::RFID) {}
};

class TPhidgets_Servo : public TPhidgets {
    NEMRIX_CLASS(TPhidgets_Servo, TPhidgets)
public:
    TPhidgets_Servo() : TPhidgets(TPhidgetKind::Servo) {}
};

class TPhidgets_Encoder : public TPhidgets {
    NEMRIX_CLASS(TPhidgets_Encoder, TPhidgets)
public:
    TPhidgets_Encoder() : TPhidgets(TPhidgetKind::Encoder) {}
};

// Registers the six Phidgets drivers for streaming and the palette.
void RegisterPhidgetsDrivers();

}  // namespace nemrix
