/*
 * Drives a serial module whose twelve lines show up as two read ports and two output ports. The
 * simulation step MachEsJetzt alternates between sending the frame built by PollFrame and, once
 * enough bytes wait, handing the reply to Config and copying its value texts to pins with
 * SetReadPins. The inherited Awaiting flag tells the two halves apart, and SimStart leaves it
 * false so that a run begins with a request. Config is shared by upload, polling, the
 * configuration dialog and the stream record. The dialog edits its own copy, which comes back only
 * after OK.
 */
#include "hardware/modules/IO_VolqurCalvir.h"

#include <memory>

#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "hardware/framework/DriverRecord.h"
#include "hardware/framework/DriverRun.h"
#include "platform/Clock.h"

namespace nemrix {

namespace {
// A function-local static is built on first use, so a maker can be installed even from another
// unit's static initialiser.
std::function<TCalvirForm*()>& FormMaker() {
    static std::function<TCalvirForm*()> maker;
    return maker;
}
}  // namespace

void SetCalvirFormMaker(std::function<TCalvirForm*()> maker) { FormMaker() = std::move(maker); }
// The maker runs on every call, so keeping a single dialog is the maker's job.
TCalvirForm* CalvirForm() { return FormMaker() ? FormMaker()() : nullptr; }

TVOLQUR_CALVIRDigitalPort::TVOLQUR_CALVIRDigitalPort(char letter, bool input) {
    Name = (input ? std::string("Read ") : std::string("Digital Out ")) + letter;
    // Letter B gives pin "Read B0" with label "B0" as input, but "Digital Out B0" with label "DB0"
    // as output, so the labels of the two directions stay distinct.
    const std::string labelPrefix = input ? std::string(1, letter) : std::string("D") + letter;
    for (int n = 0; n < kVolqurDigitalPins; ++n) {
        TPin& pin = AddPin(Name + std::to_string(n), labelPrefix + std::to_string(n), 0.0L, 5.0L, false);
        pin.DirectionSelectable = 1;
    }
    SetIsInput(input);
}

TVOLQUR_CALVIR::TVOLQUR_CALVIR() {
    Name = "Kivra / Calvir3";
    // Port() casts by position, so this order is fixed: 0 and 1 are read, 2 and 3 are driven.
    SubPorts.push_back(std::make_unique<TVOLQUR_CALVIRDigitalPort>('B', true));
    SubPorts.push_back(std::make_unique<TVOLQUR_CALVIRDigitalPort>('C', true));
    SubPorts.push_back(std::make_unique<TVOLQUR_CALVIRDigitalPort>('B', false));
    SubPorts.push_back(std::make_unique<TVOLQUR_CALVIRDigitalPort>('C', false));
    BuildPinTable();
    // A new component shows no input pins until its page or a stream rebuilds the table.
    InputCount = 0;
    UpdatePorts();
}

std::string TVOLQUR_CALVIR::BiboName() const { return "Kivra / Calvir"; }
std::string TVOLQUR_CALVIR::Beschriftung() const { return "Kivra / Calvir"; }

TCalvirFrame TVOLQUR_CALVIR::PollFrame() const {
    TCalvirFrame frame{};
    frame[0] = 'B';
    for (int p = 0; p < 2; ++p) {
        // Output port p fills bytes 1 + 6p onwards: pin 3 of Digital Out B lands in byte 4, pin 0
        // of Digital Out C in byte 7. Bytes after 12 keep the zero from the initialiser.
        const TVOLQUR_CALVIRDigitalPort& out = Port(2 + p);
        for (int n = 0; n < kVolqurDigitalPins; ++n) {
            frame[static_cast<std::size_t>(1 + 6 * p + n)] = out.PinAt(n).IsHigh() ? '1' : '0';
        }
    }
    return frame;
}

void TVOLQUR_CALVIR::SetReadPins() {
    for (int i = 0; i < kCalvirLines; ++i) {
        const long double value = TCalvirConfig::ValueOf(Config.Channels[static_cast<std::size_t>(i)].ValueText);
        Port(i / 6).PinAt(i % 6).SetValue(value);
    }
}

void TVOLQUR_CALVIR::SimStart() {
    // The step stays out of the exchange while the line is prepared.
    Awaiting = true;
    TSerialInterface::SimStart();
    TCate& comm = *Comm();
    if (comm.IsOpen()) {
        comm.PurgeIn();
        comm.PurgeOut();
    }
    Awaiting = false;
    if (AutoUpload) {
        Config.Upload(comm, false);
    } else {
        platform::Clock& clock = platform::GetClock();
        // Both sleeps block the caller, 600 ms in total; the purge between them drops what arrived
        // during the first.
        clock.SleepMs(kSettleMs);
        comm.PurgeIn();
        comm.PurgeOut();
        clock.SleepMs(kSettleMs);
    }
}

void TVOLQUR_CALVIR::MachEsJetzt() {
    if (Busy || ComNumber() == 0) return;
    TCate& comm = *Comm();
    if (!comm.IsOpen()) return;
    if (!Awaiting) {
        if (!Timer.Due(RequestDelay) || Config.Error) return;
        // A stray byte left in the queue would spoil the reply; it spoils nothing beyond it.
        comm.PurgeIn();
        // Awaiting is set only after a successful send, so a failed one is tried again when the
        // timer is next due.
        if (Config.SendFrame(PollFrame(), comm)) Awaiting = true;
        return;
    }
    if (comm.InQueCount() < kReplyBytes) return;
    Config.ParseValues(Config.ReadReply(comm));
    SetReadPins();
    Awaiting = false;
}

// ===================================================================================== page, record

void TVOLQUR_CALVIR::getKonfigData() {
    TSerialInterface::getKonfigData();
    TPropScrollbox& page = ConfigPage();
    TCalvirForm* form = CalvirForm();
    // The form is null without a widget layer; the row is still added and both callbacks then do
    // nothing.
    if (form != nullptr) form->Config().AssignFrom(Config);
    ConfigResult = 0;
    TDialogProp* row = page.AddDialogRow(Translate("Konfiguration"), ConfigResult, form);
    // The dialog's COM field holds no "Kein" (0) and shows another number for it: only a number
    // the user chose there goes back into the drop-down.
    auto shownCom = std::make_shared<int>(-1);
    row->OnBeforeShow = [this, form, shownCom](TDialogProp&) {
        if (form == nullptr) return;
        form->SetComNumber(ComRow != nullptr ? ComRow->ItemIndex() : ChosenCom);
        *shownCom = form->ComNumber();
    };
    row->OnAfterShow = [this, form, shownCom](TDialogProp&) {
        if (form == nullptr || ConfigResult != 1) return;
        // The configuration is taken over before the COM comparison, so it is kept even when the
        // number was not touched.
        Config.AssignFrom(form->Config());
        const int com = form->ComNumber();
        if (com == *shownCom) return;
        if (ComRow != nullptr && com >= 0 && com < static_cast<int>(ComList.size())) ComRow->SetItemIndex(com);
    };
    page.AddCheckRow("Auto-Upload", AutoUpload);
    AddVolqurDelayRows(page, RequestDelay, kDelayRowWidth);
}

void TVOLQUR_CALVIR::writeToStream(QIODevice* stream, TWriter& writer) {
    TIOInterface::writeToStream(stream, writer);
    // One byte holds the COM number, so only 0 to 255 survive a round trip.
    const auto com = static_cast<uint8_t>(ComNumber());
    writer.Write(&com, 1);
    writer.WriteInteger(RequestDelay);
    Config.WriteRecords(writer);
    writer.WriteBoolean(AutoUpload);
}

void TVOLQUR_CALVIR::readFromStream(QIODevice* stream, TReader& reader) {
    ReadDriverRecordOrRestore(*this, stream, reader, [this](QIODevice* s, TReader& r) { ReadRecord(s, r); });
}

void TVOLQUR_CALVIR::ReadRecord(QIODevice* stream, TReader& reader) {
    TIOInterface::readFromStream(stream, reader);
    uint8_t com = 0;
    reader.Read(&com, 1);
    const int32_t delay = reader.ReadInteger();
    // Everything is read into locals first, so an exception midway leaves these members unchanged.
    TCalvirConfig config;
    config.ReadRecords(reader);
    const bool autoUpload = reader.ReadBoolean();
    RequestDelay = delay;
    Config.AssignFrom(config);
    AutoUpload = autoUpload;
    SetComPort(com);
    UpdatePorts();
}

void RegisterVolqurCalvir() {
    RegisterClass<TVOLQUR_CALVIR>();
    // The configuration dialog uploads through a COM port of its own choosing.
    MarkDialogUsesDevice(TVOLQUR_CALVIR::ClassInfo());
}

}  // namespace nemrix
