/*
 * Turns text lines from a COM port into channel pin values. The driver owns a single input port,
 * which collects bytes in Line during each step and spreads every finished line over its pins. The
 * line settings live in the driver as indexes into the shared lists; InitComPort turns them into
 * the port object's settings, the property dialog edits a copy in SerialLineChoice, and the stream
 * stores the indexes themselves. BuildPinTable and UpdatePorts must follow a change of the channel
 * count.
 */
#include "hardware/modules/IO_UserInterface.h"

#include <algorithm>
#include <exception>

#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"

namespace nemrix {

namespace {

// The shared lists' sizes: rates, data bits, stop bits, parities.
constexpr int kRates = static_cast<int>(TBaudRate::_921600) + 1;
constexpr int kDataBits = static_cast<int>(TDataBits::_8) + 1;
constexpr int kStopBits = static_cast<int>(TStopBits::_2) + 1;
constexpr int kParities = static_cast<int>(TParity::Space) + 1;

// Throws for an index outside 0 .. count - 1, so a damaged record is refused instead of being cast
// to an enumerator that does not exist.
int32_t ReadIndex(TReader& reader, int count) {
    const int32_t index = reader.ReadInteger();
    if (index < 0 || index >= count) throw InvalidPropertyValue();
    return index;
}

}  // namespace

TUserInterfacePort::TUserInterfacePort() {
    Name = Translate("Kan\xE4le");
    SetIsInput(true);
    SetChannelCount(*this, 1);
}

void TUserInterfacePort::SimStart() {
    TSerialPort::SimStart();
    // Drops a line left half finished by the previous run; otherwise its start would be joined to
    // the first bytes of this one. PurgeIn does the same for bytes still waiting in the port, and
    // a failure there does not stop the run from starting.
    Line.Clear();
    try {
        if (Comm && Comm->Port() != NoPort) Comm->PurgeIn();
    } catch (const std::exception&) {
    }
}

void TUserInterfacePort::MachEsJetzt() {
    // Without a port the pins are not renewed either, so their time stamps grow old, unlike after
    // a read error.
    if (!Comm || Comm->Port() == NoPort) return;
    try {
        ReadTextLines(
            *Comm, Line, kReadChunk, [](uint8_t byte) { return byte == '\r' || byte == '\n'; },
            [this](const std::string& text, uint8_t) {
                // CR LF delivers an empty text right after the real line; passing it on would
                // overwrite the values just set with those of missing fields.
                if (!text.empty()) SetPinsFromFields(*this, text, '\\');
                return true;
            });
    } catch (const std::exception&) {
        // A read error: the pins keep their values and are renewed below.
    }
    // Renewed in every step: the time stamps tell the circuit that the device is served.
    for (auto& pin : Pins) pin->SetValue(pin->Value);
}

TUserInterface::TUserInterface() {
    Name = "User Interface";
    SubPorts.push_back(std::make_unique<TUserInterfacePort>());
    BuildPinTable();
    UpdatePorts();
}

void TUserInterface::SetChannelCount(int n) {
    ::nemrix::SetChannelCount(Channels(), std::clamp(n, 1, kMaxChannels));
    BuildPinTable();
    UpdatePorts();
}

void TUserInterface::InitComPort(TCate& comm) {
    TSerialInterface::InitComPort(comm);
    // The indexes are public plain integers, so each is clamped before its cast: a BaudIndex of -1
    // selects the first rate.
    comm.SetBaudRate(static_cast<TBaudRate>(std::clamp(BaudIndex, 0, kRates - 1)));
    comm.SetDatabits(static_cast<TDataBits>(std::clamp(DataIndex, 0, kDataBits - 1)));
    comm.SetParity(static_cast<TParity>(std::clamp(ParityIndex, 0, kParities - 1)));
    comm.SetStopbits(static_cast<TStopBits>(std::clamp(StopIndex, 0, kStopBits - 1)));
    comm.SetMultimeter(false);
    comm.SetBisteGDM(false);
}

void TUserInterface::getKonfigData() {
    TSerialInterface::getKonfigData();
    TSerialLineChoice& choice = SerialLineChoice();
    choice.BaudRate = BaudIndex;
    choice.DataBits = DataIndex;
    choice.Parity = ParityIndex;
    choice.StopBits = StopIndex;
    TPropScrollbox& page = ConfigPage();
    page.AddCaptionRow(Translate("Parameter"));
    AddLineSettingRows(page);
    ChannelsRow = nullptr;
    // During a run the channel row is left out, and the null ChannelsRow tells ApplyConfig to
    // leave the pins alone.
    if (EditedInRuntimeMode || EditedWhileRunning) return;
    page.AddCaptionRow(Translate("Kan\xE4le"));
    ChannelsChoice = static_cast<int>(Channels().Pins.size());
    ChannelsRow = page.AddSpinRow(Translate("Kan\xE4le"), ChannelsChoice, 1, kMaxChannels, kRowWidth);
}

void TUserInterface::ApplyConfig() {
    // Must be read before the pointer is cleared. Without the row, ChannelsChoice may still hold
    // the count of an earlier dialog.
    const bool shown = ChannelsRow != nullptr;
    ChannelsRow = nullptr;  // the dialog has closed
    const TSerialLineChoice& choice = SerialLineChoice();
    // A choice outside its list, such as -1, keeps the previous setting.
    if (choice.BaudRate >= 0 && choice.BaudRate < kRates) BaudIndex = choice.BaudRate;
    if (choice.DataBits >= 0 && choice.DataBits < kDataBits) DataIndex = choice.DataBits;
    if (choice.Parity >= 0 && choice.Parity < kParities) ParityIndex = choice.Parity;
    if (choice.StopBits >= 0 && choice.StopBits < kStopBits) StopIndex = choice.StopBits;
    if (shown) SetChannelCount(ChannelsChoice);
    TSerialInterface::ApplyConfig();  // also gives the port object the chosen settings
}

void TUserInterface::RestoreConfig() {
    ChannelsRow = nullptr;
    TSerialInterface::RestoreConfig();
}

void TUserInterface::writeToStream(QIODevice* stream, TWriter& writer) {
    // Calls the TIOInterface version directly and then writes the COM number itself. The stop
    // index goes before the parity index, and readFromStream depends on that order.
    TIOInterface::writeToStream(stream, writer);
    writer.WriteInteger(int32_t{comNumber_});
    writer.WriteInteger(int32_t{BaudIndex});
    writer.WriteInteger(int32_t{DataIndex});
    writer.WriteInteger(int32_t{StopIndex});
    writer.WriteInteger(int32_t{ParityIndex});
}

void TUserInterface::readFromStream(QIODevice* stream, TReader& reader) {
    TIOInterface::readFromStream(stream, reader);
    const int32_t com = reader.ReadInteger();
    // All four indexes are read and checked before the first is stored, so a bad one leaves the
    // line settings as they were.
    const int32_t baud = ReadIndex(reader, kRates);
    const int32_t data = ReadIndex(reader, kDataBits);
    const int32_t stop = ReadIndex(reader, kStopBits);
    const int32_t parity = ReadIndex(reader, kParities);
    BaudIndex = baud;
    DataIndex = data;
    StopIndex = stop;
    ParityIndex = parity;
    SetComPort(com);
    // Comes after the indexes are stored, since InitComPort takes the settings from them.
    InitComPort(*Comm());
    UpdatePorts();
}

void RegisterUserInterface() { RegisterClass<TUserInterface>(); }

}  // namespace nemrix
