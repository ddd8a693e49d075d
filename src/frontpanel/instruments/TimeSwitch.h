#pragma once
// What the weekly and the daily time switch share: the switching logic on a list of switching
// times (TTimeSwitch), the differences of the two kinds as data (TTimeSwitchKind) and the circuit
// side of both (TBTTimeSwitch).
//
// The state is the on or off setting of the latest switching time that has passed, counted within
// the week (weekly) or the day (daily) and wrapping round to the last one of the list before the
// first. The list is kept sorted (Schaltzeiten); Resync finds the state and the next switching
// time due from the clock, Check (about once a second) executes what has become due since. A new
// day, a clock that went back and a second check within the same second resynchronise.
//
// Run-time settings of the elements (a section prefix "." element name): "ActionCount", then per
// record k from 1 "Hour<k>", "Minute<k>", "Second<k>", for the weekly switch "Day<k>", and
// "Action<k>" (Boolean: on). A file whose records are out of range or hold no number changes
// nothing; records are sorted when loaded; a count beyond the records the section holds is cut to
// them; a section without "ActionCount" (a switch placed since the file was written) keeps the
// list.
#include <QDateTime>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontpanel/Bt_Front.h"
#include "frontpanel/instruments/ClockCommon.h"
#include "frontpanel/instruments/ClockFaces.h"
#include "frontpanel/instruments/Schaltzeiten.h"

namespace nemrix {

class TIniFile;
class TReader;
class TWriter;

// One kind of time switch.
struct TTimeSwitchKind {
    bool Weekly;
    const char* Name[3];  // the element's first hint and the component's type name by language
    int HelpContext;
    const char* WebHeader;  // the header line of the web form's text area
};
extern const TTimeSwitchKind kWeeklySwitch;
extern const TTimeSwitchKind kDailySwitch;

class TTimeSwitch {
public:
    explicit TTimeSwitch(const TTimeSwitchKind& kind) : kind_(&kind) {}

    const TTimeSwitchKind& Kind() const { return *kind_; }
    bool Weekly() const { return kind_->Weekly; }

    const TSwitchingTimes& Times() const { return times_; }
    // Replaces the list (sorted here) and resynchronises at `now`.
    void SetTimes(TSwitchingTimes times, const QDateTime& now);

    bool State() const { return state_; }
    void SetState(bool on) { state_ = on; }
    int NextIndex() const { return nextIndex_; }

    void Resync(const QDateTime& now);
    void Check(const QDateTime& now);

    // The record's list of switching times: Integer n and n raw records. The reader refuses a count
    // the bytes left cannot hold and records out of range (Stream-Lesefehler), and sorts what it
    // read; it only returns the list.
    void WriteTimes(TWriter& writer) const;
    TSwitchingTimes ReadTimes(TReader& reader) const;

    void SaveSettings(TIniFile& ini, const std::string& section) const;
    // Check-only: whether "ActionCount" and every key of its records exist. Otherwise the list from
    // the file (sorted, then resynchronised at `now`); false, and nothing changed, for a record out
    // of range or a value that is no number.
    bool LoadSettings(TIniFile& ini, const std::string& section, bool checkOnly, const QDateTime& now);

    // The web form's lines after its title: one list line per record (escaped with `escape`), the
    // header, and the text area's content lines (per record one line per field, then a line with a
    // single carriage return).
    std::vector<std::string> WebListLines(std::string (*escape)(const std::string&)) const;
    std::vector<std::string> WebEditLines() const;
    // The submitted text area: the list replaced, sorted and resynchronised; nothing changes
    // when a line is in error.
    bool SetWebText(const std::string& text, const QDateTime& now);

private:
    // "Now" at the moment: its time of day, for the weekly switch today's weekday, off.
    TSchaltZeit NowRecord(const QDateTime& now) const;

    const TTimeSwitchKind* kind_;
    TSwitchingTimes times_;
    TSchaltZeit previous_;
    int nextIndex_ = 0;
    bool state_ = false;
    uint16_t lastSyncDay_ = 0;
};

// The circuit side: no inputs, one output "Q"; at run start the element resynchronises and "Q"
// takes its state; on every 20th display tick the element's content is marked, the due switching
// times are executed and "Q" follows.
class TBTTimeSwitch : public TBTFront {
    NEMRIX_CLASS(TBTTimeSwitch, TBTFront)

public:
    static constexpr int kTicksPerCheck = 20;

    TBTTimeSwitch();

    int TickCount = 0;

    void SimStart() override;
    void TimerTick() override;
    void Calculate() override {}
    void NameInputPins() override {}
    void NameOutputPins() override;
    void Paint(QPainter* canvas) override;

protected:
    TTimeSwitchOps* Element() { return element_.Get(*this); }

private:
    TElementRef<TTimeSwitchOps> element_;
};

}  // namespace nemrix
