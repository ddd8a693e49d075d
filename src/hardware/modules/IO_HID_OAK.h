#pragma once
// The Toradex Oak family on the HID layer (vendor 7015 = 0x1B67): USB sensors and I/O modules
// that send their readings as input reports of a fixed layout once switched to report mode.
//
// THID_OAK lists the attached Oak devices of one product id, opens the chosen one at run start,
// empties its input queue and switches report mode on (feature report 00 00 00 01 01 00 01, 33
// bytes, zeros after); the run stop switches it off (last byte 00) before the device closes. Each
// driver class fixes the product id and the port that decodes its reports:
//
//   class           product   port                 pins (description / label), value
//   TOak_Feuchte    1         TOAK_FeuchtePort      RH u16(3)/10000, T [K] u16(5)/100      1000 ms
//   TOak_Pressure   2         TOAK_PressurePort     P [Pa] u16(3)*10, T [K] u16(5)/10      1000 ms
//   TOak_Lux        3         TOAK_LuxPort          Lux u16(3)                              1000 ms
//   TOak_Distance   5         TOAK_DistancePort     D [m] u16(3)/10000                      500 ms
//   TOak_Motion     6         TOAK_MotionPort       M u16(3)                                500 ms
//   TOak_420mA      9         TOAK_420mAPort        mA u16(3)/1000                          500 ms
//   TOak_Tilt       10 (4)    TOAK_TiltPort         ACC u16(3)/1000, ZEN, AZI u16/10000     100 ms
//   TOak_MagR       11        TOAK_MagRPort         RAD u16(3)/10000, MAG u16(5), STA u16(7) 500 ms
//   TOak_Relais     13        TOAK_RelaisPort       RL0..RL3, output report 00 l0 l1 l2 l3
//   TOak_10V        14        TOAK_10VPort          CH0..CH7 s16(3+2i)/1000          every step
//   TOak_OptoIn     15        TOAK_OptoInPort       CH0..CH7 bit i of byte 3         every step
//   TOak_DIO        16        3 x TOAK_DIOPort      A0..A7, B0..B7, C0..C7 with directions
//   TOak_Acc        0x100A    TOAK_AccPort          AX, AY, AZ s16(3, 5, 7)/1000            100 ms
//
// u16/s16(n): unsigned/signed 16-bit little-endian at report bytes n, n+1, byte 0 being the
// report ID (0 for these devices). The product id keeps its low 12 bits after construction, so
// the acceleration driver lists and opens the inclination devices (product 10, and their sibling
// product 4). Any other product id gives "Toradex Oak" with a port without pins.
//
// A read takes the newest report the device delivered since the last read (older ones are
// dropped) and, when none is waiting, waits at most 100 ms for one; without a report every pin
// keeps its value. The every-step ports wait 1 ms after their read, the relay and digital ports
// 10 ms after a write. Relay and output levels are remembered from run to run.
//
// The device row of the dialog shows the stored device (an entry of its own while it is absent);
// left as it was shown it keeps the stored ids and instance, and the entry the user chooses in it
// ("Kein" too) becomes the chosen device.
//
// Record: the base address := the instance, the driver record, the vendor and product id as raw
// 2-byte values. GUI thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "hardware/framework/IO_HID.h"

namespace nemrix {

// The port base: one report of kReportSize bytes per allowed read.
class THID_OAK_Port : public THIDPort {
    NEMRIX_CLASS(THID_OAK_Port, THIDPort)

public:
    static constexpr std::size_t kReportSize = 32;
    static constexpr int kReadWaitMs = 100;
    static constexpr int kWriteWaitMs = 10;

    THID_OAK_Port();
    // Milliseconds between two reads on the tick count; 0: a read in every step, then 1 ms.
    uint32_t ReadIntervalMs = 0;

    // The newest report into report (kReportSize bytes, zero-filled after what came); its size,
    // 0 when none came. Nothing without a device.
    int ReadNewest(uint8_t* report);
    void MachEsJetzt() override;
    void ClearPins() override {}
    void SimStart() override;

protected:
    // Takes a report of the given size into the pins.
    virtual void Decode(const uint8_t* /*report*/, int /*size*/) {}
    // Whether the interval allows a read now (and restarts it then).
    bool ReadDue();

private:
    bool readSinceStart_ = false;
    uint32_t lastReadTick_ = 0;
};

// A sensor port from a table of channels: value := raw * Multiplier / Divisor.
struct TOakChannel {
    const char* Description;
    const char* Label;
    int Offset;  // report byte of the low byte
    bool Signed;
    long double Multiplier;
    long double Divisor;
};

class TOakSensorPort : public THID_OAK_Port {
    NEMRIX_CLASS(TOakSensorPort, THID_OAK_Port)

public:
    TOakSensorPort() = default;
    TOakSensorPort(std::vector<TOakChannel> channels, uint32_t intervalMs);

protected:
    void Decode(const uint8_t* report, int size) override;

private:
    std::vector<TOakChannel> channels_;
};

#define NEMRIX_OAK_SENSOR_PORT(Cls)              \
    class Cls : public TOakSensorPort {          \
        NEMRIX_CLASS(Cls, TOakSensorPort)        \
                                                 \
    public:                                      \
        Cls();                                   \
    };
NEMRIX_OAK_SENSOR_PORT(TOAK_FeuchtePort)
NEMRIX_OAK_SENSOR_PORT(TOAK_PressurePort)
NEMRIX_OAK_SENSOR_PORT(TOAK_LuxPort)
NEMRIX_OAK_SENSOR_PORT(TOAK_DistancePort)
NEMRIX_OAK_SENSOR_PORT(TOAK_MotionPort)
NEMRIX_OAK_SENSOR_PORT(TOAK_420mAPort)
NEMRIX_OAK_SENSOR_PORT(TOAK_TiltPort)
NEMRIX_OAK_SENSOR_PORT(TOAK_AccPort)
NEMRIX_OAK_SENSOR_PORT(TOAK_MagRPort)
NEMRIX_OAK_SENSOR_PORT(TOAK_10VPort)
#undef NEMRIX_OAK_SENSOR_PORT

class TOAK_OptoInPort : public THID_OAK_Port {
    NEMRIX_CLASS(TOAK_OptoInPort, THID_OAK_Port)

public:
    TOAK_OptoInPort();

protected:
    void Decode(const uint8_t* report, int size) override;
};

class TOAK_RelaisPort : public THID_OAK_Port {
    NEMRIX_CLASS(TOAK_RelaisPort, THID_OAK_Port)

public:
    TOAK_RelaisPort();
    void MachEsJetzt() override;
};

// One of the three 8-bit ports of the digital module ("Port A" .. "Port C"); the driver steps them.
class TOAK_DIOPort : public THID_OAK_Port {
    NEMRIX_CLASS(TOAK_DIOPort, THID_OAK_Port)

public:
    static constexpr int kOutputModeOption = 5;  // 0 CMOS, 1 open drain

    TOAK_DIOPort() : TOAK_DIOPort(0) {}
    // letter 0, 1, 2 for A, B, C: its pins and default directions.
    explicit TOAK_DIOPort(int letter);
    int Letter = 0;
    void MachEsJetzt() override {}
    // Bit i set for each pin of direction 1, and for each pin in open-drain mode.
    uint8_t DirectionMask() const;
    uint8_t OpenDrainMask() const;
};

class THID_OAK : public THIDInterface {
    NEMRIX_CLASS(THID_OAK, THIDInterface)

public:
    static constexpr uint16_t kVendorId = 7015;
    static constexpr std::size_t kFeatureSize = 33;
    static constexpr int kRowWidth = 250;
    static constexpr int kPinRowWidth = 150;

    THID_OAK() : THID_OAK(0) {}
    explicit THID_OAK(uint16_t productId);

    uint16_t ProductId = 0;
    std::vector<std::string> DeviceNames;
    int ChosenIndex = 0;

    // Feature report 00 00 00 01 01 00 mode (1 on, 0 off), 33 bytes. Nothing without a device.
    void SetReportMode(bool on);
    // Feature report 00 00 00 01 code 00 value, 33 bytes.
    void SendFeature(uint8_t code, uint8_t value);
    // The pin dialog: direction (direction-selectable pins) and output mode, taken on OK.
    void OakPinDialog(TPin& pin);

    void ClearPins() override {}
    void SimStart() override;
    void SimStop() override;
    void getKonfigData() override;
    void ApplyConfig() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;

private:
    void InstallPinDialog();
};

#define NEMRIX_OAK_DRIVER(Cls)               \
    class Cls : public THID_OAK {            \
        NEMRIX_CLASS(Cls, THID_OAK)          \
                                             \
    public:                                  \
        Cls();                               \
    };
NEMRIX_OAK_DRIVER(TOak_Feuchte)
NEMRIX_OAK_DRIVER(TOak_Pressure)
NEMRIX_OAK_DRIVER(TOak_Lux)
NEMRIX_OAK_DRIVER(TOak_Distance)
NEMRIX_OAK_DRIVER(TOak_Motion)
NEMRIX_OAK_DRIVER(TOak_420mA)
NEMRIX_OAK_DRIVER(TOak_Tilt)
NEMRIX_OAK_DRIVER(TOak_MagR)
NEMRIX_OAK_DRIVER(TOak_Relais)
NEMRIX_OAK_DRIVER(TOak_10V)
NEMRIX_OAK_DRIVER(TOak_OptoIn)
NEMRIX_OAK_DRIVER(TOak_Acc)
#undef NEMRIX_OAK_DRIVER

// The digital module: its own step over the three ports and the port setup at run start.
class TOak_DIO : public THID_OAK {
    NEMRIX_CLASS(TOak_DIO, THID_OAK)

public:
    TOak_DIO();
    TOAK_DIOPort& Port(int letter) const { return static_cast<TOAK_DIOPort&>(*SubPorts[static_cast<std::size_t>(letter)]); }
    void MachEsJetzt() override;
    void SimStart() override;
};

void RegisterOakDrivers();

}  // namespace nemrix
