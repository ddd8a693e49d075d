/*
 * Hosts a hardware driver inside a circuit component: pins are built from the driver's pin table,
 * each step carries input values to the driver and its results back, and the driver's record is
 * stored behind the component's own. The table the pins were made from is noted, so that later
 * changes by the driver can be detected and followed, and a step is refused while the counts
 * disagree. Component outputs run in the reverse order of the driver's. The functions at the end
 * map old stored class names to drivers and install the hooks through which reading and running
 * reach these components.
 */
#include "hardware/framework/BT_Hardware.h"

#include "core/board/Schaltung.h"
#include "core/run/RunServices.h"
#include "core/run/RunWindow.h"
#include "hardware/framework/DriverRun.h"
#include "hardware/framework/DRV_Port.h"

#include <QPainter>
#include <exception>

#include "core/model/Globals.h"
#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "core/model/ValueScope.h"

namespace nemrix {

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;

// Folds only the ASCII letters, so the result does not depend on the locale. Names are compared
// with both sides folded: "TBTLPT" and "tbtlpt" match.
std::string FoldCase(const std::string& name) {
    std::string folded = name;
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

// Compares the name only, so this code needs no header of the concrete drivers; a class derived
// from a named one under its own name does not match.
bool IsClass(const TIOInterface& driver, const char* name) { return driver.ClassName() == name; }

// The COM receive drivers, whose component has one input (the clock) whatever the pin table says.
bool IsComReceiveDriver(const TIOInterface& driver) {
    return IsClass(driver, "TComByteEmpfangen") || IsClass(driver, "TComZahlEmpfangen") ||
           IsClass(driver, "TComStringEmpfangen");
}

// The clock input of the port read and write drivers, labelled from the driver in every case.
int ClockInputOf(const TIOInterface& driver) {
    // The clock follows inputs 0 to 7 or 0 to 15 here and comes first for the two read drivers.
    // The -1 at the end tells NameInputPins that there is no extra label to set.
    if (IsClass(driver, "TwPort")) return 8;
    if (IsClass(driver, "TwPort16")) return 16;
    if (IsClass(driver, "TrPort") || IsClass(driver, "TrPort16")) return 0;
    return -1;
}

// An unset hook counts as not being in runtime mode.
bool RuntimeMode() { return PropServices().RuntimeMode && PropServices().RuntimeMode(); }

}  // namespace

// ===================================================================================== TBTHardware

TBTHardware::TBTHardware() {
    HelpContext = TIOInterface::kDefaultHelpContext;
    ElementClassName.clear();
    HasDialog = true;
    SetBodyColors(0x909090, 0xD0D0D0);  // RGB 144,144,144 and 208,208,208
    // The default caption is the type name of a component that has no driver yet.
    Caption = "Hardware";
}

// Builds the component for a name found in a stored board. An unknown name, or one standing for
// the bare TIOInterface, leaves Driver empty; ReadFromStream then takes the driver's class from
// the record itself.
TBTHardware::TBTHardware(const std::string& storedClassName) : TBTHardware() {
    const TClassInfo* cls = HardwareLegacyClass(storedClassName);
    if (cls == nullptr || cls == &TIOInterface::ClassInfo()) return;
    std::unique_ptr<TPersistent> object = cls->Create();
    if (auto* driver = dynamic_cast<TIOInterface*>(object.get())) {
        // Ownership moves only after the cast has succeeded; otherwise the unique_ptr still frees
        // the object.
        object.release();
        Driver.reset(driver);
        CompleteFromDriver();
    }
}

TBTHardware::~TBTHardware() = default;

// Needs a driver. Tag and caption are cut to their maximum lengths before they are kept.
void TBTHardware::CompleteFromDriver() {
    TypeTag = ShortString(Driver->Praefix(), kTypeTagLength);
    HardwareCaption = ShortString(Driver->Beschriftung(), kCaptionLength);
    MakePinsFromDriver();
    HelpContext = Driver->HelpContext;
}

// Remembers pin count, first output and labels as the state the component's pins correspond to.
// The labels are copied, since the driver may replace its pin objects. Without a driver the noted
// table is empty.
void TBTHardware::NoteDriverTable() {
    tablePins_ = Driver ? Driver->Pins.size() : 0;
    tableFirstOutput_ = Driver ? Driver->FirstOutputPin() : 0;
    tableLabels_.clear();
    if (Driver) {
        for (const auto& pin : Driver->Pins) tableLabels_.push_back(pin->Label);
    }
}

// Compares only the shape of the table, which is what Calculate needs to address the right lines;
// a mere change of labels does not stop the stepping. Driver must be set.
bool TBTHardware::PinsMatchDriverTable() const {
    return Driver->Pins.size() == tablePins_ && Driver->FirstOutputPin() == tableFirstOutput_;
}

bool TBTHardware::TableAsNoted() const {
    if (!PinsMatchDriverTable()) return false;
    // The shape check above has shown the driver to have as many pins as there are noted labels,
    // so the index stays in range.
    for (std::size_t i = 0; i < tableLabels_.size(); ++i) {
        if (Driver->Pins[i]->Label != tableLabels_[i]) return false;
    }
    return true;
}

void TBTHardware::MakePinsFromDriver() {
    // The input count first: OutputCount rebuilds the driver's pin table, which resets it.
    SetInputCount(Driver->InputCount);
    SetOutputCount(Driver->OutputCount());
    // Naming comes after both counts because it reaches only pins that exist. The table is noted
    // last, once nothing here touches the driver any more.
    NameInputPins();
    NameOutputPins();
    NoteDriverTable();
}

// Returns true only when the pins were made anew; SimStart uses that to hand the wiring to the
// driver a second time.
bool TBTHardware::FollowDriverTable() {
    if (!Driver || TableAsNoted()) return false;
    // The pin counts' change tells the board, which draws the component again.
    MakePinsFromDriver();
    return true;
}

// Takes ownership and replaces a former driver. With null the pins, type tag and hardware caption
// stay as they were; only the help context goes back to the default.
void TBTHardware::SetDriver(std::unique_ptr<TIOInterface> driver) {
    Driver = std::move(driver);
    if (Driver) {
        CompleteFromDriver();
    } else {
        HelpContext = TIOInterface::kDefaultHelpContext;
    }
}

// Leaves the component's pins in place. Calculate, SimStart and SimStop return at once when they
// find no driver.
void TBTHardware::FreeDriver() { Driver.reset(); }

void TBTHardware::SetWaitCallback(const TIOPort::TWaitCallback& rootStep) {
    if (Driver) Driver->SetWaitCallbacks(rootStep);
}

void TBTHardware::SimPrepare() {
    // Lives until the method returns, so it covers both the driver's preparation and the
    // rebuilding of the pins.
    const TDriverNoticeSource notices(this);
    if (!Driver) return;
    Driver->SimPrepare();
    // The run numbers its nets after the preparation: the pins are the driver's by then.
    FollowDriverTable();
}

void TBTHardware::ClearWaitCallbacks() {
    if (Driver) Driver->SetWaitCallbacks(nullptr);
}

void TBTHardware::Paint(QPainter* canvas) {
    if (canvas == nullptr) return;
    TGrundBT::Paint(canvas);
    const bool blackWhite = Monochrome || !GradientsEnabled;
    DrawBodyText(canvas, HardwareCaption, blackWhite ? kBlack : kWhite);
}

void TBTHardware::WriteToStream(QIODevice* stream, TWriter& writer) {
    // The order is base record, driver class name, driver record; ReadFromStream relies on it.
    TGrundBT::WriteToStream(stream, writer);
    if (Driver) {
        writer.WriteString(Driver->ClassName());
        Driver->writeToStream(stream, writer);
    } else {
        // A component still waiting for its driver is stored with a bare driver, so that the
        // record stays readable.
        TIOInterface bare;
        writer.WriteString(bare.ClassName());
        bare.writeToStream(stream, writer);
    }
}

void TBTHardware::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TGrundBT::ReadFromStream(stream, reader, version);
    // A driver already made from an old component name has no class name in its record, so reading
    // one here would shift everything after it. Only a component still without a driver reads the
    // name.
    if (!Driver) {
        const std::string className = reader.ReadString();
        const TClassInfo& cls = FindClass(className);  // "Klasse %s nicht gefunden"
        if (!cls.InheritsFrom(TIOInterface::ClassInfo())) {
            throw EReadError("Klasse " + className + " ist kein Hardware-Treiber");
        }
        // The new driver stays in the unique_ptr until the cast is checked, so the throw below
        // does not leak it.
        std::unique_ptr<TPersistent> object = cls.Create();
        auto* driver = dynamic_cast<TIOInterface*>(object.get());
        if (driver == nullptr) throw EClassNotFound(className);
        object.release();
        Driver.reset(driver);
        TypeTag = ShortString(Driver->Praefix(), kTypeTagLength);
        HardwareCaption = ShortString(Driver->Beschriftung(), kCaptionLength);
    }
    Driver->readStoredFromStream(stream, reader);
    // Only now are the counts those of the stored record; pins made before the driver has read it
    // could be of the wrong number.
    MakePinsFromDriver();
    HelpContext = Driver->HelpContext;
    Driver->AskDeviceAfterRecord();
    // AskDeviceAfterRecord may have changed the table. While the board is still reading its
    // objects the pins are left alone, and ReadOnBoard catches up later; a component read on its
    // own follows at once.
    if (Board == nullptr || !Board->ReadingObjects()) FollowDriverTable();
}

void TBTHardware::ReadOnBoard() { FollowDriverTable(); }

// Runs the driver's dialog and returns its result, 1 for OK, or 0 when there is no driver. The
// driver is told first whether it is edited in runtime mode or during a run, since both flags are
// set before its dialog is created.
int TBTHardware::EditProperties() {
    if (!Driver) return 0;
    const bool runtime = RuntimeMode();
    const bool running = RunningFlag();
    Driver->EditedInRuntimeMode = runtime;
    Driver->EditedWhileRunning = running;

    // The dialog is freed however the edit ends.
    struct TDialogScope {
        TIOInterface& driver;
        // This runs in addition to the explicit FreeConfigDialog calls below, so that function
        // must bear being called twice.
        ~TDialogScope() { driver.FreeConfigDialog(); }
    } dialogScope{*Driver};

    Driver->CreateConfigDialog();
    Driver->getKonfigData();
    // The check row is bound to this local, which therefore has to live until the dialog has run.
    // If the row is not offered or the dialog is cancelled, the old value is simply written back.
    bool adjustable = RuntimeAdjustable;  // the row writes it back on OK
    if (!running && !runtime && Driver->PropertyDialog) {
        Driver->PropertyDialog->Page().AddCheckRow(Translate("Zur Laufzeit einstellbar"), adjustable);
    }
    if (!runtime && Driver->PropertyDialog) Driver->PropertyDialog->HelpContext = Driver->HelpContext;

    const int result = Driver->RunConfigDialog();
    RuntimeAdjustable = adjustable;
    if (result == 1) {
        // A value the driver refuses raises its error after the rest has been applied: the pins
        // still follow the driver before the error shows.
        std::exception_ptr applyError;
        try {
            Driver->ApplyConfig();
        } catch (...) {
            applyError = std::current_exception();
        }
        // InputCount is read before OutputCount() for the same reason as in MakePinsFromDriver.
        // This also happens after a failed ApplyConfig, as part of the settings may already be in
        // force.
        SetInputCount(Driver->InputCount);
        SetOutputCount(Driver->OutputCount());
        if (applyError) {
            // The dialog is gone and the pins are named and noted before the error leaves the
            // method, so whoever shows it finds a consistent component.
            Driver->FreeConfigDialog();
            NameInputPins();
            NameOutputPins();
            NoteDriverTable();
            std::rethrow_exception(applyError);
        }
    } else {
        Driver->RestoreConfig();
    }
    Driver->FreeConfigDialog();
    NameInputPins();
    NameOutputPins();
    if (result == 1) {
        // On OK the counts and names have just been taken over, so noting the table is enough and
        // nothing is rebuilt.
        NoteDriverTable();
    } else {
        // A cancel brings the record back, and reading it may find another table (a device that
        // answers otherwise now): the pins follow it.
        FollowDriverTable();
    }
    return result;
}

std::string TBTHardware::GetHintText() {
    std::string text = TGrundBT::GetHintText();
    if (Driver) {
        // The base address appears in hexadecimal and decimal: 888 gives "Port 0378h ( 888 )".
        text += "\rPort " + WordToHex4(Driver->BaseAddress) + "h ( " + std::to_string(Driver->BaseAddress) + " )";
        if (!Driver->SilenceText.empty()) text += "\r" + Driver->SilenceText;
    }
    return text;
}

// One step of the component: every input goes to the driver, the driver acts, then its results go
// to the outputs. Text pins carry their string besides the digital value.
void TBTHardware::Calculate() {
    if (!Driver) return;
    // A row of the driver's dialog that acts at once may have rebuilt its pin table while the run
    // steps behind the dialog: the component's pins follow on OK (a cancel brings the table back).
    // Until then the pins do not name the driver's lines, and the driver is left alone.
    if (!PinsMatchDriverTable()) [[unlikely]] return;
    const int inputs = static_cast<int>(Inputs.size());
    for (int k = 0; k < inputs; ++k) {
        Driver->SetPinValue(k, GetInputDigital(k));
        if (Inputs[static_cast<std::size_t>(k)]->IsTextPin()) Driver->SetPinString(k, GetInputText(k));
    }
    Driver->MachEsJetzt();
    // The count is taken after the driver's step, which may wait and let the rest of the circuit
    // go on meanwhile.
    const int outputs = static_cast<int>(Outputs.size());
    for (int k = 0; k < outputs; ++k) {
        // Component outputs count backwards through the driver's: with 3 outputs, output 0 shows
        // driver output 2 and output 2 shows driver output 0. The wiring, the labels and
        // SetOutputCount use the same mirroring, so a change has to be made in all of them.
        const int index = outputs - 1 - k;
        SetOutputDigital(k, Driver->GetOutputValue(index));
        if (Outputs[static_cast<std::size_t>(k)]->IsTextPin()) SetOutputText(k, Driver->getStringInput(index));
    }
}

void TBTHardware::SimStart() {
    if (!Driver) return;
    const TDriverNoticeSource notices(this);
    // A start never runs on a table the pins were not made from.
    FollowDriverTable();
    const int inputs = static_cast<int>(Inputs.size());
    // The driver learns which pins have a wire before its own start, so that the start can already
    // depend on it.
    for (int k = 0; k < inputs; ++k) Driver->SetPinWired(k, Inputs[static_cast<std::size_t>(k)]->WireAttached);
    const int outputs = static_cast<int>(Outputs.size());
    for (int k = 0; k < outputs; ++k) {
        Driver->SetOutputPinWired(outputs - 1 - k, Outputs[static_cast<std::size_t>(k)]->WireAttached);
    }
    Driver->SimStart();
    // A driver whose start gave it another table: the pins follow it (in a run the nets are
    // resolved again as they change).
    if (FollowDriverTable()) {
        // Pins made from a new table have not had their wiring passed on yet, so both loops run
        // again with the new counts.
        for (int k = 0; k < static_cast<int>(Inputs.size()); ++k) {
            Driver->SetPinWired(k, Inputs[static_cast<std::size_t>(k)]->WireAttached);
        }
        const int now = static_cast<int>(Outputs.size());
        for (int k = 0; k < now; ++k) Driver->SetOutputPinWired(now - 1 - k, Outputs[static_cast<std::size_t>(k)]->WireAttached);
    }
}

void TBTHardware::NameInputPins() {
    if (!Driver) return;
    // This writes to the driver itself, so its InputCount is 1 from here on and the loop below
    // labels one pin at most.
    if (IsComReceiveDriver(*Driver)) Driver->InputCount = 1;
    // The smaller of the two counts is used because component and driver can disagree for a moment
    // while pins are being changed.
    const int count = std::min(static_cast<int>(Inputs.size()), Driver->InputCount);
    for (int k = 0; k < count; ++k) {
        Inputs[static_cast<std::size_t>(k)]->PinLabel = ShortString(Driver->InputPinLabel(k), TBauteilPin::kLabelLength);
    }
    // The clock can lie beyond the driver's InputCount, where the loop above does not reach it; it
    // is labelled whenever the component has a pin at that index.
    const int clock = ClockInputOf(*Driver);
    if (clock >= 0 && clock < static_cast<int>(Inputs.size())) {
        Inputs[static_cast<std::size_t>(clock)]->PinLabel =
            ShortString(Driver->InputPinLabel(clock), TBauteilPin::kLabelLength);
    }
}

void TBTHardware::NameOutputPins() {
    if (!Driver) return;
    const int outputs = static_cast<int>(Outputs.size());
    const int count = std::min(outputs, Driver->OutputCount());
    for (int k = 0; k < count; ++k) {
        Outputs[static_cast<std::size_t>(k)]->PinLabel =
            ShortString(Driver->OutputPinLabel(outputs - 1 - k), TBauteilPin::kLabelLength);
    }
}

// During a run, changed outputs take the driver's present values at once instead of standing at
// their initial state until the next step.
void TBTHardware::SetOutputCount(int n) {
    TGrundBT::SetOutputCount(n);
    if (!Driver || !RunningFlag()) return;
    const int outputs = static_cast<int>(Outputs.size());
    // If the counts differ, the mirrored index would name the wrong driver lines, so the values
    // are left to a later step.
    if (outputs != Driver->OutputCount()) return;
    for (int k = 0; k < outputs; ++k) {
        const int index = outputs - 1 - k;
        SetOutputDigital(k, Driver->GetOutputValue(index));
        if (Outputs[static_cast<std::size_t>(k)]->IsTextPin()) SetOutputText(k, Driver->getStringInput(index));
    }
}

void TBTHardware::SimStop() {
    if (!Driver) return;
    // What a driver says at its stop inside the run (a restart) is its word as at its start.
    const TDriverNoticeSource notices(this);
    Driver->SimStop();
}

std::string TBTHardware::GetTypeName() const { return Driver ? Driver->BiboName() : "Hardware"; }

// With a driver the caption is the driver's Name, which SetCaption writes as well. Without one the
// answer is "Hardware", whatever text is held in Caption.
std::string TBTHardware::GetCaption() const { return Driver ? Driver->Name : "Hardware"; }

void TBTHardware::SetCaption(const std::string& text) {
    if (Driver) Driver->Name = text;
    Caption = text;
}

void TBTHardware::DrawPinLine(QPainter* canvas, TBauteilPin& pin, bool high, bool isInput) {
    // The level line depends on ShowLevels, while the state arrow is drawn in either case.
    if (ShowLevels) TGrundBT::DrawPinLine(canvas, pin, high, isInput);
    DrawStateArrow(canvas, pin, high, isInput);
}

// ===================================================================================== services

const std::vector<TLegacyHardwareName>& LegacyHardwareNames() {
    // Old component class name, the driver class it stands for today.
    static const std::vector<TLegacyHardwareName> kNames = {
        {"TBTRelaiskarte", "TRelaiskarte"},
        {"TBTSERAI812", "TSerai812"},
        {"TBTRelaisSeriell", "TSerRelais"},
        {"TBTSERAI812API", "TSerai812_API"},
        {"TBTVModul", "TVModul"},
        {"TBTUSBDMM", "THID_DMM"},
        {"TBTM232", "TM232"},
        {"TBTCompuLab", "TCompuLab"},
        {"TBTADS12", "TADS12"},
        {"TBTSIOS", "TSios"},
        {"TBTADS12_API", "TADS12_API"},
        {"TBTPIO32", "TPIO32"},
        {"TBTADA8", "TADA8"},
        {"TBTELV_Analyzer", "TELVAnalyser"},
        {"TBTADA16_2", "TADA162"},
        {"TBTLPT", "TLPTInterface"},
        {"TBTCounter1", "TCounter1"},
        {"TBTChip8255", "T8255Interface"},
        {"TBTVModulAD", "TVModulAD"},
        {"TBTCSI7001", "TCSI7001"},
        {"TBTDAC416", "TDAC416"},
        {"TBTCSI7002", "TCSI7002"},
        {"TBTWetter", "TWettersensor"},
        {"TBTELVInterface", "TELVInterface"},
        {"TBTVModulUSB", "TVModulUSB"},
        {"TBTCOMD", "TCOM_D"},
        {"TBTxcomUSB", "TxcomUSB"},
        {"TBTMemPIO", "TBMCMEMPIO"},
        {"TBTVModulADUSB", "TVModulADUSB"},
        {"TBTAD12", "TAD12LC"},
        {"TBTP500", "TP500"},
        {"TBTHygroTec", "THygrotecInterface"},
        {"TBTHT_Feuchte", "THT_Feuchte"},
        {"TBTOpto_3", "TOpto3"},
        {"TBTHT_Temp16", "THT_Temp16"},
        {"TBTDAC4", "TDAC4"},
        {"TBTUSB_Counter", "TMini_Counter"},
        {"TBTADGVT", "TADGVT"},
        {"TBT_USB_DAC", "TMini_DAC"},
        {"TBTPCI_Analog", "TPCIAnalogkarte"},
        {"TBT_USB_IO", "TMini_IO"},
        {"TBTPCI_Digital", "TPCIDigitalkarte"},
        {"TBT_USB_Proto", "TMini_Proto"},
        {"TBTPort_W", "TwPort"},
        {"TBT_USB_AD", "TMini_AD"},
        {"TBTPort_R", "TrPort"},
        {"TBTJoystick", "TJoystick"},
        {"TBTPort16_R", "TrPort16"},
        {"TBTDMM", "TDMMInterface"},
        {"TBTPort16_W", "TwPort16"},
        {"TBTWatchdogRelaiskarte", "TWatchdogRel"},
        {"TBTSartorius", "TSartoriusInterface"},
        {"TBT_USB_Opto4_In", "TOpto4In"},
        {"TBTConrad8", "T8KanalInterface"},
        {"TBT_USB_Opto4_Out", "TOpto4Out"},
        {"TBTConrad8_API", "T8KanalInterface_API"},
        {"TBTBMC_PC20", "TBMC_PC20"},
        {"TBTCOM_SendByte", "TComByteSenden"},
        {"TBTSerai812USB", "TSerai812_USB"},
        {"TBTCOM_SendText", "TComBytefolgeSenden"},
        {"TBTCompuLabUSB", "TCompulab_USB"},
        {"TBTCOM_SendValue", "TComZahlSenden"},
        {"TBTMotech300", "TMotech_LPS305"},
        {"TBTCOM_ReceiveByte", "TComByteEmpfangen"},
        {"TBTVoltcraft_MXG9810A", "TVoltcraft_MXG9810A"},
        {"TBTCOM_ReceiveValue", "TComZahlEmpfangen"},
        {"TBTVoltcraft_DIGI_35_CPU", "TVoltcraft_Digi35CPU"},
        {"TBTSERAI18", "TSerai18"},
        {"TBTLabJack_U12", "TLabJack_U12"},
        {"TBTSERAI18API", "TSerai18_API"},
        {"TBTIntelligent", "TFT_Intelligent"},
        {"TBTSERAI610", "TSerai610"},
        {"TBTSERAI610API", "TSerai610_API"},
        {"TBTIntelligentExtension", "TFT_IntelligentExtension"},
    };
    return kNames;
}

// Finds the driver class for a stored component name, ignoring case. "TBTHardware" itself answers
// the bare TIOInterface class, which the constructor takes as "no driver yet"; null means that
// nothing usable is known under the name.
const TClassInfo* HardwareLegacyClass(const std::string& storedName) {
    const std::string folded = FoldCase(storedName);
    if (folded == "tbthardware") return &TIOInterface::ClassInfo();
    for (const TLegacyHardwareName& row : LegacyHardwareNames()) {
        if (FoldCase(row.oldName) != folded) continue;
        // Looked up at each call: a driver registered later answers from then on. A row whose
        // driver is not (yet) registered answers nothing, and the reader reports the stored name.
        const TClassInfo* cls = GetClass(row.driverClass);
        // The search ends at the first row with the name, even if its class is not registered or
        // is no hardware driver.
        return cls != nullptr && cls->InheritsFrom(TIOInterface::ClassInfo()) ? cls : nullptr;
    }
    return nullptr;
}

// False says that the object is not a hardware component. True does not promise a driver: with
// none hosted, the call simply has no effect. The three functions below answer in the same way.
bool SetHardwareWaitCallback(TBauteil& object, const TIOPort::TWaitCallback& rootStep) {
    auto* hardware = dynamic_cast<TBTHardware*>(&object);
    if (hardware == nullptr) return false;
    hardware->SetWaitCallback(rootStep);
    return true;
}

bool HardwareSimPrepare(TBauteil& object) {
    auto* hardware = dynamic_cast<TBTHardware*>(&object);
    if (hardware == nullptr) return false;
    hardware->SimPrepare();
    return true;
}

bool ClearHardwareWaitCallbacks(TBauteil& object) {
    auto* hardware = dynamic_cast<TBTHardware*>(&object);
    if (hardware == nullptr) return false;
    hardware->ClearWaitCallbacks();
    return true;
}

bool ReleaseHardwareDriver(TBauteil& object) {
    auto* hardware = dynamic_cast<TBTHardware*>(&object);
    if (hardware == nullptr) return false;
    hardware->FreeDriver();
    return true;
}

// Connects the hardware components to the rest of the program. Until this has run, the hooks set
// here are not available to board reading or to the run.
void RegisterHardwareFramework() {
    RegisterIoPortClasses();
    THardwareClassHooks hooks;
    hooks.LegacyHardwareClass = HardwareLegacyClass;
    // The component may come back without a driver, when the name is unknown or stands for the
    // bare class; its record then has to supply one.
    hooks.CreateHardwareComponent = [](const std::string& storedName) -> std::unique_ptr<TBauteil> {
        return NewObject<TBTHardware>(storedName);
    };
    hooks.HostDriver = [](std::unique_ptr<TPersistent> object) -> std::unique_ptr<TBauteil> {
        auto* driver = dynamic_cast<TIOInterface*>(object.get());
        if (driver == nullptr) return nullptr;
        // The object changes owner only after the cast. For anything but a driver the result is
        // null, and the object is freed with the parameter.
        object.release();
        auto hardware = NewObject<TBTHardware>();
        hardware->SetDriver(std::unique_ptr<TIOInterface>(driver));
        return hardware;
    };
    SetHardwareClassHooks(std::move(hooks));

    // What the run asks of the drivers hosted on the boards.
    THardwareRunHooks run;
    run.IsHardwareComponent = [](const TBauteil& object) {
        return dynamic_cast<const TBTHardware*>(&object) != nullptr;
    };
    run.SetWaitCallback = [](TBauteil& component, const std::function<void()>& step) {
        // An empty function is the request to remove the callbacks, so it goes to the clearing
        // call.
        if (step) {
            SetHardwareWaitCallback(component, step);
        } else {
            ClearHardwareWaitCallbacks(component);
        }
    };
    run.SimPrepare = [](TBauteil& component) { HardwareSimPrepare(component); };
    SetDialogUsesDeviceHook([](const TIOBauteil& component) {
        auto* hardware = dynamic_cast<const TBTHardware*>(&component);
        return hardware != nullptr && hardware->Driver && DialogUsesDevice(*hardware->Driver);
    });
    run.WriteSettings = [](TBauteil& component, TIniFile& ini, const std::string& section) {
        auto* hardware = dynamic_cast<TBTHardware*>(&component);
        if (hardware != nullptr && hardware->Driver) hardware->Driver->WriteSettings(ini, section);
    };
    run.ReadSettings = [](TBauteil& component, TIniFile& ini, const std::string& section) {
        auto* hardware = dynamic_cast<TBTHardware*>(&component);
        if (hardware == nullptr || !hardware->Driver) return;
        hardware->Driver->ReadSettings(ini, section);
        // A driver that reads its device's layout with its settings may have another table now.
        hardware->FollowDriverTable();
    };
    // Asks what type tag the driver would give in another language. An empty answer means that the
    // component has no driver or that the tag would stay as it is.
    run.TypeTagInLanguage = [](TBauteil& component, int language) -> std::string {
        auto* hardware = dynamic_cast<TBTHardware*>(&component);
        if (hardware == nullptr || !hardware->Driver) return {};
        std::string tag;
        {
            // The language is switched only inside this block and is restored before the tags are
            // compared, even if Praefix throws.
            const TValueScope<int> probeLanguage(LanguageIndex, SetLanguageIndex, language);
            tag = hardware->Driver->Praefix();
        }
        return tag == hardware->TypeTag ? std::string() : tag;
    };
    // Opens the collecting of start notices, which RunStateChanged closes; the two hooks have to
    // be called as a pair.
    run.RunStarting = [] {
        RearmPortAccessWarning();
        BeginRunStartNotices();
    };
    run.RunStateChanged = [](bool running, bool fastMode) {
        // The notices end before the running flag changes, so whatever this call triggers still
        // sees the former state.
        EndRunStartNotices();
        SetRunningFlag(running);
        SetRunFastMode(fastMode);
    };
    SetHardwareRunHooks(std::move(run));
}

}  // namespace nemrix
