/*
 * Reads USB multimeters through a driver that pairs one channel port with an exchangeable decoder
 * object. The device name selects a type number, the number selects the decoder class, and the
 * decoder supplies both the port's pins and its readings. The driver owns the decoder while the
 * port keeps a plain pointer to it, so each exchange has to update both. The HID device handle is
 * copied into the decoder whenever the ports are updated. During a run the decoder's poll timer is
 * on.
 */
#include "hardware/meters/Io_HID_dmm.h"

#include <QIODevice>

#include <algorithm>

#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "hardware/meters/Io_dmm.h"
#include "hardware/meters/Mm_USBMeters.h"
#include "platform/Clock.h"

namespace nemrix {

// Names are lookup keys as well as list texts: DeviceType compares the whole string, so a
// respelled entry no longer matches a driver that carries the old name. Several names may share a
// number, such as VC920 and VC960 with 1.
const std::vector<std::pair<const char*, uint8_t>>& UsbMeterDevices() {
    static const std::vector<std::pair<const char*, uint8_t>> devices = {
        {"Multimeter M-3890D USB", 0},
        {"VC920 (@USB via Voltcraft 121598)", 1},
        {"VC960 (@USB via Voltcraft 121598)", 1},
        {"VC820 (@USB via Voltcraft 121598)", 2},
        {"VC840 (@USB via Voltcraft 121598)", 2},
        {"VC940 (@USB via Voltcraft 121598)", 1},
        {"VC1008", 3},
        {"UNI-T UT803", 4},
        {"VC830 (@USB via Voltcraft 120317)", 5},
        {"VC850 (@USB via Voltcraft 120317)", 6},
        {"VC870 (@USB via Voltcraft 120317)", 7},
        {"UNI-T UT803-V2", 8},
        {"UNI-T UT61E", 9},
    };
    return devices;
}

// ------------------------------------------------------------------------------------------ port

THIDDMMInPort::THIDDMMInPort() {
    Name = ByLanguage("DMM-Kan\xE4le", "DMM channels", "Canaux DMM");
    AddPin(ByLanguage("DMM-Kanal", "DMM channel", "Canal DMM"), "Kx", 0.0L, 5.0L, true);
    SetIsInput(true);
}

// Without a decoder, or for an index that is no pin, the value is 0.0.
long double THIDDMMInPort::GetOutputValue(int index) {
    if (Meter == nullptr || !IsPinIndex(index)) return 0.0L;
    return MeterPinValue(Meter->Reading(), index);
}

// The time is that of the query, not of the reading, and the pin index plays no part.
int64_t THIDDMMInPort::GetPinTime(int) { return platform::GetClock().PerformanceCounter(); }

void THIDDMMInPort::SetHandle(platform::HidHandle handle) {
    THIDPort::SetHandle(handle);
    // The decoder keeps its own copy of the handle, which has to follow the port's.
    if (Meter != nullptr) Meter->DeviceHandle = handle;
}

void THIDDMMInPort::BuildPins() {
    if (Meter != nullptr) BuildMeterPins(*this, *Meter, false);
}

// ------------------------------------------------------------------------------------------ driver

THID_DMM::THID_DMM() {
    SubPorts.push_back(std::make_unique<THIDDMMInPort>());
    ListDevices(DeviceNames);
    Meter = CreateMeter(0);
    ChannelPort().Meter = Meter.get();
    Name = "Multimeter M-3890D USB";
    ChannelPort().BuildPins();
    InputCount = 0;
    BuildPinTable();
    UpdatePorts();
    HelpContext = kHelpContext;
}

// Polling stops and the port lets go of its pointer before the decoder is freed, so neither can
// reach a deleted object.
THID_DMM::~THID_DMM() {
    if (Meter) Meter->PollTimer().SetEnabled(false);
    ChannelPort().Meter = nullptr;
    Meter.reset();
}

THIDDMMInPort& THID_DMM::ChannelPort() const { return static_cast<THIDDMMInPort&>(*SubPorts.at(0)); }

std::string THID_DMM::BiboName() const {
    return ByLanguage("Multimeter\r(USB)", "Multimeter\r(USB)", "Multim\xE8tre\r(USB)");
}

void THID_DMM::ListDevices(std::vector<std::string>& names) {
    names.clear();
    for (const auto& [name, type] : UsbMeterDevices()) names.push_back(name);
}

uint8_t THID_DMM::DeviceType(const std::string& name) {
    for (const auto& [known, type] : UsbMeterDevices()) {
        if (name == known) return type;
    }
    // An unknown name counts as type 0, which CreateMeter turns into TMetexHID.
    return 0;
}

// Never returns null: type 0 and numbers without a case get TMetexHID. Types 5 and 6 share one
// decoder class.
std::unique_ptr<THIDMultimeter> THID_DMM::CreateMeter(int type) {
    switch (type) {
        case 1: return std::make_unique<TVC9x0USB>();
        case 2: return std::make_unique<TVC8x0USB>();
        case 3: return std::make_unique<TVC1008>();
        case 4: return std::make_unique<TUT803USB>();
        case 5:
        case 6: return std::make_unique<TVC850USB>();
        case 7: return std::make_unique<TVC870USB>();
        case 8: return std::make_unique<TUT803USBII>();
        case 9: return std::make_unique<TUT61EUSB>();
        default: return std::make_unique<TMetexHID>();
    }
}

// The port's pointer is cleared before the old decoder goes and set again once the new one exists.
// Pins and pin table are then rebuilt, since they depend on the decoder. UpdatePorts comes last
// and gives the new decoder the device handle. Polling goes on at once if a run is active. The old
// decoder's reading is lost.
void THID_DMM::SelectType(int type) {
    Type = static_cast<uint8_t>(type);
    ChannelPort().Meter = nullptr;
    Meter.reset();
    Meter = CreateMeter(type);
    Meter->PollTimer().SetEnabled(Running);
    ChannelPort().Meter = Meter.get();
    ChannelPort().BuildPins();
    BuildPinTable();
    UpdatePorts();
}

void THID_DMM::UpdatePorts() {
    THIDInterface::UpdatePorts();
    // Read after the base class has updated the ports, so that the decoder gets the current
    // handle.
    if (Meter) Meter->DeviceHandle = DeviceHandle();
}

// UpdatePorts comes first so that the decoder has its handle before InitDevice and SendRequest use
// it. The reading is marked invalid until data arrives. Input that came in during the wait is
// flushed before the timer starts, so polling begins with fresh reports.
void THID_DMM::SimStart() {
    THIDInterface::SimStart();
    UpdatePorts();
    Meter->ZeroValues();
    Meter->InitDevice();
    Meter->SetValid(false);
    Meter->SendRequest();
    platform::GetClock().SleepMs(kStartWaitMs);
    if (DeviceHandle() != platform::kNoHidHandle) platform::Hid().FlushInput(DeviceHandle());
    Meter->PollTimer().SetEnabled(true);
}

void THID_DMM::SimStop() {
    // Polling ends before the base class stops the device; the later UpdatePorts refreshes the
    // decoder's copy of the handle.
    Meter->PollTimer().SetEnabled(false);
    THIDInterface::SimStop();
    UpdatePorts();
}

void THID_DMM::writeToStream(QIODevice* stream, TWriter& writer) { WriteRecordWithIds(stream, writer); }

void THID_DMM::readFromStream(QIODevice* stream, TReader& reader) {
    ReadRecordWithIds(stream, reader);
    // The decoder follows from the name, so the record must be read first.
    SelectType(DeviceType(Name));
}

// The name changes only under the conditions in which getKonfigData offers the device row. An
// index outside DeviceNames leaves it alone, which keeps a name the list lacks. Going from VC920
// to VC960 changes the name but not the type, so the decoder stays.
void THID_DMM::ApplyConfig() {
    TakeDeviceRow(DriverIndex);
    if (!EditedInRuntimeMode && !EditedWhileRunning && SelectedIndex >= 0 &&
        SelectedIndex < static_cast<int>(DeviceNames.size())) {
        Name = DeviceNames[std::size_t(SelectedIndex)];
    }
    // Only another device makes another decoder: the one at work keeps its reading.
    if (DeviceType(Name) != Type) SelectType(DeviceType(Name));
    TIOInterface::ApplyConfig();
}

void THID_DMM::getKonfigData() {
    TIOInterface::getKonfigData();
    EnumerateDevices(0, 0);
    // The name list is filled once and then kept, whereas the attached devices are listed anew on
    // each call.
    if (NamesCopy.empty()) NamesCopy = DeviceNames;
    PresentDevices.clear();
    for (const TDeviceInfo& device : Devices) PresentDevices.push_back(device.DisplayName);
    if (PropertyDialog) {
        PropertyDialog->Caption = "DMM (USB)";
        PropertyDialog->PinBtnVisible = false;
    }
    ShowPortsInPinEditor();
    // A device name the list lacks shows as itself and stays.
    SelectedIndex = MeterDeviceIndex(NamesCopy, Name, true);
    // The meter model can be chosen only outside runtime mode and while no run is on; the row for
    // the attached HID device is added in either case.
    if (!EditedInRuntimeMode && !EditedWhileRunning) {
        AddMeterDeviceRow(ConfigPage(), Translate("Ger\xE4t"), SelectedIndex, NamesCopy, kRowWidth, Name, true);
    }
    AddDeviceRow(Translate("Treiber") + " [HID]", DriverIndex, PresentDevices, kRowWidth);
}

}  // namespace nemrix
