#pragma once
// Small USB-serial boxes that take one-character commands, one channel served per step:
//
// TDLP_IO8 (115200 8N1): eight lines, each an analog input (× 5 / 1023 V), a digital input or
// output, or a 1-wire temperature input (DS1820, DS18S20: ÷ 2; DS18B20: ÷ 16; in °C, °F or °K).
// Per pin: the mode in DirectionSelectable (0 analog, 1 digital, 2 temperature), the sensor in
// Options[1], the unit in Options[2], "disabled" in Options[3] (1). A read goes out in one step
// and its reply is taken in a later one; a read that is never answered keeps the box on that
// channel until the next run start (the step never waits). Run start sends "\" (the box's
// binary-reply mode) and gives temperature pins a median filter of three readings. The pin dialog
// ("Modus", "Richtung", "Sensor", "Einheit", "Kanal deaktivieren") is the pin editor's settings
// hook.
//
// TDLP_IOR4 (9600 8N1): four relays, "1".."4" on, "Q", "W", "E", "R" off.
//
// TVolqurRelais (9600 8N1): the maker's USB relay card with eight relays, one byte per command:
// the relay number, plus 0x80 to switch it on. It waits 10 ms in every step.
//
// Outputs are sent when their level changed; the levels sent live in the pins' scratch state and
// survive runs. Record of all three: the driver record, then the COM number (Integer).
#include <algorithm>
#include <string>
#include <vector>

#include "hardware/framework/IO_srial.h"

namespace nemrix {

class TPropDialog;

// The command characters of channel c (0..7).
char DLPAnalogCommand(int channel);
char DLPDigitalCommand(int channel);
char DLPTemperatureCommand(int channel);
char DLPOutputCommand(int channel, bool high);
char DLPRelayCommand(int relay, bool on);  // DLP-IOR4, relay 0..3

// The reading of a reply: analog and temperature take two bytes, digital one.
long double DLPAnalogValue(uint8_t b0, uint8_t b1);
long double DLPTemperature(uint8_t b0, uint8_t b1, int sensor, int unit);

class TDLP_IO8Port : public TSerialPort {
    NEMRIX_CLASS(TDLP_IO8Port, TSerialPort)
public:
    enum : int { kAnalog = 0, kDigital = 1, kTemperature = 2 };
    enum : int { kSensorOption = 1, kUnitOption = 2, kDisabledOption = 3 };
    static constexpr int kChannels = 8;

    // A box that has not answered a read for this long is named once per run in the status line
    // (the port goes on waiting for it).
    static constexpr uint32_t kSilentMs = 1000;

    TDLP_IO8Port();
    int Channel = 0;
    bool Awaiting = false;
    uint32_t AwaitingSince = 0;  // tick count of the read command awaited
    bool SilenceReported = false;

    static int Mode(const TPin& pin) { return pin.DirectionSelectable; }
    static bool Disabled(const TPin& pin) { return pin.Options[kDisabledOption] == 1; }

    void SimStart() override;
    void MachEsJetzt() override;

private:
    void NextChannel() { Channel = Channel + 1 >= std::min<int>(kChannels, static_cast<int>(Pins.size())) ? 0 : Channel + 1; }
};

class TDLP_IO8 : public TSerialInterface {
    NEMRIX_CLASS(TDLP_IO8, TSerialInterface)
public:
    static constexpr int kRowWidth = 150;

    TDLP_IO8();
    TDLP_IO8Port& Lines() const { return static_cast<TDLP_IO8Port&>(*SubPorts[0]); }

    // The pin dialog of a line; true when confirmed.
    bool EditPin(TPin& pin);

    void InitComPort(TCate& comm) override;
    void getKonfigData() override;
    void ApplyConfig() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    std::string Praefix() const override { return "DLPIO8-"; }
    std::string BiboName() const override { return "DLP-IO8"; }
    std::string Beschriftung() const override { return "DLP-IO8"; }

private:
    void InstallPinHandler();
};

class TDLP_IOR4Port : public TSerialPort {
    NEMRIX_CLASS(TDLP_IOR4Port, TSerialPort)
public:
    TDLP_IOR4Port();
    int Relay = 0;
    void SimStart() override;
    void MachEsJetzt() override;
};

class TDLP_IOR4 : public TSerialInterface {
    NEMRIX_CLASS(TDLP_IOR4, TSerialInterface)
public:
    TDLP_IOR4();
    TDLP_IOR4Port& Relays() const { return static_cast<TDLP_IOR4Port&>(*SubPorts[0]); }
    void InitComPort(TCate& comm) override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    std::string Praefix() const override { return "IOR4-"; }
    std::string BiboName() const override { return "DLP-IOR4"; }
    std::string Beschriftung() const override { return "DLP-IOR4"; }
};

class TVolqurRelaisOutPort : public TSerialPort {
    NEMRIX_CLASS(TVolqurRelaisOutPort, TSerialPort)
public:
    static constexpr double kStepWaitMs = 10.0;
    TVolqurRelaisOutPort();
    int Relay = 1;  // 1..8
    void MachEsJetzt() override;
};

class TVolqurRelais : public TSerialInterface {
    NEMRIX_CLASS(TVolqurRelais, TSerialInterface)
public:
    static constexpr int kHelpContext = 37000;
    TVolqurRelais();
    TVolqurRelaisOutPort& Relays() const { return static_cast<TVolqurRelaisOutPort&>(*SubPorts[0]); }
    void InitComPort(TCate& comm) override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    std::string Praefix() const override { return "Brondel-"; }
    std::string BiboName() const override;
    std::string Beschriftung() const override;
};

void RegisterDLPDrivers();

}  // namespace nemrix
