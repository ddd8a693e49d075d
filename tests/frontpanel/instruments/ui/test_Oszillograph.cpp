// The oscilloscope's window and element offscreen: the window as made, the display's pixels (grid,
// trace, the live segment, the gap), the display refresh during a run, the trigger-level dialog,
// the hotkeys, the property dialog, the run-time settings, the element record, the web output and
// values, the printout, and the window the coupling docks into the element of a component on a
// board.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "core/board/BoardHooks.h"
#include "core/board/Schaltung.h"
#include "core/files/ProjectFile.h"
#include "core/model/Props.h"
#include "core/stream/Codepage.h"
#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "core/text/PinValueText.h"
#include "core/ui/PrinterService.h"
#include "frontpanel/elements/ElementTestSupport.h"
#include "frontpanel/elements/RawFields.h"
#include "frontpanel/instruments/BT_Oszillograph.h"
#include "frontpanel/instruments/RegisterInstruments.h"
#include "frontpanel/instruments/ui/FP_Oszillograph.h"
#include "frontpanel/instruments/ui/Oszillograph.h"
#include "frontpanel/instruments/ui/InstrumentTestSupport.h"
#include "frontpanel/instruments/ui/RegisterInstrumentElements.h"
#include "frontpanel/instruments/ui/ToolPanel.h"
#include "frontpanel/ui/DLG_Ausdruck_Beschriften.h"
#include "frontpanel/ui/DLG_Schreiber_Druckvorschau.h"
#include "frontpanel/ui/FP_Designer.h"
#include "frontpanel/ui/Printout.h"
#include "frontpanel/ui/TestElements.h"
#include "platform/Clock.h"
#include "platform/FileName.h"

namespace nemrix {
namespace {

using elemtest::FindRow;
using elemtest::ScopedPresenter;

// Screen colours as RGB.
constexpr QRgb kNavy = 0x000080;
constexpr QRgb kAqua = 0x00FFFF;
constexpr QRgb kLight = 0xC0C0C0;
constexpr QRgb kGrey = 0x808080;
constexpr QRgb kWhite = 0xFFFFFF;

// Drops the alpha byte, so that a pixel compares equal to the six-digit constants above whatever
// opacity the image format reports.
QRgb Rgb(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

// Two icons cannot be compared directly, so both are rendered at 16 x 16 and their pixels
// compared.
QImage IconImage(const QIcon& icon) { return icon.pixmap(16, 16).toImage(); }

// Fixture with a window already docked in its element; the tests reach them through `w` and
// `element`. The pixel positions in the tests are worked out for the display size set up here, so
// a change of that size invalidates nearly all of them.
class ScopeWindowTest : public insttest::DockedWindowTest<TFP_Scope, TOscillograph> {
protected:
    void SetUp() override {
        DockedWindowTest::SetUp();
        // On this display a position is 4 pixels wide (position 10 at x 40, 50 at x 200), the grid
        // has a column every 40 pixels and a row every 20, and 0 V lies at y 100. A voltage
        // therefore lands at y = 100 - 20 * volts / range.
        Dock(QSize(400, 200));  // a display of 400 x 200
    }

    // Channel A on at 1 V per division, every sample at `volts`, the current position at 100.
    void SteadyTrace(float volts) {
        w->SetChannelsOn(true, false);
        w->SetRangeA(1.0);
        // The samples go in with the third argument false, the way that does not depend on the
        // live drawing. The loop runs to the last position, which leaves no gap inside the trace,
        // since a full repaint omits the segment after the current position.
        for (int p = 0; p < kScopePositions; ++p) w->StoreSample(p, 0, false, volts);
        w->RepaintDisplay();
    }
    // Grabbing paints the widget, so this call also takes in pending samples and carries out a due
    // full repaint. Several tests call it only for that effect and throw the image away.
    QImage Display() const { return w->PB_Display->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

TEST_F(ScopeWindowTest, CreatedAsTheFormSays) {
    TFP_Scope fresh;
    EXPECT_EQ(fresh.size(), QSize(320, 192));
    EXPECT_EQ(fresh.BevelOuter(), TFP_Element::bvLowered);
    EXPECT_EQ(fresh.BevelWidth(), 1);
    EXPECT_EQ(fresh.Hotkeys.size(), 10u);
    // The place in this list is the number passed to HotkeyAction: 1 is "= A+", 6 is "= T-", 10 is
    // "= PRT". Entry 0 is the hotkey without an action.
    EXPECT_EQ(fresh.HotkeyActions,
              (std::vector<std::string>{" ---", "= A+", "= A-", "= B+", "= B-", "= T+", "= T-", "= TGS", "= TGD", "= TRG",
                                        "= PRT"}));
    TOscillograph bare;
    EXPECT_EQ(bare.size(), QSize(470, 310));
    EXPECT_EQ(bare.RangeA(), 10.0);
    EXPECT_EQ(bare.RangeB(), 10.0);
    EXPECT_FALSE(bare.Aufnahme());
    EXPECT_EQ(bare.GetTriggerIndex(), 0);
    // The start button belongs to the trigger entry "MAN" (index 1); a new window stands at "OFF",
    // so it is hidden.
    EXPECT_TRUE(bare.SB_Start->isHidden());
    EXPECT_TRUE(bare.TriggerPositiv());
    EXPECT_EQ(bare.CB_TimeBase->currentIndex(), 0);
    EXPECT_EQ(bare.TriggerLevel, 0.0);
    EXPECT_EQ(ItemsOf(bare.TriggerCombo), (std::vector<std::string>{"OFF", "MAN", "A", "B", "TRG"}));
    // The time bases go from 1 ms to 10 s in three entries per decade: four decades make 12 steps
    // and so 13 entries. Index 4 is 20 ms, index 5 is 50 ms.
    ASSERT_EQ(bare.CB_TimeBase->count(), 13);
    EXPECT_EQ(bare.CB_TimeBase->itemText(12), QStringLiteral("10 s"));
    for (const QComboBox* combo : {bare.RangeACombo, bare.RangeBCombo}) {
        // Three entries per decade over the eleven decades from 1 µV to 100 kV, plus the last one:
        // 34. Index 18 is therefore 1 V, 21 is 10 V and 30 is 10 kV, numbers the later tests rely
        // on.
        ASSERT_EQ(combo->count(), 34);
        EXPECT_EQ(combo->itemText(0), QStringLiteral("1 \u00B5V"));
        EXPECT_EQ(combo->itemText(33), QStringLiteral("100 kV"));
        EXPECT_EQ(combo->palette().color(QPalette::Base), QColor(Qt::black));
        EXPECT_EQ(combo->palette().color(QPalette::Text), QColor(0, 255, 255));
    }
    EXPECT_EQ(bare.TriggerGroup->title(), QStringLiteral("Trigger"));
    EXPECT_EQ(bare.TimebaseGroup->title(), QStringLiteral("Time/Div"));
    EXPECT_EQ(bare.RangeGroup->title(), QStringLiteral("V/Div"));
    EXPECT_EQ(bare.SchwelleBtn->toolTip(), QStringLiteral("Trigger Volt"));
    EXPECT_EQ(bare.P_Color->Colour, 0xC0C0C0u);
    EXPECT_EQ(bare.P_Display->palette().color(QPalette::Window), QColor(0, 0, 0x80));
    const char* const hints[3] = {"2-Kanal-Scope", "2-Channel-Scope", "Oscilloscope\r2 canaux"};
    const char* const titles[3] = {"Oszillogramm", "Oscillograph", "Oscillogramme"};
    for (int language = 0; language < 3; ++language) {
        // The element and the window are built anew inside each language's scope, because the
        // texts are checked as a fresh object has them.
        test::ScopedLanguage scoped(language);
        EXPECT_EQ(TFP_Scope().Hint, hints[language]);
        EXPECT_EQ(TOscillograph().windowTitle(), QLatin1String(titles[language]));
    }

    // The tools: 112 wide, or 27 with the groups hidden and the display wider.
    ASSERT_EQ(w->PB_Display->size(), QSize(400, 200));
    EXPECT_EQ(w->Panel2->width(), 112);
    // The trace keeps its own copy of the display size for its calculations; it has to agree with
    // the widget or the trace would be drawn to the wrong scale.
    EXPECT_EQ(w->Trace().Display, QSize(400, 200));
    w->ToolBtn->click();
    EXPECT_FALSE(w->ToolsVisible());
    EXPECT_EQ(w->Panel2->width(), 27);
    for (const QGroupBox* group : {w->TriggerGroup, w->TimebaseGroup, w->RangeGroup}) EXPECT_TRUE(group->isHidden());
    // The display gains exactly what the tool panel gives up: 400 + 85 = 485 pixels.
    EXPECT_EQ(w->PB_Display->width(), 400 + 112 - 27);
    EXPECT_EQ(IconImage(w->ToolBtn->icon()), IconImage(ToolGlyph(0)));
    w->ToolBtn->click();
    EXPECT_EQ(w->PB_Display->width(), 400);
    // The window closes only with its element.
    EXPECT_FALSE(w->close());
}

TEST_F(ScopeWindowTest, DisplayPixelsGridTraceAndTheGap) {
    // 1.5 V at 1 V per division is 30 pixels above the centre line at y 100. That lies between the
    // grid rows at 60 and 80, so trace and grid cannot be mistaken for each other.
    SteadyTrace(1.5f);  // y = 70
    QImage image = Display();
    EXPECT_EQ(Rgb(image, 10, 10), kNavy);
    EXPECT_EQ(Rgb(image, 10, 100), kLight);   // the centre lines
    EXPECT_EQ(Rgb(image, 200, 10), kLight);
    EXPECT_EQ(Rgb(image, 10, 20), kGrey);     // the others
    EXPECT_EQ(Rgb(image, 40, 10), kGrey);
    EXPECT_EQ(Rgb(image, 360, 190), kGrey);
    EXPECT_EQ(Rgb(image, 101, 70), kAqua);    // the trace
    EXPECT_EQ(Rgb(image, 398, 70), kAqua);    // up to position 100
    EXPECT_EQ(Rgb(image, 101, 71), kNavy);
    // Channel B is off: nothing of it.
    w->StoreSample(10, 1, false, -2.0L);
    // A sample for a channel that is switched off is not drawn, yet it still moves the current
    // position from 100 to 10. The gap checked next depends on that.
    EXPECT_EQ(w->Trace().Position, 10);

    // The full repaint leaves out the segment after the current position.
    w->RepaintDisplay();
    image = Display();
    const int from = TScopeTrace::LiveX(400, 10);
    const int to = TScopeTrace::LiveX(400, 11);
    EXPECT_EQ(from, 40);
    EXPECT_EQ(to, 44);
    // Only the pixels strictly between the two positions are checked, as the ends at x 40 and 44
    // also belong to the neighbouring segments.
    for (int x = from + 1; x < to; ++x) EXPECT_EQ(Rgb(image, x, 70), kNavy) << x;
    for (int x = 45; x < 48; ++x) EXPECT_EQ(Rgb(image, x, 70), kAqua) << x;
    EXPECT_EQ(Rgb(image, 37, 70), kAqua);
    // Another scheme, and one the table does not hold.
    w->SetFarbStil(1);
    image = Display();
    EXPECT_EQ(Rgb(image, 10, 10), 0x006464u);
    EXPECT_EQ(Rgb(image, 101, 70), 0x00FF00u);
    w->SetFarbStil(7);
    // Scheme 7 is ignored and the one set before stays in force, colours included.
    EXPECT_EQ(w->FarbStil(), 1);
    EXPECT_EQ(w->P_Display->palette().color(QPalette::Window), QColor(0, 0x64, 0x64));
}

TEST_F(ScopeWindowTest, LiveSegmentErasesTheOldOneAndDrawsTheNew) {
    SteadyTrace(1.5f);
    (void)Display();
    // Taken after a first paint, so the full repaint asked for by SteadyTrace is already counted
    // and any further one shows up as a difference.
    const int builds = w->FullRepaints();
    // Position 50 at -1.25 V: the old segment 50 → 51 (y 70) goes, 49 → 50 runs down to y 125.
    w->StoreSample(50, 0, true, -1.25L);
    // With the third argument true the sample waits in a queue until the next paint, which draws
    // just the changed segments onto the existing picture.
    EXPECT_EQ(w->PendingSamples(), 1u);
    const QImage image = Display();
    // The paint emptied the queue without building the display anew; otherwise the pixel checks
    // below would say nothing about the live drawing.
    EXPECT_EQ(w->FullRepaints(), builds);
    EXPECT_EQ(w->PendingSamples(), 0u);
    const int f = TScopeTrace::LiveX(400, 50);  // 200
    // The erased stretch includes its end pixel at x 204, where the segment 51 → 52 begins.
    for (int x = f + 1; x <= f + 4; ++x) EXPECT_EQ(Rgb(image, x, 70), kNavy) << x;
    EXPECT_EQ(Rgb(image, f, 125), kAqua);
    // The new segment goes from (196, 70) to (200, 125); halfway, at x 198, it passes y 97.5,
    // which rounds to 98.
    EXPECT_EQ(Rgb(image, f - 2, 98), kAqua);
    EXPECT_EQ(Rgb(image, f - 5, 70), kAqua);  // the old trace before stays
    EXPECT_EQ(Rgb(image, f + 6, 70), kAqua);  // and after
    EXPECT_EQ(Rgb(image, f + 2, 100), kLight);  // the grid between the two positions stays
    EXPECT_EQ(w->Trace().Samples[0][50], -1.25f);
    EXPECT_EQ(w->Trace().Position, 50);
    // At position 100 nothing is stored.
    w->StoreSample(100, 0, true, 3.0L);
    (void)Display();
    // The 1.5 V is what SteadyTrace put there. A live sample at position 100 moves the current
    // position but leaves the stored value alone.
    EXPECT_EQ(w->Trace().Samples[0][100], 1.5f);
    EXPECT_EQ(w->Trace().Position, 100);
    // Samples the display never took in are not kept without end: it is built whole instead.
    for (std::size_t i = 0; i <= TOscillograph::kMaxPendingSamples; ++i) w->StoreSample(int(i % 100), 0, true, 0.5L);
    EXPECT_EQ(w->PendingSamples(), 0u);
    (void)Display();
    // However many samples were dropped from the queue, a single full repaint catches up with
    // them, as the values themselves are held in the trace.
    EXPECT_EQ(w->FullRepaints(), builds + 1);
}

TEST_F(ScopeWindowTest, TheRunPaintsOnlyAtTheDisplayRefresh) {
    // The setting is static and shared by all elements, so the value found here is put back at the
    // end of the test.
    const bool automatic = TFP_Element::AutomaticRefresh();
    // With the automatic refresh off, changed elements are painted only when the test calls
    // RefreshChangedElements, which makes the paint counts predictable.
    TFP_Element::SetAutomaticRefresh(false);
    platform::FakeClock clock;
    // The run reads its time from this clock, so the sweep advances only through AdvanceMs and not
    // with the speed of the machine.
    platform::ScopedClock scoped(clock);
    test::CircuitHarness h;
    auto& src = h.Add<test::TTestSource>(3);
    auto& scope = h.Add<TBT_Scope>();
    h.Connect(src, 0, scope, 0);
    scope.Inputs[0]->WireAttached = true;
    // Component and element must know each other for the samples to reach the window. Both links
    // are cut at the end, because the component dies with this test's harness while the element
    // belongs to the fixture.
    scope.SetFrontElement(element.get());
    element->LinkedComponent = &scope;
    w->SetRangeA(1.0);
    src.Set(0, 2.5L);  // y = 50, clear of the grid
    QApplication::processEvents();
    (void)Display();
    // Paints still queued from the set-up are worked off here, so they do not count towards the
    // run.
    QApplication::processEvents();

    for (const int item : {5, 4}) {  // 50 ms, then 20 ms per division
        SCOPED_TRACE(item);
        w->CB_TimeBase->setCurrentIndex(item);
        const int ms = ScopeMsPerDivision(item);
        h.Start();
        // Starting marks the element as changed; refreshing now clears that before the counters
        // are read.
        TFP_Element::RefreshChangedElements();
        QApplication::processEvents();
        const long long paints = TFP_Element::PaintCount();
        const int builds = w->FullRepaints();
        for (int i = 0; i < 250; ++i) {  // two sweeps and a half
            // One step is a tenth of a division and so one position: 5 ms at 50 ms per division, 2
            // ms at 20 ms. A sweep has 100 positions, so 250 steps end in the middle of the third.
            clock.AdvanceMs(ms / 10);
            h.Step();
        }
        QApplication::processEvents();
        // The 250 steps caused no paint, even with the event loop given its turn; they only left
        // the element marked for the next refresh.
        EXPECT_EQ(TFP_Element::PaintCount(), paints);
        EXPECT_TRUE(element->ChangeMarked());
        EXPECT_EQ(w->FullRepaints(), builds);
        TFP_Element::RefreshChangedElements();
        QApplication::processEvents();
        EXPECT_FALSE(element->ChangeMarked());
        EXPECT_GT(TFP_Element::PaintCount(), paints);
        // Slow: the live samples drawn onto the picture; fast: built whole once.
        EXPECT_EQ(w->FullRepaints(), builds + (ms > 20 ? 0 : 1));
        // The picture is read as the refresh left it. Display() would paint again and could cover
        // up a refresh that did nothing.
        EXPECT_EQ(Rgb(w->Picture(), 101, 50), kAqua);
        // A time-base change ends the sweep.
        ASSERT_TRUE(w->Aufnahme());
        // Action 6 moves one entry on, from 5 to 6 or from 4 to 5. Neither is the end of the list,
        // so the time base really changes.
        element->HotkeyAction(6);
        EXPECT_FALSE(w->Aufnahme());
        h.Stop();
    }
    // Done before the harness goes out of scope, so that neither side keeps a pointer to an object
    // that no longer exists.
    scope.SetFrontElement(nullptr);
    element->LinkedComponent = nullptr;
    TFP_Element::SetAutomaticRefresh(automatic);
}

TEST_F(ScopeWindowTest, TriggerLevelDialogTakesTheLevelOnOkOnly) {
    // A value with many digits: after a cancel it must be equal to the last bit, which shows that
    // the text in the dialog was not read back.
    w->TriggerLevel = 1.234567891;
    {
        ScopedPresenter cancel([&](TPropDialog& dialog) {
            EXPECT_EQ(dialog.Caption, QStringLiteral("Trigger"));
            EXPECT_EQ(dialog.HelpContext, 18075);
            TEditProp* row = FindRow<TEditProp>(dialog, "Schwelle");
            // EXPECT followed by an if, since the fatal ASSERT macros return without a value and
            // do not compile in a lambda that returns the dialog's result.
            EXPECT_NE(row, nullptr);
            if (row != nullptr) {
                EXPECT_EQ(ToCp1252(row->EditEditor().Text()), ValueToText(1.234567891));
                row->EditEditor().SetText(QStringLiteral("7"));
            }
            // The presenter's return value becomes the result of the dialog: 2 is cancel, 1 is OK.
            // The method that opened it passes the number on.
            return 2;
        });
        EXPECT_EQ(w->SchwelleBtnClick(), 2);
    }
    EXPECT_EQ(w->TriggerLevel, 1.234567891);
    ScopedPresenter ok([&](TPropDialog& dialog) {
        FindRow<TEditProp>(dialog, "Schwelle")->EditEditor().SetText(QStringLiteral("2.5"));
        return 1;
    });
    // Opened through the button this time, which also covers the connection between the button and
    // its handler.
    w->SchwelleBtn->click();
    EXPECT_EQ(w->TriggerLevel, 2.5);
}

TEST_F(ScopeWindowTest, Hotkeys) {
    // Each row sets a list to `from`, runs one action and expects `to`. "+" on a range or the time
    // base lowers the index, as the lists begin with the smallest value. Those lists stop at their
    // ends; the trigger list goes round.
    const struct {
        const char* name;
        int action;
        QComboBox* combo;
        int from;
        int to;
    } moves[] = {
        {"A+ at 1 uV stays", 1, w->RangeACombo, 0, 0},   {"A+ to smaller volts", 1, w->RangeACombo, 21, 20},
        {"A- at 100 kV stays", 2, w->RangeACombo, 33, 33}, {"A- to larger volts", 2, w->RangeACombo, 21, 22},
        {"B+", 3, w->RangeBCombo, 18, 17},                 {"B- at the end stays", 4, w->RangeBCombo, 33, 33},
        {"T+ at 1 ms stays", 5, w->CB_TimeBase, 0, 0},       {"T-", 6, w->CB_TimeBase, 0, 1},
        {"T+ to shorter", 5, w->CB_TimeBase, 12, 11},        {"TGS wraps from TRG to OFF", 7, w->TriggerCombo, 4, 0},
        {"TGS to the next", 7, w->TriggerCombo, 0, 1},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.name);
        m.combo->setCurrentIndex(m.from);
        // The window's values are brought into line with the lists first, so the comparisons below
        // also hold for the rows in which nothing moves.
        w->SetRangeA(ScopeVoltsPerDivision(w->RangeACombo->currentIndex()));
        w->SetRangeB(ScopeVoltsPerDivision(w->RangeBCombo->currentIndex()));
        w->SetTriggerIndex(w->TriggerCombo->currentIndex());
        // A sweep has to be under way for the action to end it: "T+" from 12 to 11 does, "T+" at 0
        // changes nothing and leaves it running.
        w->SetAufnahme(true);
        element->HotkeyAction(m.action);
        EXPECT_EQ(m.combo->currentIndex(), m.to);
        // A move runs the list's change handler: the range follows, a time base ends the sweep.
        EXPECT_EQ(w->RangeA(), ScopeVoltsPerDivision(w->RangeACombo->currentIndex()));
        EXPECT_EQ(w->RangeB(), ScopeVoltsPerDivision(w->RangeBCombo->currentIndex()));
        EXPECT_EQ(w->Aufnahme(), !(m.combo == w->CB_TimeBase && m.from != m.to));
        EXPECT_EQ(w->GetTriggerIndex(), w->TriggerCombo->currentIndex());
        EXPECT_EQ(w->SB_Start->isHidden(), w->GetTriggerIndex() != 1);
    }
    // "= TGD" turns the polarity and its glyph; "= TRG" asks for a start.
    element->HotkeyAction(8);
    EXPECT_FALSE(w->TriggerPositiv());
    EXPECT_EQ(IconImage(w->TriggerBtn->icon()), IconImage(PolarityGlyph(1)));
    element->HotkeyAction(8);
    EXPECT_EQ(IconImage(w->TriggerBtn->icon()), IconImage(PolarityGlyph(0)));
    element->HotkeyAction(9);
    EXPECT_TRUE(w->StartRequest);

    // "= PRT" through a hotkey.
    ExpectPrintOnKeyRelease(2, 10, QStringLiteral("OSC"));
}

TEST_F(ScopeWindowTest, PropertyDialogChoosesTheScheme) {
    ScopedPresenter presenter([&](TPropDialog& dialog) {
        EXPECT_EQ(dialog.Caption, QStringLiteral("2-Kanal-Scope"));
        EXPECT_NE(FindRow<TCaptionProp>(dialog, "Farbe"), nullptr);
        TComboProp* row = FindRow<TComboProp>(dialog, "Anzeige");
        EXPECT_NE(row, nullptr);
        if (row == nullptr) return 2;
        // The list's texts are CP1252 bytes, in which ü is the single byte FC.
        EXPECT_EQ(row->ComboEditor().Items(), (std::vector<std::string>{"Blau", "Gr\xFCn", "Gelb"}));
        EXPECT_EQ(row->ComboEditor().ItemIndex(), 0);
        EXPECT_EQ(FindRow<THotkeyProp>(dialog, "Hotkey 10") != nullptr, true);
        row->ComboEditor().UserSelect(2);
        return 1;
    });
    EXPECT_EQ(element->EditProperties(), 1);
    EXPECT_EQ(w->FarbStil(), 2);
    EXPECT_EQ(w->P_Display->palette().color(QPalette::Window), QColor(0x62, 0x62, 0));
    // This presenter takes over while the first is still in scope. It picks another scheme and
    // cancels, so scheme 2 has to survive.
    ScopedPresenter cancel([&](TPropDialog& dialog) {
        FindRow<TComboProp>(dialog, "Anzeige")->ComboEditor().UserSelect(0);
        return 2;
    });
    EXPECT_EQ(element->EditProperties(), 2);
    EXPECT_EQ(w->FarbStil(), 2);
}

TEST_F(ScopeWindowTest, SettingsKeysRestoreTheWindow) {
    TIniFile ini(PathFromQ(dir.filePath(QStringLiteral("panel.ini"))));
    // The name forms the section in the file: prefix "P" and "SCP1" give "P.SCP1". The second
    // element below needs the same name to find these keys.
    element->ElementName = "SCP1";
    w->CB_TimeBase->setCurrentIndex(7);
    w->SetTriggerIndex(3);
    w->SetTriggerPositiv(false);
    w->RangeACombo->setCurrentIndex(4);
    w->RangeBCombo->setCurrentIndex(30);
    w->SetToolsVisible(false);
    w->TriggerLevel = -0.75;
    element->SaveSettings(ini, "P");
    EXPECT_EQ(ini.ReadInteger("P.SCP1", "RangeBIndex", 0), 30);
    EXPECT_EQ(ini.ReadFloat("P.SCP1", "Triggervoltage", 0), -0.75);
    // With true as the last argument the call only checks that the keys are there; with false it
    // applies them.
    EXPECT_TRUE(element->LoadSettings(ini, "P", true));

    // The values are loaded into a second element, so they can only have come from the file and
    // not from the window that saved them.
    TFP_Scope other;
    other.ElementName = "SCP1";
    other.DockWindow(new TOscillograph(&other));
    TOscillograph& o = *other.Scope;
    EXPECT_TRUE(other.LoadSettings(ini, "P", false));
    EXPECT_EQ(o.CB_TimeBase->currentIndex(), 7);
    EXPECT_EQ(o.GetTriggerIndex(), 3);
    EXPECT_FALSE(o.TriggerPositiv());
    EXPECT_EQ(o.RangeACombo->currentIndex(), 4);
    EXPECT_EQ(o.RangeA(), 2e-5);
    // The ranges are not just selected in the lists but take effect: index 30 is 10 kV per
    // division.
    EXPECT_EQ(o.RangeB(), 1e4);
    EXPECT_FALSE(o.ToolsVisible());
    EXPECT_EQ(o.TriggerLevel, -0.75);

    // One key missing: the check fails. An index outside its list leaves it without a
    // selection: 5 V per division.
    ini.DeleteKey("P.SCP1", "Triggervoltage");
    EXPECT_FALSE(element->LoadSettings(ini, "P", true));
    ini.WriteInteger("P.SCP1", "RangeAIndex", 99);
    ini.WriteInteger("P.SCP1", "TimebaseIndex", -3);
    EXPECT_TRUE(other.LoadSettings(ini, "P", false));
    EXPECT_EQ(o.RangeACombo->currentIndex(), -1);
    EXPECT_EQ(o.RangeA(), 5.0);
    // An index of -3 selects no time base, and the window then counts with 1 ms per division.
    EXPECT_EQ(o.TimeBaseMs(), 1);
    // Applying the settings succeeds although the key was deleted; the level keeps its earlier
    // value instead of falling to 0.
    EXPECT_EQ(o.TriggerLevel, -0.75);
}

TEST_F(ScopeWindowTest, ElementRecordKeepsItsSizeInEveryVersion) {
    element->resize(500, 250);
    TFP_Scope copy;
    EXPECT_TRUE(fptest::ReadRecord(copy, fptest::RecordBytes(*element), 45));
    EXPECT_EQ(copy.size(), QSize(500, 250));

    // Version 2: the base record stops after the transparency; the size words follow all the same.
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    {
        TWriter writer(&out);
        writer.WriteInteger(int32_t{1});
        writer.WriteBoolean(false);
        // The size follows as two 16-bit words, width first.
        WriteRawInt16(writer, 640);
        WriteRawInt16(writer, 480);
    }
    TFP_Scope old;
    QBuffer in;
    in.setData(out.data());
    in.open(QIODevice::ReadOnly);
    TReader reader(&in);
    old.ReadFromStream(&in, reader, 2);
    EXPECT_EQ(old.size(), QSize(640, 480));
    // The reader has to stop exactly at the end of the record. A byte too many or too few would
    // shift everything read after it in a longer stream.
    EXPECT_EQ(reader.GetPosition(), out.data().size());
}

TEST_F(ScopeWindowTest, WebDetailsImageMapAndValues) {
    // Prefix and client number turn up in the expected page, as "/x/Submit" and as the field name
    // "Client3.FPL0.SCP1".
    FrontPanelState().WebLinkPrefix = "/x";
    FrontPanelState().WebClientNo = 3;
    element->ElementName = "SCP1";
    element->FullName = "SCP1";
    element->RuntimeEditable = true;
    w->TriggerLevel = 0.0001;
    // The expected page is put together with the element's own title and select helpers. The test
    // thus fixes the order, the texts, the selections and the letters of the lists, but not the
    // markup those helpers write.
    TWebPage expected;
    element->WriteWebTitle(expected);
    expected.push_back("</BR>");
    expected.push_back("<form action=\"/x/Submit\">");
    element->WriteWebSelect(expected, ItemsOf(w->TriggerCombo), 0, w->TriggerCombo->width(), "Trigger", 'T');
    expected.push_back("<input style=\"width:" + std::to_string(w->TriggerCombo->width() * 3 / 2) +
                       "px;\" name=\"Client3.FPL0.SCP1\" type=\"text\" size=\"30\" maxlength=\"30\" Value=\"" +
                       TFP_Element::FloatToText(0.0001) + "\"> Trigger Volt</BR>");
    element->WriteWebSelect(expected, ItemsOf(w->CB_TimeBase), 0, w->CB_TimeBase->width(), "Timebase", 'I');
    expected.push_back("<HR>");
    // The range lists have no selection yet, hence -1, while the trigger and the time base stand
    // at their first entry.
    element->WriteWebSelect(expected, ItemsOf(w->RangeACombo), -1, w->RangeACombo->width(), "Channel A", 'A');
    element->WriteWebSelect(expected, ItemsOf(w->RangeBCombo), -1, w->RangeBCombo->width(), "Channel B", 'B');
    expected.push_back("<HR>");
    expected.push_back("</BR>");
    expected.push_back("<input type=\"submit\" value=\"Absenden\">");
    expected.push_back("</form>");
    TWebPage details;
    element->WriteWebDetails(details);
    EXPECT_EQ(details, expected);
    ExpectPlainWebBlock();

    // Gives the action numbers of the clickable areas in the order they are written. 4 turns the
    // polarity, 16 shows or hides the tools and 6 is the start button.
    const auto codes = [&] {
        TWebPage map;
        element->WriteWebImage(map);
        return insttest::ImageMapActions(map);
    };
    EXPECT_EQ(codes(), std::vector<int>({4, 16, 1}));
    // The letter names the list, as given to WriteWebSelect above, and the rest is the index.
    element->SetWebValue("T1");  // "MAN": the start button, and its area
    EXPECT_FALSE(w->SB_Start->isHidden());
    EXPECT_EQ(codes(), std::vector<int>({6, 4, 16, 1}));
    element->WebAction(16);
    EXPECT_FALSE(w->ToolsVisible());
    // With the tools hidden the polarity area goes, but the start area stays.
    EXPECT_EQ(codes(), std::vector<int>({6, 16, 1}));
    // The action still works while its area is not on the map.
    element->WebAction(4);
    EXPECT_FALSE(w->TriggerPositiv());
    element->WebAction(6);
    EXPECT_TRUE(w->StartRequest);

    const struct {
        const char* value;
        QComboBox* combo;
        int index;
    } lists[] = {{"A3", w->RangeACombo, 3},    {"I12", w->CB_TimeBase, 12}, {"B0", w->RangeBCombo, 0},
                 {"A99", w->RangeACombo, -1},  {"Tx", w->TriggerCombo, 0},  {"T4", w->TriggerCombo, 4},
                 {"I-1", w->CB_TimeBase, -1}};
    // An index outside the list, such as "A99" or "I-1", clears the selection. A text that is no
    // number counts as 0, so "Tx" moves the trigger list from entry 1 to "OFF".
    for (const auto& l : lists) {
        element->SetWebValue(l.value);
        EXPECT_EQ(l.combo->currentIndex(), l.index) << l.value;
    }
    EXPECT_EQ(w->RangeA(), 5.0);  // "A99": no selection
    EXPECT_EQ(w->RangeB(), 1e-6);
    EXPECT_EQ(w->GetTriggerIndex(), 4);
    element->SetWebValue("A3");
    EXPECT_EQ(w->RangeACombo->currentText(), QStringLiteral("10 \u00B5V"));
    EXPECT_DOUBLE_EQ(w->RangeA(), 1e-5);
    // A value without one of the list letters is the trigger level. A decimal comma is accepted as
    // well as a point, and text that is no number gives 0.
    for (const auto& [text, level] : std::vector<std::pair<std::string, double>>{{"2.5", 2.5}, {"-1,25", -1.25}, {"x", 0.0}}) {
        element->SetWebValue(text);
        EXPECT_EQ(w->TriggerLevel, level) << text;
    }
}

TEST_F(ScopeWindowTest, PrintoutLinesColoursAndTheLastPosition) {
    // Made bare, the range lists have no item chosen.
    EXPECT_EQ(w->PrintInfoLine(), "T: 1 ms/div    A: /div    B: /div    ");
    w->RangeACombo->setCurrentIndex(21);
    w->RangeBCombo->setCurrentIndex(21);
    w->RangeAComboChange();
    w->RangeBComboChange();
    EXPECT_EQ(w->PrintInfoLine(), "T: 1 ms/div    A: 10 V/div    B: 10 V/div    ");
    w->RangeACombo->setCurrentIndex(0);
    // The line quotes the text selected in the list, as the empty entries of the first check also
    // show. In CP1252 µ is the single byte B5.
    EXPECT_EQ(w->PrintInfoLine(), "T: 1 ms/div    A: 1 \xB5V/div    B: 10 V/div    ");

    SteadyTrace(1.5f);
    // -4 V would lie at y 180, so a printed segment 99 → 100 would drop steeply from x 396 to the
    // right edge.
    w->StoreSample(100, 0, false, -4.0f);  // the last position: never printed
    const auto print = [&](bool blackWhite, bool background) {
        QImage image(600, 400, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // The printout starts at the painter's origin. Moved by 50, a display point (x, y) is
        // found at (50 + x, 50 + y), and the margin leaves room for the frame and the line of
        // text.
        painter.translate(50, 50);
        w->DrawPrintout(painter, blackWhite, background);
        // The painter has to be finished before the image it draws on is handed out.
        painter.end();
        return image;
    };
    // Without background: the printed trace colour of the scheme on white, the grid light.
    QImage image = print(false, false);
    EXPECT_EQ(Rgb(image, 50 + 101, 50 + 70), 0x0000FFu);
    EXPECT_EQ(Rgb(image, 50 + 10, 50 + 10), kWhite);
    EXPECT_EQ(Rgb(image, 50 + 10, 50 + 20), kLight);
    // Without background the grid's two colours are swapped against the screen: the centre lines
    // are the darker ones, so that they stand out on white paper.
    EXPECT_EQ(Rgb(image, 50 + 10, 50 + 100), kGrey);
    // x 395 lies in the last printed segment, 98 → 99, which ends at x 396.
    EXPECT_EQ(Rgb(image, 50 + 395, 50 + 70), 0x0000FFu);
    EXPECT_EQ(Rgb(image, 50 + 398, 50 + 70), kWhite);  // position 99 → 100 is left out
    EXPECT_EQ(Rgb(image, 50 + 398, 50 + 150), kWhite);
    EXPECT_EQ(Rgb(image, 50, 50 + 10), 0u);  // the frame
    EXPECT_EQ(Rgb(image, 50 + 400, 50 + 10), 0u);
    // The settings' line under the display.
    bool ink = false;
    // The shape of the letters depends on the font, so it is enough that some pixel in this strip
    // is not white.
    for (int y = 50 + 200 + 10; y < 50 + 200 + 22 && !ink; ++y) {
        for (int x = 50; x < 250; ++x) ink = ink || Rgb(image, x, y) != kWhite;
    }
    EXPECT_TRUE(ink);
    // With background: the screen's colours; in black and white: black on silver.
    image = print(false, true);
    EXPECT_EQ(Rgb(image, 50 + 101, 50 + 70), kAqua);
    EXPECT_EQ(Rgb(image, 50 + 10, 50 + 10), kNavy);
    image = print(true, true);
    EXPECT_EQ(Rgb(image, 50 + 101, 50 + 70), 0u);
    EXPECT_EQ(Rgb(image, 50 + 10, 50 + 10), kLight);
    // In black and white the grid is as black as the trace; only the background tells the two
    // variants apart.
    EXPECT_EQ(Rgb(image, 50 + 10, 50 + 20), 0u);
    image = print(true, false);
    EXPECT_EQ(Rgb(image, 50 + 101, 50 + 70), 0u);
    EXPECT_EQ(Rgb(image, 50 + 10, 50 + 10), kWhite);
}

TEST_F(ScopeWindowTest, PreviewAndDirectPrintTitledOsc) {
    // The hook answers in place of the user: it enters a headline, calls the change handler itself
    // and returns the button's number. 6 prints and keeps the headline, 2 discards it.
    PreviewExecHook() = [](TPreviewDlg& dialog) {
        dialog.TextDlg->SetHeadline("Messung");
        dialog.OnBeschriftungChange();
        return 6;
    };
    EXPECT_EQ(w->PrintBtnClick(), 6);
    EXPECT_EQ(w->Print.Headline, "Messung");
    ASSERT_FALSE(service->Titles.isEmpty());
    EXPECT_EQ(service->Titles.back(), QStringLiteral("OSC"));
    EXPECT_EQ(test::PdfPages(service->Files.back()), 1);
    PreviewExecHook() = [](TPreviewDlg& dialog) {
        dialog.TextDlg->SetHeadline("weg");
        dialog.OnBeschriftungChange();
        return 2;
    };
    EXPECT_EQ(w->PrintBtnClick(), 2);
    // The cancelled dialog had already reported "weg" through its change handler, yet the headline
    // of the printed run stays.
    EXPECT_EQ(w->Print.Headline, "Messung");
    service->SetHasPrinter(false);
    EXPECT_FALSE(w->PrintDirect());
}

// ---- the window on a board's element

TEST(ScopeOnABoard, CouplingDocksCaptionsAndFreesTheWindow) {
    test::ScopedLanguage german(0);
    insttest::TPanelBoard panel;
    TPlatine& board = panel.board;

    // Two scopes as the palette brings them: a block without element data.
    TScopeSettings manual;
    manual.TriggerIndex = 1;
    // Index 18 is 1 V per division. Range B is left at its default, so the window must show
    // different ranges for the two channels.
    manual.RangeAIndex = 18;
    manual.FarbStil = 1;
    TBT_Scope* first = panel.Add<TBT_Scope>(100, TScopeSettings());
    TBT_Scope* second = panel.Add<TBT_Scope>(600, manual);
    ASSERT_NE(second, nullptr);
    auto* element = dynamic_cast<TFP_Scope*>(second->FrontElement);
    ASSERT_NE(element, nullptr);
    ASSERT_NE(element->Scope, nullptr);
    // A QPointer becomes null when its object is destroyed, so the end of the window can be
    // checked without touching freed memory.
    QPointer<TOscillograph> window = element->Scope;
    EXPECT_EQ(window->parentWidget(), element);
    // The window leaves one pixel free on each side, the width of the element's bevel.
    EXPECT_EQ(window->geometry(), QRect(1, 1, element->width() - 2, element->height() - 2));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("2-Kanal-Scope [2]"));
    EXPECT_EQ(window->GetTriggerIndex(), 1);
    EXPECT_FALSE(window->SB_Start->isHidden());
    EXPECT_EQ(window->RangeA(), 1.0);
    EXPECT_EQ(window->RangeB(), 10.0);
    EXPECT_EQ(window->FarbStil(), 1);
    // The first scope's window: the defaults of a component without one (no trigger item).
    auto* firstElement = dynamic_cast<TFP_Scope*>(first->FrontElement);
    ASSERT_NE(firstElement, nullptr);
    // Differs from a window made on its own, which starts at 0 ("OFF"): the coupling carries the
    // component's settings over, including the missing selection.
    EXPECT_EQ(firstElement->Scope->GetTriggerIndex(), -1);
    EXPECT_EQ(firstElement->Scope->CB_TimeBase->currentText(), QStringLiteral("50 ms"));

    // Renumbered when the first goes: the element and the window's caption follow.
    board.RemoveObject(first);
    EXPECT_EQ(element->ElementName, "SCP1");
    EXPECT_EQ(window->windowTitle(), QStringLiteral("2-Kanal-Scope [1]"));
    // Removing the component takes its element and the docked window with it, so only the QPointer
    // is looked at afterwards.
    board.RemoveObject(second);
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(panel.hooks.Errors.empty());
}

}  // namespace
}  // namespace nemrix
