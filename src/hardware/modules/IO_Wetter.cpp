/*
 * Turns the telegrams of an ELV weather receiver into pin values for one chosen sensor. Waiting
 * bytes go from the COM port into a frame assembler shared by the sensor ports with the same COM
 * number; a complete frame with the port's own code is decoded and its values are set on the pins.
 * The sensor code ties everything together: it selects the decoding, the port's name and its pins,
 * and it is built from a list entry and an address on the property page. DecodeWeatherFrame and
 * BuildPins must therefore agree on the pin order of each sensor family.
 */
#include "hardware/modules/IO_Wetter.h"

#include <algorithm>

#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "hardware/modules/ModuleSerial.h"

namespace nemrix {

namespace {

// One row of the sensor list. A base stands for eight consecutive codes, one per address, except
// for the remote control, which has a single code. In the texts a hex escape such as \xE9 swallows
// any hex digits that follow, so a next letter from a to f would need a split literal.
struct TSensorEntry {
    const char* german;
    const char* english;
    const char* french;
    int base;
};

// The sensor list in list order.
constexpr TSensorEntry kSensors[] = {
    {"Fernbedienung", "Remote control", "Commande", kRemoteControlCode},
    {"Aussensensor I   V1.1", "Outdoor sensor I  V1.1", "Capteur ext\xE9rieur I  V1.1", 0},
    {"Aussensensor I   V1.2", "Outdoor sensor I  V1.2", "Capteur ext\xE9rieur I  V1.2", 8},
    {"Aussensensor II  V1.1", "Outdoor sensor II V1.1", "Capteur ext\xE9rieur II V1.1", 16},
    {"Aussensensor II  V1.2", "Outdoor sensor II V1.2", "Capteur ext\xE9rieur II V1.2", 24},
    {"Regensensor V1.1", "Rain sensor V1.1", "Capteur de pluie V1.1", 32},
    {"Regensensor V1.2", "Rain sensor V1.2", "Capteur de pluie V1.2", 40},
    {"Windsensor V1.1", "Wind sensor V1.1", "An\xE9mom\xE8tre V1.1", 48},
    {"Windsensor V1.2", "Wind sensor V1.2", "An\xE9mom\xE8tre V1.2", 56},
    {"Innensensor V1.1", "Indoor sensor V1.1", "Capteur int\xE9rieur V1.1", 64},
    {"Innensensor V1.2", "Indoor sensor V1.2", "Capteur int\xE9rieur V1.2", 72},
    {"Helligkeitssensor V1.2", "Luminocity sensor V1.2", "Capteur de luminosit\xE9 V1.2", 88},
    {"Pyranometer V1.2", "Pyranometer V1.2", "Pyranom\xE8tre V1.2", 104},
};
// The index in the table is the "type" used by the property page. The remote control must stay
// entry 0, because the address row is enabled by testing the type against 0.
constexpr int kSensorCount = static_cast<int>(sizeof kSensors / sizeof kSensors[0]);

// The families of codes that share a decoding and a pin set.
enum class TFamily { None, Remote, Outdoor, OutdoorHumidity, Rain, Wind, Indoor, Luminosity, Pyranometer };

// The gaps 80 to 87, 96 to 103 and 112 to 126, and anything above 127, belong to no family and so
// give neither pins nor values.
TFamily FamilyOf(int code) {
    if (code == kRemoteControlCode) return TFamily::Remote;
    if (code >= 0 && code <= 15) return TFamily::Outdoor;
    if (code >= 16 && code <= 31) return TFamily::OutdoorHumidity;
    if (code >= 32 && code <= 47) return TFamily::Rain;
    if (code >= 48 && code <= 63) return TFamily::Wind;
    if (code >= 64 && code <= 79) return TFamily::Indoor;
    if (code >= 88 && code <= 95) return TFamily::Luminosity;
    if (code >= 104 && code <= 111) return TFamily::Pyranometer;
    return TFamily::None;
}

// The version of a range's sensors: the first half of each 16-code family is V1.1.
const char* Version(int code) { return (code & 8) == 0 ? "V1.1" : "V1.2"; }

// A signed 14-bit value: 6 bits of hi, 7 of lo, bit 6 of hi the sign.
long double Signed14(uint8_t hi, uint8_t lo) {
    // Example: hi 0x01 and lo 72 give 200, a temperature of 20.0 after the division by 10. Hi 0x7F
    // and lo 56 give 8120 - 8192 = -72, or -7.2. The result is right only if lo has bit 7 clear,
    // which the assembler sees to.
    int value = (hi & 0x3F) * 128 + lo;
    if ((hi & 0x40) != 0) value -= 8192;
    return value;
}

// The explicit conversion is needed because braced initialisation of TWeatherPinValue rejects an
// implicit int to long double as narrowing.
long double Number(int value) { return static_cast<long double>(value); }

std::string Temperature() { return ByLanguage("Temperatur", "Temperature", "Temp\xE9rature"); }
std::string Humidity() { return ByLanguage("Feuchte", "Humidity", "Humidit\xE9"); }
std::string HumidityLabel() { return ByLanguage("F", "H", "H"); }

}  // namespace

// ===================================================================================== assembler

void TWeatherFrameAssembler::Reset() {
    buffer_ = {};
    frame_ = {};
    position_ = 0;
    complete_ = false;
}

void TWeatherFrameAssembler::Feed(uint8_t byte) {
    // The raw byte is compared, before bit 7 is cleared: 0x82 is stored as 0x02 but does not
    // restart the frame. A real STX restarts it at any position, which recovers the alignment
    // after lost bytes.
    if (byte == kWeatherStx) {
        position_ = 0;
        complete_ = false;
    }
    buffer_[std::size_t(position_)] = static_cast<uint8_t>(byte & 0x7F);
    // An ETX value at an earlier position is plain data and is just stored.
    if (byte == kWeatherEtx && position_ == kWeatherFrameLength - 1) {
        complete_ = true;
        // Copied out, so that the bytes arriving next overwrite buffer_ and not the frame being
        // decoded.
        frame_ = buffer_;
    }
    // The wrap keeps the position within 0 to 7, so the store above cannot leave the buffer.
    position_ = (position_ + 1) % kWeatherFrameLength;
}

namespace {

// The array is built on first use, which makes it independent of the start-up order of other
// static objects. One extra element lets the COM number serve directly as index, 0 included.
std::array<TWeatherFrameAssembler, TSerialInterface::kMaxComNumber + 1>& Assemblers() {
    static std::array<TWeatherFrameAssembler, TSerialInterface::kMaxComNumber + 1> assemblers;
    return assemblers;
}

}  // namespace

// The reference stays valid until the program ends. Ports with the same COM number get the same
// object, and numbers out of range share the one of 0.
TWeatherFrameAssembler& WeatherFrameAssembler(int comNumber) {
    if (comNumber < 0 || comNumber > TSerialInterface::kMaxComNumber) comNumber = 0;
    return Assemblers()[std::size_t(comNumber)];
}

// Affects all COM numbers, so a partly received frame of another sensor is dropped as well.
void ResetWeatherFrameAssemblers() {
    for (TWeatherFrameAssembler& assembler : Assemblers()) assembler.Reset();
}

// ===================================================================================== decoding

std::vector<TWeatherPinValue> DecodeWeatherFrame(const TWeatherFrame& frame) {
    // Bytes 2 to 6 carry the data, already cut to 7 bits by the assembler; this is why two-byte
    // values are joined with a factor of 128.
    const int code = frame[1];
    const uint8_t d1 = frame[2], d2 = frame[3], d3 = frame[4], d4 = frame[5], d5 = frame[6];
    switch (FamilyOf(code)) {
        case TFamily::Outdoor: return {{0, Signed14(d1, d2) / 10.0L}};
        case TFamily::OutdoorHumidity: return {{0, Signed14(d1, d2) / 10.0L}, {1, Number(d3)}};
        // Only the low four bits of d1 count: d1 = 2 and d2 = 5 give 2 * 128 + 5 = 261.
        case TFamily::Rain: return {{0, Number((d1 & 0x0F) * 128 + d2)}};
        case TFamily::Wind:
            // The pins are named out of order because the variation (pin 2) is sent before the
            // direction (pin 1). For the direction, d4 = 2 and d5 = 14 give 270.
            return {{0, Signed14(d1, d2) / 10.0L}, {2, Number(d3 & 3)}, {1, Number((d4 & 0x7F) * 128 + d5)}};
        // The third value is a signed number taken as it is, without the division by 10 that the
        // temperature gets.
        case TFamily::Indoor: return {{0, Signed14(d1, d2) / 10.0L}, {1, Number(d3)}, {2, Signed14(d4, d5)}};
        case TFamily::Luminosity:
        case TFamily::Pyranometer: {
            static constexpr long double kFactors[] = {1.0L, 10.0L, 100.0L, 1000.0L};
            // The low two bits of d3 are a decimal exponent: d1 = 3 and d2 = 16 give 400, and with
            // d3 = 2 the result is 40000.
            const long double raw = Number((d1 & 0x7F) * 128 + d2);
            return {{0, raw * kFactors[d3 & 3]}};
        }
        case TFamily::Remote:
            // Three bits per value match the 0 to 7 range of the five pins.
            return {{0, Number(d1 & 7)}, {1, Number(d2 & 7)}, {2, Number(d3 & 7)}, {3, Number(d4 & 7)},
                    {4, Number(d5 & 7)}};
        case TFamily::None: break;
    }
    return {};
}

std::vector<std::string> WeatherSensorList() {
    std::vector<std::string> list;
    for (const TSensorEntry& entry : kSensors) list.push_back(ByLanguage(entry.german, entry.english, entry.french));
    return list;
}

// The -1 also answers a type of -1, so callers can test an empty selection and a wrong index
// alike.
int WeatherTypeBase(int type) { return type >= 0 && type < kSensorCount ? kSensors[type].base : -1; }

int WeatherSensorType(int code) {
    for (int type = 0; type < kSensorCount; ++type) {
        const int base = kSensors[type].base;
        // The remote control is matched exactly; treated as a range it would claim 128 to 134.
        // Code 21 lies in the range from 16 and gives type 3, while 82 gives -1.
        if (code == base || (base != kRemoteControlCode && code > base && code <= base + 7)) return type;
    }
    return -1;
}

// ===================================================================================== port

TWettersensorInPort::TWettersensorInPort() {
    SetIsInput(true);
    // Called directly, since SetSensor(0) would return at once: SensorCode is already 0.
    BuildPins();
    ResetWeatherFrameAssemblers();
}

void TWettersensorInPort::SetSensor(int code) {
    // Rebuilding for an unchanged code would throw away edits made to the pins.
    if (code == SensorCode) return;
    // The code must be 0 to 255 for the cast to keep it. CodeOf stays within that for a valid
    // type, and readFromStream checks it.
    SensorCode = static_cast<uint8_t>(code);
    BuildPins();
}

void TWettersensorInPort::BuildPins() {
    const int code = SensorCode;
    const TFamily family = FamilyOf(code);
    // Cleared before the family is tested, so a code in no range leaves no pins of the former
    // sensor behind.
    ClearPinList();
    if (family == TFamily::None) return;  // the name stays
    const std::string version = Version(code);
    switch (family) {
        case TFamily::Remote:
            Name = ByLanguage("Fernbedienung", "Remote control", "Commandes");
            // The type is spelled out because a template argument cannot be deduced from nested
            // braces. The order gives pins 0 to 4, which receive d1 to d5.
            for (const auto& [description, label] :
                 ByLanguage<std::vector<std::pair<std::string, std::string>>>(
                     {{"Hauscode", "C"}, {"Typ", "T"}, {"Gruppe", "G"}, {"Adresse", "A"}, {"Befehl", "B"}},
                     {{"ID", "I"}, {"Type", "T"}, {"Group", "G"}, {"Address", "A"}, {"Command", "C"}},
                     {{"ID", "I"}, {"Type", "T"}, {"Groupe", "G"}, {"Addresse", "A"}, {"Commande", "C"}})) {
                AddPin(description, label, 0.0L, 7.0L, true);
            }
            break;
        case TFamily::Outdoor:
            Name = ByLanguage("Aussensensor ", "Outdoor sensor ", "Capteur ext\xE9rieur ") + version;
            AddPin(Temperature(), "T", -30.0L, 70.0L, true);
            break;
        case TFamily::OutdoorHumidity:
            Name = ByLanguage("Aussensensor " + version + " mit Feuchte", "Outdoor sensor " + version + " with humidity",
                              "Capteur ext\xE9rieur " + version + " avec humidit\xE9");
            AddPin(Temperature(), "T", -30.0L, 70.0L, true);
            AddPin(Humidity(), HumidityLabel(), 0.0L, 100.0L, true);
            break;
        case TFamily::Rain:
            Name = ByLanguage("Regensensor ", "Rain sensor ", "Capteur de pluie ") + version;
            AddPin(ByLanguage("Z\xE4hlerstand", "Counter", "Compteur"), "Z", 0.0L, 4095.0L, true);
            break;
        case TFamily::Wind:
            Name = ByLanguage("Windsensor ", "Wind sensor ", "An\xE9mom\xE8tre ") + version;
            // Velocity, direction and variation must stay pins 0, 1 and 2, the numbers the decoder
            // uses.
            AddPin(ByLanguage("Geschwindigkeit", "Velocity", "V\xE9locit\xE9"), "V", 0.0L, 500.0L, true);
            AddPin(ByLanguage("Richtung", "Direction", "Direction"), ByLanguage("W", "D", "D"), 0.0L, 360.0L, true);
            AddPin(ByLanguage("Schwankungsbreite", "Variation", "Variation"), ByLanguage("D", "R", "R"), 0.0L, 3.0L,
                   true);
            break;
        case TFamily::Indoor:
            Name = ByLanguage("Innensensor ", "Indoor sensor ", "Capteur int\xE9rieur ") + version;
            AddPin(Temperature(), "T", -30.0L, 70.0L, true);
            AddPin(Humidity(), HumidityLabel(), 0.0L, 100.0L, true);
            AddPin(ByLanguage("Luftdruck", "Pressure", "Pression"), "P", 0.0L, 0.0L, true);
            break;
        case TFamily::Luminosity:
            Name = ByLanguage("Helligkeitssensor V1.2", "Luminocity sensor V1.2", "Luxm\xE8tre V1.2");
            AddPin(ByLanguage("Helligkeit", "Luminocity", "Luminosit\xE9"), ByLanguage("H", "L", "L"), 0.0L, 0.0L,
                   true);
            break;
        case TFamily::Pyranometer:
            Name = ByLanguage("Pyranometer V1.2", "Pyranometer V1.2", "Pyranom\xE8tre V1.2");
            AddPin(ByLanguage("Strahlungsleistung", "Radiation", "Radiation"), "P", 0.0L, 0.0L, true);
            break;
        case TFamily::None: break;
    }
    SetIsInput(true);
}

void TWettersensorInPort::MachEsJetzt() {
    if (!Comm) return;
    TWeatherFrameAssembler& assembler = WeatherFrameAssembler(ComNumber);
    uint8_t byte = 0;
    // The byte is fed before the test below, so a frame that it completes is decoded in the same
    // step.
    if (TakeWaitingByte(*Comm, byte)) assembler.Feed(byte);
    // Codes in a frame are at most 127, because bit 7 is cleared on storing.
    if (!assembler.Complete() || assembler.Frame()[1] != SensorCode) return;
    // A pin list read from a file may be shorter than the range's.
    for (const TWeatherPinValue& value : DecodeWeatherFrame(assembler.Frame())) {
        if (IsPinIndex(value.Pin)) PinAt(value.Pin).SetValue(value.Value);
    }
}

// ===================================================================================== driver

TWettersensor::TWettersensor() {
    Name = ByLanguage("ELV-Wettersensor", "ELV weather sensor", "Capteur m\xE9t\xE9o ELV");
    IsLegacy = true;
    InputCount = 0;
    SensorList = WeatherSensorList();
    // The port has to exist before UpdatePorts runs, whose override here reaches it through
    // Sensor().
    SubPorts.push_back(std::make_unique<TWettersensorInPort>());
    BuildPinTable();
    UpdatePorts();
}

std::string TWettersensor::Praefix() const { return "W-"; }
std::string TWettersensor::BiboName() const {
    return ByLanguage("ELV\rWettersensor", "ELV\rWeather sensor", "ELV\rCapteur m\xE9t\xE9o");
}
std::string TWettersensor::Beschriftung() const { return "W"; }

void TWettersensor::InitComPort(TCate& comm) {
    // The general set-up comes first, so that the fixed line settings below have the last word.
    TSerialInterface::InitComPort(comm);
    comm.SetBaudRate(TBaudRate::__19200);
    comm.SetDatabits(TDataBits::_8);
    comm.SetParity(TParity::Odd);
    comm.SetStopbits(TStopBits::_2);
    comm.SetMultimeter(false);
}

void TWettersensor::UpdatePorts() {
    TSerialInterface::UpdatePorts();
    // The port picks its frame assembler by this copy, so it must follow the driver's COM number.
    Sensor().ComNumber = comNumber_;
}

// The type must be valid, as the base would otherwise be -1; both callers check that first. Type 5
// with address 3 gives 32 + 3 = 35.
int TWettersensor::CodeOf(int type, int address) {
    const int base = WeatherTypeBase(type);
    return base == kRemoteControlCode ? base : base + std::clamp(address, 0, 7);
}

void TWettersensor::getKonfigData() {
    TSerialInterface::getKonfigData();
    // Cleared before the early return, because ApplyConfig tells from SensorRow whether the rows
    // were shown.
    SensorRow = nullptr;
    AddressRow = nullptr;
    // A code of no list entry shows no entry until one is chosen.
    SensorType = WeatherSensorType(Sensor().SensorCode);
    // The bases are multiples of 8, so the low three bits are the address: 35 gives 3. The remote
    // control's 127 gives 7, which CodeOf ignores.
    SensorAddress = Sensor().SensorCode & 7;
    if (EditedInRuntimeMode || EditedWhileRunning) return;
    SensorRow = ConfigPage().AddComboRow(Translate("Sensor"), SensorType, SensorList, kSensorRowWidth);
    SensorRow->OnChange = [this](TComboPropEditor& sender) { ChooseType(sender.ItemIndex()); };
    AddressRow = ConfigPage().AddSpinRow(Translate("Adresse"), SensorAddress, 0, 7, kAddressRowWidth);
    AddressRow->SetEnabled(SensorType != 0);
}

void TWettersensor::ChooseType(int type) {
    if (WeatherTypeBase(type) < 0) return;
    // The address comes from the open row if there is one, otherwise from the stored value.
    Sensor().SetSensor(CodeOf(type, AddressRow != nullptr ? AddressRow->Value() : SensorAddress));
    if (AddressRow != nullptr) AddressRow->SetEnabled(type != 0);
    // SetSensor may have replaced the pins, so the pin table and then the pin editor are brought
    // up to date.
    BuildPinTable();
    ShowPortsInPinEditor();
}

void TWettersensor::ApplyConfig() {
    // Noted before the pointers are cleared, as they are the only sign that the user could choose
    // a sensor.
    const bool rowsShown = SensorRow != nullptr;
    SensorRow = nullptr;  // the dialog has closed
    AddressRow = nullptr;
    TSerialInterface::ApplyConfig();
    // One change of the code: an unchanged sensor keeps its pins as the pin dialog left them.
    if (rowsShown && WeatherTypeBase(SensorType) >= 0) Sensor().SetSensor(CodeOf(SensorType, SensorAddress));
    BuildPinTable();
}

void TWettersensor::RestoreConfig() {
    SensorRow = nullptr;
    AddressRow = nullptr;
    TSerialInterface::RestoreConfig();
}

void TWettersensor::writeToStream(QIODevice* stream, TWriter& writer) {
    // The code leads the record because the reader needs it to build the pins before the driver
    // record follows.
    writer.WriteInteger(int32_t{Sensor().SensorCode});
    WriteRecordWithComByte(*this, stream, writer);
}

void TWettersensor::readFromStream(QIODevice* stream, TReader& reader) {
    int32_t code = reader.ReadInteger();
    // 127 is what 255 becomes with bit 7 cleared, as the assembler does with received codes; left
    // at 255 the port would match no frame.
    if (code == 255) code = kRemoteControlCode;
    // Throws before the port is changed. A code that passes but lies in no sensor range, such as
    // 200, is accepted and gives a port without pins.
    if (code < 0 || code > 255) throw InvalidPropertyValue();
    // Must precede the record: a later change of the code would clear the pins just read.
    Sensor().SetSensor(code);
    ReadRecordWithComByte(*this, stream, reader);
}

void RegisterWettersensor() { RegisterClass<TWettersensor>(); }

}  // namespace nemrix
