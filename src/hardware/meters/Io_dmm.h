#pragma once
// The multimeter drivers on a COM port: the user picks a device by name, the driver maps the name
// to a protocol type and creates that decoder; one port with a pin per channel plus "Error" [ERR]
// (the string variant adds "$Data" [$D] with the display text). The decoder opens the COM port on
// its own port object at run start; the serial base's shared port object stays closed.
//
// Error pin: 5.0 while the decoder has seen no data or its display text holds "O.L", else 0.0.
// "$Data": "Error" exactly when the error pin is 5.0, otherwise the display text.
//
// Record: the driver record, Integer type (ignored when read: the stored name decides), Integer
// COM number.
#include <memory>
#include <string>
#include <vector>

#include "hardware/framework/IO_srial.h"
#include "hardware/meters/Mm_srial.h"

namespace nemrix {

class TComboPropEditor;
class TPropScrollbox;

// The channel value of pin i (0-based) of a decoder's port: channel i + 1, the error pin after the
// channels; valid is the decoder's data seen (or, for USB meters, valid).
long double MeterPinValue(const TMeterReading& reading, int index);
// What the "$Data" pin carries.
std::string MeterPinText(const TMeterReading& reading);
// Rebuilds a port's pins from a decoder's channel names, the "Error" pin and, with text, "$Data".
void BuildMeterPins(TIOPort& port, const TMeterChannels& meter, bool text);

class TDMMInPort : public TSerialPort {
    NEMRIX_CLASS(TDMMInPort, TSerialPort)
public:
    TDMMInPort();
    // The driver's decoder (owned by the driver).
    TSerialMultimeter* Meter = nullptr;
    long double GetOutputValue(int index) override;
    // The current performance-counter reading.
    int64_t GetPinTime(int index) override;
    virtual void setKanalPins();
};

class TDMMStringPort : public TDMMInPort {
    NEMRIX_CLASS(TDMMStringPort, TDMMInPort)
public:
    std::string getStringInput(int index) override;
    void setKanalPins() override;
};

class TDMMInterface : public TSerialInterface {
    NEMRIX_CLASS(TDMMInterface, TSerialInterface)
public:
    static constexpr int kHelpContext = 36000;
    static constexpr int kDeviceRowWidth = 120;
    // Types from here on make a plain serial meter.
    static constexpr int kFirstPlainType = 35;

    TDMMInterface();
    ~TDMMInterface() override;

    uint8_t Type = 0;
    std::vector<std::string> SortedNames;  // made by the first property edit
    int SelectedIndex = 0;
    std::vector<std::string> DeviceNames;  // in table order
    std::unique_ptr<TSerialMultimeter> Meter;
    TComboPropEditor* DeviceRow = nullptr;  // while the property dialog is open

    // The type of the entry named exactly so; 0 when none is.
    virtual uint8_t DeviceType(const std::string& name);
    // The decoder of a protocol type (its port closed).
    virtual std::unique_ptr<TSerialMultimeter> CreateMeter(int type);
    virtual void ListDevices(std::vector<std::string>& names);
    // Whether a name the device list lacks (a project's device of another version) names a device:
    // the device row then shows it as itself and keeps it. Otherwise the row shows the first entry.
    virtual bool NamesADeviceOutsideTheList() const { return true; }
    // Stores the type and replaces the decoder; the pins follow.
    void SelectType(int type);
    TDMMInPort& ChannelPort() const;

    void ClearPins() override {}
    void UpdatePorts() override;
    void SimStart() override;
    void SimStop() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    void ApplyConfig() override;
    void getKonfigData() override;
    std::string Praefix() const override { return "DMM"; }
    std::string BiboName() const override;
    std::string Beschriftung() const override { return "DMM"; }

protected:
    // A new decoder for the current type on the channel port, pins rebuilt.
    void RenewMeter();
    // Replaces the sub-ports by the channel port with a type-0 decoder (name "M 3610 D").
    void InstallPort(std::unique_ptr<TDMMInPort> port);

private:
    int meterType_ = 0;  // the type the decoder was made for
};

// The device row of a meter driver over `names`, bound to `selected`, which it sets to the entry of
// `name`. A name the list lacks shows as an entry of its own, and stays while that entry is left as
// it is (`selected` then lies beyond the names), where `outsideShown`; else the first entry shows.
TComboPropEditor* AddMeterDeviceRow(TPropScrollbox& page, const std::string& caption, int& selected,
                                    const std::vector<std::string>& names, int width, const std::string& name,
                                    bool outsideShown);
// The entry of `name` in `names` for a meter's device row: its place, beyond the names where
// `outsideShown` and the names lack it, else 0.
int MeterDeviceIndex(const std::vector<std::string>& names, const std::string& name, bool outsideShown);

class TDMMStringInterface : public TDMMInterface {
    NEMRIX_CLASS(TDMMStringInterface, TDMMInterface)
public:
    TDMMStringInterface();
};

// The serial device table in table order: name and protocol type.
struct TMeterDevice {
    const char* name;
    uint8_t type;
};
const std::vector<TMeterDevice>& SerialMeterDevices();

// Registers the meter drivers and the laboratory instruments (balance, thermometer, supplies,
// counter) for streaming and the palette.
void RegisterMeterDrivers();

}  // namespace nemrix
