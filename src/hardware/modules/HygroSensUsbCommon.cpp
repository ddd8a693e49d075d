/*
 * Runs the USB boards that several drivers may share within a run. SimPrepare loads the library
 * and finds the board index, SimStart hands that index to the ports, joins the board's users and
 * opens it, and SimStop leaves and closes it. The record of users and identification is common to
 * the drivers of a board, so a restart inside a run neither probes nor closes a board that others
 * still hold. During the run the output port exchanges bytes with the board, and the input port
 * shows the byte that came back.
 */
#include "hardware/modules/HygroSensUsbCommon.h"

#include <map>
#include <utility>

#include "core/model/Props.h"
#include "core/run/RunServices.h"
#include "core/stream/IniFile.h"
#include "core/text/Translator.h"
#include "hardware/framework/RunSharers.h"
#include "platform/Clock.h"
#include "platform/VendorLibrary.h"

namespace nemrix {

namespace {

// The drivers of a run on each opened board, by library and board index, and the id the board
// answered with when its first driver found it.
struct TOpenBoard {
    TRunSharers Users;
    uint16_t Id = 0;
};

// The key is the library record's address, which works because there is one such record per
// library. A first request creates an entry without users and with id 0, and references into the
// map stay valid as it grows.
TOpenBoard& OpenBoard(const THygroSensLibrary& library, uint8_t index) {
    static std::map<std::pair<const THygroSensLibrary*, uint8_t>, TOpenBoard> boards;
    return boards[{&library, index}];
}

TRunSharers& BoardUsers(const THygroSensLibrary& library, uint8_t index) { return OpenBoard(library, index).Users; }

}  // namespace

std::string HygroSensDigitalInputsName() {
    // The French literal is split after \xE9 because the following "e" is a hex digit and would
    // otherwise be read as part of the escape.
    return ByLanguage("Digitaleing\xE4nge", "Digital inputs", "Entr\xE9" "es digitales");
}

std::string HygroSensDigitalOutputsName() {
    return ByLanguage("Digitalausg\xE4nge", "Digital outputs", "Sorties digitales");
}

// ===================================================================================== ports

bool THygroSensUsbPort::Serving() const {
    return Running && BoardIndex != kNoHygroSensBoard && library_.Library.Loaded();
}

// A true answer also uses up the interval, so ask once per exchange and carry the exchange out.
bool THygroSensUsbPort::ExchangeDue() {
    if (!Serving()) return false;
    const uint32_t now = platform::GetClock().TickCount();
    // When the tick counter wraps, now falls below Tick and the unsigned difference would be
    // meaningless. With Tick 4294967290 and now 5, Tick becomes 5 and a full interval is waited
    // from there.
    if (now < Tick) Tick = now;
    if (now - Tick < kExchangeIntervalMs) return false;
    Tick = now;
    return true;
}

THygroSensByteOutPort::THygroSensByteOutPort(const THygroSensLibrary& library, uint8_t& inputByte,
                                             const std::string& name, const std::string& description,
                                             const std::string& label, int first)
    : THygroSensUsbPort(library), inputByte_(inputByte) {
    Name = name;
    // Makes eight pins numbered from first: first = 1 gives 1 to 8.
    for (int n = first; n < first + 8; ++n) AddPin(description + std::to_string(n), label + std::to_string(n), 0.0L, 5.0L, false);
    SetIsInput(false);
}

void THygroSensByteOutPort::MachEsJetzt() {
    if (!ExchangeDue()) return;
    // One library call both writes the outputs and fetches the inputs. inputByte_ is a reference,
    // so the answer lands in the storage the caller of the constructor supplied.
    inputByte_ = Entries().PB_ReadByte(BoardIndex, static_cast<uint8_t>(GetPinsAsWord() & 0xFF));
}

THygroSensByteInPort::THygroSensByteInPort(const THygroSensLibrary& library, const uint8_t& inputByte,
                                           const std::string& description)
    : THygroSensUsbPort(library), inputByte_(inputByte) {
    Name = HygroSensDigitalInputsName();
    for (int n = 0; n < 8; ++n) AddPin(description + std::to_string(n), "DI" + std::to_string(n), 0.0L, 5.0L, false);
    SetIsInput(true);
}

void THygroSensByteInPort::MachEsJetzt() {
    // Makes no library call and needs no interval; it repeats the byte of the last exchange until
    // the next one replaces it.
    if (Serving()) SetPinsFromWord(inputByte_);
}

// ===================================================================================== board

THygroSensUsbBoard::THygroSensUsbBoard(THygroSensLibrary& library, bool (*load)()) : library_(library), load_(load) {}

void THygroSensUsbBoard::FinishPorts() {
    BuildPinTable();
    BaseAddress = 0;
    UpdatePorts();
}

void THygroSensUsbBoard::getKonfigData() {
    TIOInterface::getKonfigData();
    ShowPortsInPinEditor();
    ConfigPage().AddSpinRow(Translate("Karte") + " # [0.." + std::to_string(kMaxCard) + "]", SelectedBoard, 0,
                            kMaxCard, 60);
}

void THygroSensUsbBoard::ApplyConfig() {
    TIOInterface::ApplyConfig();
    // The card number is kept in BaseAddress, which the settings and the board search read;
    // SelectedBoard serves the dialog row.
    BaseAddress = static_cast<uint16_t>(SelectedBoard);
    UpdatePorts();
}

void THygroSensUsbBoard::WriteSettings(TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "Name", Name);
    ini.WriteString(section, "Device", WordToHex4(BaseAddress));
}

void THygroSensUsbBoard::ReadSettings(TIniFile& ini, const std::string& section) {
    // A missing entry reads as "0000", which selects card 0.
    BaseAddress = HexToWord(ini.ReadString(section, "Device", "0000"));
    UpdatePorts();
}

void THygroSensUsbBoard::SimPrepare() {
    TIOInterface::SimPrepare();
    // A board other drivers of the run hold open (a restart inside the run) is known by its id: a
    // probe would close it under them.
    const auto held = [this](uint8_t index, uint16_t& id) {
        const TOpenBoard& board = OpenBoard(library_, index);
        // A board used by this driver alone does not count as held and is probed like a free one.
        if (!board.Users.OthersThan(this)) return false;
        id = board.Id;
        return true;
    };
    // The load must come first, because FindBoard finds nothing in an unloaded library. A failed
    // load skips the search.
    BoardIndex = load_() ? FindBoard(library_, BaseAddress, held) : kNoHygroSensBoard;
    // This is the identification FindBoard matched, for example 0x100 + 3 = 0x103 for card 3 on a
    // USB8IO board. It has a meaning only when a board was found.
    foundId_ = static_cast<uint16_t>(library_.TypeCode + BaseAddress);
}

void THygroSensUsbBoard::SimStart() {
    // Without its library (the preparation's load failed) the board stays idle and says so.
    if (!library_.Library.Loaded()) {
        platform::ReportMissingLibrary(Name, library_.Library.WindowsName() + " (" + library_.Library.LastError() + ")");
    }
    UpdatePorts();
    // Clears the previous run's inputs, so the input pins start low until the first exchange.
    InputByte = 0;
    // The cast is unchecked: a derived board may put nothing but THygroSensUsbPort objects into
    // SubPorts.
    for (auto& port : SubPorts) static_cast<THygroSensUsbPort&>(*port).BoardIndex = BoardIndex;
    if (BoardIndex != kNoHygroSensBoard && library_.Library.Loaded()) {
        // Remembers which board was joined, since a later SimPrepare can change BoardIndex before
        // this driver has left.
        openedIndex_ = BoardIndex;
        const bool first = BoardUsers(library_, BoardIndex).Join(this);
        // Other drivers' held check reads this id in place of a probe, so it is recorded as soon
        // as the first user joins.
        if (first) OpenBoard(library_, BoardIndex).Id = foundId_;
        // The open is skipped just for a driver that joins a board already in use during a restart
        // inside the run, where the device is still open.
        if (first || !RunRestarting()) {
            char driverName[] = "EZUSB";
            library_.Entries.OpenDevice(BoardIndex, driverName, 0, 0);
            library_.Entries.SetDeviceEnabled(BoardIndex, 1);
        }
    }
    // Comes last, so the base class starts with the board opened and its index in the ports.
    TIOInterface::SimStart();
}

THygroSensUsbBoard::~THygroSensUsbBoard() {
    // Takes this object out of the static record, which outlives it and would otherwise keep a
    // dangling pointer as a user.
    if (openedIndex_ != kNoHygroSensBoard) BoardUsers(library_, openedIndex_).Leave(this);
}

void THygroSensUsbBoard::SimStop() {
    TIOInterface::SimStop();
    const uint8_t opened = openedIndex_;
    // Cleared before leaving, so the destructor does not leave the same board a second time.
    openedIndex_ = kNoHygroSensBoard;
    // Leave has to run in either case, so it stands before RunRestarting in the condition. When
    // both are true the device stays open for the remaining drivers.
    if (opened != kNoHygroSensBoard && BoardUsers(library_, opened).Leave(this) && RunRestarting()) return;
    // Falls back to the index found by SimPrepare when this driver had not opened a board; with
    // neither there is nothing to close.
    const uint8_t board = opened != kNoHygroSensBoard ? opened : BoardIndex;
    if (board != kNoHygroSensBoard && library_.Library.Loaded()) library_.Entries.CloseDevice(board);
}

std::vector<std::string> THygroSensUsbBoard::PackageLibraries() const { return {library_.Library.WindowsName()}; }

}  // namespace nemrix
