/*
 * Runs a USB interface whose single exchange both writes the eight outputs and brings back the
 * digital inputs with four analogue readings. SimStart opens the device and selects a group; each
 * MachEsJetzt then exchanges, spreads the answer over the pins and picks the group for the next
 * exchange. Selection links the steps: it names the group the coming readings belong to, so it has
 * to match what Select last sent. The two half flags decide the rotation.
 */
#include "hardware/modules/IO_USB_CompuLab.h"

#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"

namespace nemrix {

namespace {

constexpr uint8_t kExchangeCommand = 6;
constexpr uint8_t kSelectPrefix0 = 0x17;
constexpr uint8_t kSelectPrefix1 = 0x34;
constexpr long double kFullScale = 5.0L;
constexpr long double kMaxReading = 1023.0L;

// Reading 1023 is the full 5 V, so 512 comes out as about 2.502 V.
long double Volts(uint16_t reading) { return static_cast<long double>(reading) / kMaxReading * kFullScale; }

}  // namespace

TCompulabReading DecodeCompulabAnswer(const platform::CompulabAnswer& r) {
    TCompulabReading reading;
    reading.DigitalInputs = r[1];
    // Each reading is one byte times 4 plus a nibble, and two readings share the nibble byte: r[2]
    // = 128, r[3] = 10 and r[4] = 0x31 give 4 * 128 + 1 = 513 and 4 * 10 + 3 = 43.
    reading.Readings[0] = static_cast<uint16_t>(4 * r[2] + (r[4] & 0x0F));
    reading.Readings[1] = static_cast<uint16_t>(4 * r[3] + (r[4] >> 4));
    reading.Readings[2] = static_cast<uint16_t>(4 * r[5] + (r[7] & 0x0F));
    reading.Readings[3] = static_cast<uint16_t>(4 * r[6] + (r[7] >> 4));
    return reading;
}

// ===================================================================================== port

TCompulabUSBAnalogInPort::TCompulabUSBAnalogInPort() {
    AddPin(ByLanguage("Analog A", "Analogue A", "Analogique A"), "A", 0.0L, kFullScale, false);
    AddPin(ByLanguage("Analog B", "Analogue B", "Analogique B"), "B", 0.0L, kFullScale, false);
    AddPin(ByLanguage("Analog C", "Analogue C", "Analogique C"), "C", 0.0L, kFullScale, false);
    SetIsInput(true);
}

// ===================================================================================== driver

TCompulab_USB::TCompulab_USB() : TUsbNumberedDriver("CompuLAB USB") {
    Name = "CompuLAB USB";
    // Outputs(), Inputs() and Analog() cast SubPorts 0, 1 and 2 without a check, so this order is
    // fixed.
    SubPorts.push_back(std::make_unique<TDOutPort>());
    SubPorts.push_back(std::make_unique<TDInPort>());
    SubPorts.push_back(std::make_unique<TCompulabUSBAnalogInPort>());
    BuildPinTable();
    BaseAddress = 0;
    UpdatePorts();
}

TCompulab_USB::~TCompulab_USB() { CloseDevice(); }

std::string TCompulab_USB::DeviceName(int deviceNumber) {
    return "\\\\.\\CompuLABusb_" + std::to_string(deviceNumber - 1);
}

std::string TCompulab_USB::Praefix() const { return "CLAB"; }
std::string TCompulab_USB::BiboName() const { return "CompuLAB USB"; }
std::string TCompulab_USB::Beschriftung() const { return "CompuLAB USB"; }

void TCompulab_USB::getKonfigData() {
    TUsbNumberedDriver::getKonfigData();
    if (ModeList.empty()) ModeList = {Translate("Digital"), Translate("Analog")};
    TPropScrollbox& page = ConfigPage();
    page.AddCaptionRow(Translate("Modus"));
    // The rows are bound to ModeChoices, so the flags are copied in first; index 1 means analogue
    // because ModeList puts Digital first.
    ModeChoices = {LowHalfAnalog ? 1 : 0, HighHalfAnalog ? 1 : 0};
    page.AddComboRow("DI0 .. DI3", ModeChoices[0], ModeList, kRowWidth);
    page.AddComboRow("DI4 .. DI7", ModeChoices[1], ModeList, kRowWidth);
}

void TCompulab_USB::ApplyConfig() {
    TUsbNumberedDriver::ApplyConfig();
    // A page that showed no mode keeps the flag.
    if (ModeChoices[0] >= 0) LowHalfAnalog = ModeChoices[0] != 0;
    if (ModeChoices[1] >= 0) HighHalfAnalog = ModeChoices[1] != 0;
}

bool TCompulab_USB::Select(uint8_t group) {
    // Readings are taken only from the exchange, so the answer to a select command is dropped.
    platform::CompulabAnswer unused{};
    return platform::CompulabUsb().Control(handle_, platform::kCompulabSelectCode,
                                           {kSelectPrefix0, kSelectPrefix1, group, 0}, unused);
}

void TCompulab_USB::CloseDevice() {
    if (handle_ == platform::kNoCompulabHandle) return;
    platform::CompulabUsb().Close(handle_);
    // Resetting the handle makes DeviceOpen() false and turns a second call into a no-op.
    handle_ = platform::kNoCompulabHandle;
}

std::string CompulabNoDriverText() {
    return ByLanguage(
        "Der Treiber des Herstellers f\xFCr das CompuLAB USB existiert unter Linux nicht: das Ger\xE4t kann nicht "
        "ge\xF6" "ffnet werden.",
        "The maker's driver of the CompuLAB USB does not exist for Linux: the device cannot be opened.",
        "Le pilote du fabricant pour le CompuLAB USB n'existe pas sous Linux : l'appareil ne peut pas \xEAtre "
        "ouvert.");
}

void TCompulab_USB::SimStart() {
    if (DeviceNumber() == 0) return;
    // Every run start with a device chosen says so, and the driver stays idle.
    if (!platform::CompulabUsb().DriverPresent()) {
        ShowDriverMessage(Name, CompulabNoDriverText());
        return;
    }
    Selection = kGroupInputs;
    CloseDevice();
    handle_ = platform::CompulabUsb().Open(DeviceName(DeviceNumber()));
    // Without the device the driver stays idle for this run.
    if (handle_ == platform::kNoCompulabHandle) return;
    TIOInterface::SimStart();
    Select(Selection);
}

void TCompulab_USB::SimStop() {
    // A device still open is closed even if its number has since been set to 0.
    if (DeviceNumber() == 0 && !DeviceOpen()) return;
    TIOInterface::SimStop();
    CloseDevice();
}

void TCompulab_USB::MachEsJetzt() {
    // The wait below steps the circuit, which can come back into this method; the Busy test ends
    // that nested call at once.
    if (DeviceNumber() == 0 || !Running || !DeviceOpen() || Outputs().Busy) return;
    Outputs().Delay(kExchangeWaitMs);
    // The circuit stepped during the wait: the run may have ended.
    if (!Running || !DeviceOpen()) return;

    platform::CompulabAnswer answer{};
    const uint8_t outputs = static_cast<uint8_t>(Outputs().GetPinsAsWord() & 0xFF);
    if (!platform::CompulabUsb().Control(handle_, platform::kCompulabExchangeCode, {kExchangeCommand, outputs, 0, 0},
                                         answer)) {
        return;
    }
    const TCompulabReading reading = DecodeCompulabAnswer(answer);
    TDInPort& inputs = Inputs();
    for (int n = 0; n < 8; ++n) {
        // Pins of an analogue half are skipped here, since their values come from the readings of
        // their own group below.
        const bool analog = n < 4 ? LowHalfAnalog : HighHalfAnalog;
        if (!analog) inputs.PinAt(n).SetDigital(((reading.DigitalInputs >> n) & 1) != 0);
    }

    // Selection still names the group just answered. With both halves analogue it runs 0x80, 0x00,
    // 0x40, 0x80, so each group is refreshed on every third exchange; with only the high half
    // analogue it alternates between 0x80 and 0x40.
    switch (Selection) {
        case kGroupInputs:
            for (int n = 0; n < 3; ++n) Analog().PinAt(n).SetValue(Volts(reading.Readings[static_cast<std::size_t>(n)]));
            // With both halves digital neither branch runs and no select command is sent, because
            // the group stays the same.
            if (LowHalfAnalog) {
                Selection = kGroupLow;
                Select(Selection);
            } else if (HighHalfAnalog) {
                Selection = kGroupHigh;
                Select(Selection);
            }
            break;
        case kGroupLow:
            for (int n = 0; n < 4; ++n) inputs.PinAt(n).SetValue(Volts(reading.Readings[static_cast<std::size_t>(n)]));
            Selection = HighHalfAnalog ? kGroupHigh : kGroupInputs;
            Select(Selection);
            break;
        default:
            for (int n = 0; n < 4; ++n) {
                inputs.PinAt(4 + n).SetValue(Volts(reading.Readings[static_cast<std::size_t>(n)]));
            }
            Selection = kGroupInputs;
            Select(Selection);
            break;
    }
}

void TCompulab_USB::writeToStream(QIODevice* stream, TWriter& writer) {
    TIOInterface::writeToStream(stream, writer);
    // readFromStream takes the flags back in this order; swapping them on one side alone would
    // exchange the halves of saved projects.
    writer.WriteBoolean(LowHalfAnalog);
    writer.WriteBoolean(HighHalfAnalog);
}

void TCompulab_USB::readFromStream(QIODevice* stream, TReader& reader) {
    TIOInterface::readFromStream(stream, reader);
    LowHalfAnalog = reader.ReadBoolean();
    HighHalfAnalog = reader.ReadBoolean();
}

void RegisterCompulabUsb() { RegisterClass<TCompulab_USB>(); }

}  // namespace nemrix
