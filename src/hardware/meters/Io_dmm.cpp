/*
 * Connects serial multimeters to the circuit: a device name selects a type number, the type
 * selects a decoder object, and the decoder's latest reading feeds the pins. The driver owns the
 * decoder and the port only borrows a pointer to it, so each exchange of decoders has to update
 * that pointer and rebuild the pins. RenewMeter does this for a new type, whether it comes from
 * the property page, a stored record or SelectType. The decoder uses its own COM port, which
 * UpdatePorts opens during a run and SimStop closes. The helpers for pin values, pin layout and
 * the device row are free functions that take what they need as parameters.
 */
#include "hardware/meters/Io_dmm.h"

#include <QIODevice>

#include <algorithm>

#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "hardware/meters/Io_Digi35.h"
#include "hardware/meters/Io_HID_dmm.h"
#include "hardware/meters/Io_MXG9810A.h"
#include "hardware/meters/Io_Motech.h"
#include "hardware/meters/Io_P500.h"
#include "hardware/meters/Io_Sartorius.h"
#include "hardware/meters/Mm_CodedDigit.h"
#include "hardware/meters/Mm_Metex.h"
#include "hardware/meters/Mm_Sartorius.h"
#include "hardware/meters/Mm_Segment.h"
#include "hardware/meters/Mm_Sensors.h"
#include "hardware/meters/Mm_TextMeters.h"
#include "platform/Clock.h"

namespace nemrix {

namespace {

std::string PortName() { return ByLanguage("DMM-Kan\xE4le", "DMM channels", "Canaux DMM"); }

}  // namespace

const std::vector<TMeterDevice>& SerialMeterDevices() {
    // Names are the lookup keys and are stored with the circuit, so changing one makes older
    // records fall back to type 0. Several names may share a type, and the order here is that of
    // DeviceNames.
    static const std::vector<TMeterDevice> devices = {
        {"M 3610 D", 0},   {"M 3640 D", 0},     {"M 3650 D", 0},     {"M 3830", 0},       {"M 3850", 0},
        {"M 4650 CR", 0},  {"MS 9150", 0},      {"MS 9160", 0},      {"Protek 506", 2},   {"M 3860 M", 1},
        {"M 4660", 1},     {"GDM 703", 3},      {"GDM 705", 3},      {"ME-22", 4},        {"ME-32", 5},
        {"VC 350 (alt)", 6}, {"VC 630", 7},     {"VC 650", 7},       {"VC 670", 7},       {"VC 350 (neu)", 8},
        {"MXD 4660A", 1},  {"M 3850 M", 1},     {"ME-42", 11},       {"VC 635", 13},      {"VC 655", 13},
        {"VC 675", 13},    {"GDM 704", 3},      {"VC 820", 14},      {"VC 840", 14},      {"VC 608", 15},
        {"DMM 750", 19},   {"DT 4000 ZC", 20},  {"MAS-345", 11},     {"DVM 345 DI", 11},  {"UT60E", 14},
        {"VC 920", 21},    {"VC 960", 21},      {"LX 1108", 22},     {"MS-1280", 23},     {"VC 940", 21},
        {"VA18B", 24},     {"Benning MM10", 26}, {"UT803", 27},      {"UT70D", 28},       {"UT70B", 29},
        {"VC 870", 30},    {"VC 850", 31},      {"VC 830", 31},      {"UT803-V2", 32},    {"UT61E", 33},
    };
    return devices;
}

// ------------------------------------------------------------------------------------------ pins

long double MeterPinValue(const TMeterReading& reading, int index) {
    // The pin behind the last channel is the error pin. With two values, indexes 0 and 1 are
    // readings, 2 is the error level, and 3 (the text pin, if there is one) gives 0.0.
    const int channels = static_cast<int>(reading.Values.size());
    if (index >= 0 && index < channels) return reading.Values[std::size_t(index)];
    if (index == channels) {
        // Bytes seen before the decoder's first frame are no reading yet: its values are no meter's.
        const bool error =
            !reading.DataSeen || !reading.Decoded || reading.DisplayText.find("O.L") != std::string::npos;
        return error ? 5.0L : 0.0L;
    }
    return 0.0L;
}

std::string MeterPinText(const TMeterReading& reading) {
    // Derived from the error pin's own value, so the text reads "Error" exactly when that pin is
    // high.
    return MeterPinValue(reading, static_cast<int>(reading.Values.size())) == 5.0L ? std::string("Error")
                                                                                   : reading.DisplayText;
}

void BuildMeterPins(TIOPort& port, const TMeterChannels& meter, bool text) {
    // The pins of the meter's layout; those the port had already keep what the user gave them.
    const int channels = meter.KanalAnz();
    // One pin per channel plus the error pin, and one more for the text variant: a meter with two
    // channels has three pins, or four with "$Data". MeterPinValue relies on the error pin
    // standing right behind the channels.
    port.RebuildPins(channels + (text ? 2 : 1), [&](int i) {
        if (i < channels) {
            port.AddPin(meter.Names[std::size_t(i)], meter.ShortNames[std::size_t(i)], 0.0L, 5.0L, true);
        } else if (i == channels) {
            port.AddPin("Error", "ERR", 0.0L, 5.0L, true);
        } else {
            port.AddPin("$Data", "$D", 0.0L, 5.0L, false);
        }
    });
    port.SetIsInput(true);
}

TDMMInPort::TDMMInPort() {
    Name = PortName();
    // Stands in until setKanalPins builds the layout of a real decoder.
    AddPin(ByLanguage("DMM-Kanal", "DMM channel", "Canal DMM"), "Kx", 0.0L, 5.0L, true);
    SetIsInput(true);
}

long double TDMMInPort::GetOutputValue(int index) {
    // The pointer is null while RenewMeter exchanges the decoder, so a read then gives 0.0.
    if (Meter == nullptr || !IsPinIndex(index)) return 0.0L;
    return MeterPinValue(Meter->Reading(), index);
}

// The time is that of the query, not of the meter's last frame, so an unchanged reading also
// carries a current stamp.
int64_t TDMMInPort::GetPinTime(int) { return platform::GetClock().PerformanceCounter(); }

void TDMMInPort::setKanalPins() {
    if (Meter != nullptr) BuildMeterPins(*this, *Meter, false);
}

std::string TDMMStringPort::getStringInput(int) {
    return Meter == nullptr ? std::string("Error") : MeterPinText(Meter->Reading());
}

void TDMMStringPort::setKanalPins() {
    if (Meter != nullptr) BuildMeterPins(*this, *Meter, true);
}

// ------------------------------------------------------------------------------------------ driver

TDMMInterface::TDMMInterface() {
    ListDevices(DeviceNames);
    // Virtual calls made from here reach this class's own versions even when a derived driver is
    // being built; a derived class therefore has to apply its own list, type or port in its
    // constructor.
    InstallPort(std::make_unique<TDMMInPort>());
}

void TDMMInterface::InstallPort(std::unique_ptr<TDMMInPort> port) {
    // Reception ends and the old decoder is destroyed before its port is freed, since the driver
    // may already have both from an earlier call.
    if (Meter) Meter->StopReception();
    Meter.reset();
    FreePorts();
    // Must be the first port after FreePorts, because ChannelPort casts SubPorts.at(0) to
    // TDMMInPort without a check.
    SubPorts.push_back(std::move(port));
    Meter = CreateMeter(0);
    // Remembers which type the present decoder was made for; ApplyConfig compares it with Type to
    // decide whether a new one is needed.
    meterType_ = 0;
    ChannelPort().Meter = Meter.get();
    Name = "M 3610 D";
    ChannelPort().setKanalPins();
    InputCount = 0;
    BuildPinTable();
    UpdatePorts();
    HelpContext = kHelpContext;
}

TDMMInterface::~TDMMInterface() {
    if (Meter) {
        Meter->StopReception();
        // The port outlives this body, so its borrowed pointer is cleared before the decoder goes.
        ChannelPort().Meter = nullptr;
    }
    Meter.reset();
}

TDMMInPort& TDMMInterface::ChannelPort() const { return static_cast<TDMMInPort&>(*SubPorts.at(0)); }

std::string TDMMInterface::BiboName() const {
    return ByLanguage("Multimeter\r(COM)", "Multimeter\r(COM)", "Multim\xE8tre\r(COM)");
}

void TDMMInterface::ListDevices(std::vector<std::string>& names) {
    names.clear();
    for (const TMeterDevice& device : SerialMeterDevices()) names.push_back(device.name);
}

uint8_t TDMMInterface::DeviceType(const std::string& name) {
    for (const TMeterDevice& device : SerialMeterDevices()) {
        if (name == device.name) return device.type;
    }
    // An unknown name is treated as type 0, the same type as the default device "M 3610 D".
    return 0;
}

// Maps a type to its decoder class. Related types share a class and pass their number on to it, so
// the class can tell them apart. Some types, such as 12 for the balance, have no entry in the
// serial device table and are reached through SelectType or an overridden DeviceType.
std::unique_ptr<TSerialMultimeter> TDMMInterface::CreateMeter(int type) {
    switch (type) {
        case 0:
        case 1: return std::make_unique<TMetex>(type);
        case 2: return std::make_unique<TPR506>(type);
        case 3:
        case 19: return std::make_unique<TGDM70x>(type);
        case 4:
        case 5:
        case 11: return std::make_unique<TME32>(type);
        case 6:
        case 8: return std::make_unique<TVC350>(type);
        case 7: return std::make_unique<TVC6x0>(type);
        case 9: return std::make_unique<TAnemometer8903>(type);
        case 10: return std::make_unique<THygrometer8711>(type);
        case 12: return std::make_unique<TSartoriusWaage>(type);
        case 13: return std::make_unique<TVC6x5>(type);
        case 14: return std::make_unique<TVC8x0>(type);
        case 15: return std::make_unique<THC608>(type);
        case 16:
        case 18: return std::make_unique<TThermometer8851>(type);
        case 17: return std::make_unique<TManometer82xxx>(type);
        case 20: return std::make_unique<TDT_4000ZC>(type);
        case 21: return std::make_unique<TVC9x0>(type);
        case 22: return std::make_unique<TLX1108>(type);
        case 23: return std::make_unique<TMetexMS1280>(type);
        case 24: return std::make_unique<TVA18B>(type);
        case 25: return std::make_unique<TDPM8xx>(type);
        case 26: return std::make_unique<TBenningMM10>(type);
        case 27: return std::make_unique<TUT803>(type);
        case 28: return std::make_unique<TUT70D>(type);
        case 29: return std::make_unique<TUT70B>(type);
        case 30: return std::make_unique<TVC870>(type);
        case 31: return std::make_unique<TVC850>(type);
        case 32: return std::make_unique<TUT803II>(type);
        case 33: return std::make_unique<TUT61E>(type);
        case 34: return std::make_unique<TManometer910>(type);
        // A number without a class of its own still gives an object, so Meter is never left null
        // by this call.
        default: return std::make_unique<TSerialMultimeter>();
    }
}

// Replaces the decoder by one for the current Type. The old one is silenced and gives up its COM
// port first, so that the new one can open the same port.
void TDMMInterface::RenewMeter() {
    if (Meter) {
        Meter->StopReception();
        Meter->SetComPort(0);
    }
    // Cleared before the decoder is destroyed, so the port at no time points to a dead object.
    ChannelPort().Meter = nullptr;
    Meter.reset();
    Meter = CreateMeter(Type);
    meterType_ = Type;
    ChannelPort().Meter = Meter.get();
    ChannelPort().setKanalPins();
    // The new decoder may have another number of channels, so the driver's pin table has to follow
    // the port's pins.
    BuildPinTable();
    if (Running) {
        Meter->WatchdogTimer().SetEnabled(true);
        // Opens the COM port on the new decoder, which has not been given one yet; outside a run
        // this is left to SimStart.
        UpdatePorts();
    } else {
        Meter->WatchdogTimer().SetEnabled(false);  // nothing to watch between runs
    }
}

// Sets the type without touching Name, for drivers whose decoder does not depend on the device
// name.
void TDMMInterface::SelectType(int type) {
    Type = static_cast<uint8_t>(type);
    RenewMeter();
}

void TDMMInterface::UpdatePorts() {
    TSerialInterface::UpdatePorts();
    // The decoder's own port carries the traffic, during a run only; the port it works on already
    // goes on as it is (opened again, it would lose what the meter is sending).
    if (Meter && Running && Meter->PortNumber() != comNumber_) {
        try {
            Meter->SetComPort(comNumber_);
        } catch (const std::exception&) {
            // A port that refuses its settings: the meter stays silent and its error pin says so.
            Meter->SetComPort(0);
        }
    }
}

void TDMMInterface::SimStart() {
    Meter->WatchdogTimer().SetEnabled(true);
    TIOInterface::SimStart();  // not the serial base's: its shared port object stays closed
    // Comes after the base start because UpdatePorts opens the decoder's port only while Running
    // is set.
    UpdatePorts();
}

void TDMMInterface::SimStop() {
    TIOInterface::SimStop();
    Meter->WatchdogTimer().SetEnabled(false);
    // Both timers are stopped before the port is given up, so neither fires for a decoder without
    // a port.
    Meter->FrameTimerObject().SetEnabled(false);
    Meter->SetComPort(0);
}

void TDMMInterface::writeToStream(QIODevice* stream, TWriter& writer) {
    TIOInterface::writeToStream(stream, writer);
    // Type and COM number follow the base record in this order, and readFromStream has to take
    // them in the same order.
    writer.WriteInteger(Type);
    writer.WriteInteger(comNumber_);
}

void TDMMInterface::readFromStream(QIODevice* stream, TReader& reader) {
    TIOInterface::readFromStream(stream, reader);
    Type = DeviceType(Name);
    (void)reader.ReadInteger();  // the stored type: the name decides
    // The decoder is made between the two integers, so it exists with its final type before the
    // COM number is applied.
    RenewMeter();
    SetComPort(reader.ReadInteger());
    UpdatePorts();
}

void TDMMInterface::ApplyConfig() {
    DeviceRow = nullptr;
    TSerialInterface::ApplyConfig();
    // The index may equal the size of the list, which stands for a stored device outside it. With
    // the 50 names of the table, 0 to 49 choose a device, while 50 fails this test and leaves Name
    // and Type as they were.
    if (!EditedInRuntimeMode && !EditedWhileRunning && SelectedIndex >= 0 &&
        SelectedIndex < static_cast<int>(SortedNames.size())) {
        Name = SortedNames[std::size_t(SelectedIndex)];
        Type = DeviceType(Name);
    }
    // Only another device makes another decoder: the one at work keeps its reading, and a port
    // chosen anew is where it goes on.
    if (Type != meterType_) {
        // The comparison is by type, not by name: going from "VC 820" to "VC 840" (both 14)
        // changes only the name and keeps the decoder, whereas "VC 870" (30) needs a new one.
        RenewMeter();
    } else {
        UpdatePorts();
    }
}

void TDMMInterface::getKonfigData() {
    if (SortedNames.empty()) {
        // A sorted copy is made once, for display. SelectedIndex counts in this copy, not in
        // DeviceNames, which keeps the table order.
        SortedNames = DeviceNames;
        std::sort(SortedNames.begin(), SortedNames.end());
    }
    SelectedIndex = MeterDeviceIndex(SortedNames, Name, NamesADeviceOutsideTheList());
    // Stays null when the row is not offered, that is, in runtime mode or while the circuit runs,
    // where the device cannot be changed.
    DeviceRow = nullptr;
    if (!EditedInRuntimeMode && !EditedWhileRunning) {
        DeviceRow = AddMeterDeviceRow(ConfigPage(), Translate("Ger\xE4t"), SelectedIndex, SortedNames, kDeviceRowWidth,
                                      Name, NamesADeviceOutsideTheList());
    }
    TSerialInterface::getKonfigData();  // the COM row; the pin editor gets the port
    // The caption is set after the base call, and only if there is a dialog.
    if (PropertyDialog) {
        PropertyDialog->Caption = "DMM (COM)";
        PropertyDialog->PinBtnVisible = false;
    }
}

int MeterDeviceIndex(const std::vector<std::string>& names, const std::string& name, bool outsideShown) {
    const auto found = std::find(names.begin(), names.end(), name);
    if (found != names.end()) return static_cast<int>(found - names.begin());
    // For an unlisted name the result is one past the last index, the place of the extra entry, or
    // the first device if the driver shows no such entry.
    return outsideShown ? static_cast<int>(names.size()) : 0;
}

TComboPropEditor* AddMeterDeviceRow(TPropScrollbox& page, const std::string& caption, int& selected,
                                    const std::vector<std::string>& names, int width, const std::string& name,
                                    bool outsideShown) {
    // Computed before the row is created, so the row opens on the stored device.
    selected = MeterDeviceIndex(names, name, outsideShown);
    TComboPropEditor* row = page.AddComboRow(caption, selected, names, width);
    // The stored device by its name (a name that is empty shows as the row's own entry for it).
    if (row != nullptr && row->HasOutsideEntry() && !name.empty()) row->SetOutsideEntry(selected, name);
    return row;
}

// The base constructor has already installed a plain channel port; InstallPort frees it and its
// decoder and builds both anew around the port with the text pin.
TDMMStringInterface::TDMMStringInterface() { InstallPort(std::make_unique<TDMMStringPort>()); }

// Makes the meter drivers known to the class registry; a further driver class of this group needs
// its own line here.
void RegisterMeterDrivers() {
    RegisterClass<TDMMInterface>();
    RegisterClass<TDMMStringInterface>();
    RegisterClass<THID_DMM>();
    RegisterClass<TSartoriusInterface>();
    RegisterClass<TP500>();
    RegisterClass<TMotech_LPS305>();
    RegisterClass<TVoltcraft_Digi35CPU>();
    RegisterClass<TVoltcraft_MXG9810A>();
}

}  // namespace nemrix
