/*
 * Drives one counter of a Meilhaus board through the vendor library that belongs to the board's
 * Kind. Each kind has a slot in g_entries, filled through its library object, and the ports call
 * the functions found there. UpdatePorts copies Kind, Counter and Mode from the board into both
 * ports, so it has to follow each change of those fields. During a run the load port writes the
 * start value when its load pin falls, and the count port reads the counter into its pin.
 */
#include "hardware/boards/IO_Meilhaus_8254_Counter.h"

#include <algorithm>
#include <cmath>

#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "platform/VendorLibrary.h"

namespace nemrix {

// ===================================================================================== loader

namespace {

// Indexed by kind: 0 for ME1400, 1 for ME4000, 2 for ME8100. The library objects below are bound
// to these members, so the array must live as long as they do. Only slot 0 has InitSrc bound.
TMECounterEntries g_entries[3];

}  // namespace

const TMECounterEntries& MECounterEntries(int kind) {
    // An unknown kind gets this empty table instead of an access past the array. It is static so
    // that the returned reference stays valid.
    static const TMECounterEntries none;
    return kind >= 0 && kind < 3 ? g_entries[kind] : none;
}

platform::VendorLibrary& MECounterLibrary(int kind) {
    using platform::RequiredEntry;
    // Never freed: the counter entries stay until the process ends.
    static auto* me1400 = new platform::VendorLibrary(
        "ME1400.dll", {RequiredEntry("me1400CntWrite", g_entries[0].Write), RequiredEntry("me1400CntRead", g_entries[0].Read),
                       RequiredEntry("me1400CntInitSrc", g_entries[0].InitSrc)});
    static auto* me4000 = new platform::VendorLibrary(
        "ME4000.dll", {RequiredEntry("me4000CntWrite", g_entries[1].Write), RequiredEntry("me4000CntRead", g_entries[1].Read)});
    static auto* me8100 = new platform::VendorLibrary(
        "ME8100.dll", {RequiredEntry("me8100CntWrite", g_entries[2].Write), RequiredEntry("me8100CntRead", g_entries[2].Read)});
    switch (kind) {
        case 1: return *me4000;
        case 2: return *me8100;
        // Any number other than 1 and 2 ends here, so the callers check the range first; otherwise
        // an unknown kind would be served by the ME1400 library.
        default: return *me1400;
    }
}

int LoadMECounterLibrary(int kind) {
    if (kind < 0 || kind > 2) return 0;
    return MECounterLibrary(kind).Load() ? 1 : 0;
}

bool MECounterLibraryLoaded(int kind) { return kind >= 0 && kind <= 2 && MECounterLibrary(kind).Loaded(); }

// ===================================================================================== ports

// The counter ports ask for the entries of their own kind.
TME8254Port::TME8254Port() : TMeilhausPort(nullptr) {}

TME8254LadeRegister::TME8254LadeRegister() {
    Name = ByLanguage("Laderegister", "Load register", "Load register");
    AddPin(ByLanguage("Startwert", "Initial value", "Initial value"), "I", 0.0L, 0.0L, false);
    AddPin(ByLanguage("Laden", "Load", "Load"), "|LD", 0.0L, 5.0L, false);
    SetIsInput(false);
}

int32_t TME8254LadeRegister::StartValue(long double value) {
    // NaN needs its own test: it fails both range comparisons and would reach the integer cast,
    // where the result is undefined.
    if (std::isnan(value) || value < 0.0L) return 0;
    if (value > 65535.0L) return 65535;
    // Rounds by the current rounding mode, by default to the nearest with ties to even: 2.5 gives
    // 2 and 3.5 gives 4. The limits above keep the result within 16 bits.
    return static_cast<int32_t>(std::nearbyint(value));
}

int32_t TME8254LadeRegister::ModeCode() const {
    // For the ME-4600 the mode is an offset on a base code: mode 2 gives 0x50103. The other kinds
    // get the mode number unchanged.
    return Kind == static_cast<uint8_t>(TME8254Kind::ME4600) ? 0x50101 + Mode : Mode;
}

void TME8254LadeRegister::MachEsJetzt() {
    if (!EntriesLoaded()) return;
    const TPin* start = PinOrNull(0);
    const TPin* load = PinOrNull(1);
    if (start == nullptr || load == nullptr) return;
    const bool ld = load->IsHigh();
    // Works on edges, not levels: LastLoad holds the pin's state from the step before. Only a
    // change from high to low writes, with the start value present in that step; a pin held low
    // does not load again.
    if (ld == LastLoad) return;
    if (!ld) Entries().Write(Board(), Counter, ModeCode(), StartValue(start->GetValue()));
    LastLoad = ld;
}

TME8254CounterRegister::TME8254CounterRegister() {
    Name = ByLanguage("Z\xE4hler", "Counter", "Compteur");
    AddPin(ByLanguage("Z\xE4hlerstand", "Count", "Count"), "Z", 0.0L, 0.0L, false);
    SetIsInput(true);
}

void TME8254CounterRegister::MachEsJetzt() {
    if (!EntriesLoaded()) return;
    int32_t count = 0;
    Entries().Read(Board(), Counter, &count);
    if (TPin* pin = PinOrNull(0)) pin->SetValue(static_cast<long double>(count));
    // The wait follows each read, so it lengthens every step in which the counter is read.
    Delay(kWaitMs);
}

// ===================================================================================== board

TME8254::TME8254()
    : TMeilhausBoard(nullptr, "8254-",
                     ByLanguage("Meilhaus\r8254-Z\xE4hler", "Meilhaus\r8254 counter", "Meilhaus\rCompteur 8254"),
                     "8254") {
    Name = ByLanguage("Meilhaus 8254-Z\xE4hler", "Meilhaus 8254 counter", "Meilhaus 8254 counter");
    SubPorts.push_back(std::make_unique<TME8254LadeRegister>());
    SubPorts.push_back(std::make_unique<TME8254CounterRegister>());
    FinishPorts();
}

// Kind is tested first because MECounterLibrary answers an unknown kind with the ME1400 library,
// which would then be loaded or reported in its place.
bool TME8254::CheckLibrary() { return Kind <= 2 && MECounterLibrary(Kind).LoadOrReport(ReportCaption()); }

// Names TIOInterface explicitly, so any version of the dialog in TMeilhausBoard is passed over.
int TME8254::RunConfigDialog() { return TIOInterface::RunConfigDialog(); }

void TME8254::StartBoard() {
    // The source is set for this kind only, as the other slots have no InitSrc bound. For them
    // Source is stored and shown but not sent here.
    if (Kind == static_cast<uint8_t>(TME8254Kind::ME1400)) {
        MECounterEntries(0).InitSrc(static_cast<int32_t>(BaseAddress), Counter, Source);
    }
}

void TME8254::UpdatePorts() {
    TIOInterface::UpdatePorts();
    for (auto& port : SubPorts) {
        // The cast relies on each entry of SubPorts being a TME8254Port; a port of another type
        // must not be added to this board.
        auto& counterPort = static_cast<TME8254Port&>(*port);
        counterPort.Kind = Kind;
        counterPort.Counter = Counter;
        counterPort.Mode = Mode;
    }
}

void TME8254::getKonfigData() {
    TIOInterface::getKonfigData();
    // The rows edit these copies, so the fields the ports depend on stay as they are until
    // ApplyConfig.
    DialogKind = Kind;
    DialogCounter = Counter;
    DialogMode = Mode;
    DialogSource = Source;
    TPropScrollbox& page = ConfigPage();
    page.AddComboRow(Translate("Typ"), DialogKind, {"ME-1400", "ME-4600", "ME-8100"}, 135);
    AddBoardRow(135);
    std::vector<std::string> counters;
    // The number of choices in each row (30 here, 6 modes, 4 sources, 3 types) must match the
    // limits in ApplyConfig and ReadRecord.
    for (int n = 0; n < 30; ++n) counters.push_back(Translate("Z\xE4hler") + " " + std::to_string(n));
    page.AddComboRow(Translate("Z\xE4hler"), DialogCounter, counters, 135);
    std::vector<std::string> modes;
    for (int n = 0; n < 6; ++n) modes.push_back(Translate("Modus") + " " + std::to_string(n));
    page.AddComboRow(Translate("Modus"), DialogMode, modes, 135);
    page.AddComboRow("Source", DialogSource, {"SUB D", "1 MHZ", "10 MHZ", "PREVIOUS"}, 135);
    ShowPortsInPinEditor();
}

void TME8254::ApplyConfig() {
    // A board beyond the row's 32 stays as stored unless chosen, as on the other Meilhaus boards.
    BaseAddress = static_cast<uint16_t>(SelectedBoard < 0 ? 0 : SelectedBoard);
    // Clamping before the cast matters: a -1 would become 255 as a uint8_t, while clamped it
    // becomes 0, the first choice.
    Kind = static_cast<uint8_t>(std::clamp(DialogKind, 0, 2));
    Counter = std::clamp(DialogCounter, 0, 29);
    Mode = static_cast<uint8_t>(std::clamp(DialogMode, 0, 5));
    Source = static_cast<uint8_t>(std::clamp(DialogSource, 0, 3));
    TIOInterface::ApplyConfig();
    BuildPinTable();
    UpdatePorts();
}

void TME8254::writeToStream(QIODevice* stream, TWriter& writer) {
    TIOInterface::writeToStream(stream, writer);
    // ReadRecord takes these four values in the same order after the inherited record. Reordering
    // them or adding one in between would make stored records unreadable.
    writer.WriteInteger(int32_t{Kind});
    writer.WriteInteger(Counter);
    writer.WriteInteger(int32_t{Mode});
    writer.WriteInteger(int32_t{Source});
}

void TME8254::ReadRecord(QIODevice* stream, TReader& reader) {
    TIOInterface::readFromStream(stream, reader);
    Kind = static_cast<uint8_t>(ReadChecked(reader, 0, 2));
    Counter = ReadChecked(reader, 0, 29);
    Mode = static_cast<uint8_t>(ReadChecked(reader, 0, 5));
    Source = static_cast<uint8_t>(ReadChecked(reader, 0, 3));
    // The ports hold their own copies, so the loaded values take effect only through this call.
    UpdatePorts();
}

void RegisterME8254Driver() { RegisterClass<TME8254>(); }

std::vector<std::string> TME8254::PackageLibraries() const {
    // An unknown kind names no library, rather than the ME1400 one MECounterLibrary would fall
    // back to.
    if (Kind > 2) return {};
    return {MECounterLibrary(Kind).WindowsName()};
}

}  // namespace nemrix
