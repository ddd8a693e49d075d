/*
 * Records circuit inputs into the channels of a linked recorder element and, where playback is
 * allowed, puts stored points back on the outputs. PrepareRun tries to load the element's import
 * file, and SimStart reads the flag it leaves to decide whether the chart is cleared. Calculate
 * watches the control pins while the element's notifications call the same start and stop methods.
 * These switch the element's timer, whose SampleTick does the work. Recording is true for both
 * kinds of operation and only Playing tells them apart, so the two flags must be read together.
 */
#include "frontpanel/instruments/Bt_graf.h"

#include <QFileInfo>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <exception>

#include "core/run/RunServices.h"
#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "core/model/FilePlaces.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "core/text/formats.h"
#include "frontpanel/elements/DisplaySymbols.h"
#include "frontpanel/instruments/AutoSaveName.h"
#include "platform/Clock.h"
#include "platform/Fonts.h"
#include "uikit/KitStartup.h"
#include "uikit/KitTimer.h"
#include "platform/FileName.h"

namespace nemrix {

namespace {

constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kGreen = 0x008000;
constexpr uint32_t kBlack = 0x000000;

bool FileExists(const std::string& name) { return !name.empty() && QFileInfo(PathToQ(name)).isFile(); }

}  // namespace

TBTGraf::TBTGraf() {
    SetInputCount(6);
    SetOutputCount(0);
    ElementClassName = "TFPGraf";
    TypeTag = "YT";
    HelpContext = kHelpContext;
    HasDialog = true;  // the name and whether playback is allowed
}

TBTGraf::~TBTGraf() {
    // The element's timer must not tick into a component that is gone.
    if (TYtRecorderOps* e = Element()) {
        e->HiTimer().SetEnabled(false);
        e->HiTimer().SetOnTimer({});
        e->SetRecorderEvents({}, {}, {}, {});
    }
}

std::string TBTGraf::GetTypeName() const { return ByLanguage("Y(t)-Schreiber", "Y(t)-plotter", "Plotteur Y(t)"); }

// Calculate reads pins 0, 1 and 6 by index and channel i is sampled from pin i + 2, so the order
// here must stay in step with them.
void TBTGraf::NameInputPins() {
    static const char* const kNames[7] = {"|REC", "|STP", "E1", "E2", "E3", "E4", "|PLY"};
    for (std::size_t i = 0; i < Inputs.size() && i < 7; ++i) Inputs[i]->PinLabel = kNames[i];
}

// The channel outputs run backwards: channel i goes to pin 5 - i, so E1 at input 2 comes out as O1
// at output 5.
void TBTGraf::NameOutputPins() {
    static const char* const kNames[6] = {"REC", "PLY", "O4", "O3", "O2", "O1"};
    for (std::size_t i = 0; i < Outputs.size() && i < 6; ++i) Outputs[i]->PinLabel = kNames[i];
}

// The counts change before the names are set, because the naming methods touch only pins that
// exist. Assigning AllowPlayback directly would leave the pins out of step with it.
void TBTGraf::SetAllowPlayback(bool allow) {
    AllowPlayback = allow;
    SetOutputCount(allow ? 6 : 0);
    SetInputCount(allow ? 7 : 6);
    NameInputPins();
    NameOutputPins();
}

void TBTGraf::ConnectElement() {
    if (TYtRecorderOps* e = Element()) {
        e->SetRecorderEvents([this] { SampleIntervalChanged(); }, [this] { StartRecording(); },
                             [this] { StartPlayback(); }, [this] { Stop(); });
    }
}

// =============================================================================== run

void TBTGraf::PrepareRun() {
    TYtRecorderOps* e = Element();
    if (e == nullptr) return;
    // Cleared before the attempt, so a missing file or a load that throws leaves it false and
    // SimStart then empties the chart.
    e->SetFileLoaded(false);
    const std::string file = RecorderImportPath(e->ImportFile());
    e->SetImportFile(file);
    if (FileExists(file)) {
        try {
            e->LoadGrf(file);
            e->SetFileLoaded(true);
        } catch (...) {
            HandleApplicationException(std::current_exception());
        }
    }
    e->ShowPlayControls(AllowPlayback);
}

void TBTGraf::ListOutsideActions(TOutsideActions& actions) const {
    TYtRecorderOps* e = ElementOps<TYtRecorderOps>(FrontElement);
    if (e != nullptr && !e->ImportFile().empty()) ListFileRead(actions, RecorderImportPath(e->ImportFile()));
}

// Also runs for each new recording, through StartRecording. Stop comes first so that a recording
// still under way reaches its save before Clear empties the chart.
void TBTGraf::SimStart() {
    Stop();
    TYtRecorderOps* e = Element();
    if (e != nullptr && !e->FileLoaded()) {
        e->SetSampleInterval(SampleInterval);
        e->Clear();
    }
    SampleCount = 0;
    MinuteCount = 0;
    BatchCount = 0;
    for (int i = 0; i < kYtChannels; ++i) {
        const auto pin = static_cast<std::size_t>(i + 2);
        Wired[static_cast<std::size_t>(i)] = pin < Inputs.size() && Inputs[pin]->WireAttached;
    }
    // With the previous levels false, a control pin that is low from the start gives no edge; it
    // must be seen high first.
    PrevRec = PrevStp = PrevPly = false;
}

void TBTGraf::SettingsChangedInRun() {
    if (TYtRecorderOps* e = Element()) e->ShowPlayControls(AllowPlayback);
    if (Recording && !Playing) StartTimer();
}

// A falling edge is a level that was true in the previous call and is false now. STP is handled
// before REC, so when both fall in one call during a recording, that recording is stopped and a
// new one starts. PLY comes last and is ignored while Recording is true.
void TBTGraf::Calculate() {
    if (AllowPlayback) {
        SetOutputBool(1, Playing);
        SetOutputBool(0, Recording && !Playing);
    }
    const bool r = GetInputBool(0);
    const bool s = GetInputBool(1);
    if (Recording && !s && PrevStp) Stop();
    if (!Recording && !r && PrevRec) StartRecording();
    bool p = false;
    if (AllowPlayback) {
        p = GetInputBool(6);
        if (!Recording && !p && PrevPly) StartPlayback();
    }
    // Stored after the handlers, because StartRecording resets all three through SimStart.
    PrevStp = s;
    PrevRec = r;
    PrevPly = p;
}

void TBTGraf::SampleIntervalChanged() {
    if (TYtRecorderOps* e = Element()) SampleInterval = e->SampleInterval();
    const long double batch = SampleInterval > 0 ? std::nearbyint(0.1L / SampleInterval) : 1.0L;
    BatchSize = static_cast<uint8_t>(std::clamp(batch, 1.0L, 255.0L));
    // One short of a full batch, so the next sample of a running recording advances the chart.
    BatchCount = static_cast<int16_t>(BatchSize - 1);
}

void TBTGraf::StartTimer() {
    TYtRecorderOps* e = Element();
    if (e == nullptr) return;
    TKitHiTimer& timer = e->HiTimer();
    // One tick lasts at most 60 s; SampleTick counts out longer intervals. The lower limit keeps a
    // rounded 0 from reaching the timer.
    const long double ms = SampleInterval > 60 ? 60000.0L : std::nearbyint(SampleInterval * 1000);
    timer.SetInterval(static_cast<uint32_t>(std::clamp(ms, 1.0L, 60000.0L)));
    MinuteCount = 0;
    timer.SetOnTimer([this](QObject*) { SampleTick(); });
    timer.SetEnabled(true);
}

void TBTGraf::StartRecording() {
    if (Recording) Stop();
    SimStart();
    TYtRecorderOps* e = Element();
    if (e == nullptr) return;
    e->ShowStatus("REC", kRed);
    e->SetTimebaseIndex();
    StartTimer();
    Recording = true;
    Playing = false;
    PlayIndex = e->FirstVisibleIndex();
    e->SetRunning(true);
    e->SetStartZeit(ToTDateTime(platform::GetClock().Now()));
}

void TBTGraf::StartPlayback() {
    if (!AllowPlayback || Playing) return;
    if (Recording) Stop();
    TYtRecorderOps* e = Element();
    if (e == nullptr) return;
    Playing = true;
    e->SetPlayMode(true);
    e->ShowStatus("PLAY", kGreen);
    e->SetTimebaseIndex();
    StartTimer();
    // Set for playback too, since Stop and SampleTick return at once while it is false.
    Recording = true;
    PlayIndex = e->FirstVisibleIndex();
    e->SetRunning(true);
}

std::string TBTGraf::AutoSaveFileName() {
    TYtRecorderOps* e = Element();
    if (e == nullptr) return {};
    // The qualifier reaches the free function; the bare name would find this method.
    return nemrix::AutoSaveFileName(e->ExportPrefix(), ".GRF", !e->OverwriteFile());
}

void TBTGraf::Stop() {
    if (!Recording) return;
    TYtRecorderOps* e = Element();
    // Kept before the flags are cleared, because a playback is not saved.
    const bool playback = Playing;
    // Stopped before the save: a failed save leaves the component ready for the next start.
    Recording = false;
    Playing = false;
    if (e == nullptr) return;
    PlayIndex = e->FirstVisibleIndex();
    e->ShowStatus("STOP", kBlack);
    e->SetRunning(false);
    TKitHiTimer& timer = e->HiTimer();
    timer.SetEnabled(false);
    timer.SetOnTimer({});
    if (e->ExportPrefix().empty() || playback) return;
    bool anyPoint = false;
    for (int i = 0; i < kYtChannels; ++i) anyPoint = anyPoint || e->PointCount(i) > 0;
    // An exception from the naming, the place check or the write goes to the application handler,
    // so callers of Stop carry on.
    try {
        const std::string file = AutoSaveFileName();
        // A recording without a point never replaces a file that is there.
        if (!anyPoint && FileExists(file)) return;
        RefuseAutoSavePlace(file);
        e->SaveGrf(file);
    } catch (...) {
        HandleApplicationException(std::current_exception());
    }
}

void TBTGraf::SampleTick() {
    if (!Recording) return;
    TYtRecorderOps* e = Element();
    if (e == nullptr) return;
    // Counts 60 s ticks: with 180 s the first two only raise MinuteCount to 1 and 2, and on the
    // third 180 > 180 fails, so the sample is taken.
    if (SampleInterval > 60 && SampleInterval > MinuteCount * 60.0L + 60) {
        ++MinuteCount;
        return;
    }
    if (!Playing) {
        bool sampled = false;
        // Time is the sample number times the interval, not a clock reading: at 0.1 s, SampleCount
        // 25 lies at x = 2.5.
        const double x = static_cast<double>(SampleInterval * SampleCount);
        for (int i = 0; i < kYtChannels; ++i) {
            if (!Wired[static_cast<std::size_t>(i)]) continue;
            const long double v = GetInputValue(i + 2);
            if (AllowPlayback) SetOutputValue(5 - i, v);
            e->AddPoint(i, x, static_cast<double>(v));
            MinuteCount = 0;
            sampled = true;
        }
        ++SampleCount;
        if (++BatchCount >= BatchSize) {
            if (sampled) e->Advance(BatchSize);
            BatchCount = 0;
        }
        return;
    }
    if (PlayIndex < 0) PlayIndex = 0;
    bool played = false;
    for (int i = 0; i < kYtChannels; ++i) {
        if (e->PointCount(i) > PlayIndex) {
            const TRecorderPoint p = e->Point(i, PlayIndex);
            SetOutputValue(5 - i, p.Y);
            if (i == 0) e->MovePlayCursor(p.X);
            played = true;
        }
        MinuteCount = 0;
    }
    // Playback ends when no channel has a point at this index or the index has passed the last
    // visible one.
    if (!played || e->LastVisibleIndex() < PlayIndex) Stop();
    ++PlayIndex;
    ++SampleCount;
}

// =============================================================================== record, dialog

void TBTGraf::WriteToStream(QIODevice* stream, TWriter& writer) {
    TBTFront::WriteToStream(stream, writer);
    writer.WriteBoolean(AllowPlayback);
}

void TBTGraf::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TBTFront::ReadFromStream(stream, reader, version);
    // The flag is in the stream from version 40 on, after the base data; for older ones
    // AllowPlayback stays as it is.
    if (version >= 40) SetAllowPlayback(reader.ReadBoolean());
}

int TBTGraf::EditProperties() {
    TPropDialog& dialog = Default_Dlg(GetCaption(), kHelpContext);
    TPropScrollbox& page = dialog.Page();
    // The rows edit these copies; caption and pins change only when the dialog returns 1.
    std::string name = GetCaption();
    bool playback = AllowPlayback;
    page.AddCaptionRow(Translate("Optionen"));
    page.AddEditRow(Translate("Name"), name, 0, 120);
    page.AddCheckRow(Translate("Wiedergabe"), playback);
    const int result = dialog.ShowModal();
    if (result == 1) {
        SetCaption(name);
        SetAllowPlayback(playback);
    }
    return result;
}

void TBTGraf::Paint(QPainter* canvas) {
    TBTFront::Paint(canvas);
    if (canvas == nullptr) return;
    const int cx = BodyCenterX(*this);
    const int cy = BodyCenterY(*this);
    canvas->save();
    DrawInstrumentCaption(canvas, "Y( t )", 50, cx - 46, cy - 100);
    canvas->setPen(QPen(SymbolColor(*this), 3));
    DrawArrow(canvas, {cx - 26, cy + 34}, {cx - 26, cy - 36}, {cx - 20, cy - 30}, {cx - 32, cy - 30});
    DrawArrow(canvas, {cx - 30, cy + 30}, {cx + 39, cy + 30}, {cx + 33, cy + 36}, {cx + 33, cy + 24});
    canvas->setPen(QPen(ColorFromBGR(0x0000FF), 3));
    canvas->drawPolyline(QPolygon({QPoint(cx - 26, cy + 30), QPoint(cx - 6, cy - 10), QPoint(cx + 29, cy - 10)}));
    canvas->setPen(QPen(ColorFromBGR(0xFF0000), 3));
    canvas->drawLine(cx - 26, cy + 18, cx + 29, cy + 18);
    canvas->restore();
}

}  // namespace nemrix
