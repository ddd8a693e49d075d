// The value table on a circuit: rows taken on falling edges of "|Add" with the formatted values,
// time and date, the placeholder row, the row limit, the reset, the grid following at the display
// refresh, both dialogs, the hotkeys and the popup menu, the element record of every version, and
// the exports (clipboard, text file, web lines, the program exports).
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

#include "common/CircuitHarness.h"
#include "common/MenuClicks.h"
#include "common/TestSupport.h"
#include "core/board/BoardHooks.h"
#include "core/board/BoardTestSupport.h"
#include "core/board/Schaltung.h"
#include "core/files/ProjectFile.h"
#include "core/model/Props.h"
#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "core/text/formats.h"
#include "frontpanel/elements/ElementTestSupport.h"
#include "frontpanel/elements/RawFields.h"
#include "frontpanel/instruments/BT_Tabelle.h"
#include "frontpanel/instruments/RegisterInstruments.h"
#include "frontpanel/instruments/ui/FP_TABELLE.h"
#include "frontpanel/instruments/ui/RegisterInstrumentElements.h"
#include "frontpanel/instruments/ui/InstrumentTestSupport.h"
#include "frontpanel/ui/TestElements.h"
#include "platform/Clock.h"
#include "platform/Fonts.h"
#include "platform/Locale.h"
#include "uikit/KitStartup.h"
#include "platform/FileName.h"

namespace nemrix {
namespace {

using test::CircuitHarness;
using test::TTestSource;

// Pins the date and time pictures so that the expected cells do not depend on the machine:
// 14:05:09 on 12 December 2026 reads "14:05:09" and "12.12.2026". The decimal separator is a
// parameter because the export test switches between "." and ",".
platform::LocaleSettings TableLocale(const std::string& decimalSeparator) {
    platform::LocaleSettings settings;
    settings.decimalSeparator = decimalSeparator;
    settings.shortDateFormat = QStringLiteral("dd.MM.yyyy");
    settings.longTimeFormat = QStringLiteral("HH:mm:ss");
    return settings;
}

// Copies one table row into strings of its own, so a result stays comparable after the table
// changes. Row 0 is the header and data rows start at 1. The length is the channel count plus two
// for time and date, so 2 channels give 4 cells.
std::vector<std::string> Row(const TValueTable& table, int row) {
    std::vector<std::string> cells;
    for (int c = 0; c < table.ColumnCount(); ++c) cells.emplace_back(table.Cell(c, row));
    return cells;
}

// The members' order matters. `clock` stands before `scopedClock`, which is built from it, and
// `element` stands after `h`, so the element is destroyed before the circuit. `src` and `table`
// are plain pointers to components added to `h`.
class TableTest : public ::testing::Test {
protected:
    // Every test starts at 14:05:09 with no milliseconds, so a whole second is left before the
    // displayed time changes. The circuit's steps do not move this clock; a test advances it by
    // hand.
    TableTest() : clock(QDateTime(QDate(2026, 12, 12), QTime(14, 5, 9))) {}

    void SetUp() override {
        RegisterInstrumentElements();
        RegisterInstrumentComponents();
        // Both folders are globals used for resolving paths. They are saved here and put back in
        // TearDown so that no other test sees the temporary folder.
        savedProgram = ProgramFolder;
        savedProject = ProjectFolder;
        ProgramFolder = PathFromQ(folder.path()) + "/";
        ProjectFolder = PathFromQ(folder.path()) + "/Projekt/";
        savedAutomatic = TFP_Element::AutomaticRefresh();
        // With the automatic refresh off, the grid follows the table when a test calls
        // RefreshChangedElements or RefreshDisplay. That lets the tests look at the state between
        // taking a row and showing it.
        TFP_Element::SetAutomaticRefresh(false);
        // Errors that the application would show to the user end up in `reports`. Tests check that
        // it is empty after a good export, or holds exactly one message after a failed one.
        SetApplicationExceptionHandler([this](std::exception_ptr error) {
            try {
                // Rethrowing is the way to get from an exception_ptr back to the message. What is
                // not derived from std::exception passes through this handler.
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                reports.push_back(e.what());
            }
        });
    }
    void TearDown() override {
        // Pending marks are worked off while the element still exists and before the automatic
        // refresh returns to its saved state, so no marked element is carried into the next test.
        TFP_Element::RefreshChangedElements();
        TFP_Element::SetAutomaticRefresh(savedAutomatic);
        SetApplicationExceptionHandler(nullptr);
        ProgramFolder = savedProgram;
        ProjectFolder = savedProject;
    }

    // The table with `channels` inputs fed by a source: outputs 0 … channels-1 to E1 …, then
    // "|Add" and "/RST" (both high); the element linked as the coupling links it.
    void Build(int channels, bool wireAdd = true, bool wireReset = true) {
        // Source outputs and table inputs share their numbers. With 2 channels, 0 and 1 carry the
        // values, 2 is "|Add" and 3 is "/RST", hence the `channels + 2` here and in SetInputCount.
        src = &h.Add<TTestSource>(channels + 2);
        table = &h.Add<TBTTabelle>();
        // The link goes both ways: the element knows its component and the component its element.
        // Rows taken by the component during a step land in the element's table, which is what
        // Data() reads.
        element = std::make_unique<TTabelle>();
        element->LinkedComponent = table;
        table->SetFrontElement(element.get());
        element->SetKanal(channels);
        table->SetInputCount(channels + 2);
        for (int i = 0; i < channels; ++i) h.Connect(*src, i, *table, i);
        if (wireAdd) h.Connect(*src, channels, *table, channels);
        if (wireReset) h.Connect(*src, channels + 1, *table, channels + 1);
        // Both control lines are high before the run starts, so the first step sees neither a
        // falling edge nor a reset. The levels are set even where a line is left unwired.
        src->Set(channels, 5);
        src->Set(channels + 1, 5);
        add = channels;
        reset = channels + 1;
    }
    // One falling edge of "|Add" (two steps: low, then high again).
    void Edge() {
        // The row is taken in the low step. The high step afterwards re-arms the input, since a
        // second low step in a row would be no new edge.
        src->Set(add, 0);
        h.Step();
        src->Set(add, 5);
        h.Step();
    }
    // Read access for the checks. Tests that change headers, formats or rows go through
    // element->Table() instead.
    const TValueTable& Data() { return element->Table(); }

    // Language 0 is German and gives the headings "Zeit" and "Datum". A test that needs other
    // words puts its own ScopedLanguage on top.
    test::ScopedLanguage german{0};
    platform::FakeClock clock;
    platform::ScopedClock scopedClock{clock};
    platform::ScopedLocale locale{TableLocale(".")};
    QTemporaryDir folder;
    std::string savedProgram, savedProject;
    bool savedAutomatic = true;
    std::vector<std::string> reports;
    CircuitHarness h;
    TTestSource* src = nullptr;
    TBTTabelle* table = nullptr;
    std::unique_ptr<TTabelle> element;
    int add = 0, reset = 0;
};

// ---- rows

TEST_F(TableTest, RowsOfFormattedValuesWithTimeAndDateAndTheReset) {
    Build(2);
    src->Set(0, 1.5L);
    src->Set(1, -2.25L);
    h.Start();
    h.Step(3);
    // A row count of 1 does not mean that a row was taken: an empty table keeps one blank
    // placeholder row. PlaceholderRow tells the two states apart, so both are checked.
    EXPECT_EQ(Data().DataRowCount(), 1);
    EXPECT_TRUE(Data().PlaceholderRow());
    // What the grid model tells its view: nothing during the steps, everything at the refresh.
    TTabelleGridModel& model = *element->GridModel();
    // One counter for three signals, because the checks ask whether the view was told anything at
    // all and not which way the model chose to say it.
    int told = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] { ++told; });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++told; });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++told; });
    Edge();
    // The number format keeps a place for the sign, four digits before the point and two after it:
    // 1.5 becomes " 0001.50" with a leading blank and -2.25 becomes "-0002.25".
    const std::vector<std::string> first{" 0001.50", "-0002.25", "14:05:09", "12.12.2026"};
    EXPECT_EQ(Row(Data(), 1), first);
    EXPECT_EQ(Row(Data(), 0), (std::vector<std::string>{"", "", "Zeit", "Datum"}));
    // The row is already in the table, but the model has stayed silent. The step just marks the
    // element, and the refresh clears the mark and tells the view.
    EXPECT_EQ(told, 0);
    EXPECT_TRUE(element->ChangeMarked());
    TFP_Element::RefreshChangedElements();
    EXPECT_FALSE(element->ChangeMarked());
    EXPECT_GT(told, 0);
    // The first row replaced the placeholder, so the count stays 1. The model counts data rows
    // without the header: model row 0 is table row 1.
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), " 0001.50");

    // Two seconds in nanoseconds take the clock from 14:05:09 to 14:05:11. The second row must
    // carry the new time while the first keeps its old one.
    clock.AdvanceNs(2'000'000'000);
    src->Set(0, 3);
    told = 0;
    Edge();
    ASSERT_EQ(Data().DataRowCount(), 2);
    EXPECT_EQ(Row(Data(), 1), first);
    EXPECT_EQ(Row(Data(), 2), (std::vector<std::string>{" 0003.00", "-0002.25", "14:05:11", "12.12.2026"}));
    // The table holds two rows here and the model still reports one. Model and view must agree on
    // the count until the refresh announces the new row.
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(told, 0);
    TFP_Element::RefreshChangedElements();
    EXPECT_EQ(model.rowCount(), 2);
    TFP_Element::RefreshChangedElements();  // nothing new: nothing to tell
    told = 0;
    TFP_Element::RefreshChangedElements();
    EXPECT_EQ(told, 0);

    // The reset works on the low level, so a single step is enough. It blanks the data and brings
    // the placeholder back but leaves the header row, as the "Zeit" check shows.
    src->Set(reset, 0);
    h.Step();
    EXPECT_EQ(Data().DataRowCount(), 1);
    EXPECT_TRUE(Data().PlaceholderRow());
    EXPECT_EQ(Row(Data(), 1), (std::vector<std::string>(4)));
    EXPECT_EQ(Row(Data(), 0)[2], "Zeit");
    TFP_Element::RefreshChangedElements();
    EXPECT_EQ(element->GridModel()->rowCount(), 1);
    // The reset held low on the blank table shown: nothing changes, nothing is marked.
    h.Step(3);
    EXPECT_FALSE(element->ChangeMarked());

    // The run's end empties the table again, and the grid shows it at once.
    src->Set(reset, 5);
    // With the reset high again a row can be taken, which gives Stop something to clear. Without
    // that row the check after Stop would pass on a table that was empty anyway.
    h.Step();
    Edge();
    TFP_Element::RefreshChangedElements();
    h.Stop();
    EXPECT_TRUE(Data().PlaceholderRow());
    EXPECT_EQ(element->GridModel()->data(element->GridModel()->index(0, 0), Qt::DisplayRole).toString(), "");
}

// Rows taken within one second share their time and date, formatted once; a picture changed
// within that second, the next second and the next day show at once.
TEST_F(TableTest, TimeAndDateFollowTheSecondTheDayAndThePicturesInForce) {
    Build(1);
    h.Start();
    h.Step();
    Edge();  // 14:05:09.000
    // 14:05:09.999 is still the same second, so this row must show the same time as the first.
    clock.AdvanceMs(999);
    Edge();
    {
        // The pictures change while the second stays the same, so text kept from the previous row
        // would be wrong here. 14:05:09 must read "2:05:09 PM". The old pictures are back at the
        // closing brace, before the next row is taken.
        platform::LocaleSettings twelveHour = TableLocale(".");
        twelveHour.longTimeFormat = QStringLiteral("h:mm:ss tt");
        twelveHour.shortDateFormat = QStringLiteral("d/M/yy");
        const platform::ScopedLocale scoped(twelveHour);
        Edge();  // the same second
    }
    clock.AdvanceMs(1);
    Edge();  // 14:05:10.000
    // Exactly one day later the hour, minute and second are the same as in the row before.
    // Comparing the time of day alone would therefore leave the old date in place.
    clock.AdvanceMs(24 * 3600 * 1000);
    Edge();  // the same time a day later
    const std::vector<std::vector<std::string>> stamps{{"14:05:09", "12.12.2026"},
                                                       {"14:05:09", "12.12.2026"},
                                                       {"2:05:09 PM", "12/12/26"},
                                                       {"14:05:10", "12.12.2026"},
                                                       {"14:05:10", "13.12.2026"}};
    ASSERT_EQ(Data().DataRowCount(), static_cast<int>(stamps.size()));
    for (std::size_t r = 0; r < stamps.size(); ++r) {
        // `r + 1` skips the header row and `begin() + 1` skips the one channel value, leaving time
        // and date to compare.
        const std::vector<std::string> row = Row(Data(), static_cast<int>(r) + 1);
        EXPECT_EQ(std::vector<std::string>(row.begin() + 1, row.end()), stamps[r]) << "row " << r + 1;
    }
}

TEST_F(TableTest, AnEmptyFirstCellKeepsItsRowAndTheNextRowIsAppended) {
    Build(1);
    // Without a number format the cell takes the source's text as it is, so an empty text gives an
    // empty first cell.
    element->Table().Formats[0].Flags = fmUnformatted;
    src->SetText(0, "");
    h.Start();
    h.Step();
    Edge();
    // An empty first cell must not be taken for the placeholder. If it were, the next edge would
    // overwrite this row instead of appending one.
    EXPECT_FALSE(Data().PlaceholderRow());
    ASSERT_EQ(Data().DataRowCount(), 1);
    EXPECT_EQ(Row(Data(), 1), (std::vector<std::string>{"", "14:05:09", "12.12.2026"}));
    src->SetText(0, "x");
    Edge();
    ASSERT_EQ(Data().DataRowCount(), 2);
    EXPECT_EQ(Row(Data(), 1), (std::vector<std::string>{"", "14:05:09", "12.12.2026"}));
    EXPECT_EQ(Row(Data(), 2)[0], "x");
}

TEST_F(TableTest, AtTheLimitTheOldestRowGoesFirst) {
    Build(1);
    TValueTable& data = element->Table();
    data.SetHeader(0, "Kopf");
    // Rows go straight into the table, since running the circuit for each of them would need two
    // steps per row. The first replaces the placeholder, so 29999 calls give 29999 data rows
    // numbered "1" to "29999".
    for (int i = 1; i <= kTableMaxDataRows; ++i) data.TakeRow({std::to_string(i), "t", "d"});
    ASSERT_EQ(data.DataRowCount(), 29999);
    // The grid has to know the full table before the next row comes. The later refresh then has to
    // both drop a row and append one while the count stays at 29999.
    element->RefreshDisplay();
    EXPECT_EQ(element->GridModel()->rowCount(), 29999);
    // One row too many: "1" drops out, "2" moves up to row 1 and "neu" takes row 29999. The header
    // is not part of the shifting, and RowCount includes it.
    data.TakeRow({"neu", "t", "d"});
    EXPECT_EQ(data.DataRowCount(), 29999);
    EXPECT_EQ(data.RowCount(), kTableMaxRows);
    EXPECT_EQ(data.Cell(0, 0), "Kopf");
    EXPECT_EQ(data.Cell(0, 1), "2");
    EXPECT_EQ(data.Cell(0, 29999), "neu");
    // The grid drops the oldest row and appends the newest at the refresh.
    element->RefreshDisplay();
    TTabelleGridModel& model = *element->GridModel();
    EXPECT_EQ(model.rowCount(), 29999);
    EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), "2");
    EXPECT_EQ(model.data(model.index(29998, 0), Qt::DisplayRole).toString(), "neu");
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Kopf");
}

// Steps of "|Add" and "/RST" levels (1 high, 0 low) and what the table holds afterwards.
struct TEdgeCase {
    // Text shown when the case fails, as the seven cases share one check.
    const char* what;
    // Whether the source is wired to the two control inputs. An unwired case still drives the
    // source's outputs, so the levels in `steps` must then have no effect on the table.
    bool wireAdd, wireReset;
    std::vector<std::pair<int, int>> steps;
    int rowsTaken;  // data rows that hold a taken row (0: the placeholder only)
};

TEST_F(TableTest, ResetAndAddEdges) {
    // Rows come from a change of "|Add" from 1 to 0, and a low reset wins over it. In
    // {1,0},{0,0},{0,1},{0,1} "|Add" falls during the reset, so the earlier level must be
    // remembered even then; otherwise its low level at the release would count as an edge. In the
    // fourth case, step 2 takes a row and step 4 clears it although "|Add" falls there too.
    const TEdgeCase cases[] = {
        {"falling edges take rows", true, true, {{1, 1}, {0, 1}, {1, 1}, {0, 1}}, 2},
        {"reset held low while Add falls takes no row", true, true, {{1, 0}, {0, 0}, {1, 0}}, 0},
        {"releasing the reset alone takes no row", true, true, {{1, 0}, {0, 0}, {0, 1}, {0, 1}}, 0},
        {"an edge in a step where the reset is low only clears", true, true, {{1, 1}, {0, 1}, {1, 1}, {0, 0}, {1, 1}}, 0},
        {"a row after the reset fills the placeholder", true, true, {{1, 1}, {0, 1}, {1, 0}, {1, 1}, {0, 1}}, 1},
        {"unconnected Add never adds", false, true, {{1, 1}, {0, 1}, {1, 1}, {0, 1}}, 0},
        {"unconnected reset never clears", true, false, {{1, 0}, {0, 0}, {1, 0}, {0, 0}}, 2},
    };
    for (const TEdgeCase& c : cases) {
        // A fresh circuit for each case, so that neither rows nor remembered levels carry over. A
        // new table has one channel, hence three source outputs: value, "|Add" and "/RST".
        CircuitHarness local;
        auto& source = local.Add<TTestSource>(3);
        auto& component = local.Add<TBTTabelle>();
        TTabelle e;
        e.LinkedComponent = &component;
        component.SetFrontElement(&e);
        local.Connect(source, 0, component, 0);
        if (c.wireAdd) local.Connect(source, 1, component, 1);
        if (c.wireReset) local.Connect(source, 2, component, 2);
        source.Set(1, 5);
        source.Set(2, 5);
        local.Start();
        // One step with both lines high comes before the listed levels, so every case starts from
        // the same remembered state.
        local.Step();
        for (const auto& [a, r] : c.steps) {
            source.Set(1, a ? 5 : 0);
            source.Set(2, r ? 5 : 0);
            local.Step();
        }
        // The placeholder counts as one data row, so it is turned into 0 before comparing with
        // `rowsTaken`.
        const int taken = e.Table().PlaceholderRow() ? 0 : e.Table().DataRowCount();
        EXPECT_EQ(taken, c.rowsTaken) << c.what;
        local.Stop();
        // `e` is declared after `local` and is destroyed before it. The component has to let go of
        // the element first, and after Stop, because the end of the run still empties the
        // element's table.
        component.SetFrontElement(nullptr);
    }
}

// ---- dialogs

TEST_F(TableTest, ChannelCountDialogSetsColumnsAndInputs) {
    // 0, 1 and 2 select German, English and French. Each pass adds its own component to the
    // circuit and uses a local element, which is unlinked again at the end of the pass.
    for (const int language : {0, 1, 2}) {
        test::ScopedLanguage scoped(language);
        TBTTabelle& component = h.Add<TBTTabelle>();
        TTabelle e;
        component.SetFrontElement(&e);
        e.LinkedComponent = &component;
        ASSERT_EQ(component.Inputs.size(), 3u);
        EXPECT_EQ(component.Inputs[0]->PinLabel, "E1");
        EXPECT_EQ(component.Inputs[1]->PinLabel, "|Add");
        EXPECT_EQ(component.Inputs[2]->PinLabel, "/RST");
        // -1 is no valid combo index, so a later 0 proves that the dialog really came up.
        int shown = -1;
        auto choose = [&](int index) {
            // `index` is captured by value because the presenter outlives this call, while `shown`
            // is a reference so the test can read what the dialog displayed.
            return elemtest::ScopedPresenter([&shown, index](TPropDialog& d) {
                auto* row = elemtest::FindRow<TComboProp>(d, Translate("Kan\xE4le"));
                EXPECT_NE(row, nullptr);
                if (row == nullptr) return 2;
                EXPECT_EQ(row->ComboEditor().Items().size(), 64u);
                EXPECT_EQ(row->ComboEditor().Items().back(), "64");
                shown = row->ComboEditor().ItemIndex();
                row->ComboEditor().SetItemIndex(index);
                return 1;
            });
        };
        {
            // The block removes the first presenter before the second is installed. This pass goes
            // from one channel to two, so the next dialog must open with index 1.
            auto presenter = choose(1);
            component.EditProperties();
        }
        EXPECT_EQ(shown, 0);
        {
            auto presenter = choose(3);
            component.EditProperties();
        }
        EXPECT_EQ(shown, 1);
        const TValueTable& data = e.Table();
        EXPECT_EQ(data.Kanal(), 4);
        const std::string time = language == 0 ? "Zeit" : language == 1 ? "Time" : "Heure";
        const std::string date = language == 0 ? "Datum" : "Date";
        EXPECT_EQ(Row(data, 0), (std::vector<std::string>{"", "", "", "", time, date})) << language;
        std::vector<std::string> labels;
        for (const auto& pin : component.Inputs) labels.push_back(pin->PinLabel);
        // The new channel pins go in front of the control pins: "|Add" and "/RST" move from inputs
        // 1 and 2 to 4 and 5.
        EXPECT_EQ(labels, (std::vector<std::string>{"E1", "E2", "E3", "E4", "|Add", "/RST"}));
        EXPECT_EQ(e.GridModel()->columnCount(), 6);
        EXPECT_EQ(component.GetTypeName(), language == 0 ? "Tabelle" : "Table");
        EXPECT_EQ(e.Hint, language == 0 ? "Tabelle" : "Table");
        component.SetFrontElement(nullptr);
    }
}

// Replaces the global format dialog with a function for as long as the object lives and puts the
// previous one back in the destructor. The title the dialog would get is ignored. `edit` is
// captured by value, since the constructor's argument is gone by the time the dialog opens.
class FormatDialogService {
public:
    explicit FormatDialogService(std::function<bool(TFormatDlgValues&)> edit) : saved_(PropServices().EditFormat) {
        PropServices().EditFormat = [edit](const QString&, TFormatDlgValues& values) { return edit(values); };
    }
    ~FormatDialogService() { PropServices().EditFormat = saved_; }

private:
    std::function<bool(const QString&, TFormatDlgValues&)> saved_;
};

TEST_F(TableTest, ElementDialogFormatsForAllChannelsAndWritesHeadersBackOnCancel) {
    TTabelle e;
    e.SetKanal(4);
    e.Table().SetHeader(1, "Druck");
    bool allChannels = true;
    // `allChannels` is captured by reference, so the same service serves both halves of the test:
    // the box is ticked for the first dialog and cleared for the second.
    FormatDialogService formats([&allChannels](TFormatDlgValues& v) {
        EXPECT_TRUE(v.AllChannelsVisible);
        v.Flags = fmFloat;
        v.Stellen = 6;
        v.AllChannels = allChannels;
        return true;
    });
    std::vector<std::string> kinds;
    std::vector<std::string> headings;
    auto presenter = elemtest::ScopedPresenter([&](TPropDialog& d) {
        std::vector<TFormatProp*> rows;
        for (TProp* row : d.Page().Rows()) {
            if (auto* f = dynamic_cast<TFormatProp*>(row)) rows.push_back(f);
            if (row->Kind() == TPropKind::Caption) headings.push_back(row->Caption());
        }
        // EXPECT with a return of its own, because ASSERT contains a plain `return;` and does not
        // compile in a lambda that returns a value. Without the return, `rows[2]` could reach past
        // the end.
        EXPECT_EQ(rows.size(), 4u);
        if (rows.size() != 4) return 2;
        rows[2]->Edit();  // column 3
        // The labels are read after the edit of column 3. With the box ticked the other three rows
        // must show the new format at once, not just the row that was edited.
        for (TFormatProp* row : rows) kinds.push_back(row->FormatEditor().LabelText());
        for (TProp* row : d.Page().Rows()) {
            // "Spalte 2" is the caption of the header, the width and the format row alike. The
            // kind picks the right one and makes the static_cast valid.
            if (row->Caption() == "Spalte 2" && row->Kind() == TPropKind::Edit) {
                static_cast<TEditProp*>(row)->EditEditor().SetText(QStringLiteral("Temperatur"));
            }
            if (row->Caption() == "Spalte 2" && row->Kind() == TPropKind::Spin) {
                static_cast<TSpinProp*>(row)->SpinEditor().SetValue(120);
            }
        }
        return 2;  // Cancel
    });
    EXPECT_EQ(e.EditProperties(), 2);
    // The literal is split after \xDC because the following "b" is a hex digit and would otherwise
    // be read as part of the escape.
    EXPECT_EQ(headings, (std::vector<std::string>{"Farbe", "\xDC" "berschrift", "Breite", "Format", "Schriftart",
                                                  "Vorlagen", "Hotkeys", "Optionen"}));
    // The formats stay changed although the outer dialog is cancelled: they are applied when the
    // format dialog is accepted, whereas header texts and widths wait in their rows for OK.
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(e.Table().Formats[static_cast<std::size_t>(c)].Flags, fmFloat) << c;
        EXPECT_EQ(e.Table().Formats[static_cast<std::size_t>(c)].Digits, 6) << c;
    }
    EXPECT_EQ(e.Table().Formats[4].Flags, fmFixed);  // beyond the channels
    std::string floatName;
    FormatKindName(fmFloat, floatName);
    EXPECT_EQ(kinds, std::vector<std::string>(4, floatName));
    // Cancel: the rows still held the old texts and widths, and those were written back.
    EXPECT_EQ(e.Table().Header(1), "Druck");
    EXPECT_EQ(e.Table().Widths[1], kTableDefaultWidth);
    EXPECT_EQ(e.Table().Header(4), "Zeit");

    // Without the box only the edited column changes; OK takes the edited header and width.
    allChannels = false;
    TTabelle other;
    other.SetKanal(4);
    kinds.clear();
    headings.clear();
    // The same edits as before on a new table, this time answered with OK. Column 3 is the only
    // one whose format row is edited, so column 2 must keep fmFixed.
    auto ok = elemtest::ScopedPresenter([&](TPropDialog& d) {
        for (TProp* row : d.Page().Rows()) {
            if (row->Caption() == "Spalte 3" && row->Kind() == TPropKind::Format) row->Edit();
            if (row->Caption() == "Spalte 2" && row->Kind() == TPropKind::Edit) {
                static_cast<TEditProp*>(row)->EditEditor().SetText(QStringLiteral("Temperatur"));
            }
            if (row->Caption() == "Spalte 2" && row->Kind() == TPropKind::Spin) {
                static_cast<TSpinProp*>(row)->SpinEditor().SetValue(120);
            }
        }
        return 1;
    });
    EXPECT_EQ(other.EditProperties(), 1);
    EXPECT_EQ(other.Table().Formats[2].Flags, fmFloat);
    EXPECT_EQ(other.Table().Formats[1].Flags, fmFixed);
    EXPECT_EQ(other.Table().Header(1), "Temperatur");
    EXPECT_EQ(other.Table().Widths[1], 120);
    // OK has to reach the view as well: the grid's column width and the model's heading are
    // checked next to the table's own values.
    EXPECT_EQ(other.Grid()->columnWidth(1), 120);
    EXPECT_EQ(other.GridModel()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Temperatur");
}

// ---- record

QByteArray OldBase(int version) {
    // The element record as the readers of old versions take it.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block ends the writer before the bytes are taken from the buffer, so nothing
        // it might still hold can be missing from the result.
        TWriter writer(&buffer);
        writer.WriteInteger(int32_t{1});
        writer.WriteBoolean(false);
        // Records from version 3 on carry five more fields. Below that the base is just the
        // integer and the boolean, which is what the version 1 case relies on.
        if (version >= 3) {
            writer.WriteInteger(int32_t{-10000});
            WriteRawInt16(writer, 192);
            WriteRawInt16(writer, 160);
            writer.WriteString("Alt");
            writer.WriteBoolean(false);
        }
    }
    return buffer.data();
}

// The table's own part of an old record, in reading order: height, text colour, grid colour,
// channel count, headers. `n` is given apart from the headers because the two may differ: the
// version 1 case stores four headers with a count of 2.
QByteArray OldTail(int16_t height, int32_t text, int32_t grid, int16_t n, const std::vector<std::string>& headers,
                   bool shortStrings) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        TWriter writer(&buffer);
        WriteRawInt16(writer, height);
        WriteRawInt32(writer, text);
        WriteRawInt32(writer, grid);
        WriteRawInt16(writer, n);
        for (const std::string& header : headers) {
            if (shortStrings) {
                WriteRawShortString(writer, header, 4);
            } else {
                writer.WriteString(header);
            }
        }
    }
    return buffer.data();
}

TEST_F(TableTest, RecordsOfEveryVersion) {
    // Version 40 and on: everything, byte for byte.
    TTabelle e;
    e.SetKanal(3);
    e.Table().SetHeader(0, "U1");
    e.Table().SetHeader(2, "I");
    e.Table().Formats[1].Flags = fmHexadecimal;
    e.Table().Formats[1].Suffix = " h";
    // One width per column: three channels, then time and date. The differing values would show a
    // width that lands in the wrong column.
    e.Table().Widths = {80, 90, 100, 70, 75};
    e.TextColour = 0x0000FF;
    e.SetHintergrundFarbe(0xE0FFFF);
    e.FixedColour = 0x00C0C0;
    e.FontName = "Courier New";
    e.FontHeight = -13;
    e.WordTemplate = "bericht.DOT";
    e.ExcelTemplate = "liste.XLT";
    e.resize(300, 222);
    const QByteArray bytes = fptest::RecordBytes(e);
    TTabelle r;
    ASSERT_TRUE(fptest::ReadRecord(r, bytes, kFileVersion));
    // Writing the record that was just read must give the same bytes. This also catches a field
    // that is read but not kept, even if no check below names it.
    EXPECT_EQ(fptest::RecordBytes(r), bytes);
    EXPECT_EQ(r.Table().Kanal(), 3);
    EXPECT_EQ(Row(r.Table(), 0), (std::vector<std::string>{"U1", "", "I", "Zeit", "Datum"}));
    EXPECT_EQ(r.Table().Formats[1].Suffix, " h");
    EXPECT_EQ(r.height(), 222);
    EXPECT_EQ(r.Grid()->columnWidth(4), 75);
    EXPECT_EQ(r.ExcelTemplate, "liste.XLT");
    EXPECT_EQ(r.GridModel()->columnCount(), 5);
    EXPECT_EQ(r.Grid()->font().family(), platform::FontFamily(QStringLiteral("Courier New")));
    // A negative font height is a size in pixels, so -13 becomes 13. The family goes through the
    // platform's font mapping, which is why the expected name does too.
    EXPECT_EQ(r.Grid()->font().pixelSize(), 13);

    // A new table to compare with: the old records hold no formats, and the row height follows
    // from the font, so a new table's values are expected for both.
    TTabelle defaults;
    struct TCase {
        const char* what;
        int version;
        QByteArray tail;
        std::vector<std::string> headers;
        int32_t text, grid;
    };
    // In the version 1 case the count of 2 makes "A" and "B" the channel headings; "C" and "D" are
    // read but give way to "Zeit" and "Datum". In the last case both colours are negative, so text
    // falls back to black and grid to white instead of taking the stored numbers.
    const TCase cases[] = {
        {"version 39: the headers only", 39, OldTail(120, 0x00FF00, 0x00EEEE, 2, {"A", "Bcde"}, true),
         {"A", "Bcde", "Zeit", "Datum"}, 0x00FF00, 0x00EEEE},
        {"version 1: four short headers", 1, OldTail(120, 0x00FF00, 0x00EEEE, 2, {"A", "B", "C", "D"}, true),
         {"A", "B", "Zeit", "Datum"}, 0x00FF00, 0x00EEEE},
        {"negative colours keep black and white", 39, OldTail(120, -1, -16777201, 1, {"X"}, true),
         {"X", "Zeit", "Datum"}, 0x000000, 0xFFFFFF},
    };
    for (const TCase& c : cases) {
        TTabelle old;
        ASSERT_TRUE(fptest::ReadRecord(old, OldBase(c.version) + c.tail, c.version)) << c.what;
        EXPECT_EQ(Row(old.Table(), 0), c.headers) << c.what;
        EXPECT_EQ(old.TextColour, c.text) << c.what;
        EXPECT_EQ(old.GridColour, c.grid) << c.what;
        EXPECT_EQ(old.height(), 120) << c.what;
        EXPECT_EQ(old.Table().Formats, defaults.Table().Formats) << c.what;
        EXPECT_EQ(old.Table().Widths, std::vector<int32_t>(c.headers.size(), kTableDefaultWidth)) << c.what;
        EXPECT_EQ(old.FontName, "ARIAL") << c.what;
        EXPECT_EQ(old.FontHeight, -11) << c.what;
        EXPECT_EQ(old.RowHeight(), defaults.RowHeight()) << c.what;  // a new table's, from its font
        EXPECT_EQ(old.WordTemplate, "") << c.what;
    }

    // A channel count the dialogs cannot give ends the read.
    for (const int16_t n : {0, 65, -1}) {
        // Works on a copy of the good record with nothing but the channel count changed, so the
        // count alone can be the reason for the refusal.
        QByteArray bad = bytes;
        // Finds the count through the two colours set above: 0x0000FF and 0xE0FFFF are stored low
        // byte first as FF 00 00 00 and FF FF E0 00, and the count follows these 8 bytes. If the
        // pattern is not found, indexOf gives -1 and `at` becomes 7, which the next check stops.
        const int at = bad.indexOf(QByteArray::fromHex("ff000000" "ffffe000")) + 8;
        ASSERT_GT(at, 8);
        // Two bytes, low byte first: 65 becomes 41 00 and -1 becomes FF FF.
        bad[at] = static_cast<char>(n & 0xFF);
        bad[at + 1] = static_cast<char>((n >> 8) & 0xFF);
        TTabelle refused;
        // Written out instead of EXPECT_THROW because the message is checked too. A read that
        // returns normally is recorded as a failure for this count, and the loop goes on.
        try {
            fptest::ReadRecord(refused, bad, kFileVersion);
            ADD_FAILURE() << n;
        } catch (const EReadError& error) {
            EXPECT_STREQ(error.what(), "Stream-Lesefehler") << n;
        }
    }
}

// The time and date columns left at the default width show a whole time and date in the table's
// font (a large font here, where the default width would cut them); widths the user gave and what
// the record stores stay as they are.
TEST_F(TableTest, TimeAndDateColumnsAtTheDefaultWidthShowAWholeTimeAndDate) {
    TTabelle e;
    e.SetKanal(2);
    e.FontName = "Arial";
    e.FontHeight = -24;
    // Column 0 has the default width too but is a channel, so it must not be widened. Column 1 has
    // a width of its own; the last two are time and date.
    e.Table().Widths = {kTableDefaultWidth, 70, kTableDefaultWidth, kTableDefaultWidth};
    const QByteArray bytes = fptest::RecordBytes(e);
    TTabelle r;
    ASSERT_TRUE(fptest::ReadRecord(r, bytes, kFileVersion));
    const QFontMetrics metrics(r.Grid()->font());
    const int date = metrics.horizontalAdvance(QStringLiteral("28.12.2000"));
    const int time = metrics.horizontalAdvance(QStringLiteral("23:58:58"));
    ASSERT_GT(date, kTableDefaultWidth);  // the case where the default width cuts the date
    EXPECT_GE(r.Grid()->columnWidth(3), date);
    EXPECT_GE(r.Grid()->columnWidth(2), time);
    EXPECT_EQ(r.Grid()->columnWidth(0), kTableDefaultWidth);
    EXPECT_EQ(r.Grid()->columnWidth(1), 70);
    // The extra width belongs to the grid alone. If it got into the stored widths, loading and
    // saving an unchanged table would alter its record.
    EXPECT_EQ(r.Table().Widths, e.Table().Widths);
    EXPECT_EQ(fptest::RecordBytes(r), bytes);

    // A date column the user made narrower keeps the user's width.
    r.Grid()->setColumnWidth(3, 50);
    EXPECT_EQ(r.Table().Widths[3], 50);
    TTabelle narrow;
    ASSERT_TRUE(fptest::ReadRecord(narrow, fptest::RecordBytes(r), kFileVersion));
    EXPECT_EQ(narrow.Grid()->columnWidth(3), 50);
}

// The date column left at the default width is as wide as its longest text: a date format with
// month names shows "28 September 2027" whole (the cell's text with the style's margins fits), in
// the tests' own fonts.
TEST_F(TableTest, TheDateColumnIsAsWideAsItsLongestText) {
    platform::LocaleSettings settings = TableLocale(".");
    settings.shortDateFormat = QStringLiteral("d MMMM yyyy");
    settings.names = QLocale(QLocale::English, QLocale::UnitedKingdom);
    platform::ScopedLocale longDates(settings);
    Build(1);
    // From 12 December, 19 days lead to the end of 2026 and 271 more to 28 September 2027, 290 in
    // all. That is 25,056,000,000 ms, too large for 32 bits, so the product is computed in 64 bits
    // from its first factor on.
    clock.AdvanceMs(int64_t{290} * 24 * 3600 * 1000);  // 28 September 2027
    h.Start();
    h.Step();
    Edge();
    TFP_Element::RefreshChangedElements();
    ASSERT_EQ(Data().DataRowCount(), 1);
    ASSERT_FALSE(Data().PlaceholderRow());
    const QTableView* grid = element->Grid();
    const int dateColumn = grid->model()->columnCount() - 1;
    const QString shown = FromCp1252(std::string(Data().Cell(dateColumn, 1)));
    // The width check below is worth something only if the long date is really what the cell
    // shows, so this stops the test otherwise.
    ASSERT_EQ(shown, QStringLiteral("28 September 2027"));
    // Qt draws an item's text inset by the focus frame margin plus one pixel on both sides. Text
    // width alone would let a column pass that still shortens the date.
    const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
    EXPECT_GE(grid->columnWidth(dateColumn), QFontMetrics(grid->font()).horizontalAdvance(shown) + margins);
    // The time column likewise, and the stored widths stay the default.
    const QString time = FromCp1252(std::string(Data().Cell(dateColumn - 1, 1)));
    EXPECT_GE(grid->columnWidth(dateColumn - 1), QFontMetrics(grid->font()).horizontalAdvance(time) + margins);
    // The widening follows the shown text but is not stored, so the column still counts as being
    // at the default width.
    EXPECT_EQ(element->Table().Widths.back(), kTableDefaultWidth);
}

// A project whose table record holds a channel count of 0 or 65 is not opened; the open one stays.
TEST_F(TableTest, AProjectWithABadChannelCountIsNotOpened) {
    fptest::RegisterTestElements();
    insttest::TPanelProjectHooks hooks;
    TProjectFiles files(&hooks);
    TBTTabelle* placed = test::PasteFromPalette<TBTTabelle>(files.MainBoard(), 1000, 1000);
    ASSERT_NE(placed, nullptr);
    auto* e = dynamic_cast<TTabelle*>(placed->FrontElement);
    ASSERT_NE(e, nullptr);
    // The two colours serve as a marker: saved low byte first they read 56 34 12 00 and 21 43 65
    // 00, a pattern that can be searched for in the project file to find the channel count right
    // behind it.
    e->TextColour = 0x123456;
    e->SetHintergrundFarbe(0x654321);
    const std::string good = PathFromQ(folder.filePath("gut.prj"));
    ASSERT_TRUE(files.SaveProject(good).Ok);
    QFile in(FromCp1252(good));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    const int at = bytes.indexOf(QByteArray::fromHex("56341200" "21436500")) + 8;
    ASSERT_GT(at, 8);
    // Confirms that the two bytes found are the count of the pasted table, 1 stored as 01 00,
    // before they are overwritten.
    ASSERT_EQ(bytes.mid(at, 2), QByteArray::fromHex("0100"));

    // The count as file bytes, low byte first: 0000 is 0 and 4100 is 65, the nearest values
    // outside 1 to 64.
    for (const char* count : {"0000", "4100"}) {
        QByteArray bad = bytes;
        // Two bytes replace two bytes, so everything behind them keeps its place and the count is
        // the only difference from the good file.
        bad.replace(at, 2, QByteArray::fromHex(count));
        const std::string name = PathFromQ(folder.filePath("schlecht.prj"));
        QFile out(FromCp1252(name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bad);
        // Closed before OpenProject reads the same name, so the whole content is in the file by
        // then.
        out.close();
        hooks.Errors.clear();
        const TFileResult result = files.OpenProject(name);
        EXPECT_FALSE(result.Ok) << count;
        ASSERT_EQ(hooks.Errors.size(), 1u) << count;
        EXPECT_NE(hooks.Errors[0].find("Stream-Lesefehler"), std::string::npos) << hooks.Errors[0];
        // The failed open must leave the current project alone. File name, number of tables and
        // the very same component and element objects are compared, which would show a board that
        // was cleared and rebuilt.
        EXPECT_EQ(files.ProjectFileName(), good);
        ASSERT_EQ(test::ObjectsOf<TBTTabelle>(files.MainBoard()).size(), 1u);
        EXPECT_EQ(test::ObjectsOf<TBTTabelle>(files.MainBoard())[0], placed);
        EXPECT_EQ(placed->FrontElement, e);
    }
}

// ---- hotkeys, menu

TEST_F(TableTest, HotkeysAndMenu) {
    Build(1);
    // The numbers are positions in HotkeyActions: 1 is "= ADD", 2 "= RST", 3 "= CPY" and 4 "=
    // XLS".
    const std::pair<char, int> keys[] = {{'A', 1}, {'C', 3}, {'X', 4}, {'R', 2}};  // ADD, CPY, XLS, RST
    for (std::size_t i = 0; i < std::size(keys); ++i) {
        element->Hotkeys[i]->Key = static_cast<uint16_t>(keys[i].first);
        element->Hotkeys[i]->Action = keys[i].second;
    }
    EXPECT_EQ(element->HotkeyActions,
              (std::vector<std::string>{" ---", "= ADD", "= RST", "= CPY", "= XLS", "= DOC", "= TXT"}));

    // "= ADD" adds once the run start has bound the add event.
    element->HotkeyDown('A', 0);
    element->HotkeyUp('A', 0);
    EXPECT_TRUE(Data().PlaceholderRow());
    src->Set(0, 7);
    h.Start();
    h.Step();
    element->HotkeyDown('A', 0);
    element->HotkeyUp('A', 0);
    EXPECT_EQ(Row(Data(), 1)[0], " 0007.00");
    // After a hotkey the grid shows the row without a call to RefreshChangedElements, unlike a row
    // taken by an edge during a step.
    EXPECT_EQ(element->GridModel()->data(element->GridModel()->index(0, 0), Qt::DisplayRole).toString(), " 0007.00");

    // "= XLS" acts on key-up: the clipboard text of "= CPY", nothing else.
    QApplication::clipboard()->clear();
    element->HotkeyDown('C', 0);
    const QString copied = QApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith("\tZeit\tDatum\r\n")) << copied.toStdString();
    element->HotkeyUp('C', 0);
    QApplication::clipboard()->clear();
    element->HotkeyDown('X', 0);
    // The clipboard was emptied before, so this shows that "= XLS" does nothing on key-down, while
    // "= CPY" above had already copied at that point.
    EXPECT_EQ(QApplication::clipboard()->text(), "");
    element->HotkeyUp('X', 0);
    EXPECT_EQ(QApplication::clipboard()->text(), copied);

    element->HotkeyDown('R', 0);
    EXPECT_TRUE(Data().PlaceholderRow());
    EXPECT_EQ(element->GridModel()->data(element->GridModel()->index(0, 0), Qt::DisplayRole).toString(), "");

    // The popup menu: export, copy and the submenu of the three programs, by tag.
    QMenu* menu = element->PopupMenu();
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), "Exportieren");
    EXPECT_EQ(items[1]->text(), "Kopieren");
    EXPECT_EQ(items[2]->text(), "Erzeugen...");
    ASSERT_NE(items[2]->menu(), nullptr);
    QStringList programs;
    // The numbers kept in the actions are the tags that MenuClick takes: 3, 4 and 5 for the three
    // programs.
    for (QAction* a : items[2]->menu()->actions()) programs << a->text() + "=" + a->data().toString();
    EXPECT_EQ(programs, (QStringList{"Excel=3", "Word=4", "Notepad=5"}));
    QApplication::clipboard()->clear();
    // Chosen from the menu of a right click on the shown element.
    element->resize(300, 200);
    element->show();
    ASSERT_TRUE(test::ChooseFromContextMenu(element.get(), items[1]));
    // One channel with no heading gives an empty first cell, so the header line starts with a tab.
    // The blank row is three empty cells, that is two tabs, and both lines end in CR LF.
    EXPECT_EQ(QApplication::clipboard()->text(), "\tZeit\tDatum\r\n\t\t\r\n");
    EXPECT_TRUE(reports.empty());
}

// ---- exports

TEST_F(TableTest, LinesWithTheDecimalSeparatorAndTheClipboardText) {
    Build(2);
    element->Table().Formats[0].Flags = fmUnformatted;
    src->SetText(0, "1.25");
    src->Set(1, 2.5);
    element->Table().SetHeader(0, "Wert");
    h.Start();
    h.Step();
    Edge();
    {
        // The row was taken with "." in force, yet the lines show "," here and "." again after the
        // block. The separator is put in when the lines are made, not when the row is taken. The
        // dots in the date stay, so the exchange does not touch the date column.
        platform::ScopedLocale comma(TableLocale(","));
        EXPECT_EQ(element->GetLines(),
                  (std::vector<std::string>{"Wert\t\tZeit\tDatum", "1,25\t 0002,50\t14:05:09\t12.12.2026"}));
    }
    EXPECT_EQ(element->GetLines()[1], "1.25\t 0002.50\t14:05:09\t12.12.2026");
    element->CopyToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text(),
              "Wert\t\tZeit\tDatum\r\n1.25\t 0002.50\t14:05:09\t12.12.2026\r\n");

    // A table holding only the blank row: the header line and one line of empty cells.
    TValueTable blank;
    EXPECT_EQ(TableLines(blank, ","), (std::vector<std::string>{"\tZeit\tDatum", "\t\t"}));
}

TEST_F(TableTest, TextFileWebLinesAndProgramExports) {
    // Set before Build so that the table is created with "Time" and "Date" as headings.
    test::ScopedLanguage english(1);
    Build(2);
    // A heading with markup and a blank: the text file must keep it as it is, while the web lines
    // must escape the brackets and drop the blank.
    element->Table().SetHeader(0, "<b> U");
    element->Table().SetHeader(1, "I");
    src->Set(0, 1);
    src->Set(1, -1);
    h.Start();
    h.Step();
    Edge();
    Edge();

    // The text file: ";" between the cells, no ";" at the end, CR LF, the words of the language.
    const std::string target = PathFromQ(folder.filePath("tabelle.txt"));
    int asked = 0;
    // Takes the place of the file dialog and counts how often it is asked. An empty optional, as
    // used further down, means that the user cancelled.
    element->ChooseSaveFile = [&]() -> std::optional<std::string> {
        ++asked;
        return target;
    };
    element->MenuClick(1);
    EXPECT_EQ(asked, 1);
    QFile file(FromCp1252(target));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(),
              "<b> U;I;Time;Date\r\n"
              " 0001.00;-0001.00;14:05:09;12.12.2026\r\n"
              " 0001.00;-0001.00;14:05:09;12.12.2026\r\n");
    file.close();
    element->ChooseSaveFile = [] { return std::optional<std::string>(); };
    element->MenuClick(1);  // cancelled: nothing written
    EXPECT_TRUE(reports.empty());

    // The web lines: no blanks anywhere, escaped texts.
    TWebPage page;
    element->WriteWebDetails(page);
    const auto pre = std::find(page.begin(), page.end(), "<PRE>");
    ASSERT_NE(pre, page.end());
    // Makes sure that there is an entry before "<PRE>", since the next line reads it.
    ASSERT_GE(pre - page.begin(), 1);
    EXPECT_EQ(*(pre - 1), "</BR></BR>");
    // Blanks are removed inside the cells too: "<b> U" becomes "&lt;b&gt;U", and " 0001.00" loses
    // the blank in its sign place.
    EXPECT_EQ(std::vector<std::string>(pre, page.end()),
              (std::vector<std::string>{"<PRE>", "&lt;b&gt;U;I;Time;Date</BR>",
                                        "0001.00;-0001.00;14:05:09;12.12.2026</BR>",
                                        "0001.00;-0001.00;14:05:09;12.12.2026</BR>", "</PRE>"}));

    // The three program exports leave the clipboard text of "Copy" and the resolved templates.
    QDir().mkpath(folder.filePath("Data"));
    // Creates an empty template file. The other name, "fehlt.DOT", has no file, so both cases of
    // looking up a template are covered.
    QFile(folder.filePath("Data/liste.XLT")).open(QIODevice::WriteOnly);
    element->ExcelTemplate = "liste.XLT";
    element->WordTemplate = "fehlt.DOT";
    element->CopyToClipboard();
    const QString copied = QApplication::clipboard()->text();
    const std::string notices[] = {"The table is on the clipboard: paste it into the spreadsheet with Ctrl+V.",
                                   "The table is on the clipboard: paste it into the word processor with Ctrl+V.",
                                   "The table is on the clipboard: paste it into a text editor with Ctrl+V."};
    for (const int tag : {3, 4, 5}) {
        // Clipboard and notice are emptied for each tag, so a match cannot be left over from the
        // export before.
        QApplication::clipboard()->clear();
        element->ExportNotice.clear();
        element->MenuClick(tag);
        EXPECT_EQ(QApplication::clipboard()->text(), copied) << tag;
        // The user is told what happened.
        EXPECT_EQ(element->ExportNotice, notices[tag - 3]) << tag;
    }
    // After an export the bare names have become full paths below the program folder. That holds
    // for the template without a file too.
    EXPECT_EQ(element->ExcelTemplate, ProgramFolder + "Data/liste.XLT");
    EXPECT_EQ(element->WordTemplate, ProgramFolder + "Data/fehlt.DOT");
    EXPECT_TRUE(reports.empty());
}

TEST_F(TableTest, ATextFileThatCannotBeWrittenIsReportedOnceAndTheOldFileStays) {
    Build(1);
    h.Start();
    h.Step();
    // Makes the text file larger than the limit set below. Time, date, their separators and the
    // line end alone take 22 bytes a row, so 400 rows need at least 8800 bytes against 4096.
    for (int i = 0; i < 400; ++i) Edge();
    const std::string old = PathFromQ(folder.filePath("alt.txt"));
    {
        QFile f(FromCp1252(old));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("alt\r\n");
    }
    // "datei" is an ordinary file, so "datei/t.txt" cannot be created for anyone, whatever rights
    // the user has.
    QFile(folder.filePath("datei")).open(QIODevice::WriteOnly);
    std::vector<std::string> targets{PathFromQ(folder.filePath("datei/t.txt"))};
    // Root may write into a folder regardless of its permissions, so this target would not fail
    // there and is left out.
    if (::geteuid() != 0) {
        // A folder the user may not write into.
        QDir().mkpath(folder.filePath("gesperrt"));
        QFile::setPermissions(folder.filePath("gesperrt"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        targets.push_back(PathFromQ(folder.filePath("gesperrt/t.txt")));
    }
    for (const std::string& target : targets) {
        reports.clear();
        element->ChooseSaveFile = [&] { return std::optional<std::string>(target); };
        element->ExportTextFile();
        ASSERT_EQ(reports.size(), 1u) << target;
        EXPECT_NE(reports[0].find(target), std::string::npos) << reports[0];
        EXPECT_FALSE(QFile::exists(FromCp1252(target)));
    }
    // Gives the folder its write permission back so that the temporary folder can be removed at
    // the end.
    QFile::setPermissions(folder.filePath("gesperrt"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                           QFileDevice::ExeOwner);

    // The write stops part-way (the file size limit): the old file keeps its bytes.
    reports.clear();
    element->ChooseSaveFile = [&] { return std::optional<std::string>(old); };
    struct rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored the write call fails instead, and the export sees an ordinary error.
    auto* previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Lowers the soft limit and keeps the hard one, because a process without special rights can
    // raise the soft limit again up to the hard one.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    element->ExportTextFile();
    // The limit and the signal handler are restored before the first check: a failing ASSERT
    // leaves the test at once and would keep the limit for all later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find(old), std::string::npos) << reports[0];
    QFile f(FromCp1252(old));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("alt\r\n"));
    // Besides the untouched old file there must be no partly written file left in the folder.
    // "gesperrt" does not appear because folders are not listed here.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), (QStringList{"alt.txt", "datei"}));
}

// ---- symbol

TEST_F(TableTest, SymbolIsATableWithAHeaderBandInThePenColour) {
    TBTTabelle& component = h.Add<TBTTabelle>();
    const int cx = BodyCenterX(component);
    const int cy = BodyCenterY(component);
    for (const bool selected : {false, true}) {
        component.Selected = selected;
        QImage image(1200, 1200, QImage::Format_RGB32);
        // This grey differs from the 0xC0C0C0 expected in the symbol's body, so a body that was
        // not painted cannot pass the check.
        image.fill(Qt::gray);
        QPainter painter(&image);
        component.Paint(&painter);
        // The painter has to be finished before the pixels are read.
        painter.end();
        // Three points 10 to the right of the body's centre: 20 above lies a spot in the pen
        // colour, 10 above a white one and 5 below a grey one. Selecting the component turns the
        // first from black to red and leaves the other two as they are.
        EXPECT_EQ(image.pixelColor(cx + 10, cy - 20), selected ? QColor(Qt::red) : QColor(Qt::black)) << selected;
        EXPECT_EQ(image.pixelColor(cx + 10, cy - 10), QColor(Qt::white)) << selected;
        EXPECT_EQ(image.pixelColor(cx + 10, cy + 5), QColor(0xC0, 0xC0, 0xC0)) << selected;
    }
}

}  // namespace
}  // namespace nemrix
