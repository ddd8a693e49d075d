/*
 * Runs one 16-bit port of an ME-8100 board as input or output and keeps its driver mode in the
 * record. At the run start an output port sets sink or source mode; each step then either reads a
 * word into the pins or handles output enable and changed words. The board class edits port,
 * direction and mode through dialog rows, previews the choice while the dialog is open and hands
 * it to the port in ApplyConfig.
 */
#include "hardware/boards/IO_Meilhaus_ME8100.h"

#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "platform/VendorLibrary.h"

namespace nemrix {

// ===================================================================================== loader

namespace me8100 {
int32_t (*me8100EnableInt)(int32_t) = nullptr;
int32_t (*me8100DisableInt)(int32_t) = nullptr;
int32_t (*me8100DIGetWord)(int32_t, int32_t, int32_t*) = nullptr;
int32_t (*me8100DOSetWord)(int32_t, int32_t, int32_t) = nullptr;
int32_t (*me8100SetSinkSourceMode)(int32_t, int32_t, int32_t) = nullptr;
int32_t (*me8100DIOSetTristateON)(int32_t, int32_t) = nullptr;
int32_t (*me8100DIOSetTristateOFF)(int32_t, int32_t) = nullptr;
}  // namespace me8100

// The entries the port steps call are listed as required. The two interrupt entries are optional,
// so a caller must test them for null first.
platform::VendorLibrary& ME8100Library() {
    using namespace me8100;
    using platform::OptionalEntry;
    using platform::RequiredEntry;
    // Never freed; unloaded at the main window's end.
    static auto* lib = new platform::VendorLibrary(
        "ME8100.dll", {
                          OptionalEntry("me8100EnableInt", me8100EnableInt),
                          OptionalEntry("me8100DisableInt", me8100DisableInt),
                          RequiredEntry("me8100DIGetWord", me8100DIGetWord),
                          RequiredEntry("me8100DOSetWord", me8100DOSetWord),
                          RequiredEntry("me8100SetSinkSourceMode", me8100SetSinkSourceMode),
                          RequiredEntry("me8100DIOSetTristateON", me8100DIOSetTristateON),
                          RequiredEntry("me8100DIOSetTristateOFF", me8100DIOSetTristateOFF),
                      });
    return *lib;
}

bool LoadME8100Library() { return ME8100Library().Load(); }
bool ME8100LibraryLoaded() { return ME8100Library().Loaded(); }
void FreeME8100Library() { ME8100Library().Unload(); }

// ===================================================================================== port

TME8100DIOPort::TME8100DIOPort() : TMeilhausLetterPort(ME8100LibraryLoaded, "ME-8100 Port ", 'B', 16) {
    SetLetter('A');
}

void TME8100DIOPort::AddLetterPins() {
    TMeilhausLetterPort::AddLetterPins();
    // OE has to follow the 16 bit pins: the step looks it up at index 16. An input port has no
    // such pin.
    if (!IsInputPort) AddPin("Output enable", "OE", 0.0L, 5.0L, false);
}

void TME8100DIOPort::SimStart() {
    if (!LibraryLoaded()) return;
    TIOPort::SimStart();
    // -1 lies outside 0 .. 65535, so the first word of a run differs from it, even when that word
    // is 0.
    LastWritten = -1;
    if (!IsInputPort) me8100::me8100SetSinkSourceMode(Board(), PortCode(), OutputMode);
}

void TME8100DIOPort::MachEsJetzt() {
    if (!LibraryLoaded()) return;
    if (IsInputPort) {
        int32_t value = 0;
        me8100::me8100DIGetWord(Board(), PortCode(), &value);
        // The sign is tested on the full 32-bit value before the cast; after it, -1 would look
        // like 0xFFFF and set every pin high.
        if (value >= 0) SetPinsFromWord(static_cast<uint16_t>(value & 0xFFFF));
        return;
    }
    // Without the pin, output enable counts as low.
    const TPin* enable = PinOrNull(16);
    const bool oe = enable != nullptr && enable->IsHigh();
    // Only an edge of OE leads to a call. The outputs are released before the write below, so a
    // word that changes in the same step does not show on them.
    if (!oe && LastOutputEnable) {
        LastOutputEnable = false;
        me8100::me8100DIOSetTristateON(Board(), PortCode());
    }
    const uint16_t w = GetPinsAsWord();
    if (TakeChange(LastWritten, w)) me8100::me8100DOSetWord(Board(), PortCode(), w);
    // Comes after the write, so the outputs start with the present word. If OE rises while the
    // pins change to 0x00FF, 0x00FF is written first and then driven.
    if (oe && !LastOutputEnable) {
        LastOutputEnable = true;
        me8100::me8100DIOSetTristateOFF(Board(), PortCode());
    }
}

void TME8100DIOPort::writeToStream(QIODevice* stream, TWriter& writer) {
    TMeilhausLetterPort::writeToStream(stream, writer);
    // The mode follows the base class's data; readFromStream must take both in the same order.
    writer.WriteInteger(int32_t{OutputMode});
}

void TME8100DIOPort::readFromStream(QIODevice* stream, TReader& reader) {
    TMeilhausLetterPort::readFromStream(stream, reader);
    OutputMode = static_cast<uint8_t>(ReadChecked(reader, 0, 1));
}

// ===================================================================================== board

TME8100::TME8100() : TMeilhausBoard(&ME8100Library(), "ME8100-", "Meilhaus\rME-8100 Port", "ME-8100") {
    Name = "Meilhaus ME-8100 Port";
    SubPorts.push_back(std::make_unique<TME8100DIOPort>());
    FinishPorts();
}

void TME8100::getKonfigData() {
    TIOInterface::getKonfigData();
    // The dialog edits this copy; the port's own OutputMode changes only in ApplyConfig.
    Mode = Port().OutputMode;
    TLetterRows rows = AddLetterRows(Port(), 'B', PortIndex, Direction, [this] { ApplyAtOnce(); });
    portRow_ = rows.port;
    directionRow_ = rows.direction;
    modeRow_ = ConfigPage().AddComboRow(Translate("Modus"), Mode, {"Sink", "Source"}, 130);
    ApplyAtOnce();
}

void TME8100::ApplyAtOnce() {
    // The callback given to AddLetterRows needs all three rows, so nothing happens until the last
    // one has been stored.
    if (portRow_ == nullptr || directionRow_ == nullptr || modeRow_ == nullptr) return;
    const bool output = directionRow_->ItemIndex() == 1;
    TakeLetter(Port(), 'B', portRow_->ItemIndex(), output ? 1 : 0);
    modeRow_->SetVisible(output);
    RefreshPinEditor();
    if (PropertyDialog) PropertyDialog->FitToRows();
}

void TME8100::ApplyConfig() {
    // With the row pointers cleared, ApplyAtOnce does nothing until getKonfigData builds the rows
    // again.
    portRow_ = directionRow_ = modeRow_ = nullptr;
    // Everything but 1 becomes 0 (sink), including a negative index.
    Port().OutputMode = static_cast<uint8_t>(Mode == 1 ? 1 : 0);
    ApplyLetterConfig(Port(), 'B', PortIndex, Direction);
}

void RegisterME8100Driver() { RegisterClass<TME8100>(); }

}  // namespace nemrix
