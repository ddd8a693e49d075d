// The weekly and daily time switches with their elements: the run on a fake wall clock with
// display ticks of 50 ms (the check on every 20th), defaults and texts, the element record in a
// project, settings, the web form, painting, and the switching-time dialog driven through its
// modal hook.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "frontpanel/instruments/SwitchingTimeRecords.h"
#include "core/board/BoardTestSupport.h"
#include "core/files/ProjectFile.h"
#include "core/run/Netze.h"
#include "core/stream/Codepage.h"
#include "core/stream/IniFile.h"
#include "core/text/formats.h"
#include "frontpanel/instruments/BT_TagesSchaltuhr.h"
#include "frontpanel/instruments/BT_WochenSchaltuhr.h"
#include "frontpanel/instruments/RegisterInstruments.h"
#include "frontpanel/instruments/ui/DLG_WochenSchaltuhr.h"
#include "frontpanel/instruments/ui/FP_Schaltuhr_taeglich.h"
#include "frontpanel/instruments/ui/FP_Schaltuhr_woechentlich.h"
#include "frontpanel/instruments/ui/InstrumentTestSupport.h"
#include "frontpanel/instruments/ui/RegisterInstrumentElements.h"
#include "frontpanel/ui/Dlg_Panel.h"
#include "frontpanel/ui/TestElements.h"
#include "platform/Clock.h"
#include "platform/Fonts.h"
#include "platform/Help.h"
#include "platform/Locale.h"
#include "uikit/ui/KitSpinEdit.h"
#include "platform/FileName.h"

namespace nemrix {
namespace {

using test::Rec;
using test::CircuitHarness;

// Every moment in these tests lies in December 2026, where the 13th is a Sunday, so the 14th and
// 21st are Mondays and the 18th and 25th Fridays.
QDateTime At(int day, int h, int m, int s, int ms = 0) { return QDateTime(QDate(2026, 12, day), QTime(h, m, s, ms)); }

// Switching-time lists are compared by their display lines, which makes failures readable. With
// `weekly` false the weekday prefix is left out.
std::vector<std::string> Lines(const TSwitchingTimes& list, bool weekly) {
    std::vector<std::string> lines;
    for (const TSchaltZeit& r : list) lines.push_back(r.ListLine(weekly));
    return lines;
}

// Days count from Sunday as 1, so 2 is Monday and 6 is Friday: on from Monday 08:00:00 until
// Friday 17:00:00. The expected texts "Mo. 08:00:00 einschalten" and "Fr. 17:00:00 ausschalten"
// rest on this.
TSwitchingTimes WorkWeek() { return {Rec(2, 8, 0, 0, true), Rec(6, 17, 0, 0, false)}; }

// German texts and formats, a fake clock, and the dialog's hooks cleared afterwards.
class TimeSwitchTest : public ::testing::Test {
protected:
    // The clock starts on Sunday 10:00:00, and the expected states, such as Friday's "off" still
    // holding, depend on it. GoogleTest builds a fixture for each test, so both registrations run
    // again every time and have to tolerate that.
    TimeSwitchTest() : clock(At(13, 10, 0, 0)) {
        RegisterInstrumentElements();
        RegisterInstrumentComponents();
    }
    // The hook and the front panel state outlive a test, so they are put back here even when an
    // ASSERT ends a test early. The body runs before the members are destroyed, so `saved` is
    // still valid.
    ~TimeSwitchTest() override {
        TWochenUhr_Dlg::ExecHook() = nullptr;
        FrontPanelState() = saved;
    }

    test::ScopedLanguage german{0};
    platform::ScopedLocale locale{platform::LocaleSettings::German()};
    // Declared before `scopedClock`, which is constructed from it. Members are destroyed in
    // reverse order, so the scope ends while the clock still exists.
    platform::FakeClock clock;
    platform::ScopedClock scopedClock{clock};
    TFrontPanelState saved = FrontPanelState();
};

// A weekly time switch with its element on a circuit.
struct WeeklyBench {
    explicit WeeklyBench(platform::FakeClock& c) : clock(c) {
        // The harness supplies the component, while the bench owns the element. The two are linked
        // in both directions by hand, the element through LinkedComponent and the component
        // through SetFrontElement.
        component = &h.Add<TBTWochenSchaltuhr>();
        element = std::make_unique<TWochenSchaltuhr>();
        element->LinkedComponent = component;
        component->SetFrontElement(element.get());
    }
    // Reads output 0, the switch's only pin, as a logic level: above 2.5 counts as on.
    bool Q() const { return CircuitHarness::Out(*component, 0) > 2.5L; }
    // Display ticks of 50 ms until the clock reaches `until`; the moments at which "Q" changed.
    std::vector<std::pair<QDateTime, bool>> TickUntil(const QDateTime& until) {
        // The clock advances before each refresh, so a recorded moment is the time the switch saw
        // on that tick. From 07:59:55 to 08:00:05 that makes 200 ticks and therefore 10 checks.
        // `was` follows every tick, so a change is listed once and an unchanged output gives an
        // empty result.
        std::vector<std::pair<QDateTime, bool>> changes;
        bool was = Q();
        while (clock.Now() < until) {
            clock.AdvanceMs(50);
            RefreshDisplays(h.Main());
            if (Q() != was) changes.emplace_back(clock.Now(), Q());
            was = Q();
        }
        return changes;
    }
    // The clock jumps (whole seconds keep the checks on whole seconds).
    void Jump(const QDateTime& to) { clock.AdvanceMs(clock.Now().msecsTo(to)); }

    platform::FakeClock& clock;
    CircuitHarness h;
    TBTWochenSchaltuhr* component = nullptr;
    std::unique_ptr<TWochenSchaltuhr> element;
};

// Each stretch of ticks covers whole seconds, that is a multiple of 20 ticks, which keeps the
// checks in step from one stretch to the next. A stretch ending between seconds would shift all
// later expected moments.
TEST_F(TimeSwitchTest, QFollowsTheSwitchingTimesOnDisplayTicks) {
    WeeklyBench b(clock);
    b.element->SetTimes(WorkWeek());
    b.h.Start();
    EXPECT_FALSE(b.Q());  // Sunday 13.12.2026 10:00:00
    b.Jump(At(14, 7, 59, 55));
    // The check that falls exactly on 08:00:00 still leaves "Q" off; the next one, at 08:00:01,
    // turns it on. The other expected changes lie one second after their switching time for the
    // same reason.
    EXPECT_EQ(b.TickUntil(At(14, 8, 0, 5)), (std::vector<std::pair<QDateTime, bool>>{{At(14, 8, 0, 1), true}}));
    b.Jump(At(18, 16, 59, 55));
    EXPECT_EQ(b.TickUntil(At(18, 17, 0, 5)), (std::vector<std::pair<QDateTime, bool>>{{At(18, 17, 0, 1), false}}));
    b.Jump(At(21, 7, 59, 55));
    // A week later the same record applies again, because the list repeats weekly and holds no
    // dates.
    EXPECT_EQ(b.TickUntil(At(21, 8, 0, 5)), (std::vector<std::pair<QDateTime, bool>>{{At(21, 8, 0, 1), true}}));
    // The clock set back on Friday from 17:30 to 16:30: on again at the next check.
    b.Jump(At(25, 17, 30, 0));
    b.TickUntil(At(25, 17, 30, 2));
    EXPECT_FALSE(b.Q());
    // One hour back from 17:30:02 is 16:30:02, so ticking to 16:30:03 gives exactly one check.
    // Friday's 17:00:00 is then still ahead, and the latest switching time in the past is Monday's
    // "on".
    b.clock.AdvanceMs(-3600 * 1000);
    b.TickUntil(At(25, 16, 30, 3));
    EXPECT_TRUE(b.Q());
    // The run's end repeats the start: "Q" keeps the state; an empty list keeps "Q" as it is.
    b.h.Stop();
    EXPECT_TRUE(b.Q());
    // With no switching times there is nothing to derive a state from, so the "on" from before has
    // to survive the new start and seven further seconds of ticks.
    b.element->SetTimes({});
    b.h.Start();
    b.TickUntil(At(25, 16, 30, 10));
    EXPECT_TRUE(b.Q());
    // The element's content is marked on every check.
    TFP_Element::SetAutomaticRefresh(false);
    // Clears the marks left by the earlier ticks. With automatic refresh off, a mark found after
    // the next second, which holds one check, can only come from that second.
    TFP_Element::RefreshChangedElements();
    b.TickUntil(At(25, 16, 30, 11));
    EXPECT_TRUE(b.element->ChangeMarked());
    TFP_Element::RefreshChangedElements();
    // The setting is static and shared by all elements, so later tests would inherit it if it were
    // not switched on again.
    TFP_Element::SetAutomaticRefresh(true);
}

TEST_F(TimeSwitchTest, DefaultsAndTextsOfBothKinds) {
    struct Case {
        int language;
        const char* weekly;
        const char* daily;
    };
    const Case cases[] = {{0, "Wochenschaltuhr", "Tagesschaltuhr"},
                          {1, "Week timer", "Day timer"},
                          {2, "Timer semaine", "Timer journalier"}};
    for (const Case& c : cases) {
        // The language has to be set before the objects are built, since their default hint is
        // expected in the language valid at that time. The scope ends with each pass and brings
        // the fixture's German back.
        test::ScopedLanguage language(c.language);
        TWochenSchaltuhr weekly;
        TTagesSchaltuhr daily;
        EXPECT_EQ(weekly.Hint, c.weekly);
        EXPECT_EQ(daily.Hint, c.daily);
        EXPECT_EQ(NewObject<TBTWochenSchaltuhr>()->GetTypeName(), c.weekly);
        EXPECT_EQ(NewObject<TBTTagesSchaltuhr>()->GetTypeName(), c.daily);
    }
    TWochenSchaltuhr e;
    EXPECT_EQ(e.size(), QSize(128, 48));
    EXPECT_EQ(e.HintergrundFarbe, 0xC0C0C0);
    EXPECT_EQ(e.TextColor, 0u);
    EXPECT_TRUE(e.RuntimeEditable);
    EXPECT_EQ(e.BevelOuter(), TFP_Element::bvLowered);
    EXPECT_EQ(e.BevelWidth(), 2);
    EXPECT_TRUE(e.Hotkeys.empty());
    EXPECT_TRUE(e.HotkeyActions.empty());
    EXPECT_FALSE(e.SwitchState());
    // Holding the component through its common base lets one loop check both kinds. The unique_ptr
    // makes the struct move-only, which a plain array accepts but a std::vector filled from a
    // braced list would not.
    struct Component {
        std::unique_ptr<TBTTimeSwitch> component;
        const char* tag;
        int help;
        const char* element;
    };
    Component components[] = {{NewObject<TBTWochenSchaltuhr>(), "WTi", 18215, "TWochenSchaltuhr"},
                              {NewObject<TBTTagesSchaltuhr>(), "DTi", 18210, "TTagesSchaltuhr"}};
    // The switches have no inputs and work from the clock, hence NeedsTick. HasDialog stays false
    // on the component; in these tests the dialog is opened by the element's EditProperties.
    for (const Component& c : components) {
        EXPECT_EQ(c.component->TypeTag, c.tag);
        EXPECT_EQ(c.component->HelpContext, c.help);
        EXPECT_EQ(c.component->ElementClassName, c.element);
        EXPECT_TRUE(c.component->Inputs.empty());
        ASSERT_EQ(c.component->Outputs.size(), 1u);
        EXPECT_EQ(c.component->Outputs[0]->PinLabel, "Q");
        EXPECT_TRUE(c.component->NeedsTick);
        EXPECT_FALSE(c.component->HasDialog);
    }
}

TEST_F(TimeSwitchTest, PaintShowsDateAndTime) {
    TWochenSchaltuhr e;
    QImage image;
    e.PaintToBitmap(image);
    ASSERT_EQ(image.size(), QSize(128, 48));
    // Dark text in the upper (date) and the lower (time) half; the gradient ends darker than it
    // starts.
    auto dark = [&](int top, int bottom) {
        // Counts pixels with a grey value below 80. The default background 0xC0C0C0 has grey 192,
        // so plain background is not counted.
        int n = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < image.width(); ++x) n += qGray(image.pixel(x, y)) < 80 ? 1 : 0;
        }
        return n;
    };
    // Rows 4 to 23 and 24 to 43 leave out four rows at the top and bottom, which keeps the bevel
    // of width 2 out of the count.
    EXPECT_GT(dark(4, 24), 20);
    EXPECT_GT(dark(24, 44), 20);
    // Columns 5 and 122 are mirror images in a width of 128, and row 45 lies just inside the
    // bottom bevel, so the comparison sees the gradient rather than the frame.
    EXPECT_GT(qGray(image.pixel(5, 45)), qGray(image.pixel(122, 45)));
}

TEST_F(TimeSwitchTest, RecordRoundTripsAndABadCountOpensNothing) {
    TWochenSchaltuhr e;
    e.SetTimes(WorkWeek());
    e.TextColor = 0x112233;
    e.SetHintergrundFarbe(0x445566);
    e.Tag = 7;
    e.resize(150, 60);
    const QByteArray bytes = fptest::RecordBytes(e);
    // A switching time takes nine bytes: the hour comes first (0x08, then 0x11 for 17), the day is
    // the seventh byte (2 and 6) and the last byte is 1 for on and 0 for off. The list must stay
    // at the end of the record for this check to hold.
    EXPECT_TRUE(bytes.endsWith(QByteArray::fromHex("080000000000020001" "110000000000060000")));
    TWochenSchaltuhr copy;
    ASSERT_TRUE(fptest::ReadRecord(copy, bytes, 45));
    // Writing the copy out again and comparing the bytes covers every stored value at once; the
    // checks below name some of them for a clearer failure.
    EXPECT_EQ(fptest::RecordBytes(copy), bytes);
    EXPECT_EQ(copy.Tag, 7);
    EXPECT_EQ(copy.size(), QSize(150, 60));
    EXPECT_EQ(Lines(copy.Times(), true), Lines(e.Times(), true));

    // A project whose switch record claims 1000 switching times with 18 bytes left is not opened.
    QTemporaryDir folder;
    fptest::RegisterTestElements();
    // The hooks collect error messages in `Errors`, so the failed opening can be checked by its
    // text.
    insttest::TPanelProjectHooks hooks;
    TProjectFiles files(&hooks);
    auto* placed = test::PasteFromPalette<TBTWochenSchaltuhr>(files.MainBoard(), 1000, 1000);
    ASSERT_NE(placed, nullptr);
    auto* element = dynamic_cast<TWochenSchaltuhr*>(placed->FrontElement);
    ASSERT_NE(element, nullptr);
    element->SetTimes(WorkWeek());
    const std::string good = PathFromQ(folder.filePath("gut.prj"));
    ASSERT_TRUE(files.SaveProject(good).Ok);
    QFile in(FromCp1252(good));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bad = in.readAll();
    // The two bytes before the records hold the count, here 2, with a leading byte for its size.
    // Searching for them together with both records finds this one list in the project file.
    const int at = bad.indexOf(QByteArray::fromHex("0202" "080000000000020001" "110000000000060000"));
    ASSERT_GT(at, 0);
    ASSERT_LT(bad.size() - at, 9000);  // fewer bytes left than 1000 switching times take
    // 1000 is 0x03E8, stored low byte first as E8 03. It needs two bytes instead of one, so the
    // leading byte changes from 02 to 03 and the file grows by one byte.
    bad.replace(at, 2, QByteArray::fromHex("03e803"));
    const std::string name = PathFromQ(folder.filePath("schlecht.prj"));
    QFile out(FromCp1252(name));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bad);
    // Closing flushes the data to disk before OpenProject reads the file.
    out.close();
    const TFileResult result = files.OpenProject(name);
    EXPECT_FALSE(result.Ok);
    ASSERT_EQ(hooks.Errors.size(), 1u);
    EXPECT_NE(hooks.Errors[0].find("Stream-Lesefehler"), std::string::npos) << hooks.Errors[0];
    // A failed opening must leave the project already open untouched: its file name, its board and
    // the very same element object, which is why pointers are compared and not only contents.
    EXPECT_EQ(files.ProjectFileName(), good);
    ASSERT_EQ(test::ObjectsOf<TBTWochenSchaltuhr>(files.MainBoard()).size(), 1u);
    EXPECT_EQ(placed->FrontElement, element);
    EXPECT_EQ(element->Times().size(), 2u);
    // The good file opens with its list.
    ASSERT_TRUE(files.OpenProject(good).Ok);
    // The successful opening builds the board from the file, so the switch and its element are
    // fetched afresh instead of through `placed` and `element`.
    auto* reopened = test::ObjectsOf<TBTWochenSchaltuhr>(files.MainBoard()).at(0);
    auto* reread = dynamic_cast<TWochenSchaltuhr*>(reopened->FrontElement);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(Lines(reread->Times(), true), Lines(WorkWeek(), true));
}

TEST_F(TimeSwitchTest, SettingsOfTheElement) {
    QTemporaryDir dir;
    TTagesSchaltuhr e;
    e.ElementName = "DTi1";
    e.SetTimes({Rec(0, 6, 0, 0, true), Rec(0, 22, 0, 0, false)});
    TIniFile ini(dir.filePath("panel.ini").toStdString());
    e.SaveSettings(ini, "MainModul");
    // The daily switch has no weekday, so no day key may appear in its section, whose name joins
    // the module and the element name.
    EXPECT_FALSE(ini.ValueExists("MainModul.DTi1", "Day1"));
    EXPECT_TRUE(e.LoadSettings(ini, "MainModul", true));
    TTagesSchaltuhr loaded;
    loaded.ElementName = "DTi1";
    EXPECT_TRUE(loaded.LoadSettings(ini, "MainModul", false));
    EXPECT_EQ(Lines(loaded.Times(), false), (std::vector<std::string>{"06:00:00 einschalten", "22:00:00 ausschalten"}));
    // Loading also brings the state up to date: at 10:00 the last switching time is 06:00 "on",
    // and 22:00 is still to come.
    EXPECT_TRUE(loaded.SwitchState());  // 10:00
}

TEST_F(TimeSwitchTest, WebForm) {
    TFrontPanelState& state = FrontPanelState();
    // The client number 3, panel number 1 and the element's name after the root page make up the
    // expected field name "Client3.FPL1.WTi1". The fixture restores these settings afterwards.
    state.WebClientNo = 3;
    state.RootPageName = "Root";
    state.WebLinkPrefix = "/Client3";
    TWochenSchaltuhr e;
    e.FullName = "Root.WTi1";
    e.FrontplattenNR = 1;
    e.SetTimes({Rec(2, 8, 0, 0, true)});
    TWebPage title;
    e.WriteWebTitle(title);
    TWebPage page;
    e.WriteWebDetails(page);
    // WriteWebDetails starts its page with the title, so the title's own line count tells how many
    // lines to skip. Only the part after it is compared exactly.
    const std::vector<std::string> lines(page.begin() + static_cast<std::ptrdiff_t>(title.size()), page.end());
    // The text area carries one switching time per row in the order hour, minute, second, day,
    // state, so Monday 08:00:00 on reads 8;0;0;2;1. SetWebValue takes the same order back.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "</BR>", "Mo. 08:00:00 einschalten</BR>", "</BR>", "H;M;S;D;STAT</BR>",
                         "<form action=\"/Client3/Submit\">",
                         "<textarea name=\"Client3.FPL1.WTi1\" cols=\"20\" rows=\"10\" wrap=\"off\">", "8;", "0;", "0;",
                         "2;", "1", "\r", "</textarea></BR>", "<input type=\"submit\" value=\"Absenden\">", "</form>"}));
    TTagesSchaltuhr daily;
    daily.SetTimes({Rec(0, 6, 30, 0, false)});
    TWebPage dailyPage;
    daily.WriteWebDetails(dailyPage);
    // Daily rows have four fields, without the day. The search asks for the lines as one unbroken
    // run anywhere on the page, so the text around them does not matter.
    const std::vector<std::string> expectedDaily = {"06:30:00 ausschalten</BR>", "</BR>", "H;M;S;STAT</BR>"};
    EXPECT_NE(std::search(dailyPage.begin(), dailyPage.end(), expectedDaily.begin(), expectedDaily.end()),
              dailyPage.end());
    const std::vector<std::string> dailyArea = {"6;", "30;", "0;", "0", "\r", "</textarea></BR>"};
    EXPECT_NE(std::search(dailyPage.begin(), dailyPage.end(), dailyArea.begin(), dailyArea.end()), dailyPage.end());

    // Submissions: a good one replaces and resynchronises; one in error changes nothing.
    e.SetWebValue("8;0;0;2;1\r\n17;0;0;6;0\r\n");
    EXPECT_EQ(Lines(e.Times(), true), Lines(WorkWeek(), true));
    EXPECT_FALSE(e.SwitchState());  // Sunday: Friday's "off"
    // In turn: an hour above 23, day 0 where a week needs 1 to 7, a field that is no number, and a
    // missing field. In each case the whole previous list has to remain.
    for (const char* bad : {"25;0;0;2;1", "8;0;0;0;1", "8;x;0;2;1", "8;0;0;2"}) {
        e.SetWebValue(bad);
        EXPECT_EQ(Lines(e.Times(), true), Lines(WorkWeek(), true)) << bad;
    }
    // The doubled semicolon is accepted because empty fields are skipped, leaving 8, 0, 0, 2, 1.
    // Counted as a field, the gap would push the day and the state out of place.
    e.SetWebValue("8;;0;0;2;1");
    EXPECT_EQ(Lines(e.Times(), true), (std::vector<std::string>{"Mo. 08:00:00 einschalten"}));
    EXPECT_TRUE(e.SwitchState());  // Monday's "on" is the last of the week
    // An empty submission is valid and clears the list, unlike a faulty one, which keeps it.
    e.SetWebValue("");
    EXPECT_TRUE(e.Times().empty());

    // Hints and lines are escaped; not editable at run time: the plain block.
    e.Hint = "<b>";
    TWebPage escaped;
    e.WriteWebDetails(escaped);
    for (const std::string& line : escaped) EXPECT_EQ(line.find("<b>"), std::string::npos) << line;
    // Without run-time editing the page must not offer a form, so no line may contain a text area.
    e.RuntimeEditable = false;
    QTemporaryDir web;
    state.WebRootFolder = PathFromQ(web.path()) + "/";
    TWebPage block;
    e.WriteWebDetails(block);
    for (const std::string& line : block) EXPECT_EQ(line.find("<textarea"), std::string::npos) << line;
}

// ---- the dialog

// Opens the element's dialog; `drive` plays the user and returns the modal result.
template <class TElement>
int Edit(TElement& e, const std::function<int(TWochenUhr_Dlg&)>& drive) {
    // The hook replaces the modal loop: EditProperties hands the filled dialog to `drive` and
    // takes its return value as the modal result, 1 for accepting and 2 for cancelling. It is
    // cleared straight afterwards because `drive` may refer to locals of the calling test.
    TWochenUhr_Dlg::ExecHook() = drive;
    const int result = e.EditProperties();
    TWochenUhr_Dlg::ExecHook() = nullptr;
    return result;
}

// The texts are converted to code page 1252 so that they compare with the byte strings used for
// expectations.
std::vector<std::string> ListLines(const TWochenUhr_Dlg& d) {
    std::vector<std::string> lines;
    for (int i = 0; i < d.ZeitenListbox->count(); ++i) lines.push_back(ToCp1252(d.ZeitenListbox->item(i)->text()));
    return lines;
}

// Qt keeps the current row and the selection apart, so both are set, as a click would do. `row`
// must exist, since item() returns null outside the list.
void Select(TWochenUhr_Dlg& d, int row) {
    d.ZeitenListbox->setCurrentRow(row);
    d.ZeitenListbox->item(row)->setSelected(true);
}

// The steps build on each other: every edit acts on the record selected by the step before, so
// inserting or moving one changes the expected lists below it.
TEST_F(TimeSwitchTest, DialogEditsTheListInPlace) {
    TWochenSchaltuhr e;
    e.SetTimes(WorkWeek());
    const int result = Edit(e, [](TWochenUhr_Dlg& d) {
        EXPECT_EQ(d.size(), QSize(469, 302));
        EXPECT_TRUE(d.WeekdayShown());
        EXPECT_EQ(d.windowTitle(), "Wochenschaltuhr");
        EXPECT_EQ(ListLines(d), (std::vector<std::string>{"Mo. 08:00:00 einschalten", "Fr. 17:00:00 ausschalten"}));
        EXPECT_EQ(d.ZeitenListbox->font().family(), platform::FontFamily(QStringLiteral("Courier New")));
        EXPECT_FALSE(d.DeleteBtn->isEnabled());
        EXPECT_TRUE(d.DeleteAllBtn->isEnabled());
        EXPECT_EQ(d.L_Vorschau->text(), "13.12.2026");
        EXPECT_EQ(d.L_Vorschau2->text(), "10:00:00");
        // No line selected: the controls change no record.
        d.STD->SetValue(9);
        d.RB_Aus->click();
        EXPECT_EQ(ListLines(d), (std::vector<std::string>{"Mo. 08:00:00 einschalten", "Fr. 17:00:00 ausschalten"}));
        // Selecting Monday's line loads the controls.
        Select(d, 0);
        // The weekday box counts from 0 and the records from 1, so Monday, day 2, appears as index
        // 1.
        EXPECT_EQ(d.STD->Value(), 8);
        EXPECT_EQ(d.TagCombo->currentIndex(), 1);
        EXPECT_TRUE(d.RB_Ein->isChecked());
        EXPECT_TRUE(d.DeleteBtn->isEnabled());
        // Hour 8 to 18 moves the record to its sorted place and keeps it selected.
        d.STD->SetValue(18);
        EXPECT_EQ(ListLines(d), (std::vector<std::string>{"Mo. 18:00:00 einschalten", "Fr. 17:00:00 ausschalten"}));
        // Index 6 is day 7, which sorts behind Friday's day 6. The record moves from row 0 to row
        // 1, and both the list's current row and the record's Selected flag have to follow it.
        d.TagCombo->setCurrentIndex(6);  // Saturday
        EXPECT_EQ(ListLines(d), (std::vector<std::string>{"Fr. 17:00:00 ausschalten", "Sa. 18:00:00 einschalten"}));
        EXPECT_EQ(d.ZeitenListbox->currentRow(), 1);
        EXPECT_TRUE(d.Times[1].Selected);
        // Adding while a line is selected: the new record is selected, the old one unchanged.
        d.TagCombo->setCurrentIndex(0);  // edits the selected record: Sunday
        d.SEK->SetValue(30);
        d.RB_Aus->click();
        EXPECT_EQ(ListLines(d), (std::vector<std::string>{"So. 18:00:30 ausschalten", "Fr. 17:00:00 ausschalten"}));
        d.MIN->SetValue(5);
        // Adding takes the values from the controls, which still show the selected record, so the
        // list now holds two equal lines. Duplicates are allowed.
        d.NeuBtnClick();
        EXPECT_EQ(ListLines(d), (std::vector<std::string>{"So. 18:05:30 ausschalten", "So. 18:05:30 ausschalten",
                                                           "Fr. 17:00:00 ausschalten"}));
        // Changing the hour tells the twins apart: only the selected one moves to 07:05:30, while
        // the other keeps 18:05:30.
        d.STD->SetValue(7);  // now edits the new record
        EXPECT_EQ(ListLines(d), (std::vector<std::string>{"So. 07:05:30 ausschalten", "So. 18:05:30 ausschalten",
                                                           "Fr. 17:00:00 ausschalten"}));
        EXPECT_EQ(d.ZeitenListbox->currentRow(), 0);
        // Delete the selected record.
        d.DeleteBtn->click();
        EXPECT_EQ(ListLines(d), (std::vector<std::string>{"So. 18:05:30 ausschalten", "Fr. 17:00:00 ausschalten"}));
        // After a deletion no line is selected, so there is nothing left for the button to act on.
        EXPECT_FALSE(d.DeleteBtn->isEnabled());
        d.HintEdit->setText(QStringLiteral("Heizung"));
        d.SetTextColor(0x0000FF);
        d.SetBackgroundColor(0xFFFFFF);
        d.cb_Editierbar->setChecked(false);
        // Result 1 makes the element take over the list, hint, colours and run-time flag set in
        // the dialog.
        return 1;
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Lines(e.Times(), true), (std::vector<std::string>{"So. 18:05:30 ausschalten", "Fr. 17:00:00 ausschalten"}));
    EXPECT_EQ(e.Hint, "Heizung");
    EXPECT_EQ(e.TextColor, 0x0000FFu);
    EXPECT_EQ(e.HintergrundFarbe, 0xFFFFFF);
    EXPECT_FALSE(e.RuntimeEditable);
    EXPECT_FALSE(e.SwitchState());  // resynchronised: Sunday 10:00, Friday's "off"
    // Selected marks the line being edited in the dialog; the element's own list is expected
    // without it.
    EXPECT_FALSE(e.Times()[0].Selected);

    // Cancel changes nothing.
    EXPECT_EQ(Edit(e, [](TWochenUhr_Dlg& d) {
                  d.NeuBtnClick();
                  d.HintEdit->setText(QStringLiteral("x"));
                  d.SetBackgroundColor(0);
                  return 2;
              }),
              2);
    // Still two records although one was added, so the dialog edits a copy that is dropped on any
    // cancelled call.
    EXPECT_EQ(e.Times().size(), 2u);
    EXPECT_EQ(e.Hint, "Heizung");
    EXPECT_EQ(e.HintergrundFarbe, 0xFFFFFF);
}

TEST_F(TimeSwitchTest, DialogDeleteAllAsksAndTheDailySwitchHasNoDays) {
    std::vector<bool> answers = {false, true};
    std::vector<std::string> questions;
    // Stands in for the message box and answers from the front of `answers`, first no, then yes.
    // There are exactly two answers, so a third question would read from an empty vector. The
    // locals are captured by reference and the fixture later restores the old state.
    FrontPanelState().AskYesNo = [&](const std::string&, const std::string& text) {
        questions.push_back(text);
        const bool answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    };
    TTagesSchaltuhr e;
    e.SetTimes({Rec(0, 6, 0, 0, true)});
    Edit(e, [&](TWochenUhr_Dlg& d) {
        EXPECT_FALSE(d.WeekdayShown());
        EXPECT_EQ(ListLines(d), (std::vector<std::string>{"06:00:00 einschalten"}));
        d.STD->SetValue(22);
        d.RB_Aus->click();
        d.TagCombo->setCurrentIndex(3);
        d.NeuBtnClick();
        // A day chosen in the box must not reach a daily record, which always keeps day 0. The new
        // record is the last one because 22:00 sorts after 06:00.
        EXPECT_EQ(d.Times.back().Day, 0);
        EXPECT_EQ(ListLines(d), (std::vector<std::string>{"06:00:00 einschalten", "22:00:00 ausschalten"}));
        d.DeleteAllBtn->click();
        // The first click was answered with no and leaves both records; the second, answered with
        // yes, empties the list and disables both delete buttons.
        EXPECT_EQ(d.Times.size(), 2u);
        d.DeleteAllBtn->click();
        EXPECT_TRUE(d.Times.empty());
        EXPECT_EQ(d.ZeitenListbox->count(), 0);
        EXPECT_FALSE(d.DeleteAllBtn->isEnabled());
        EXPECT_FALSE(d.DeleteBtn->isEnabled());
        return 1;
    });
    // The question appears once per click. The escape \xF6 ends where it does only because the
    // following "s" is no hex digit; a letter from a to f would be read as part of it.
    EXPECT_EQ(questions, (std::vector<std::string>(2, "Liste mit Schaltzeiten komplett l\xF6schen?")));
    EXPECT_TRUE(e.Times().empty());
}

TEST_F(TimeSwitchTest, DialogTextsColoursAndHelp) {
    struct Case {
        int language;
        const char* caption;
        const char* add;
        const char* sequence;
        const char* textColour;
        const char* line;
    };
    const Case cases[] = {
        {0, "Wochenschaltuhr", "&Neu >>>", "Schaltfolge", "Zeichenfarbe:", "Mo. 08:00:00 einschalten"},
        {1, "Week timer", "&Add >>>", "Sequence", "System time:", "Mo. 08:00:00 ON"},
        {2, "Timer semaine", "&Ajouter >>>", "S\xE9quence", "Heure syst\xE8me:", "Lu. 08:00:00 ON"},
    };
    for (const Case& c : cases) {
        test::ScopedLanguage language(c.language);
        // The dialog is used here without an element, so the test fills Times itself and then
        // calls FormShow, which brings the lines into the list. The language has to be in force
        // before that.
        TWochenUhr_Dlg d;
        d.Times = {Rec(2, 8, 0, 0, true)};
        d.FormShow();
        EXPECT_EQ(ToCp1252(d.windowTitle()), c.caption);
        EXPECT_EQ(ToCp1252(d.NeuBtn->text()), c.add);
        EXPECT_EQ(ToCp1252(d.Label3->text()), c.sequence);
        EXPECT_EQ(ToCp1252(d.Label1->text()), c.textColour);
        EXPECT_EQ(ListLines(d), std::vector<std::string>{c.line});
        EXPECT_EQ(d.TagCombo->count(), 7);
    }

    // The swatches open the colour picker; the text colour also colours the preview's labels.
    SetColorDialogRunner([](TColorValue& colour, TCustomColors&, QWidget*) {
        // The replacement picks pure green without opening a window and returns true, as if the
        // user had confirmed.
        colour = 0x00FF00;
        return true;
    });
    QTemporaryDir dir;
    const std::string savedProgram = ProgramFolder;
    // ProgramFolder is global and not part of the state the fixture saves, so it is pointed at a
    // temporary folder only for this step and restored by hand below, like the colour runner.
    ProgramFolder = PathFromQ(dir.path()) + "/";
    TWochenSchaltuhr e;
    Edit(e, [](TWochenUhr_Dlg& d) {
        d.S_Zeichen->OnMouseDown();
        EXPECT_EQ(d.S_Zeichen->Brush(), 0x00FF00);
        EXPECT_EQ(d.L_Vorschau->palette().color(QPalette::WindowText), QColor(0, 0xFF, 0));
        d.S_BKMouseDown();
        EXPECT_EQ(d.S_Vorschau->Brush(), 0x00FF00);
        return 1;
    });
    SetColorDialogRunner(nullptr);
    ProgramFolder = savedProgram;
    EXPECT_EQ(e.TextColor, 0x00FF00u);
    EXPECT_EQ(e.HintergrundFarbe, 0x00FF00);

    // The title-bar help opens the kind's help page in the editor; a packaged run shows none.
    struct RecordingHelp : platform::HelpService {
        void ShowContext(const QString&, int context) override { contexts.push_back(context); }
        std::vector<int> contexts;
    } help;
    platform::ScopedHelpService guard(help);
    TTagesSchaltuhr daily;
    // The casts to the common base give the braced list a single type, so one loop can serve both
    // kinds.
    for (TTimeSwitchElement* element : {static_cast<TTimeSwitchElement*>(&e), static_cast<TTimeSwitchElement*>(&daily)}) {
        Edit(*element, [](TWochenUhr_Dlg& d) {
            EXPECT_TRUE(d.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
            // Qt sends this event when the question mark in the title bar is pressed. sendEvent
            // delivers it before returning, so the event may live on the stack and the context is
            // recorded by then.
            QEvent whatsThis(QEvent::EnterWhatsThisMode);
            QCoreApplication::sendEvent(&d, &whatsThis);
            return 2;
        });
    }
    // The numbers match the HelpContext of the weekly and the daily component, in the order in
    // which the dialogs were opened.
    EXPECT_EQ(help.contexts, (std::vector<int>{18215, 18210}));
    FrontPanelState().RuntimeMode = true;
    Edit(e, [](TWochenUhr_Dlg& d) {
        EXPECT_FALSE(d.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
        QEvent whatsThis(QEvent::EnterWhatsThisMode);
        QCoreApplication::sendEvent(&d, &whatsThis);
        return 2;
    });
    // Still the two entries from before: at run time the same event must not open a help page.
    EXPECT_EQ(help.contexts.size(), 2u);
}

TEST_F(TimeSwitchTest, RunTimeFlagShownOnlyInTheEditor) {
    TWochenSchaltuhr e;
    for (const bool editing : {false, true}) {
        e.userEdit = editing;
        Edit(e, [editing](TWochenUhr_Dlg& d) {
            // isHidden tells whether the box itself was hidden, whereas isVisible would also
            // depend on the dialog being on screen.
            EXPECT_EQ(!d.cb_Editierbar->isHidden(), editing);
            // The flag is loaded into the box even while it is hidden, so accepting the dialog at
            // run time would not lose it.
            EXPECT_TRUE(d.cb_Editierbar->isChecked());
            EXPECT_EQ(d.HintEdit->text(), "Wochenschaltuhr");
            EXPECT_EQ(d.S_BK->Brush(), 0xC0C0C0);
            return 2;
        });
    }
}

}  // namespace
}  // namespace nemrix
