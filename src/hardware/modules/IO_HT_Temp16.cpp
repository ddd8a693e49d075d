/*
 * Cuts the serial byte stream into lines ended by CR and turns temperature lines into pin values.
 * A step of THTLinePort appends the waiting bytes to Received, takes at most one line from it and
 * calls the virtual HandleLine. In the temperature port an "I" line selects CurrentPin and later
 * "V" lines write to it, so the order of the lines matters. A new binding changes the port's pin
 * descriptions and sets BindingsChanged, on which the driver copies them into its own pin table.
 */
#include "hardware/modules/IO_HT_Temp16.h"

#include <algorithm>

#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "hardware/modules/ModuleSerial.h"

namespace nemrix {

// ===================================================================================== lines

void AppendSensorBytes(std::string& received, const std::string& bytes) {
    // A line is already complete here, so the limit does not apply and the bytes that follow it
    // are kept whole.
    if (received.find('\r') != std::string::npos) {
        received += bytes;
        return;
    }
    // Without a CR: the part before the first CR of the new bytes fills the text up to the limit.
    const std::size_t cr = bytes.find('\r');
    const std::size_t head = cr == std::string::npos ? bytes.size() : cr;
    const std::size_t room = received.size() < kSensorLinePendingLimit ? kSensorLinePendingLimit - received.size() : 0;
    // With 4090 characters held and a CR after 8 new bytes, room is 6: six bytes are appended, two
    // are dropped, and the CR and the rest follow below. The dropped bytes lie far beyond the 50
    // characters a line keeps.
    received.append(bytes, 0, std::min(head, room));
    if (cr != std::string::npos) received.append(bytes, cr, std::string::npos);
}

bool TakeSensorLine(std::string& received, std::string& line) {
    const std::size_t cr = received.find('\r');
    if (cr == std::string::npos) return false;
    // The cut affects only the returned line; the erase below removes the whole text up to and
    // including the CR, so an overlong tail never shows up as a line of its own. A CR at the very
    // start gives an empty line and still returns true, so handlers must cope with empty text.
    line = received.substr(0, std::min(cr, kSensorLineLength));
    received.erase(0, cr + 1);
    return true;
}

uint16_t LineWord(const std::string& line, std::size_t from, std::size_t to) {
    // Both subtractions below are unsigned and would wrap for from = 0 or to < from, and substr
    // throws when its start lies beyond the end. A range that merely runs past the end is
    // shortened by substr.
    if (from < 1 || from > line.size() || to < from) return HexToWord("");
    return HexToWord(line.substr(from - 1, to - from + 1));
}

int16_t SignedLineWord(const std::string& line, std::size_t from, std::size_t to) {
    // The cast reads the word as two's complement: "FF9C" is 65436 unsigned and -100 here, which a
    // caller dividing by 100 turns into -1.00.
    return static_cast<int16_t>(LineWord(line, from, to));
}

TTemp16Line DecodeTemp16Line(const std::string& line) {
    TTemp16Line decoded;
    // Kind stays None for short lines, so HandleLine ignores them; the check also makes line[0]
    // valid.
    if (line.size() <= 6) return decoded;
    if (line[0] == 'I') {
        decoded.Kind = TTemp16Line::TKind::Ident;
        decoded.Id = line.size() > 7 ? line.substr(7, 12) : std::string();
    } else if (line[0] == 'V') {
        decoded.Kind = TTemp16Line::TKind::Value;
        decoded.Value = SignedLineWord(line, 4, 7) / 100.0L;
    }
    return decoded;
}

int BindSensorId(std::vector<std::string>& descriptions, const std::string& id) {
    const auto holds = [&](const std::string& description) {
        // An empty ID has to be excluded because find("") succeeds at position 0 of every
        // description.
        return !id.empty() && description.find(id) != std::string::npos;
    };
    const auto known = std::find_if(descriptions.begin(), descriptions.end(), holds);
    if (known != descriptions.end()) {
        // A "?" before an ID marks a pin not yet bound: "Sensor 3?1234" becomes "Sensor 3#1234"
        // when 1234 reports. Without the "#" the search below would still treat the pin as free
        // for another sensor.
        std::replace(known->begin(), known->end(), '?', '#');
        return static_cast<int>(known - descriptions.begin());
    }
    const auto unbound = std::find_if(descriptions.begin(), descriptions.end(), [](const std::string& description) {
        return description.find('#') == std::string::npos;
    });
    if (unbound == descriptions.end()) return -1;
    *unbound += "#" + id;
    return static_cast<int>(unbound - descriptions.begin());
}

// ===================================================================================== ports

void THTLinePort::MachEsJetzt() {
    if (!Comm) return;
    std::string bytes;
    // Bytes are appended first, but a line is looked for even when none arrived, since Received
    // may still hold lines from an earlier burst.
    if (AppendWaitingBytes(*Comm, bytes, kSensorLineReadPerStep) > 0) AppendSensorBytes(Received, bytes);
    std::string line;
    if (TakeSensorLine(Received, line)) HandleLine(line);
}

void THTLinePort::SimStart() {
    TSerialPort::SimStart();
    Received.clear();  // a line begun in an earlier run is no line of this one
}

void THTLinePort::HandleLine(const std::string& /*line*/) {}

THT_Temp16AInPort::THT_Temp16AInPort() {
    Name = ByLanguage("Temperatursensoren", "Temperature sensors", "Capteurs temp\xE9rature");
    SetIsInput(true);
    SetSensorCount(kDefaultSensors);
}

void THT_Temp16AInPort::SetSensorCount(int n) {
    // The clamp comes before the loops, so 0 leaves one pin and 100 gives 64.
    n = std::clamp(n, 1, kMaxSensors);
    while (PinCount() > n) Pins.pop_back();
    while (PinCount() < n) {
        // Numbering continues from the pins that remain: growing from 20 starts with "Sensor 21"
        // and "T21".
        const std::string k = std::to_string(PinCount() + 1);
        TPin& pin = AddPin("Sensor " + k, "T" + k, -55.0L, 125.0L, true);
        pin.RawMax = 0xFFFF;
        pin.Direction = 0;
    }
    // The selected pin may just have been removed; with none selected, values are ignored until
    // the next "I" line.
    if (CurrentPin >= n) CurrentPin = -1;
}

void THT_Temp16AInPort::SimStart() {
    THTLinePort::SimStart();
    CurrentPin = -1;
}

void THT_Temp16AInPort::HandleLine(const std::string& line) {
    const TTemp16Line decoded = DecodeTemp16Line(line);
    switch (decoded.Kind) {
        case TTemp16Line::TKind::Ident: {
            // BindSensorId works on plain strings, so the descriptions are copied out and only
            // changed ones are written back. A sensor that is already bound changes nothing and
            // leaves BindingsChanged alone.
            std::vector<std::string> descriptions;
            for (const auto& pin : Pins) descriptions.push_back(pin->Description);
            CurrentPin = BindSensorId(descriptions, decoded.Id);
            for (std::size_t i = 0; i < Pins.size(); ++i) {
                if (Pins[i]->Description == descriptions[i]) continue;
                Pins[i]->Description = descriptions[i];
                BindingsChanged = true;
            }
            break;
        }
        case TTemp16Line::TKind::Value:
            if (IsPinIndex(CurrentPin)) PinAt(CurrentPin).SetValue(decoded.Value);
            break;
        case TTemp16Line::TKind::None: break;
    }
}

// ===================================================================================== driver

void InitSensorLineComPort(TSerialInterface& driver, TCate& comm) {
    // The qualified name bypasses virtual dispatch. A plain call would reach the driver's
    // override, which calls this function again without end. The base runs first so that the line
    // settings below have the last word.
    driver.TSerialInterface::InitComPort(comm);
    comm.SetBaudRate(TBaudRate::___4800);
    comm.SetDatabits(TDataBits::_8);
    comm.SetParity(TParity::None);
    comm.SetStopbits(TStopBits::_1);
    comm.SetMultimeter(false);
}

THT_Temp16::THT_Temp16() {
    // During construction this calls THT_Temp16's own BiboName even for a derived driver, so a
    // derived constructor has to set Name again.
    Name = BiboName();
    InputCount = 0;
    HelpContext = kHelpContext;
    SubPorts.push_back(std::make_unique<THT_Temp16AInPort>());
    BuildPinTable();
    UpdatePorts();
}

std::string THT_Temp16::Praefix() const { return "Tmp"; }
std::string THT_Temp16::BiboName() const {
    return ByLanguage("HYGROSENS\rTemperatursystem", "HYGROSENS\rtemperature system",
                      "Temp\xE9rature sys.\rHYGROSENS");
}
std::string THT_Temp16::Beschriftung() const { return "HYGROSENS Temp."; }

void THT_Temp16::InitComPort(TCate& comm) { InitSensorLineComPort(*this, comm); }

void THT_Temp16::SetSensorCount(int n) {
    // A derived driver may hold another kind of line port; the cast then gives null and its pins
    // stay as they are.
    auto* port = dynamic_cast<THT_Temp16AInPort*>(&Data());
    if (port == nullptr) return;
    port->SetSensorCount(n);
    // The driver's pin table has to follow the port's changed pin set.
    BuildPinTable();
}

void THT_Temp16::MachEsJetzt() {
    TSerialInterface::MachEsJetzt();
    auto* port = dynamic_cast<THT_Temp16AInPort*>(&Data());
    if (port == nullptr || !port->BindingsChanged) return;
    port->BindingsChanged = false;
    // The component's pin names come from the pin table: the new descriptions go there too.
    for (auto& pin : Pins) {
        if (pin->PortIndex == 0 && port->IsPinIndex(pin->PinIndex)) {
            pin->Description = port->PinAt(pin->PinIndex).Description;
        }
    }
}

void THT_Temp16::getKonfigData() {
    TSerialInterface::getKonfigData();  // the COM row; the pin editor gets the port
    SensorCountChoice = Data().PinCount();
    CountRow = ConfigPage().AddSpinRow(Translate("Kan\xE4le"), SensorCountChoice, 1, THT_Temp16AInPort::kMaxSensors,
                                       kCountRowWidth);
    CountRow->SetEnabled(CountEditable());
    // The change takes effect while the dialog is open, so the pin editor is given the ports again
    // to show the new pin set.
    CountRow->OnChange = [this](TSpinPropEditor& sender) {
        SetSensorCount(sender.Value());
        ShowPortsInPinEditor();
    };
}

void THT_Temp16::ApplyConfig() {
    // Whether the row was shown must be noted before the pointer is cleared. Without a row
    // SensorCountChoice may still be its initial 0, which SetSensorCount would clamp to 1,
    // removing all other pins.
    const bool countShown = CountRow != nullptr;
    CountRow = nullptr;  // the dialog has closed
    TSerialInterface::ApplyConfig();
    if (countShown && CountEditable()) SetSensorCount(SensorCountChoice);
    BuildPinTable();
}

void THT_Temp16::RestoreConfig() {
    CountRow = nullptr;
    TSerialInterface::RestoreConfig();
}

void THT_Temp16::writeToStream(QIODevice* stream, TWriter& writer) { WriteRecordWithComByte(*this, stream, writer); }

void THT_Temp16::readFromStream(QIODevice* stream, TReader& reader) { ReadRecordWithComByte(*this, stream, reader); }

void RegisterHTTemp16() { RegisterClass<THT_Temp16>(); }

}  // namespace nemrix
