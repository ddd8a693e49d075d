/*
 * Drives the Quancom USB boxes with eight relays or eight opto-coupler inputs, and registers the
 * generic QLIB drivers along with its own. The board type decides the direction: types 0 and 1 are
 * relay boxes that are written, 2 and 3 are opto boxes that are read. Driver and port each keep
 * the type, so a change has to go through the driver's SetBoardType. Steps run through Exchange,
 * which needs the handle SimStart opened; SimStop clears the pins before it closes the card.
 */
#include "hardware/boards/io_Quancom_USBREL8.h"

#include "core/model/Props.h"
#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "hardware/boards/QLIB.h"
#include "hardware/boards/io_Quancom_ReadAD.h"
#include "hardware/boards/io_Quancom_ReadDI.h"
#include "hardware/boards/io_Quancom_WriteDA.h"
#include "hardware/boards/io_Quancom_WriteDO.h"
#include "platform/VendorLibrary.h"

namespace nemrix {

std::string QuancomRelayCaption() { return ByLanguage("Relais", "Relay", "Relais"); }

// ===================================================================================== port

TQuancom_USBREL8_DOutPort::TQuancom_USBREL8_DOutPort() { SetBoardType(0); }

void TQuancom_USBREL8_DOutPort::SetBoardType(uint8_t type) {
    BoardType = type;
    const bool opto = type >= 2;
    Name = opto ? "Opto IN" : QuancomRelayCaption();
    // A board of the same kind keeps the pins as the user named them.
    RebuildPins(8, [&](int index) {
        const std::string n = std::to_string(index + 1);
        if (opto) {
            AddPin("Opto IN" + n, "IN" + n, 0.0L, 5.0L, false);
        } else {
            AddPin(QuancomRelayCaption() + n, "R" + n, 0.0L, 5.0L, false);
        }
    });
    SetIsInput(opto);
}

void TQuancom_USBREL8_DOutPort::Exchange(bool wait) {
    if (Handle == 0 || !QLib32LibraryLoaded()) return;
    if (BoardType < 2) {
        // An unchanged mask returns here, without a call to the card and also without the wait
        // below.
        const uint16_t mask = GetPinsAsWord() & 0xFF;
        if (mask == LastWritten) return;
        LastWritten = mask;
        qlib::QAPIExtWriteDO8(Handle, 0, mask, 0);
    } else {
        SetPinsFromWord(static_cast<uint16_t>(qlib::QAPIExtReadDI8(Handle, 0, 0) & 0xFFFF));
    }
    if (wait) Delay(TQuancom_USBREL8::kWaitMs);
}

void TQuancom_USBREL8_DOutPort::MachEsJetzt() {
    if (Running) Exchange(true);
}

// On a relay box the cleared levels go out through Exchange; on an opto box the same call reads
// the inputs once more, so its pins end with that reading. Without an open card the pins keep
// their values.
void TQuancom_USBREL8_DOutPort::ClearPins() {
    if (Handle == 0) return;
    TIOPort::ClearPins();
    // At the run's end: no wait, which would step the circuit once more.
    Exchange(false);
}

// ===================================================================================== driver

TQuancom_USBREL8::TQuancom_USBREL8() {
    LoadQLib32Library();
    Name = "Quancom";
    // The port has to exist before SetBoardType, which reaches it through Port().
    SubPorts.push_back(std::make_unique<TQuancom_USBREL8_DOutPort>());
    SetBoardType(0);
    BaseAddress = 0;
    UpdatePorts();
    BuildPinTable();
    HelpContext = kHelpContext;
}

std::string TQuancom_USBREL8::Praefix() const { return "QCOM"; }
std::string TQuancom_USBREL8::BiboName() const { return "Quancom"; }
std::string TQuancom_USBREL8::Beschriftung() const { return "Quancom"; }

uint32_t TQuancom_USBREL8::CardTypeCode(uint8_t type) {
    // Indexed by board type, in the order of the type list in getKonfigData and not by rising
    // code: type 1 gives 67, type 2 gives 65.
    static constexpr uint32_t kCodes[4] = {64, 67, 65, 68};
    return type < 4 ? kCodes[type] : 0;
}

void TQuancom_USBREL8::SetBoardType(uint8_t type) {
    boardType_ = type;
    Port().SetBoardType(type);
    BuildPinTable();
}

bool TQuancom_USBREL8::LoadDriver() {
    // The relay boxes write their outputs, the opto-coupler boxes read their inputs.
    return QLib32Library().LoadOrReport(
        "Quancom", {"QAPIExtOpenCard", "QAPIExtCloseCard", boardType_ < 2 ? "QAPIExtWriteDO8" : "QAPIExtReadDI8"});
}

void TQuancom_USBREL8::SimStart() {
    Handle = 0;
    // Without the library the box does not start: the pins keep their values.
    if (!LoadDriver()) return;
    Handle = qlib::QAPIExtOpenCard(CardTypeCode(boardType_), BaseAddress);
    // The port needs its own copy, since Exchange does nothing while the port's handle is 0.
    Port().Handle = Handle;
    TIOInterface::SimStart();
}

void TQuancom_USBREL8::SimStop() {
    // Has to come before the close and before the handles are zeroed, or the cleared levels would
    // not reach the relays.
    Port().ClearPins();
    TIOInterface::SimStop();
    if (QLib32LibraryLoaded() && Handle != 0) qlib::QAPIExtCloseCard(Handle);
    Handle = 0;
    Port().Handle = 0;
}

int TQuancom_USBREL8::RunConfigDialog() {
    LoadDriver();  // warns, and the dialog opens all the same
    return TIOInterface::RunConfigDialog();
}

void TQuancom_USBREL8::getKonfigData() {
    TIOInterface::getKonfigData();
    std::vector<std::string> cards;
    for (int n = 0; n <= 3; ++n) cards.push_back(Translate("Karte") + " #" + std::to_string(n));
    static const std::vector<std::string> types{"USBREL8", "USBREL8LC", "USBOPTO8", "USBOPTO8LC"};
    ShowPortsInPinEditor();
    TypeChoice = boardType_;
    ConfigPage().AddComboRow(Translate("Karte"), SelectedBoard, cards, 120);
    ConfigPage().AddComboRow(Translate("Typ"), TypeChoice, types, 120);
}

void TQuancom_USBREL8::ApplyConfig() {
    TIOInterface::ApplyConfig();
    // The row's index, 0 to 3, is the card number itself.
    BaseAddress = static_cast<uint16_t>(SelectedBoard);
    UpdatePorts();
    if (TypeChoice >= 0 && TypeChoice < 4 && TypeChoice != boardType_) SetBoardType(static_cast<uint8_t>(TypeChoice));
}

void TQuancom_USBREL8::writeToStream(QIODevice* stream, TWriter& writer) {
    const uint16_t card = BaseAddress;
    // The type travels in the high byte of BaseAddress: type 2 on card 1 is written as 0x0201. The
    // plain card number is put back right after the inherited record, because SimStart passes
    // BaseAddress to the library as the device.
    BaseAddress = static_cast<uint16_t>(boardType_ << 8 | (card & 0xFF));
    TIOPort::writeToStream(stream, writer);
    BaseAddress = card;
    for (auto& port : SubPorts) port->writeToStream(stream, writer);
}

void TQuancom_USBREL8::readFromStream(QIODevice* stream, TReader& reader) {
    TIOPort::readFromStream(stream, reader);
    // 0x0201 splits into type 2 and card 1. A high byte of 4 or more is refused before
    // SetBoardType, which would otherwise treat it as an opto box.
    const int type = BaseAddress >> 8;
    BaseAddress &= 0xFF;
    if (type > 3) throw EReadError("Quancom: board type " + std::to_string(type) + " unknown");
    // The pins of the stored type first, so that the port's record fills them.
    SetBoardType(static_cast<uint8_t>(type));
    for (auto& port : SubPorts) port->readFromStream(stream, reader);
    BuildPinTable();
}

void TQuancom_USBREL8::WriteSettings(TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "Name", Name);
    // Card 3 becomes 0003. The board type is not written here; it stays with the stream record.
    ini.WriteString(section, "Device", WordToHex4(BaseAddress));
}

void TQuancom_USBREL8::ReadSettings(TIniFile& ini, const std::string& section) {
    // A section without the key selects card 0.
    BaseAddress = HexToWord(ini.ReadString(section, "Device", "0000"));
    UpdatePorts();
}

void RegisterQuancomDrivers() {
    RegisterClass<TQuancom_USBREL8>();
    RegisterClass<TQuancom_ReadDI>();
    RegisterClass<TQuancom_WriteDO>();
    RegisterClass<TQuancom_WriteDA>();
    RegisterClass<TQuancom_ReadAD>();
}

std::vector<std::string> TQuancom_USBREL8::PackageLibraries() const {
    return {QLib32Library().WindowsName()};
}

}  // namespace nemrix
