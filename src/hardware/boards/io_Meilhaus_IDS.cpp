/*
 * Connects one subdevice of a Meilhaus board to the simulation, and fills the property dialog in
 * which the user picks that subdevice. Configure asks the library for bus, type and capabilities
 * of the stored subdevice and sets up its channels; MachEsJetzt works from those answers, so a
 * Configure pass has to come before the steps. In the dialog a new device empties the port, a new
 * subdevice rebuilds its pins, and the capability bits decide which rows show. The row pointers
 * count while the dialog is open; once they are null the code falls back to the stored fields. The
 * device and subdevice lists are shared by all instances and refilled when a dialog opens.
 */
#include "hardware/boards/io_Meilhaus_IDS.h"

#include <QBuffer>
#include <QString>
#include <algorithm>
#include <cstring>
#include <memory>

#include "core/model/Props.h"
#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "hardware/framework/Pin_edit.h"
#include "platform/VendorLibrary.h"

namespace nemrix {

using namespace meids;

namespace {

constexpr int kRowWidth = 300;
constexpr int kPinRowWidth = 200;
constexpr long double kDefaultMax = 5.0L;

// A count a library reported, kept within 0 .. kMaxCount.
int32_t Bounded(int32_t count) { return std::clamp<int32_t>(count, 0, TIDSInterface::kMaxCount); }

// The type names of the subdevice list and the port caption; empty for a type the driver does not
// know.
std::string TypeName(int32_t type) {
    switch (type) {
        case kTypeAO: return "DAC OUT";
        case kTypeAI: return "ADC IN";
        case kTypeDIO: return "DIGITAL I/O";
        case kTypeDO: return "DIGITAL OUT";
        case kTypeDI: return "DIGITAL IN";
        case kTypeCounter: return "COUNTER";
        case kTypeIrq: return "IRQ";
        default: return {};
    }
}

// The choice lists every instance shares, made on first use.
const std::vector<std::string>& Directions() {
    // The position in the list is the value kept in Dir and in a pin's Direction: 0 input, 1
    // output. Reordering the texts would turn the meaning of stored records round.
    static const std::vector<std::string> list = {"INPUT", "OUTPUT"};
    return list;
}

const std::vector<std::string>& DriverModes() {
    // The row index becomes DriverMode, which DriverModeCode translates to the library's code, so
    // both must keep the same order.
    static const std::vector<std::string> list = {"SINK", "SOURCE", "HIGH IMPEDANCE"};
    return list;
}

const std::vector<std::string>& CounterModes() {
    // Configure adds the row index to kCounterMode0, so the texts must stay in the order of the
    // mode numbers: row 3 selects kCounterMode0 + 3.
    static const std::vector<std::string> list = {
        "MODE 0: INTERRUPT ON TERMINAL COUNT", "MODE 1: HARDWARE RETRIGGERABLE ONE-SHOT",
        "MODE 2: RATE GENERATOR",             "MODE 3: SQUARE WAVE MODE",
        "MODE 4: SOFTWARE TRIGGERED STROBE",  "MODE 5: HARDWARE TRIGGERED STROBE"};
    return list;
}

const std::vector<std::string>& ClockSources() {
    // These are the texts the clock row starts with. For an 8254 counter AdjustRows replaces them
    // with the choices the capability bits offer.
    static const std::vector<std::string> list = {"EXTERNAL", "INTERNAL 1MHZ", "INTERNAL 10MHZ",
                                                  "INTERNAL PREVIOUS"};
    return list;
}

std::vector<std::string>& DeviceList() {
    // Row 0 is "NONE", so row n stands for library device n - 1. The dialog's device index and the
    // stored DeviceNumber therefore use the same numbering.
    static std::vector<std::string> list;
    return list;
}

std::vector<std::string>& SubdeviceList() {
    // The position is the library's subdevice index. AdjustRows compares the chosen index with the
    // size of this list, so the list must be filled for the current device before AdjustRows runs.
    static std::vector<std::string> list;
    return list;
}

std::string NotSupportedText() {
    // The escapes are single Windows-1252 bytes, not UTF-8. The first one ends before the T
    // because T is no hexadecimal digit.
    return ByLanguage("NICHT UNTERST\xDCTZT", "NOT SUPPORTED", "NON SUPPORT\xC9");
}

std::string UnknownText() { return ByLanguage("UNBEKANNT", "UNKNOWN", "INCONNU"); }

// The driver-mode codes of "SINK", "SOURCE", "HIGH IMPEDANCE".
int32_t DriverModeCode(int32_t mode) {
    switch (mode) {
        case 1: return kDriveSource;
        case 2: return kDriveHighImpedance;
        // A value outside 0 .. 2, as a stored record may hold, ends up as sink.
        default: return kDriveSink;
    }
}

// The type, subtype and capability bits of a subdevice; 0 where the library answers nothing.
struct TSubdeviceInfo {
    int32_t type = 0;
    int32_t subtype = 0;
    int32_t caps = 0;
};

TSubdeviceInfo QuerySubdevice(int32_t device, int32_t subdevice) {
    TSubdeviceInfo info;
    meQuerySubdeviceType(device, subdevice, &info.type, &info.subtype);
    meQuerySubdeviceCaps(device, subdevice, &info.caps);
    return info;
}

}  // namespace

int IDSDirectionGroup(int32_t caps) {
    // The tests run from the finest group to the coarsest, so a subdevice reporting both bit and
    // byte direction gives 1. Callers divide a pin number by the result: with 8, pin 13 belongs to
    // group 13 / 8 = 1. They must check for 0 before they divide.
    if (caps & kCapsDirBit) return 1;
    if (caps & kCapsDirByte) return 8;
    if (caps & kCapsDirWord) return 16;
    if (caps & kCapsDirDWord) return 32;
    return 0;
}

std::vector<TIDSClockChoice> IDSClockChoices(int32_t caps) {
    // A row's position depends on which bits are set, so the code travels with the text. With only
    // the external and 10 MHz bits set, row 1 is kClock10MHz, although ClockSources has that clock
    // in row 2.
    std::vector<TIDSClockChoice> choices;
    if (caps & kCapsClockExternal) choices.push_back({"EXTERNAL", kClockExternal});
    if (caps & kCapsClock1MHz) choices.push_back({"INTERNAL 1MHz", kClock1MHz});
    if (caps & kCapsClock10MHz) choices.push_back({"INTERNAL 10MHz", kClock10MHz});
    if (caps & kCapsClockPrevious) choices.push_back({"PREVIOUS", kClockPrevious});
    return choices;
}

std::string IDSRangeText(int32_t unit, double minimum, double maximum) {
    // A unit that is neither volt nor ampere gets a blank, so the text keeps its width.
    const char* letter = unit == kUnitVolt ? "V" : unit == kUnitAmpere ? "A" : " ";
    // Point as separator whatever the locale; Qt formats independently of it.
    return QString::asprintf("%12.2f%s ... %.2f%s", minimum, letter, maximum, letter).toStdString();
}

// ===================================================================================== port

TIDSPort::TIDSPort() {
    Name = "Not defined";
    AddPin("Not defined", "nc", 0.0L, kDefaultMax, false);
    SetIsInput(true);
}

void TIDSPort::BuildPins(int channels) {
    // The old pins are freed here, so references to them must not be used after this call.
    ClearPinList();
    auto add = [this](const std::string& description, const std::string& label, bool editable, bool digital) {
        TPin& pin = AddPin(description, label, 0.0L, kDefaultMax, editable);
        // This flag is what IsDigitalBit tests later, so it decides whether a step treats the pin
        // as a bit or as a scaled value.
        pin.DirectionSelectable = digital ? 1 : 0;
        return &pin;
    };
    const auto each = [&](const std::string& description, const std::string& label, bool editable, bool digital) {
        // Numbering starts at 0 and matches the library's channel: two analog outputs become AO0
        // and AO1. With no channels no pin is added.
        for (int n = 0; n < channels; ++n) {
            add(description + std::to_string(n), label + std::to_string(n), editable, digital);
        }
    };
    switch (SubdeviceType) {
        case kTypeAO:
            each("ANALOG OUT ", "AO", true, false);
            SetIsInput(false);
            break;
        case kTypeAI:
            each("ANALOG IN ", "AI", true, false);
            SetIsInput(true);
            break;
        case kTypeDIO:
            each("DIO ", "D", false, true);
            SetIsInput(true);
            break;
        case kTypeDO:
            each("DIGITAL OUT ", "DO", false, true);
            SetIsInput(false);
            break;
        case kTypeDI:
            each("DIGITAL IN ", "DI", false, true);
            SetIsInput(true);
            break;
        case kTypeCounter:
            // StepCounter takes these four pins by position, so their order is fixed: write, read,
            // load, reset. Their directions are set one by one because the counter mixes inputs
            // and outputs.
            add("COUNT (write)", "CW", false, false)->Direction = 1;
            add("COUNT (read)", "CR", false, false)->Direction = 0;
            add("/LOAD", "|LD", false, true)->Direction = 1;
            add("/RESET", "|RST", false, true)->Direction = 1;
            break;
        default:
            each(NotSupportedText(), "nc", false, false);
            SetIsInput(true);
            break;
    }
    if (channels > 0) Name += "; CHANNELS: " + std::to_string(channels);
}

// ===================================================================================== driver

TIDSInterface::TIDSInterface() {
    Name = "IDS";
    HelpContext = kHelpContext;
    // Port() takes the front entry of SubPorts without a check, so the port has to exist before
    // anything that calls Port().
    SubPorts.push_back(std::make_unique<TIDSPort>());
    BuildPinTable();
}

std::string TIDSInterface::Praefix() const { return "IDS"; }
std::string TIDSInterface::Beschriftung() const { return "IDS"; }
std::string TIDSInterface::BiboName() const {
    return ByLanguage("Meilhaus\rKarten mit IDS", "Meilhaus\rCards with IDS", "Meilhaus\rCartes avec IDS");
}

bool TIDSInterface::CheckLibrary() {
    if (LoadMeIDSLibrary()) return true;
    ShowDriverRequiredMessage(kReportCaption);
    return false;
}

// ---- configuration

void TIDSInterface::ReadRange(int32_t device, int32_t subdevice, TPin& pin, int32_t range, bool maxData) {
    // The results start at 0, so a query that writes nothing leaves the pin with the range 0 .. 0
    // and not with leftover values.
    int32_t unit = 0;
    double minimum = 0.0;
    double maximum = 0.0;
    int32_t data = 0;
    meQueryRangeInfo(device, subdevice, range, &unit, &minimum, &maximum, &data);
    pin.RangeMin = minimum;
    pin.RangeMax = maximum;
    // The maximum raw value is needed for scaling in a step. RebuildPort leaves it out while the
    // dialog is open; Configure fetches it for analog pins.
    if (maxData) TIDSPort::MaxData(pin) = data;
}

void TIDSInterface::Configure() {
    // Without the library the fields and pins stay as they are, which lets a record be read on a
    // computer that lacks it. SimStart makes up for the pass later.
    if (!MeIDSLibraryLoaded()) return;
    const int32_t device = DeviceIndex();
    const int32_t subdevice = SubdeviceIndex;
    int32_t vendor = 0, deviceId = 0, serial = 0, bus = 0, busNo = 0, devNo = 0, funcNo = 0, plugged = 0;
    meQueryInfoDevice(device, &vendor, &deviceId, &serial, &bus, &busNo, &devNo, &funcNo, &plugged);
    // MachEsJetzt picks its way of exchanging from this value, and exchanges no analog or digital
    // channels while it is neither of the two kinds it knows.
    BusType = bus;
    // Cleared before the query, so that an unanswered call cannot leave the capabilities of the
    // subdevice configured before.
    SubdeviceCaps = 0;
    meQuerySubdeviceCaps(device, subdevice, &SubdeviceCaps);
    int32_t type = 0;
    SubdeviceSubtype = 0;
    meQuerySubdeviceType(device, subdevice, &type, &SubdeviceSubtype);
    TIDSPort& port = Port();
    // The type is not part of the record, so this assignment is what tells a freshly read port how
    // its pins are to be exchanged.
    port.SubdeviceType = type;

    const int n = port.PinCount();
    switch (type) {
        case kTypeAO:
        case kTypeAI:
            TriggerChannel = kTrigChanDefault;
            TriggerType = kTrigTypeSoftware;
            TriggerEdge = 0;
            for (int i = 0; i < n; ++i) {
                TPin& pin = *port.Pins[static_cast<std::size_t>(i)];
                // A reference into the pin's options: lowering the index below changes the pin
                // itself, and ReadRange as well as the configuring call then use the new index.
                // With differential input, 1 becomes 0 and 3 becomes 2, while 0 and 2 stay.
                int32_t& range = TIDSPort::RangeIndex(pin);
                int32_t reference = type == kTypeAO ? kRefAnalogOut : kRefSingleEnded;
                // Differential input is possible in the lower half of the channels: with 16
                // inputs, channels 0 .. 7. A differential option on pin 8 or above is ignored and
                // the pin is set up single-ended. ShowPinDialog offers the mode by the same limit,
                // so the two must change together.
                if (type == kTypeAI && i < n / 2 && TIDSPort::IsDifferential(pin)) {
                    reference = kRefDifferential;
                    // The differential input takes the range below the single-ended one.
                    if (range == 1) range = 0;
                    if (range == 3) range = 2;
                }
                // This reads the range limits and the maximum raw value that MachEsJetzt needs to
                // convert between physical and raw values.
                ReadRange(device, subdevice, pin, range, true);
                meIOSingleConfig(device, subdevice, i, range, reference, TriggerChannel, TriggerType, TriggerEdge,
                                 ConfigFlags);
            }
            break;
        case kTypeCounter:
            if (SubdeviceSubtype == kSubtype8254) {
                ConfigFlags = 0;
                // The mode code is the base plus the row index, so CounterMode 2 is sent as
                // kCounterMode0 + 2. The clock goes in as the library's code, not as the row index
                // of the dialog.
                meIOSingleConfig(device, subdevice, 0, kCounterMode0 + CounterMode, ClockSourceCode,
                                 kTrigChanDefault, 0, 0, ConfigFlags);
            }
            break;
        case kTypeIrq:
            break;
        default: {
            TriggerChannel = TriggerType = TriggerEdge = ConfigFlags = 0;
            const int group = IDSDirectionGroup(SubdeviceCaps);
            for (int i = 0; i < n; ++i) {
                const TPin& pin = *port.Pins[static_cast<std::size_t>(i)];
                const bool output = TIDSPort::IsOutput(pin);
                if (TIDSPort::IsDigitalBit(pin)) {
                    // The channel here is a direction group, not a pin. In groups of 8, pins 8 ..
                    // 15 all address channel 1, so that group is configured eight times and the
                    // last pin's direction holds; ApplyConfig gives the pins of a group one
                    // direction. Group 0 means the direction cannot be set, and -1 then skips the
                    // call.
                    const int32_t channel = group == 0 ? -1 : i / group;
                    if (SubdeviceCaps & kCapsDriverMode) {
                        meIOSingleConfig(device, subdevice, 0, DriverModeCode(DriverMode), 0, 0, 0, 0, 0);
                    }
                    if (channel >= 0) {
                        meIOSingleConfig(device, subdevice, channel, output ? kConfigOutput : kConfigInput, 0, 0,
                                         0, 0, 0);
                    }
                } else {
                    meIOSingleConfig(device, subdevice, -1, 0, output ? kRefAnalogOut : kRefSingleEnded, 0, 0, 0,
                                     0);
                }
            }
            break;
        }
    }
}

void TIDSInterface::SimStart() {
    // The result can be ignored: Configure checks for the library itself, and the base start runs
    // either way.
    CheckLibrary();
    Configure();
    TIOInterface::SimStart();
}

// ---- step

void TIDSInterface::WriteCounter(int32_t value) {
    // The mask keeps the low 16 bits: -1 becomes 65535 and 65536 becomes 0.
    meIOSingle_t entry{DeviceIndex(), SubdeviceIndex, 0, kDirOutput, value & 0xFFFF, 0, 0, 0};
    meIOSingle(&entry, 1, 0);
}

void TIDSInterface::StepCounter() {
    TIDSPort& port = Port();
    // A damaged record may have left the counter fewer pins.
    if (port.PinCount() < 4) return;
    TPin& write = *port.Pins[0];
    TPin& read = *port.Pins[1];
    TPin& load = *port.Pins[2];
    TPin& reset = *port.Pins[3];
    const bool resetHigh = reset.IsHigh();
    // The scratch state holds the level of the previous step, so the reset acts once on the change
    // from high to low. While the pin stays low, later steps go on to the load pin and the read.
    if (resetHigh != (reset.ScratchState != 0)) {
        reset.ScratchState = resetHigh ? 1 : 0;
        if (!resetHigh) {
            meIOResetSubdevice(DeviceIndex(), SubdeviceIndex, 0);
            // After the reset the counter is loaded with 65535. The step ends here, so the read
            // pin keeps its value until the next step.
            WriteCounter(-1);
            return;
        }
    }
    const bool loadHigh = load.IsHigh();
    if (loadHigh != (load.ScratchState != 0)) {
        // The level is remembered on both edges; without the rising one, the next falling edge
        // would go unnoticed. A rising edge does nothing else, and the step goes on to read the
        // count.
        load.ScratchState = loadHigh ? 1 : 0;
        if (!loadHigh) {
            // On the falling edge the write pin's value, rounded to an integer, goes into the
            // counter, and this step reads nothing back.
            WriteCounter(write.GetRoundedValue());
            return;
        }
    }
    // The library returns the count in iValue, which starts at 0, so 0 is shown if the call writes
    // nothing.
    meIOSingle_t entry{DeviceIndex(), SubdeviceIndex, 0, kDirInput, 0, 0, 0, 0};
    meIOSingle(&entry, 1, 0);
    read.SetValue(entry.iValue);
}

void TIDSInterface::MachEsJetzt() {
    // DeviceNumber 0 means "NONE" and would give the device index -1, so the step ends before any
    // library call is made.
    if (!MeIDSLibraryLoaded() || DeviceNumber <= 0 || SubPorts.empty()) return;
    TIDSPort& port = Port();
    // A step that arrives while the port is busy is dropped, not queued.
    if (port.Busy) return;
    const int32_t type = port.SubdeviceType;
    if (type == kTypeIrq) return;
    if (type == kTypeCounter) {
        StepCounter();
        return;
    }
    if (BusType != kBusOneCall && BusType != kBusCallPerChannel) return;

    SingleFlags = 0;
    const int n = port.PinCount();
    // The list is rebuilt and zeroed in every step that exchanges channels, one entry per pin.
    // Entry i belongs to pin i and to library channel i, which readBack relies on.
    entries_.assign(static_cast<std::size_t>(n), meIOSingle_t{});
    for (int i = 0; i < n; ++i) {
        TPin& pin = *port.Pins[static_cast<std::size_t>(i)];
        meIOSingle_t& entry = entries_[static_cast<std::size_t>(i)];
        const bool output = TIDSPort::IsOutput(pin);
        entry = {DeviceIndex(), SubdeviceIndex, i, output ? kDirOutput : kDirInput, 0, 0, SingleFlags, 0};
        if (TIDSPort::IsDigitalBit(pin)) {
            entry.iFlags = 1;
            if (output) entry.iValue = pin.IsHigh() ? 1 : 0;
        } else if (output) {
            int32_t digital = 0;
            // An analog output is scaled with the range limits and the maximum raw value that
            // Configure stored in the pin. Input entries keep iValue 0 until the library fills
            // them.
            meUtilityPhysicalToDigital(pin.RangeMin, pin.RangeMax, TIDSPort::MaxData(pin),
                                       static_cast<double>(pin.GetValue()), &digital);
            entry.iValue = digital;
        }
    }
    // An input pin takes what the library returned in its entry.
    auto readBack = [&](int i) {
        TPin& pin = *port.Pins[static_cast<std::size_t>(i)];
        if (TIDSPort::IsOutput(pin)) return;
        const int32_t value = entries_[static_cast<std::size_t>(i)].iValue;
        if (TIDSPort::IsDigitalBit(pin)) {
            // Bit 0 alone decides the level: 3 reads as high, 2 as low.
            pin.SetDigital((value & 1) != 0);
        } else {
            double physical = 0.0;
            meUtilityDigitalToPhysical(pin.RangeMin, pin.RangeMax, TIDSPort::MaxData(pin), value, 0, 0.0, &physical);
            pin.SetValue(physical);
        }
    };
    if (BusType == kBusOneCall) {
        // The whole list goes out in a single call, so the entries must be complete before it, and
        // the inputs are read back afterwards.
        meIOSingle(entries_.data(), n, SingleFlags);
        for (int i = 0; i < n; ++i) readBack(i);
        return;
    }
    for (int i = 0; i < n; ++i) {
        // The run may have stopped, or the pins changed, inside the last wait.
        if (!port.Running || i >= port.PinCount() || static_cast<std::size_t>(i) >= entries_.size()) return;
        // One channel is exchanged per call, and its input is taken over at once, before the wait.
        // If the loop ends early, the channels already handled keep their new values.
        meIOSingle(&entries_[static_cast<std::size_t>(i)], 1, SingleFlags);
        readBack(i);
        port.Delay(0.1);
    }
}

// ---- record

void TIDSInterface::writeToStream(QIODevice* stream, TWriter& writer) {
    // The record holds these 16 integers without a count or names, followed by the base part.
    // Position is their only identification, so the order must match the indices in
    // readFromStream: DeviceNumber is 0, Dir takes 2 .. 5, SingleFlags is 15.
    for (int32_t value : {DeviceNumber, SubdeviceIndex, Dir[0], Dir[1], Dir[2], Dir[3], DriverMode, CounterMode,
                          ClockSourceCode, ClockRowIndex, Reserved, TriggerChannel, TriggerType, TriggerEdge,
                          ConfigFlags, SingleFlags}) {
        writer.WriteInteger(value);
    }
    TIOInterface::writeToStream(stream, writer);
}

void TIDSInterface::ReadFields(TReader& reader, std::array<int32_t, 16>& fields) {
    for (int32_t& value : fields) value = reader.ReadInteger();
}

void TIDSInterface::readFromStream(QIODevice* stream, TReader& reader) {
    // A record that breaks off changes nothing: the driver as it was is kept to go back to.
    QByteArray before;
    {
        // The base part alone needs a copy, because the base reader writes straight into the
        // object. This class's own fields are first read into a local array.
        QBuffer buffer(&before);
        buffer.open(QIODevice::WriteOnly);
        TWriter writer(&buffer);
        TIOInterface::writeToStream(&buffer, writer);
        writer.FlushBuffer();
    }
    std::array<int32_t, 16> f{};
    try {
        // Both reads have to succeed before a field of this class is assigned, so a failure in
        // either leaves these fields untouched.
        ReadFields(reader, f);
        TIOInterface::readFromStream(stream, reader);
    } catch (...) {
        QBuffer buffer(&before);
        buffer.open(QIODevice::ReadOnly);
        TReader back(&buffer);
        // The base state is put back from the copy, and then the original exception goes on to the
        // caller.
        TIOInterface::readFromStream(&buffer, back);
        throw;
    }
    DeviceNumber = f[0];
    SubdeviceIndex = f[1];
    // Dir[0] comes from f[2] and Dir[3] from f[5], which is why the driver mode follows at f[6].
    for (std::size_t k = 0; k < 4; ++k) Dir[k] = f[2 + k];
    DriverMode = f[6];
    CounterMode = f[7];
    ClockSourceCode = f[8];
    ClockRowIndex = f[9];
    Reserved = f[10];
    TriggerChannel = f[11];
    TriggerType = f[12];
    TriggerEdge = f[13];
    ConfigFlags = f[14];
    SingleFlags = f[15];
    // Comes last because it uses the device, subdevice, modes and pins just read, and it may
    // overwrite trigger and flag fields from the record.
    Configure();
}

// ---- property dialog

int32_t TIDSInterface::ChosenDevice() const { return DeviceRow ? DeviceRow->ItemIndex() : DeviceNumber; }

int32_t TIDSInterface::ChosenSubdevice() const {
    // With a dialog open the answer can be -1 when nothing is chosen, so AdjustRows tests for that
    // before it uses the index.
    return SubdeviceRow ? SubdeviceRow->ItemIndex() : SubdeviceIndex;
}

void TIDSInterface::FillDeviceList() {
    std::vector<std::string>& list = DeviceList();
    // Starting with one entry drops the devices of an earlier opening. Two reported devices then
    // give three rows, with device 1 in row 2.
    list.assign(1, "NONE");
    int32_t count = 0;
    meQueryNumberDevices(&count);
    count = Bounded(count);
    for (int32_t i = 0; i < count; ++i) {
        char name[256];
        std::memset(name, 0, sizeof name);
        // The library is told of 255 bytes of the 256, which leaves the last one for the
        // terminating zero. The cleared buffer gives an empty name if nothing is written.
        meQueryNameDevice(i, name, 255, 100);
        name[255] = 0;
        list.push_back("DEVICE " + std::to_string(i) + ": " + name);
    }
}

void TIDSInterface::FillSubdeviceList() {
    std::vector<std::string>& list = SubdeviceList();
    list.clear();
    // "NONE" is row 0 and gives -1 here, so no subdevices are queried and the list stays empty.
    const int32_t device = ChosenDevice() - 1;
    int32_t count = 0;
    if (device >= 0) meQueryNumberSubdevices(device, &count);  // "NONE" has no subdevices
    count = Bounded(count);
    for (int32_t j = 0; j < count; ++j) {
        int32_t type = 0;
        int32_t subtype = 0;
        meQuerySubdeviceType(device, j, &type, &subtype);
        std::string entry = "SUBDEVICE " + std::to_string(j);
        if (type == kTypeIrq) {
            entry += "; IRQ";
        } else if (const std::string name = TypeName(type); !name.empty()) {
            entry += ": " + name;
        } else {
            // A subdevice of unknown type still gets a row. Skipping it would shift the following
            // rows away from their subdevice indices.
            entry += "; " + UnknownText();
        }
        int32_t channels = 0;
        meQueryNumberChannels(device, j, &channels);
        if (channels > 0) entry += "; CHANNELS: " + std::to_string(channels);
        list.push_back(std::move(entry));
    }
    if (SubdeviceRow) SubdeviceRow->SetItems(list);
}

void TIDSInterface::ShowNoSubdevice(int32_t subdevice) {
    // Without a device there is no subdevice, whichever the record holds: the row says so.
    if (SubdeviceRow != nullptr && ChosenDevice() <= 0) SubdeviceRow->SetOutsideEntry(subdevice, "NONE");
}

void TIDSInterface::UpdateDialogCaption() {
    if (!PropertyDialog || !DeviceRow) return;
    const int device = DeviceRow->ItemIndex();
    PropertyDialog->Caption = device > 0 ? FromCp1252("IDS " + DeviceRow->Text()) : QStringLiteral("Meilhaus IDS");
}

void TIDSInterface::DeviceChanged() {
    // The list is refilled first, since AdjustRows at the end judges the choice by its size.
    FillSubdeviceList();
    // The new device's subdevice is yet to be chosen: OK confirms none.
    if (SubdeviceRow) SubdeviceRow->Choose(-1);
    ShowNoSubdevice(-1);
    // No subdevice is chosen on the new device: the port no longer stands for one.
    TIDSPort& port = Port();
    // The type and pins go back to what the constructor sets up, so nothing of the former
    // subdevice stays in the port. The pin table and the pin editor are refreshed afterwards
    // because the old pins are gone.
    port.SubdeviceType = 0;
    port.Name = "Not defined";
    port.ClearPinList();
    port.AddPin("Not defined", "nc", 0.0L, kDefaultMax, false);
    port.SetIsInput(true);
    BuildPinTable();
    ShowPortsInPinEditor();
    UpdateDialogCaption();
    AdjustRows();
}

void TIDSInterface::RebuildPort() {
    const int32_t device = ChosenDevice() - 1;
    const int32_t subdevice = ChosenSubdevice();
    int32_t channels = 0;
    meQueryNumberChannels(device, subdevice, &channels);
    int32_t type = 0;
    int32_t subtype = 0;
    meQuerySubdeviceType(device, subdevice, &type, &subtype);
    TIDSPort& port = Port();
    port.SubdeviceType = type;
    // The type has to be set before this call, as BuildPins chooses the pins by it. The reported
    // count is limited first, so a negative one gives no channels.
    port.BuildPins(Bounded(channels));
    // The new pins start with the limits of range 0; another range is picked in the pin dialog.
    for (auto& pin : port.Pins) ReadRange(device, subdevice, *pin, 0, false);
    // AdjustRows may change pins and the caption, so it runs before the pin table and the pin
    // editor are refreshed.
    AdjustRows();
    BuildPinTable();
    ShowPortsInPinEditor();
}

void TIDSInterface::AdjustRows() {
    if (!PropertyDialog || !DeviceRow) return;
    auto hide = [](TComboPropEditor* row) {
        if (row) row->SetVisible(false);
    };
    auto show = [](TComboPropEditor* row, const char* caption) {
        if (row == nullptr) return;
        row->SetVisible(true);
        if (caption != nullptr) row->Prop().SetCaption(caption);
    };
    // All type-dependent rows are hidden first and the fitting ones shown again, so changing from
    // a counter to digital I/O leaves no counter row behind.
    hide(DriverModeRow);
    for (TComboPropEditor* row : DirRows) hide(row);
    hide(CounterModeRow);
    hide(ClockRow);

    const int32_t device = ChosenDevice() - 1;
    const int32_t subdevice = ChosenSubdevice();
    // A subdevice the list lacks (of a device not here, shown by its number) is not asked about:
    // the port keeps what it stands for.
    const bool chosen =
        device >= 0 && subdevice >= 0 && subdevice < static_cast<int32_t>(SubdeviceList().size());
    TIDSPort& port = Port();
    if (chosen) {
        const TSubdeviceInfo info = QuerySubdevice(device, subdevice);
        const int pins = port.PinCount();
        switch (info.type) {
            case kTypeDIO:
                switch (IDSDirectionGroup(info.caps)) {
                    case 1:
                        for (auto& pin : port.Pins) {
                            // With a direction for each bit no Dir row is shown; the direction is
                            // set per pin in the pin dialog, which this makes available.
                            pin->RangeEditable = true;
                            pin->Direction = 0;
                        }
                        break;
                    case 8:
                        show(DirRows[0], "DIR  0..7");
                        // A row appears when its group has at least one pin: 24 pins show three
                        // rows, because 24 > 24 fails for the fourth.
                        if (pins > 8) show(DirRows[1], "DIR  8..15");
                        if (pins > 16) show(DirRows[2], "DIR 16..23");
                        if (pins > 24) show(DirRows[3], "DIR 24..31");
                        break;
                    case 16:
                        show(DirRows[0], "DIR  0..15");
                        if (pins > 16) show(DirRows[1], "DIR 16..31");
                        break;
                    case 32: show(DirRows[0], "DIR 0..31"); break;
                    default: break;
                }
                break;
            case kTypeDO:
                if (info.caps & kCapsDriverMode) show(DriverModeRow, nullptr);
                break;
            case kTypeCounter:
                if (info.subtype == kSubtype8254 && ClockRow != nullptr) {
                    show(CounterModeRow, nullptr);
                    const std::vector<TIDSClockChoice> choices = IDSClockChoices(info.caps);
                    std::vector<std::string> texts;
                    // Without any choices nothing is selected. Otherwise row 0 stands until a
                    // choice matches the stored code: with external and 10 MHz offered and 10 MHz
                    // stored, the result is 1.
                    int selected = choices.empty() ? -1 : 0;
                    for (std::size_t k = 0; k < choices.size(); ++k) {
                        texts.push_back(choices[k].text);
                        if (choices[k].code == ClockSourceCode) selected = static_cast<int>(k);
                    }
                    ClockRow->SetItems(texts);
                    for (std::size_t k = 0; k < choices.size(); ++k) {
                        // The code is attached to its row so that the clock row's change handler
                        // can look it up from the chosen index.
                        ClockRow->SetItemObject(static_cast<int>(k), choices[k].code);
                    }
                    // The entry of the stored clock, or the first one, whose code the counter then takes.
                    ClockRow->SetItemIndex(selected);
                    if (selected >= 0) ClockSourceCode = choices[static_cast<std::size_t>(selected)].code;
                    show(ClockRow, nullptr);
                }
                break;
            default: break;
        }
        const std::string name = TypeName(info.type);
        // A type without a name is captioned as not supported, for example "SUBDEVICE 2; NOT
        // SUPPORTED", while a known one reads "SUBDEVICE 2: ADC IN".
        port.Name = "SUBDEVICE " + std::to_string(subdevice) + (name.empty() ? "; NOT SUPPORTED" : ": " + name);
    }
    // The pins can be edited once a listed subdevice is chosen, because the pin dialog asks the
    // library about that subdevice.
    PropertyDialog->PinBtnEnabled = chosen;
    PropertyDialog->FitToRows();
}

void TIDSInterface::InstallPinHandler() {
    // The handler keeps a pointer to this driver, and installing it replaces the one set before.
    PinEdit().OnPinSettings = [this](TPin& pin) { ShowPinDialog(pin); };
}

void TIDSInterface::getKonfigData() {
    // Row pointers of an earlier dialog must be gone before anything here asks for the chosen
    // device.
    ForgetDialog();
    if (!MeIDSLibraryLoaded() && !CheckLibrary()) return;
    TIOInterface::getKonfigData();
    FillDeviceList();
    TPropScrollbox& page = ConfigPage();
    // A device the library does not list shows by its number, as the listed ones begin.
    DeviceRow = page.AddDeviceRow("Device", DeviceNumber, DeviceList(), kRowWidth, "DEVICE",
                                  "DEVICE " + std::to_string(DeviceNumber - 1));
    SubdeviceRow = page.AddDeviceRow("Subdevice", SubdeviceIndex, {}, kRowWidth, "SUBDEVICE");
    DriverModeRow = page.AddComboRow("Mode", DriverMode, DriverModes(), kRowWidth);
    for (std::size_t k = 0; k < DirRows.size(); ++k) {
        DirRows[k] = page.AddComboRow("Dir" + std::to_string(k), Dir[k], Directions(), kRowWidth);
    }
    CounterModeRow = page.AddComboRow("Mode", CounterMode, CounterModes(), kRowWidth);
    // The row is created with ClockRowIndex, but for a counter the stored clock code decides the
    // selection, which AdjustRows makes.
    ClockRow = page.AddComboRow("Clock source", ClockRowIndex, ClockSources(), kRowWidth);
    // Needs both rows to exist: the device row tells which device to ask, and the subdevice row,
    // created empty, takes the list.
    FillSubdeviceList();
    // A subdevice the device's list lacks (of a device not here) shows by its number, as the
    // listed ones begin.
    if (ChosenDevice() <= 0) {
        ShowNoSubdevice(SubdeviceIndex);
    } else if (SubdeviceIndex >= static_cast<int>(SubdeviceList().size())) {
        SubdeviceRow->SetOutsideEntry(SubdeviceIndex, "SUBDEVICE " + std::to_string(SubdeviceIndex));
    } else {
        SubdeviceRow->SetItemIndex(SubdeviceIndex);
    }
    UpdateDialogCaption();
    AdjustRows();

    // The handlers are attached after the rows show the stored values. DeviceChanged would
    // otherwise be able to run during the setup and replace the stored port with an empty one.
    DeviceRow->OnChange = [this](TComboPropEditor&) { DeviceChanged(); };
    SubdeviceRow->OnChange = [this](TComboPropEditor&) { RebuildPort(); };
    ClockRow->OnChange = [this](TComboPropEditor& row) {
        // The row's objects hold clock codes for a counter, so for other types the stored code is
        // left alone.
        if (QuerySubdevice(ChosenDevice() - 1, ChosenSubdevice()).type != kTypeCounter) return;
        const int index = row.ItemIndex();
        if (index >= 0 && index < static_cast<int>(row.ItemObjects().size())) {
            ClockSourceCode = static_cast<int32_t>(row.ItemObjects()[static_cast<std::size_t>(index)]);
        }
    };
    ShowPortsInPinEditor();
    InstallPinHandler();
}

void TIDSInterface::ShowPinDialog(TPin& pin) {
    TIDSPort& port = Port();
    int index = -1;
    for (int i = 0; i < port.PinCount(); ++i) {
        // The pin is found by its address, since descriptions need not be unique. A pin that is
        // not in this port ends the method before a dialog is made.
        if (port.Pins[static_cast<std::size_t>(i)].get() == &pin) index = i;
    }
    if (index < 0) return;
    const int32_t device = ChosenDevice() - 1;
    const int32_t subdevice = ChosenSubdevice();

    auto dialog = std::make_unique<TPropDialog>();
    dialog->HelpContext = kHelpContext;
    dialog->Caption = FromCp1252(pin.Description);
    dialog->PinBtnVisible = false;
    TPropScrollbox& page = dialog->Page();
    const bool digital = TIDSPort::IsDigitalBit(pin);
    // The same lower-half rule as in Configure: with 16 inputs, pins 0 .. 7 get the mode row.
    const bool modeRow = !digital && !TIDSPort::IsOutput(pin) && index < port.PinCount() / 2;
    // The dialog edits these local copies, so the pin itself is unchanged if the dialog is
    // cancelled.
    int direction = pin.Direction;
    int range = TIDSPort::RangeIndex(pin);
    int mode = pin.Option1;
    struct TRange {
        double minimum, maximum;
    };
    std::vector<TRange> ranges;
    if (digital) {
        page.AddComboRow(Translate("Richtung"), direction, Directions(), kPinRowWidth);
    } else {
        int32_t count = 0;
        meQueryNumberRanges(device, subdevice, kUnitAny, &count);
        count = Bounded(count);
        std::vector<std::string> items;
        for (int32_t r = 0; r < count; ++r) {
            int32_t unit = 0;
            double minimum = 0.0;
            double maximum = 0.0;
            int32_t data = 0;
            meQueryRangeInfo(device, subdevice, r, &unit, &minimum, &maximum, &data);
            // Limits and texts are added together, so the chosen row is the range index in both,
            // and no second query is needed on acceptance.
            ranges.push_back({minimum, maximum});
            items.push_back(IDSRangeText(unit, minimum, maximum));
        }
        page.AddComboRow(Translate("Bereich"), range, items, kPinRowWidth);
        if (modeRow) {
            page.AddComboRow(Translate("Modus"), mode,
                             {"SINGLE ENDED (all devices)", "DIFFERENTIAL (if supported by device)"}, kPinRowWidth);
        }
    }
    const bool accepted = dialog->ShowModal() == 1;
    // Freeing a property dialog clears the pin editor's handler: this dialog is the pin editor's
    // again afterwards.
    dialog.reset();
    InstallPinHandler();
    if (!accepted) return;
    if (digital) {
        pin.Direction = direction == 1 ? 1 : 0;
    } else {
        // With no range chosen, or an index beyond the reported ones, the pin keeps its old range
        // and limits.
        if (range >= 0 && static_cast<std::size_t>(range) < ranges.size()) {
            TIDSPort::RangeIndex(pin) = range;
            pin.RangeMin = ranges[static_cast<std::size_t>(range)].minimum;
            pin.RangeMax = ranges[static_cast<std::size_t>(range)].maximum;
        }
        if (modeRow && mode >= 0) pin.Option1 = static_cast<uint8_t>(mode == 1 ? 1 : 0);
    }
    PinEdit().ShowPin(&pin);
}

void TIDSInterface::ForgetDialog() {
    // The rows belong to the dialog and go with it. With null here, ChosenDevice and
    // ChosenSubdevice answer from the stored fields.
    DeviceRow = SubdeviceRow = DriverModeRow = CounterModeRow = ClockRow = nullptr;
    DirRows.fill(nullptr);
}

void TIDSInterface::ApplyConfig() {
    ForgetDialog();
    if (!MeIDSLibraryLoaded()) return;
    // The base part runs before the stored device and subdevice are read below, so that the
    // queries use the confirmed values.
    TIOInterface::ApplyConfig();
    const int32_t device = DeviceIndex();
    const int32_t subdevice = SubdeviceIndex;
    TIDSPort& port = Port();
    const TSubdeviceInfo info = QuerySubdevice(device, subdevice);
    port.SubdeviceType = info.type;
    if (info.type == kTypeAI) {
        // Here each pin's own range index is used and the maximum raw value is read too, unlike in
        // RebuildPort.
        for (auto& pin : port.Pins) ReadRange(device, subdevice, *pin, TIDSPort::RangeIndex(*pin), true);
    } else if (info.type == kTypeDIO) {
        const int group = IDSDirectionGroup(info.caps);
        // Group 0 has no direction to set, and group 1 has its directions in the pins already. For
        // larger groups the Dir rows decide: in groups of 8, pin 13 takes Dir[1].
        if (group > 1) {
            for (int i = 0; i < port.PinCount(); ++i) {
                const int k = i / group;
                // There are four Dir entries, so in groups of 8 the pins from 32 on keep the
                // direction they have.
                if (k >= static_cast<int>(Dir.size())) break;
                port.Pins[static_cast<std::size_t>(i)]->Direction = Dir[static_cast<std::size_t>(k)] == 1 ? 1 : 0;
            }
        }
    }
    BuildPinTable();
}

void TIDSInterface::RestoreConfig() {
    ForgetDialog();
    TIOInterface::RestoreConfig();
}

void RegisterIDSDriver() { RegisterClass<TIDSInterface>(); }

std::vector<std::string> TIDSInterface::PackageLibraries() const {
    return {MeIDSLibrary().WindowsName()};
}

}  // namespace nemrix
