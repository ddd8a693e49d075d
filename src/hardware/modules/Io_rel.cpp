/*
 * Switches eight relays by writing one byte to a printer device. BaseAddress holds the number of
 * the printer port, whether it comes from the dialog or from the settings, and zero means that no
 * port is chosen. In a step the card's port compares its pin byte with LastWritten and writes on a
 * difference only.
 */
#include "hardware/modules/Io_rel.h"

#include "core/model/Props.h"
#include "core/stream/IniFile.h"
#include "core/text/Translator.h"
#include "platform/PrinterDevice.h"

namespace nemrix {

namespace {

constexpr int kMaxPrinterPort = 3;

// The printer-port number of a chosen or stored one: 0 (none) for one beyond LPT 3.
uint16_t PrinterPortNumber(int number) {
    // The range is tested before the narrowing, since -1 would otherwise become 65535. A 2 stays
    // 2, while -1 and 4 both become 0.
    return static_cast<uint16_t>(number >= 0 && number <= kMaxPrinterPort ? number : 0);
}

}  // namespace

TRelaiskarteOutPort::TRelaiskarteOutPort() {
    ClearPinList();
    Name = ByLanguage("Relais der Relaiskarte", "Relay outputs", "Sorties relais");
    const std::string at = ByLanguage("Relais an D", "Relay at D", "Relais en D");
    for (int k = 0; k < 8; ++k) AddPin(at + std::to_string(k), "RL" + std::to_string(k + 1), 0.0L, 5.0L, false);
    SetIsInput(false);
}

void TRelaiskarteOutPort::MachEsJetzt() {
    if (BaseAddress == 0) return;
    const int32_t relays = GetPinsAsWord() & 0xFF;
    if (relays == LastWritten) return;
    // The byte is noted whatever the write achieves, so an absent printer is not tried again in
    // every step. With RL1 and RL3 high the byte is 5.
    LastWritten = relays;
    // A device that is missing or not ready drops the byte; the next change tries again.
    platform::WritePrinterByte(BaseAddress, static_cast<uint8_t>(relays));
}

void TRelaiskarteOutPort::ClearPins() {
    // No relay byte, 0 to 255, equals -1, so the next step with a port chosen writes even when all
    // relays are off.
    LastWritten = -1;
    TDOutPort::ClearPins();
}

TRelaiskarte::TRelaiskarte() {
    Name = ByLanguage("LPT-Relaiskarte", "Relay card (LPT)", "Carte relais (LPT)");
    IsLegacy = true;
    HelpContext = kHelpContext;
    SubPorts.push_back(std::make_unique<TRelaiskarteOutPort>());
    BuildPinTable();
    InputCount = 8;
    BaseAddress = 0;
    UpdatePorts();
}

std::string TRelaiskarte::Praefix() const { return "PREL"; }

std::string TRelaiskarte::BiboName() const {
    return ByLanguage("Relaiskarte\ran LPT", "Relay card\r(parallel)", "Carte relais\r(parall\xE8le)");
}

std::string TRelaiskarte::Beschriftung() const {
    return ByLanguage("Relaiskarte an LPT", "Relay card (LPT)", "Carte relais (LPT)");
}

void TRelaiskarte::getKonfigData() {
    TIOInterface::getKonfigData();
    // The index in this list is used as the printer-port number itself, so the entries must stay
    // in the order none, 1, 2, 3.
    if (LptList.empty()) LptList = {Translate("Kein"), "LPT 1", "LPT 2", "LPT 3"};
    ShowPortsInPinEditor();
    // A stored number beyond the printer ports shows as what OK keeps: none.
    SelectedBoard = PrinterPortNumber(SelectedBoard);
    ConfigPage().AddComboRow("LPT", SelectedBoard, LptList, kLptRowWidth);
}

void TRelaiskarte::ApplyConfig() {
    BaseAddress = PrinterPortNumber(SelectedBoard);
    TIOInterface::ApplyConfig();
    UpdatePorts();
}

void TRelaiskarte::BuildInfoLines() {
    InfoLines.clear();
    InfoLines.push_back(Name + (BaseAddress >= 1 && BaseAddress <= kMaxPrinterPort
                                    ? ": LPT " + std::to_string(BaseAddress)
                                    : std::string(": keine")));
}

void TRelaiskarte::WriteSettings(TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "Name", Name);
    ini.WriteInteger(section, "LPT", BaseAddress);
}

void TRelaiskarte::ReadSettings(TIniFile& ini, const std::string& section) {
    // A missing key reads as 0 and a number out of range is turned into 0; both leave the card
    // without a port.
    const int number = ini.ReadInteger(section, "LPT", 0);
    BaseAddress = PrinterPortNumber(number);
    UpdatePorts();
}

void TRelaiskarte::ClearPins() {
    const bool wasRunning = Running;
    // Stopping a running card first makes the SimStart below a fresh start in either case. The
    // last line then stops a card that was stopped on entry.
    if (wasRunning) SimStop();
    SimStart();
    for (auto& port : SubPorts) port->ClearPins();
    if (!wasRunning) SimStop();
}

void RegisterRelaiskarte() { RegisterClass<TRelaiskarte>(); }

}  // namespace nemrix
