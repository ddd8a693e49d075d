/*
 * Drives three serial boxes: an eight-channel box with analog, digital and temperature lines, and
 * two relay cards. Their ports work round robin, serving one channel or relay per step, and send a
 * switching command only when a pin's level differs from the one kept in ScratchState. The
 * eight-channel port also asks for readings: one step sends the request, later steps wait for the
 * reply, and the next channel comes only after it. Steps do nothing until a COM port is selected.
 */
#include "hardware/modules/IO_DLP.h"

#include <algorithm>
#include <exception>

#include "core/model/CheckRowToggle.h"
#include "core/model/Props.h"
#include "core/run/RunServices.h"
#include "core/text/Translator.h"
#include "hardware/framework/Pin_edit.h"
#include "platform/Clock.h"
#include "hardware/modules/ModuleSerial.h"

namespace nemrix {

namespace {

// In these tables the position is the channel: channel 2 is asked with C for analog, D for digital
// and - for temperature.
constexpr char kAnalogKeys[] = "ZXCVBNM,";
constexpr char kDigitalKeys[] = "ASDFGHJK";
constexpr char kTemperatureKeys[] = "90-=OP[]";
constexpr char kLowKeys[] = "QWERTYUI";
constexpr uint8_t kBinaryMode = 0x5C;  // "\": replies as bytes
// Bytes of a reply read at most; the box never sends more, the rest goes with the next purge.
constexpr int32_t kReplyBytes = 64;

// Keeps the index within the eight keys, so 8 gives the last key and not the string's terminator.
int ChannelIndex(int channel) { return std::clamp(channel, 0, 7); }

void SendChar(TCate& comm, char c) { comm.Write(&c, 1); }

bool PortSelected(const TSerialPort& port) { return port.Comm && port.Comm->Port() != NoPort; }

}  // namespace

char DLPAnalogCommand(int channel) { return kAnalogKeys[ChannelIndex(channel)]; }
char DLPDigitalCommand(int channel) { return kDigitalKeys[ChannelIndex(channel)]; }
char DLPTemperatureCommand(int channel) { return kTemperatureKeys[ChannelIndex(channel)]; }
char DLPOutputCommand(int channel, bool high) {
    // High uses the digits and low the letters: channel 0 sends 1 or Q, channel 7 sends 8 or I.
    return high ? static_cast<char>('1' + ChannelIndex(channel)) : kLowKeys[ChannelIndex(channel)];
}
char DLPRelayCommand(int relay, bool on) {
    // Four relays use the first four keys of the same scheme, so relay 3 sends 4 for on and R for
    // off.
    const int r = std::clamp(relay, 0, 3);
    return on ? static_cast<char>('1' + r) : kLowKeys[r];
}

// The high byte comes first: 2 and 0 make 512, about 2.50 V, and 3 and 255 make 1023, exactly 5 V.
long double DLPAnalogValue(uint8_t b0, uint8_t b1) { return (b0 * 256 + b1) * 5.0L / 1023.0L; }

long double DLPTemperature(uint8_t b0, uint8_t b1, int sensor, int unit) {
    // Here the low byte comes first, and the cast to int16_t brings back the sign: FF FF is -1, or
    // -0.5 degrees at two counts per degree.
    const auto raw = static_cast<int16_t>(static_cast<uint16_t>(b0 | (b1 << 8)));
    // Sensor 2 counts sixteenths of a degree, the others halves: 91 01 is 401 and gives 25.0625,
    // while 32 00 is 50 and gives 25. In the other units 25 becomes 77 or 298.15.
    long double t = raw / (sensor == 2 ? 16.0L : 2.0L);
    if (unit == 1) t = t * 1.8L + 32.0L;
    if (unit == 2) t = t + 273.15L;
    return t;
}

// ===================================================================================== DLP-IO8

TDLP_IO8Port::TDLP_IO8Port() {
    Name = Translate("Kan\xE4le");
    SetIsInput(true);
    SetChannelCount(*this, kChannels);
    for (auto& pin : Pins) pin->RangeEditable = true;
}

void TDLP_IO8Port::SimStart() {
    TSerialPort::SimStart();
    // Forgets a request left open by an earlier run and allows the silence notice once more.
    Awaiting = false;
    SilenceReported = false;
    if (!PortSelected(*this)) return;
    try {
        Comm->PurgeIn();
        const auto mode = static_cast<char>(kBinaryMode);
        SendChar(*Comm, mode);
    } catch (const std::exception&) {
        // The box stays unanswered; the step reads nothing from it.
    }
    // Temperature lines get a filter length of 3, the others 0. This follows the mode at the start
    // of the run.
    for (auto& pin : Pins) pin->FilterLength = Mode(*pin) == kTemperature ? 3 : 0;
}

void TDLP_IO8Port::MachEsJetzt() {
    if (!PortSelected(*this) || Pins.empty()) return;
    if (!IsPinIndex(Channel) || Channel >= kChannels) Channel = 0;  // a record with fewer lines
    TPin& pin = PinAt(Channel);
    const int mode = Mode(pin);
    // A channel disabled while its reply is outstanding is first read to the end, so the late
    // bytes are not taken for the next channel's answer.
    if (Disabled(pin) && !Awaiting) {
        pin.SetValue(0.0L);
        NextChannel();
        return;
    }
    // An output needs no reply and is done in this one step, whereas an input takes at least two.
    if (pin.Direction == 1) {
        const bool high = pin.IsHigh();
        if (high != (pin.ScratchState != 0)) {
            pin.ScratchState = high ? 1 : 0;
            SendChar(*Comm, DLPOutputCommand(Channel, high));
        }
        NextChannel();
        return;
    }
    if (!Awaiting) {
        // Leftover bytes are dropped before the request, so what arrives afterwards belongs to
        // this channel.
        Comm->PurgeIn();
        SendChar(*Comm, mode == kDigital ? DLPDigitalCommand(Channel)
                        : mode == kTemperature ? DLPTemperatureCommand(Channel)
                                               : DLPAnalogCommand(Channel));
        Awaiting = true;
        AwaitingSince = platform::GetClock().TickCount();
        return;
    }
    // A digital line answers with one byte, analog and temperature with two.
    const int32_t needed = mode == kDigital ? 1 : 2;
    // With too few bytes the step returns without blocking and looks at the same channel again
    // next time; the request is not repeated. After kSilentMs a notice is posted, once per run.
    if (Comm->InQueCount() < needed) {
        if (!SilenceReported && platform::GetClock().TickCount() - AwaitingSince >= kSilentMs) {
            SilenceReported = true;
            const std::string device = ComDevicePath(Comm->Port());
            PostRunNotice(NoAnswerNotice("DLP-IO8", device.empty() ? ComPortName(Comm->Port()) : device));
        }
        return;
    }
    std::string reply;
    AppendWaitingBytes(*Comm, reply, kReplyBytes);
    // Checks what was really read, since the bytes below are taken by index.
    if (static_cast<int32_t>(reply.size()) < needed) return;
    const auto b0 = static_cast<uint8_t>(reply[0]);
    const auto b1 = needed > 1 ? static_cast<uint8_t>(reply[1]) : uint8_t{0};
    if (mode == kDigital) {
        pin.SetValue(b0 != 0 ? 5.0L : 0.0L);
    } else if (mode == kTemperature) {
        pin.SetValue(DLPTemperature(b0, b1, pin.Options[kSensorOption], pin.Options[kUnitOption]));
    } else {
        pin.SetValue(DLPAnalogValue(b0, b1));
    }
    Awaiting = false;
    NextChannel();
}

TDLP_IO8::TDLP_IO8() {
    Name = "DLP-IO8";
    SubPorts.push_back(std::make_unique<TDLP_IO8Port>());
    BuildPinTable();
    UpdatePorts();
}

void TDLP_IO8::InitComPort(TCate& comm) {
    TSerialInterface::InitComPort(comm);
    SetLine8N1(comm, TBaudRate::_115200);
}

void TDLP_IO8::InstallPinHandler() {
    // The handler captures this driver, so it may be called only while the driver exists.
    PinEdit().OnPinSettings = [this](TPin& pin) { EditPin(pin); };
}

bool TDLP_IO8::EditPin(TPin& pin) {
    TPropDialog& dialog = Default_Dlg(pin.Description, 0);
    dialog.PinBtnVisible = false;
    TPropScrollbox& page = dialog.Page();
    // Mode, direction and the disabled state are edited as local copies and reach the pin only
    // after OK.
    int mode = std::clamp<int>(TDLP_IO8Port::Mode(pin), 0, 2);
    int direction = pin.Direction == 1 ? 1 : 0;
    const auto sensorOption = static_cast<std::size_t>(TDLP_IO8Port::kSensorOption);
    const auto unitOption = static_cast<std::size_t>(TDLP_IO8Port::kUnitOption);
    // Sensor and unit are limited in the pin itself before the dialog opens, because they are
    // indexes into lists of three: a stored 5 becomes 2.
    pin.Options[sensorOption] = std::clamp(pin.Options[sensorOption], 0, 2);
    pin.Options[unitOption] = std::clamp(pin.Options[unitOption], 0, 2);
    bool disabled = TDLP_IO8Port::Disabled(pin);
    TComboPropEditor* modeRow = page.AddComboRow(
        Translate("Modus"), mode, {Translate("Analog"), Translate("Digital"), Translate("Temperatur")}, kRowWidth);
    TComboPropEditor* directionRow = page.AddComboRow(Translate("Richtung"), direction,
                                                      {Translate("Eingang"), Translate("Ausgang")}, kRowWidth);
    TComboPropEditor* sensorRow =
        page.AddComboRow(Translate("Sensor"), pin.Options[sensorOption], {"DS1820", "DS18S20", "DS18B20"}, kRowWidth);
    TComboPropEditor* unitRow =
        page.AddComboRow(Translate("Einheit"), pin.Options[unitOption], {"\xB0" "C", "\xB0" "F", "\xB0" "K"}, kRowWidth);
    TCheckPropEditor& check = page.AddCheckRow(Translate("Kanal deaktivieren"), disabled)->CheckEditor();
    // Brings the rows in line with each other: a disabled channel greys out the rest, and sensor
    // and unit are open for temperature only. It runs once for the first display, then on a change
    // of mode or check box.
    auto follow = [=, &check] {
        const bool off = check.Checked();
        const int chosen = modeRow->ItemIndex();
        modeRow->SetEnabled(!off);
        sensorRow->SetEnabled(!off && chosen == TDLP_IO8Port::kTemperature);
        unitRow->SetEnabled(!off && chosen == TDLP_IO8Port::kTemperature);
        // Only a digital line may be an output.
        if (chosen != TDLP_IO8Port::kDigital) directionRow->SetItemIndex(0);
        directionRow->SetEnabled(!off && chosen == TDLP_IO8Port::kDigital);
    };
    follow();
    modeRow->OnChange = [follow](TComboPropEditor&) { follow(); };
    const TCheckToggleHandler toggled(check, follow);
    const bool ok = dialog.ShowModal() == 1;
    if (ok) {
        mode = std::clamp(mode, 0, 2);
        // DirectionSelectable holds the mode number 0 to 2 here, not a yes or no.
        pin.DirectionSelectable = static_cast<uint8_t>(mode);
        // The rule that only digital lines may be outputs is applied again on storing, whatever
        // the row delivered.
        pin.Direction = mode == TDLP_IO8Port::kDigital && direction == 1 ? 1 : 0;
        pin.Options[static_cast<std::size_t>(TDLP_IO8Port::kDisabledOption)] = disabled ? 1 : 0;
    }
    PinEdit().ShowPin(&pin);
    // Set again after ShowPin, so the next request for pin settings comes back to EditPin.
    InstallPinHandler();
    return ok;
}

void TDLP_IO8::getKonfigData() {
    TSerialInterface::getKonfigData();
    ShowPortsInPinEditor();
    InstallPinHandler();
}

void TDLP_IO8::ApplyConfig() {
    TSerialInterface::ApplyConfig();
    BuildPinTable();
    UpdatePorts();
}

void TDLP_IO8::writeToStream(QIODevice* stream, TWriter& writer) { WriteRecordWithComInteger(*this, stream, writer); }

void TDLP_IO8::readFromStream(QIODevice* stream, TReader& reader) {
    ReadRecordWithComInteger(*this, stream, reader);
    // The table from the constructor is built anew once the record has been read.
    BuildPinTable();
}

// ===================================================================================== DLP-IOR4

TDLP_IOR4Port::TDLP_IOR4Port() {
    Name = Translate("Kan\xE4le");
    const std::string word = Translate("Relais");
    for (int n = 1; n <= 4; ++n) AddPin(word + " " + std::to_string(n), "RL" + std::to_string(n), 0.0L, 5.0L, false);
    SetIsInput(false);
}

void TDLP_IOR4Port::SimStart() {
    TSerialPort::SimStart();
    if (!PortSelected(*this)) return;
    try {
        Comm->PurgeIn();
    } catch (const std::exception&) {
    }
}

void TDLP_IOR4Port::MachEsJetzt() {
    const int relays = std::min<int>(4, static_cast<int>(Pins.size()));
    if (!PortSelected(*this) || relays == 0) return;
    // Brings the index back into range when there are fewer pins than before, so PinAt gets a
    // valid one.
    if (Relay < 0 || Relay >= relays) Relay = 0;
    TPin& pin = PinAt(Relay);
    const bool on = pin.IsHigh();
    if (on != (pin.ScratchState != 0)) {
        pin.ScratchState = on ? 1 : 0;
        SendChar(*Comm, DLPRelayCommand(Relay, on));
    }
    // After the last relay the turn goes back to 0. With four relays a change is therefore sent
    // within four steps.
    Relay = Relay + 1 >= relays ? 0 : Relay + 1;
}

TDLP_IOR4::TDLP_IOR4() {
    Name = "DLP-IOR4";
    SubPorts.push_back(std::make_unique<TDLP_IOR4Port>());
    BuildPinTable();
    UpdatePorts();
}

void TDLP_IOR4::InitComPort(TCate& comm) {
    TSerialInterface::InitComPort(comm);
    SetLine8N1(comm, TBaudRate::___9600);
}

void TDLP_IOR4::writeToStream(QIODevice* stream, TWriter& writer) { WriteRecordWithComInteger(*this, stream, writer); }

void TDLP_IOR4::readFromStream(QIODevice* stream, TReader& reader) { ReadRecordWithComInteger(*this, stream, reader); }

// ===================================================================================== relay card

TVolqurRelaisOutPort::TVolqurRelaisOutPort() {
    Name = Translate("Relais");
    const std::string word = ByLanguage("Relais ", "Relay ", "Relais ");
    for (int n = 1; n <= 8; ++n) AddPin(word + std::to_string(n), "RL" + std::to_string(n), 0.0L, 5.0L, false);
    SetIsInput(false);
}

void TVolqurRelaisOutPort::MachEsJetzt() {
    const int relays = std::min<int>(8, static_cast<int>(Pins.size()));
    if (!PortSelected(*this) || relays == 0) return;
    // Relay counts from 1 here because the number itself goes into the command byte; the pin index
    // is one less.
    if (Relay < 1 || Relay > relays) Relay = 1;
    TPin& pin = PinAt(Relay - 1);
    const bool on = pin.IsHigh();
    if (on != (pin.ScratchState != 0)) {
        // The top bit means on: relay 3 sends 83 to switch on and 03 to switch off.
        const auto command = static_cast<uint8_t>(Relay + (on ? 0x80 : 0));
        Comm->Write(&command, 1);
        // Noted after the write, so if that throws, the change still counts as unsent and the same
        // relay is tried again.
        pin.ScratchState = on ? 1 : 0;
    }
    Relay = Relay >= relays ? 1 : Relay + 1;
    // The wait comes in each step that serves a relay, even when nothing was sent.
    Delay(kStepWaitMs);
}

TVolqurRelais::TVolqurRelais() {
    Name = ByLanguage("VOLQUR USB-Relaiskarte", "VOLQUR USB relay card", "Carte relais USB VOLQUR");
    IsLegacy = true;
    HelpContext = kHelpContext;
    SubPorts.push_back(std::make_unique<TVolqurRelaisOutPort>());
    BuildPinTable();
    UpdatePorts();
}

std::string TVolqurRelais::BiboName() const {
    return ByLanguage("VOLQUR\rUSB-Relaiskarte", "VOLQUR\rUSB relay card", "VOLQUR\rCarte relais USB");
}

std::string TVolqurRelais::Beschriftung() const {
    return ByLanguage("USB-Relaiskarte", "USB relay card", "Carte relais USB");
}

void TVolqurRelais::InitComPort(TCate& comm) {
    TSerialInterface::InitComPort(comm);
    SetLine8N1(comm, TBaudRate::___9600);
}

void TVolqurRelais::writeToStream(QIODevice* stream, TWriter& writer) {
    WriteRecordWithComInteger(*this, stream, writer);
}

void TVolqurRelais::readFromStream(QIODevice* stream, TReader& reader) {
    ReadRecordWithComInteger(*this, stream, reader);
}

void RegisterDLPDrivers() {
    RegisterClass<TDLP_IO8>();
    RegisterClass<TDLP_IOR4>();
    RegisterClass<TVolqurRelais>();
}

}  // namespace nemrix
