/*
 * Records bursts of eight-bit samples into a docked window, driven by the trigger and clock chosen
 * there. Calculate decides in each step whether a recording starts, then whether the running one
 * takes a sample, and last remembers the levels for the next step's edges. Whether a recording
 * runs is held by the window, while the sample position, counters and latched clock are held here;
 * TimerTick feeds the counter for the time clock. Settings are fetched from the window when the
 * record is written and handed to it after one is read.
 */
#include "frontpanel/instruments/BT_Logikanalyser.h"

#include <QPainter>

#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "frontpanel/elements/RawFields.h"

namespace nemrix {

namespace {

// The two control pins follow the channels, which take inputs 0 to 7; NameInputPins lists its
// labels in the same order.
constexpr int kTriggerInput = 8;
constexpr int kClockInput = 9;

}  // namespace

int SysClockDivider(int index) {
    // Index 3 gives 9 skipped steps, so every tenth step is sampled; an index outside the list
    // gives 0, which samples every step.
    static constexpr int kDividers[kSysClockCount] = {0, 1, 3, 9, 19, 39, 99, 199, 399, 999};
    return index >= 0 && index < kSysClockCount ? kDividers[index] : 0;
}

int TimeClockFactor(int index) {
    static constexpr int kFactors[kTimeClockCount] = {1, 2, 4, 10, 20, 40, 100};
    return index >= 0 && index < kTimeClockCount ? kFactors[index] : 1;
}

TAnalyserSettings::TAnalyserSettings() {
    for (int i = 0; i < kAnalyserChannels; ++i) Names[static_cast<std::size_t>(i)] = "Data " + std::to_string(i);
    Colours.fill(kAnalyserGreen);
}

TBT_Analyser::TBT_Analyser() {
    SetInputCount(10);
    SetOutputCount(0);
    ElementClassName = "TFP_Analyser";
    TypeTag = "AN";
    HelpContext = kHelpContext;
    HasDialog = false;  // the window is its user interface
    NeedsTick = true;
}

std::string TBT_Analyser::GetTypeName() const {
    return ByLanguage("8-Kanal-Analyser", "Logic analyser", "Analyseur\rlogique");
}

void TBT_Analyser::NameInputPins() {
    static const char* const kNames[10] = {"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "|Trg", "|Ext"};
    for (std::size_t i = 0; i < Inputs.size() && i < 10; ++i) Inputs[i]->PinLabel = kNames[i];
}

TAnalyserOps* TBT_Analyser::Window() {
    // Looked up on each call and not kept. An element without a docked window also gives nullptr,
    // so callers need to test only this one result.
    TAnalyserOps* ops = element_.Get(*this);
    return ops != nullptr && ops->HasWindow() ? ops : nullptr;
}

std::string TBT_Analyser::FormCaption() const {
    return std::string(ByLanguage("8-Kanal-Analyser [", "Logic analyser [", "Analyseur logique [")) +
           std::to_string(Number) + "]";
}

void TBT_Analyser::SetFormCaption() {
    if (TAnalyserOps* w = Window()) w->SetWindowCaption(FormCaption());
}

void TBT_Analyser::ApplySettingsToForm() {
    if (TAnalyserOps* w = Window()) w->ApplySettings(Settings);
}

// =============================================================================== run

int TBT_Analyser::ReadBits() const {
    int bits = 0;
    for (int i = 0; i < kAnalyserChannels; ++i) {
        // Channel i lands in bit i: with only D0 and D3 high the result is 1 + 8 = 9.
        if (GetInputBool(i)) bits |= 1 << i;
    }
    return bits;
}

void TBT_Analyser::SimStart() {
    // Both memories start low, so with positive polarity a trigger input that is already high in
    // the first step counts as a rising edge.
    LastExt = false;
    LastTrigger = false;
    if (TAnalyserOps* w = Window()) w->SetAufnahme(false);
    Position = 0;
    DividerCount = 0;
    TickCount = 0;
}

void TBT_Analyser::TimerTick() {
    TAnalyserOps* w = Window();
    // Ticks count only during a recording, so idle time between bursts does not add up.
    if (w != nullptr && w->Aufnahme()) ++TickCount;
}

void TBT_Analyser::Calculate() {
    const bool trg = GetInputBool(kTriggerInput);
    const bool ext = GetInputBool(kClockInput);
    const int bits = ReadBits();
    TAnalyserOps* w = Window();
    if (w == nullptr) {
        // The clock level is followed even without a window, so that a window docked later does
        // not meet an outdated level and see a false clock edge.
        LastExt = ext;
        return;
    }
    const int t = w->TriggerIndex();
    const bool positive = w->TriggerPositiv();
    // Compares with the level remembered at the end of the previous step; the window's polarity
    // chooses between rising and falling.
    const auto edge = [&](bool level) { return positive ? level && !LastTrigger : !level && LastTrigger; };
    bool start = false;
    bool channel = false;
    // 0 waits for the manual start, 1 starts whenever no recording runs, 2 watches "|Trg" and 3 to
    // 10 watch D0 to D7. With no selection (-1) start stays false.
    if (t == 0) {
        start = w->StartRequest();
    } else if (t == 1) {
        start = true;
    } else if (t == 2) {
        start = edge(trg);
    } else if (t >= 3 && t <= 10) {
        // Trigger index 5 shifts by 2 and so tests D2.
        channel = (bits >> (t - 3) & 1) != 0;
        start = edge(channel);
    }

    if (start && !w->Aufnahme()) {
        // The clock choice is copied for the whole burst, so changing it in the window during a
        // recording takes effect with the next one. Triggers during a recording are ignored.
        Clock = w->ClockSource();
        Divider = w->GetSysClockDivider();
        Factor = w->GetTimeClockFactor();
        w->SetAufnahme(true);
        // Cleared whichever trigger started the recording, so an older manual request does not
        // start another one afterwards.
        w->SetStartRequest(false);
        Position = 0;
    }

    // Tested again after the start above, so the step that starts a recording can already take its
    // first sample.
    if (w->Aufnahme()) {
        bool take = false;
        switch (Clock) {
            case TAnalyserClock::System:
                // Reached rather than equal: a counter left above a smaller divider by an
                // earlier recording would otherwise never meet it.
                if (DividerCount >= Divider) {
                    // With Divider 3 the counter goes from 0 to 3 in three skipped steps and the
                    // fourth one samples; Divider 0 samples every step.
                    DividerCount = 0;
                    take = true;
                } else {
                    ++DividerCount;
                }
                break;
            case TAnalyserClock::Time:
                if (TickCount >= Factor) {
                    // Back to zero and not reduced by Factor: however many ticks came since the
                    // last step, a step takes at most one sample.
                    TickCount = 0;
                    take = true;
                }
                break;
            // Always the falling edge; the trigger polarity does not apply to the clock.
            case TAnalyserClock::External: take = !ext && LastExt; break;
        }
        if (take) {
            w->StoreSample(Position, ReadBits());
            ++Position;
            // After position 99 is stored, the burst ends and the position returns to 0. Under
            // trigger 1 the next step begins a new burst.
            if (Position >= kAnalyserSamples) {
                w->SetAufnahme(false);
                Position = 0;
                w->RepaintChannels();
            }
        }
    }

    // Updated only after the clock test above, which needs the previous step's level.
    LastExt = ext;
    // Only the selected source is remembered; triggers 0 and 1 use no edge and leave the memory as
    // it is.
    if (t == 2) {
        LastTrigger = trg;
    } else if (t >= 3 && t <= 10) {
        LastTrigger = channel;
    }
}

// =============================================================================== record

void TBT_Analyser::WriteToStream(QIODevice* stream, TWriter& writer) {
    TBTFront::WriteToStream(stream, writer);
    // A docked window has the current settings; without one, the kept copy is written, so settings
    // that were read earlier are not lost.
    if (TAnalyserOps* w = Window()) Settings = w->CurrentSettings();
    const TAnalyserSettings& s = Settings;
    for (const std::string& name : s.Names) WriteRawShortString(writer, name, kAnalyserNameLength);
    WriteRawByte(writer, s.SysClock ? 1 : 0);
    WriteRawByte(writer, s.TimeClock ? 1 : 0);
    WriteRawByte(writer, s.ExtClock ? 1 : 0);
    WriteRawInt16(writer, s.SysClockIndex);
    WriteRawInt16(writer, s.TimeClockIndex);
    // A filler byte that ReadFromStream reads and discards at the same place. The fields carry no
    // names, so order and widths must stay equal in both methods.
    WriteRawByte(writer, 0);
    WriteRawInt16(writer, s.Left);
    WriteRawInt16(writer, s.Top);
    writer.WriteInteger(int32_t{s.TriggerIndex});
    writer.WriteInteger(int32_t{s.Width});
    writer.WriteInteger(int32_t{s.Height});
    writer.WriteBoolean(s.Fill);
    for (const int32_t colour : s.Colours) WriteRawInt32(writer, colour);
    WritePrintFields(writer, s.Print);
}

void TBT_Analyser::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TBTFront::ReadFromStream(stream, reader, version);
    // Read whole before anything is taken: a record that breaks off changes nothing.
    TAnalyserSettings s = Settings;
    for (std::string& name : s.Names) name = ReadRawShortString(reader, kAnalyserNameLength);
    s.SysClock = ReadRawByte(reader) != 0;
    s.TimeClock = ReadRawByte(reader) != 0;
    s.ExtClock = ReadRawByte(reader) != 0;
    s.SysClockIndex = ReadRawInt16(reader);
    s.TimeClockIndex = ReadRawInt16(reader);
    ReadRawByte(reader);
    s.Left = ReadRawInt16(reader);
    s.Top = ReadRawInt16(reader);
    if (version >= 3) {
        s.TriggerIndex = reader.ReadInteger();
        s.Width = reader.ReadInteger();
        s.Height = reader.ReadInteger();
        s.Fill = reader.ReadBoolean();
        for (int32_t& colour : s.Colours) colour = ReadRawInt32(reader);
    } else {
        // Set explicitly because s began as a copy of the current settings, and the constructor's
        // size of 400 x 310 is not the one used for these records.
        s.TriggerIndex = 0;
        s.Fill = false;
        s.Width = 300;
        s.Height = 165;
        s.Colours.fill(kAnalyserGreen);
    }
    // For an earlier version s keeps the print fields the component already had.
    if (version >= 40) s.Print = ReadPrintFields(reader);
    s.TriggerPositiv = true;  // the polarity is never stored
    Settings = std::move(s);
    // Comes after the assignment because it sends Settings to the window; without a window they
    // simply stay here.
    ApplySettingsToForm();
}

// =============================================================================== symbol

void TBT_Analyser::Paint(QPainter* canvas) {
    TBTFront::Paint(canvas);
    DrawBodyText(canvas, ByLanguage("Logik-Analyser", "Logic analyser", "Analyseur logique"), 0);
}

}  // namespace nemrix
