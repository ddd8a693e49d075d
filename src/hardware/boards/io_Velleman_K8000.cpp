/*
 * Moves pin values between the circuit and the K8000 cards by way of the k8d library calls. A
 * start loads the library, enters the board in a user list that TK8000 and TK8000N boards share,
 * selects the printer port and then starts the ports. From then on the board's MachEsJetzt holds
 * back the steps between two exchanges, and the ports turn Card into chip and channel numbers.
 * UpdatePorts has to run after a change of the card, because the ports work from their own copy.
 * The user list, together with RunRestarting, decides whether a start or stop also starts or stops
 * the library.
 */
#include "hardware/boards/io_Velleman_K8000.h"

#include <cstdio>
#include <cstdlib>

#include "core/model/Props.h"
#include "core/run/RunServices.h"
#include "core/stream/IniFile.h"
#include "core/text/Translator.h"
#include "hardware/boards/DLL_Velleman_K8D.h"
#include "hardware/boards/io_Velleman_K8000_new.h"
#include "hardware/framework/DRV_NT40.h"
#include "hardware/framework/RunSharers.h"
#include "platform/VendorLibrary.h"
#include "platform/Clock.h"

namespace nemrix {

namespace {

// The library does no waiting of its own between the calls of one exchange.
const TVellemanLink kLink{K8DLibraryLoaded, 0.0};

constexpr uint16_t kLptAddress[3] = {0x378, 0x278, 0x3BC};
// "SelectI2CprinterPort" codes of LPT1, LPT2, LPT3.
constexpr int32_t kLptCode[3] = {1, 2, 0};

// The boards of a run on the started library.
TRunSharers& K8000Users() {
    static TRunSharers users;
    return users;
}

}  // namespace

// ===================================================================================== ports

TK8000Port::TK8000Port(TVellemanChannel kind, const char* label, int count, long double max, bool editable, bool input,
                       uint16_t rawMax)
    : TVellemanPort(kLink, kind, label, count, max, editable, input, rawMax) {}

TK8000_DOutPort::TK8000_DOutPort() : TK8000Port(TVellemanChannel::DigitalOut, "IO", 16, 5.0L, false, false) {}

void TK8000_DOutPort::SimStart() {
    TIOPort::SimStart();
    // After a start a byte of 0xFF counts as already written. A first mask of 0xFFFE therefore
    // writes 0xFE to the low chip and sends nothing to the high one.
    LastWritten = 0xFFFF;
}

void TK8000_DOutPort::MachEsJetzt() {
    if (!Serving()) return;
    const uint16_t mask = GetPinsAsWord();
    // The bytes are compared separately to save bus transfers. On card 1 a change from 0x00FF to
    // 0x01FF leaves chip 2 alone and writes 0x01 to chip 3.
    if ((mask & 0xFF) != (LastWritten & 0xFF)) k8d::IOoutput(2 * Card, mask & 0xFF);
    if ((mask >> 8) != (LastWritten >> 8)) k8d::IOoutput(2 * Card + 1, mask >> 8);
    LastWritten = mask;
}

TK8000_DInPort::TK8000_DInPort() : TK8000Port(TVellemanChannel::DigitalIn, "IO", 16, 5.0L, false, true) {}

void TK8000_DInPort::MachEsJetzt() {
    if (!Serving()) return;
    // Masking keeps a result wider than a byte, or a negative one, from spilling into the other
    // half of the word. Low 0x0F and high 0x80 give 0x800F.
    const int32_t low = k8d::ReadIOchip(2 * Card) & 0xFF;
    const int32_t high = k8d::ReadIOchip(2 * Card + 1) & 0xFF;
    SetPinsFromWord(static_cast<uint16_t>(low + 256 * high));
}

TK8000_AInPort::TK8000_AInPort() : TK8000Port(TVellemanChannel::AnalogIn, "AD", 4, 5.0L, true, true) {
    for (int n = 1; n <= 4; ++n) Pins[static_cast<std::size_t>(n - 1)]->Description = "AD " + std::to_string(n);
}

void TK8000_AInPort::MachEsJetzt() {
    if (!Serving()) return;
    for (int n = 1; n <= 4; ++n) {
        // Channels count from 1 across the cards: input 3 of card 2 is channel 4 * 2 + 3 = 11.
        const int32_t raw = k8d::ReadADchannel(4 * Card + n);
        if (TPin* pin = PinOrNull(n - 1)) pin->SetRawValue(static_cast<uint16_t>(raw & 0xFFFF));
    }
}

TK8000_AOutPort::TK8000_AOutPort() : TK8000Port(TVellemanChannel::AnalogOut, "DAC", 8, 10.0L, true, false, 63) {
    for (int n = 1; n <= 8; ++n) Pins[static_cast<std::size_t>(n - 1)]->Description = "DAC " + std::to_string(n);
    // DA1 has to stay the ninth pin, behind the eight DAC pins, since MachEsJetzt chooses the
    // library call by pin index.
    AddPin("DA1", "DA1", 0.0L, 2.55L, true);
    SetIsInput(false);
}

void TK8000_AOutPort::MachEsJetzt() {
    if (!Serving()) return;
    for (int i = 0; i < 9; ++i) {
        const TPin* pin = PinOrNull(i);
        if (pin == nullptr) continue;
        const auto raw = static_cast<uint16_t>(pin->GetRawValue());
        // Codes are compared, not voltages, so a change too small to reach another code costs no
        // transfer. One DAC step is about 0.16 V.
        if (raw == LastWritten[i]) continue;
        LastWritten[i] = raw;
        if (i < 8) {
            // The last DAC of card 3 is channel 8 * 3 + 7 + 1 = 32, while DA1 exists once per card
            // and is channel 4 there.
            k8d::OutputDACchannel(8 * Card + i + 1, raw);
        } else {
            k8d::OutputDAchannel(Card + 1, raw);
        }
    }
}

// ===================================================================================== board

TK8000Board::TK8000Board() {
    Name = "Velleman K8000";
    IsLegacy = true;
    // The order is fixed: DOutPort, DInPort, AInPort and AOutPort cast these entries by index
    // without a check.
    SubPorts.push_back(std::make_unique<TK8000_DOutPort>());
    SubPorts.push_back(std::make_unique<TK8000_DInPort>());
    SubPorts.push_back(std::make_unique<TK8000_AInPort>());
    SubPorts.push_back(std::make_unique<TK8000_AOutPort>());
    // The card is not handed over here, because CardNumber is still pure virtual during this
    // constructor. The derived constructors call UpdatePorts instead.
    BuildPinTable();
}

std::string TK8000Board::Praefix() const { return "K8000-"; }
// The port-I/O support files the library needs on Windows have no place here.
std::vector<std::string> TK8000Board::PackageLibraries() const { return {K8DLibrary().WindowsName()}; }
std::string TK8000Board::BiboName() const { return "Velleman K8000\rInterface"; }
std::string TK8000Board::Beschriftung() const { return "Velleman K8000"; }

std::vector<std::string> TK8000Board::CardList() {
    std::vector<std::string> cards;
    for (int n = 0; n <= 3; ++n) cards.push_back(Translate("Karte") + " #" + std::to_string(n));
    return cards;
}

void TK8000Board::SimStart() {
    // Without its library the board stays off (no call, no port grant) and says so.
    if (!K8DLibrary().LoadOrReport(Name)) return;
    UpdatePorts();
    // Started again inside the run beside other boards, the library and the cards stay as they
    // started for them: only the board's own printer port is selected.
    const bool first = K8000Users().Join(this);
    // At an ordinary run start RunRestarting is false, so two boards both start the library. A
    // board restarted beside a running one is neither first nor afresh and skips those calls.
    const bool afresh = first || !RunRestarting();
    if (afresh) k8d::Start_K8000();
    // Selected before the configuration call, which takes no port argument.
    SelectPrinterPort();
    if (afresh) k8d::ConfigAllIOasOutput();
    // Counting from the start puts the first exchange a full interval later.
    LastStepTime = platform::GetClock().TickCount();
    TTVicInterface::SimStart();
}

// A board deleted without a stop must not stay in the list, where it would count as a user and
// leave a dangling pointer.
TK8000Board::~TK8000Board() { K8000Users().Leave(this); }

void TK8000Board::SimStop() {
    // Read before the base class stops the board, because the decision about Stop_K8000 comes
    // afterwards. A board whose library failed to load did not get as far as the base start.
    const bool started = Running;
    TTVicInterface::SimStop();
    const bool othersUse = K8000Users().Leave(this);
    if (othersUse && RunRestarting()) return;
    if (started && K8DLibraryLoaded()) k8d::Stop_K8000();
}

void TK8000Board::MachEsJetzt() {
    if (!Running) return;
    const uint32_t now = platform::GetClock().TickCount();
    // The distance is taken in 64 bits without sign, so a wrap of the 32-bit tick cannot block the
    // board: from 4294967290 to 10 the distance is 4294967280, and the step runs at once.
    if (std::llabs(static_cast<int64_t>(now) - static_cast<int64_t>(LastStepTime)) < kStepIntervalMs) return;
    LastStepTime = now;
    TIOInterface::MachEsJetzt();
}

// ===================================================================================== TK8000

TK8000::TK8000() { UpdatePorts(); }

// The index has four bits, so 3 to 15 can occur; they give 0, which RequestPortAccess takes as no
// port.
uint16_t TK8000::PrinterPortAddress() const { return PortIndex() < 3 ? kLptAddress[PortIndex()] : 0; }

void TK8000::UpdatePorts() {
    TIOInterface::UpdatePorts();
    // The unchecked cast requires every entry of SubPorts to be a TK8000Port.
    for (auto& port : SubPorts) static_cast<TK8000Port&>(*port).Card = CardNumber();
}

uint32_t TK8000::RequestPortAccess() {
    const uint16_t first = PrinterPortAddress();
    if (first == 0) return 0;  // no printer port chosen: nothing to grant
    return NT40().SetPortAccess(first, first + 3u, true);
}

void TK8000::SelectPrinterPort() {
    // With an index beyond the table no call is made, and the library keeps the port it had.
    if (PortIndex() < 3) k8d::SelectI2CprinterPort(kLptCode[PortIndex()]);
}

void TK8000::getKonfigData() {
    TIOInterface::getKonfigData();
    static const std::vector<std::string> ports{"LPT 1 ($378)", "LPT 2 ($278)", "LPT 3 ($3BC)"};
    ShowPortsInPinEditor();
    // A base address of 0x21 splits into port index 1, LPT 2, and card 2. ApplyConfig packs the
    // two choices back the same way.
    PortChoice = BaseAddress & 0x0F;
    CardChoice = (BaseAddress >> 4) & 0x0F;
    ConfigPage().AddComboRow("Port [LPT]", PortChoice, ports, 140);
    ConfigPage().AddComboRow(Translate("Karte"), CardChoice, CardList(), 140);
}

void TK8000::ApplyConfig() {
    TIOInterface::ApplyConfig();
    BaseAddress = static_cast<uint16_t>((CardChoice & 0x0F) * 16 + (PortChoice & 0x0F));
    // Must follow the new base address, from which CardNumber takes the card.
    UpdatePorts();
}

void TK8000::WriteSettings(TIniFile& ini, const std::string& section) {
    char device[8];
    // Two digits are the minimum width; a full 16-bit word prints four and still fits the buffer.
    std::snprintf(device, sizeof device, "%02X", static_cast<unsigned>(BaseAddress));
    ini.WriteString(section, "Name", Name);
    ini.WriteString(section, "Device", device);
}

void TK8000::ReadSettings(TIniFile& ini, const std::string& section) {
    BaseAddress = HexToWord(ini.ReadString(section, "Device", "00"));
    UpdatePorts();
}

void RegisterK8000Drivers() {
    RegisterClass<TK8000>();
    RegisterClass<TK8000N>();
}

}  // namespace nemrix
