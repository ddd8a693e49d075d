/*
 * Records two circuit inputs as triggered sweeps into a docked window. While idle, Calculate tests
 * the trigger; a hit arms a sweep, and samples then go to the position in SweepCounter until the
 * sweep is full and the trigger is watched again. The recording flag lives in the window, the
 * timing fields in the component. Settings travel as one block: saving refreshes the kept copy
 * from the window, loading pushes the copy back. Window() may yield null, so its callers test the
 * result first.
 */
#include "frontpanel/instruments/BT_Oszillograph.h"

#include <QPainter>
#include <cmath>

#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "platform/Clock.h"

namespace nemrix {

namespace {

constexpr int kInputA = 0;
constexpr int kInputB = 1;
constexpr int kInputTrigger = 2;

// Time bases up to this draw a sweep at its end, slower ones sample by sample.
constexpr int kLastWholeSweepMs = 20;

}  // namespace

TBT_Scope::TBT_Scope() {
    SetInputCount(3);
    SetOutputCount(0);
    ElementClassName = "TFP_Scope";
    TypeTag = "SCP";
    HelpContext = kHelpContext;
    HasDialog = false;  // the window is its user interface
}

std::string TBT_Scope::GetTypeName() const {
    return ByLanguage("2-Kanal-Scope", "2-Channel-Scope", "Oscilloscope\r2 canaux");
}

void TBT_Scope::NameInputPins() {
    static const char* const kNames[3] = {"A", "B", "Trg"};
    for (std::size_t i = 0; i < Inputs.size() && i < 3; ++i) Inputs[i]->PinLabel = kNames[i];
}

void TBT_Scope::NameOutputPins() {}

TScopeOps* TBT_Scope::Window() {
    // One null result covers both a missing element and an element without a docked window, so
    // callers need a single test.
    TScopeOps* ops = element_.Get(*this);
    return ops != nullptr && ops->HasWindow() ? ops : nullptr;
}

std::string TBT_Scope::FormCaption() const {
    return std::string(ByLanguage("2-Kanal-Scope [", "2-Channel-Scope [", "Oscilloscope 2 canaux [")) +
           std::to_string(Number) + "]";
}

void TBT_Scope::SetFormCaption() {
    if (TScopeOps* w = Window()) w->SetWindowCaption(FormCaption());
}

void TBT_Scope::ApplySettingsToForm() {
    if (TScopeOps* w = Window()) w->ApplySettings(Settings);
}

// =============================================================================== run

void TBT_Scope::SimStart() {
    SweepCounter = 0;
    // Read before the window check, so the sample schedule counts from the run start with or
    // without a window.
    LastSample = platform::GetClock().PerformanceCounter();
    TScopeOps* w = Window();
    if (w == nullptr) return;
    w->SetAufnahme(false);
    // Zeroes both channels without live drawing, so that samples of an earlier run do not mix into
    // the first sweep.
    for (int position = 0; position < kScopePositions; ++position) {
        for (int channel = 0; channel < kScopeChannels; ++channel) w->StoreSample(position, channel, false, 0.0L);
    }
}

void TBT_Scope::SimStop() {
    SweepCounter = 0;
    if (TScopeOps* w = Window()) w->SetAufnahme(false);
}

void TBT_Scope::Calculate() {
    const long double a = GetInputValue(kInputA);
    const long double b = GetInputValue(kInputB);
    const platform::Clock& clock = platform::GetClock();
    TScopeOps* w = Window();
    if (w == nullptr) {
        // Keeps the schedule at the present; otherwise a window docked later would find a long
        // backlog of overdue samples.
        LastSample = clock.PerformanceCounter();
        return;
    }

    // 1. The trigger: always while a sweep runs, otherwise by the trigger list.
    bool trigger = true;
    if (!w->Aufnahme()) {
        // Index 1 waits for the start request, 2 to 4 watch a level. Another value, such as -1 or
        // 5, leaves the trigger true, so sweeps follow one another.
        const int index = w->TriggerIndex();
        if (index == 1) {
            trigger = w->StartRequest();
        } else if (index >= 2 && index <= 4) {
            const long double v = index == 2 ? a : index == 3 ? b : GetInputValue(kInputTrigger);
            const double level = w->TriggerLevel();
            // PreviousTrigger is the value of the last idle step, as it is not updated during a
            // sweep. With a rising level of 1, a signal going from 0 to 2 arms; after that sweep
            // an idle step must see a value below 1 before the next rise counts.
            trigger = w->TriggerPositiv() ? v >= level && PreviousTrigger < level : v <= level && PreviousTrigger >= level;
            PreviousTrigger = v;
        }
    }

    // 2. Arming: the time base of this sweep, and the channels that have a wire.
    if (trigger && !w->Aufnahme()) {
        // Latched for the whole sweep: a new choice in the list takes effect at the next arming.
        SweepTimeBase = w->TimeBaseMs();
        w->SetAufnahme(true);
        // Cleared on arming, so one press of the start button gives one sweep.
        w->SetStartRequest(false);
        SweepCounter = 0;
        w->SetChannelsOn(Inputs[kInputA]->WireAttached, Inputs[kInputB]->WireAttached);
    }

    // 3. At most one sample per step, on a schedule of one tenth of a division.
    const int64_t now = clock.PerformanceCounter();
    if (!w->Aufnahme()) {
        // While idle the schedule follows the clock, so the first sample of a sweep falls due one
        // interval after the last idle step.
        LastSample = now;
        return;
    }
    const double frequency = static_cast<double>(clock.PerformanceFrequency());
    // Milliseconds per division over 1000 and over ten samples: 50 ms gives 0.005 s, and 100
    // samples then span 0.5 s, or ten divisions.
    const double interval = SweepTimeBase / 10000.0;  // seconds
    if (static_cast<double>(now - LastSample) / frequency < interval) return;
    // Advances by the interval, not to now, so lateness is carried over: a 5 ms sample taken after
    // 7 ms makes the next one due 3 ms later.
    LastSample += static_cast<int64_t>(std::nearbyint(interval * frequency));
    const TScopeTrace* trace = w->Trace();
    const bool draw = SweepTimeBase > kLastWholeSweepMs;
    for (int channel = 0; channel < kScopeChannels; ++channel) {
        // A channel without a wire at arming stores nothing, but the sweep position still moves
        // on.
        if (trace != nullptr && trace->ChannelOn[std::size_t(channel)]) {
            w->StoreSample(SweepCounter, channel, draw, channel == 0 ? a : b);
        }
    }
    // Positions 0 to 99 are filled; the increment to 100 ends the sweep, and the trigger is tested
    // again in the next step.
    if (++SweepCounter >= kScopeSweepSamples) {
        w->SetAufnahme(false);
        SweepCounter = 0;
        // The samples of a fast sweep were stored without a drawing mark, so the display needs
        // this repaint to show them.
        if (!draw) w->RepaintDisplay();
    }
}

// =============================================================================== record

void TBT_Scope::WriteToStream(QIODevice* stream, TWriter& writer) {
    TBTFront::WriteToStream(stream, writer);
    // A docked window holds the current values; without one the copy kept from earlier is written.
    if (TScopeOps* w = Window()) Settings = w->CurrentSettings();
    const TScopeSettings& s = Settings;
    // The fields carry no tags, so their order and types must match ReadFromStream.
    writer.WriteInteger(s.Left);
    writer.WriteInteger(s.Top);
    writer.WriteInteger(s.Width);
    writer.WriteInteger(s.Height);
    writer.WriteInteger(s.TimeBaseIndex);
    writer.WriteInteger(s.TriggerIndex);
    writer.WriteBoolean(s.TriggerPositiv);
    writer.WriteFloat(s.TriggerLevel);
    writer.WriteInteger(s.RangeAIndex);
    writer.WriteInteger(s.RangeBIndex);
    writer.WriteInteger(s.FarbStil);
    WritePrintFields(writer, s.Print);
}

void TBT_Scope::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TBTFront::ReadFromStream(stream, reader, version);
    // Read whole before anything is taken: a record that breaks off changes nothing.
    TScopeSettings s = Settings;
    s.Left = reader.ReadInteger();
    s.Top = reader.ReadInteger();
    s.Width = reader.ReadInteger();
    s.Height = reader.ReadInteger();
    s.TimeBaseIndex = reader.ReadInteger();
    s.TriggerIndex = reader.ReadInteger();
    s.TriggerPositiv = reader.ReadBoolean();
    s.TriggerLevel = reader.ReadFloat();
    s.RangeAIndex = reader.ReadInteger();
    s.RangeBIndex = reader.ReadInteger();
    // The scheme indexes a table of three: another value keeps the one there is.
    const int32_t scheme = reader.ReadInteger();
    // The value is consumed even when it is rejected, which keeps the following fields aligned.
    if (IsScopeScheme(scheme)) s.FarbStil = scheme;
    // Records before version 40 end here, so the print settings already kept stay in force.
    if (version >= 40) s.Print = ReadPrintFields(reader);
    Settings = std::move(s);
    ApplySettingsToForm();
}

// =============================================================================== symbol

void TBT_Scope::Paint(QPainter* canvas) {
    TBTFront::Paint(canvas);
    if (canvas == nullptr) return;
    const int cx = BodyCenterX(*this);
    const int cy = BodyCenterY(*this);
    canvas->save();
    canvas->setPen(QPen(Qt::black, 1));
    canvas->setBrush(ColorFromBGR(0x808080));
    // QRect includes both corner points, so the body is 76 by 76 pixels.
    canvas->drawRect(QRect(QPoint(cx - 38, cy - 52), QPoint(cx + 37, cy + 23)));
    canvas->setPen(QPen(Qt::white, 1));
    canvas->drawLine(cx - 36, cy - 14, cx + 36, cy - 14);
    canvas->restore();
}

void TBT_Scope::DrawLiveState(QPainter* canvas) {
    if (canvas != nullptr) {
        if (TScopeOps* w = Window()) {
            if (const TScopeTrace* trace = w->Trace()) {
                const int cx = BodyCenterX(*this);
                const int cy = BodyCenterY(*this);
                trace->PaintFull(*canvas, Rect(cx - 36, cy - 50, cx + 36, cy + 22), false);
            }
        }
    }
    // Called on every path, and after the trace, so what the base class draws lies on top.
    TBTFront::DrawLiveState(canvas);
}

}  // namespace nemrix
