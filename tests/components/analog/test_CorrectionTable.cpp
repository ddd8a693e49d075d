// The correction table: its list operations, interpolation, record and import, the component on a
// board, and the editor dialog driven through its handlers without widgets.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "components/ComponentFixture.h"
#include "components/analog/BT_Korrekturtabelle.h"
#include "components/analog/DLG_Korrekturtabelle.h"
#include "core/model/GrundBT.h"
#include "core/stream/ObjectStream.h"
#include "platform/Locale.h"

namespace nemrix {
namespace {

using Pairs = std::vector<std::pair<long double, long double>>;

Pairs PairsOf(const TKorrekturwerte& table) {
    Pairs pairs;
    for (const TKorrekturwert& e : table.Entries()) pairs.emplace_back(e.Input, e.Output);
    return pairs;
}

TKorrekturwerte TableOf(const Pairs& pairs) {
    // Through a record, so that the pairs are added as a load adds them.
    TKorrekturwerte table;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        TWriter writer(&buffer);
        writer.WriteInteger(static_cast<int32_t>(pairs.size()));
        for (const auto& [in, out] : pairs) {
            writer.WriteFloat(in);
            writer.WriteFloat(out);
        }
    }
    QByteArray bytes = buffer.data();
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    TReader reader(&in);
    table.ReadFromStream(reader);
    return table;
}

TEST(CorrectionTable, Interpolation) {
    struct Row {
        const char* what;
        Pairs table;
        long double x, y;
    };
    const Row rows[] = {
        {"inside", {{0, 0}, {10, 100}, {20, 150}}, 5, 50},
        {"second segment", {{0, 0}, {10, 100}, {20, 150}}, 15, 125},
        {"above", {{0, 0}, {10, 100}, {20, 150}}, 25, 175},
        {"below", {{0, 0}, {10, 100}, {20, 150}}, -1, -10},
        {"on an entry", {{0, 0}, {10, 100}, {20, 150}}, 10, 100},
        {"default below", {{0, 0}, {1, 1}}, -3, -3},
        {"default inside", {{0, 0}, {1, 1}}, 0.5L, 0.5L},
        {"default above", {{0, 0}, {1, 1}}, 7, 7},
        {"zero width above", {{0, 0}, {10, 5}, {10, 7}}, 12, 7},
        {"zero width below", {{1, 3}, {1, 4}, {5, 9}}, 0, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(TableOf(row.table).Interpolate(row.x), row.y);
    }
    EXPECT_EQ(TKorrekturwerte().Interpolate(-3.0L), -3.0L);
}

TEST(CorrectionTable, ListOperations) {
    TKorrekturwerte table;
    EXPECT_EQ(PairsOf(table), (Pairs{{0, 0}, {1, 1}}));
    table.AddPair(0.5L, 7);
    table.AddPair(-2, 1);
    table.AddPair(3, 3);
    EXPECT_EQ(PairsOf(table), (Pairs{{-2, 1}, {0, 0}, {0.5L, 7}, {1, 1}, {3, 3}}));
    // Outside the list: nothing.
    for (int index : {-1, 5}) {
        table.SetPair(index, 9, 9);
        table.Delete(index);
    }
    EXPECT_EQ(table.Count(), 5);
    // Set pair does not reorder; copy from orders.
    table.SetPair(0, 10, 2);
    EXPECT_EQ(table[0].Input, 10);
    TKorrekturwerte copy;
    copy.CopyFrom(table);
    EXPECT_EQ(PairsOf(copy), (Pairs{{0, 0}, {0.5L, 7}, {1, 1}, {3, 3}, {10, 2}}));
    // Find row: the first input at least x; the last index above all.
    EXPECT_EQ(copy.FindRow(0.7L), 2);
    EXPECT_EQ(copy.FindRow(-100), 0);
    EXPECT_EQ(copy.FindRow(100), 4);
    copy.Delete(1);
    EXPECT_EQ(PairsOf(copy), (Pairs{{0, 0}, {1, 1}, {3, 3}, {10, 2}}));
    copy.Reset();
    EXPECT_EQ(PairsOf(copy), (Pairs{{0, 0}, {1, 1}}));
}

TEST(CorrectionTable, AddingKeepsTheExchangeOrderOfEqualInputs) {
    // The exchange rule moves equal inputs about: adding 0 to (1 a), (1 b) gives 0, (1 b), (1 a).
    TKorrekturwerte table = TableOf({{1, 10}, {1, 20}});
    table.AddPair(0, 0);
    EXPECT_EQ(PairsOf(table), (Pairs{{0, 0}, {1, 20}, {1, 10}}));
    // The same on a list made unordered by set pair (the full exchange passes).
    TKorrekturwerte unordered = TableOf({{0, 0}, {1, 1}, {2, 2}});
    unordered.SetPair(0, 5, 5);
    unordered.AddPair(1, 7);
    EXPECT_EQ(PairsOf(unordered), (Pairs{{1, 1}, {1, 7}, {2, 2}, {5, 5}}));
}

TEST(CorrectionTable, RecordRoundTripAndDamagedRecords) {
    auto component = NewObject<TBTKorrekturtabelle>();
    component->Table = TableOf({{1.0L / 3.0L, 2.0L / 3.0L}, {5, -1e300L}, {7, 8}});
    auto copy = NewObject<TBTKorrekturtabelle>();
    test::ReadRecord(*copy, test::RecordOf(*component));
    EXPECT_EQ(PairsOf(copy->Table), PairsOf(component->Table));

    // Count 1: the pair and the top-up; count 0: the default pair.
    EXPECT_EQ(PairsOf(TableOf({{5, 7}})), (Pairs{{1, 1}, {5, 7}}));
    EXPECT_EQ(PairsOf(TableOf({{0.5L, 7}})), (Pairs{{0.5L, 7}, {1, 1}}));
    EXPECT_EQ(PairsOf(TableOf({})), (Pairs{{0, 0}, {1, 1}}));

    // A negative count, or more pairs than the bytes left can hold: an error, the table kept.
    const QByteArray base = test::RecordOf(*copy, true);
    for (int32_t count : {-1, 3, 1 << 30}) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            TWriter writer(&buffer);
            writer.WriteInteger(count);
            writer.WriteFloat(1);
            writer.WriteFloat(2);
        }
        EXPECT_THROW(test::ReadRecord(*copy, base + buffer.data()), EReadError) << count;
        EXPECT_EQ(PairsOf(copy->Table), PairsOf(component->Table)) << count;
    }
}

class CorrectionImport : public ::testing::Test {
protected:
    QTemporaryDir dir;
    platform::ScopedLocale locale{platform::LocaleSettings::EnglishUS()};

    std::string Write(const QByteArray& content) {
        const QString path = dir.filePath(QStringLiteral("import.txt"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        return path.toStdString();
    }
};

TEST_F(CorrectionImport, LinesBecomePairs) {
    struct Row {
        const char* what;
        QByteArray content;
        Pairs pairs;
    };
    const Row rows[] = {
        {"equal inputs: the first stays", "1;10\r\n1;20\r\n2;30\r\n", {{1, 10}, {2, 30}}},
        {"one line: topped up", "5;7", {{1, 1}, {5, 7}}},
        {"no separator: input 0", "7\n", {{0, 7}, {1, 1}}},
        {"commas", "2,5;3,5\n", {{1, 1}, {2.5L, 3.5L}}},
        {"one line with input 1", "1;5", {{1, 5}, {1, 1}}},
        {"empty lines are pairs of 0", "\n4;4\n", {{0, 0}, {4, 4}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TKorrekturwerte table;
        table.ImportFile(Write(row.content));
        EXPECT_EQ(PairsOf(table), row.pairs);
    }
    // The output is read from at most 1000 characters: "9" after a thousand "1" is not seen.
    TKorrekturwerte cut;
    cut.ImportFile(Write("3;" + QByteArray(999, '0') + "19"));
    ASSERT_EQ(cut.Count(), 2);
    EXPECT_EQ(cut[1].Output, 1.0L);

    // The zero-width segment of (1 -> 5), (1 -> 1) outputs 1 everywhere.
    TKorrekturwerte one;
    one.ImportFile(Write("1;5"));
    for (long double x : {-10.0L, 1.0L, 30.0L}) EXPECT_EQ(one.Interpolate(x), 1.0L);

    // A missing file: the default pairs.
    TKorrekturwerte missing = TableOf({{3, 4}, {5, 6}});
    missing.ImportFile(dir.filePath(QStringLiteral("none.txt")).toStdString());
    EXPECT_EQ(PairsOf(missing), (Pairs{{0, 0}, {1, 1}}));
}

TEST(CorrectionTable, ComponentOnABoard) {
    test::CircuitHarness h;
    auto& source = h.Add<test::TTestSource>();
    auto& table = h.Add<TBTKorrekturtabelle>();
    h.Connect(source, 0, table, 0);
    table.Table = TableOf({{0, 0}, {10, 100}, {20, 150}});
    h.Start();
    EXPECT_EQ(test::CircuitHarness::Out(table, 0), 0.0L);
    source.Set(0, 15);
    h.Step();
    EXPECT_EQ(test::CircuitHarness::Out(table, 0), 125.0L);
    EXPECT_EQ(table.Inputs[0]->PinLabel, "E");
    EXPECT_EQ(table.Outputs[0]->PinLabel, "A");
    const char* tags[] = {"KT", "CT", "TC"};
    const char* names[] = {"Korrekturtabelle", "Correction table", "Table de\rcorrection"};
    for (int lang = 0; lang < 3; ++lang) {
        test::ScopedLanguage in(lang);
        auto made = NewObject<TBTKorrekturtabelle>();
        EXPECT_EQ(made->TypeTag, tags[lang]);
        EXPECT_EQ(made->GetTypeName(), names[lang]);
        EXPECT_EQ(made->HelpContext, 18410);
    }
}

// A presenter that runs a script on the shown dialog.
class TScriptedTableDialog : public TKorrekturtabellePresenter {
public:
    TScriptedTableDialog() { SetKorrekturtabellePresenter(this); }
    ~TScriptedTableDialog() override { SetKorrekturtabellePresenter(nullptr); }
    int Execute(TKorrekturtabelleDlg& dialog) override {
        dialog.FormShow();
        if (Script) Script(dialog);
        return Result;
    }
    std::function<void(TKorrekturtabelleDlg&)> Script;
    int Result = 1;
};

TEST(CorrectionTableDialog, ButtonStatesSelectionAndEditing) {
    platform::ScopedLocale locale(platform::LocaleSettings::EnglishUS());
    test::ScopedLanguage english(1);
    TKorrekturtabelleDlg d;
    d.FormShow();
    EXPECT_EQ(d.RowCount(), 3);
    EXPECT_EQ(d.Cell(0, 0), "Input");
    EXPECT_EQ(d.Cell(1, 0), "Output");
    EXPECT_EQ(d.Cell(1, 2), "1");
    // Two entries: no delete; the edits ("0", "0") equal row 1: no change, no add.
    EXPECT_FALSE(d.DeleteEnabled());
    EXPECT_FALSE(d.DeleteAllEnabled());
    EXPECT_EQ(d.SelectedRow(), 1);
    EXPECT_FALSE(d.ChangeEnabled());
    EXPECT_FALSE(d.AddEnabled());
    d.A_EditChange("4");
    EXPECT_TRUE(d.ChangeEnabled());
    EXPECT_FALSE(d.AddEnabled());

    // Add three pairs; typing selects the row of the first input at least the typed value.
    for (const char* e : {"10", "20", "30"}) {
        d.E_EditChange(e);
        EXPECT_TRUE(d.AddEnabled());
        d.AddBtnClick();
    }
    EXPECT_EQ(d.RowCount(), 6);
    EXPECT_TRUE(d.DeleteEnabled());
    d.E_EditChange("15");
    EXPECT_EQ(d.SelectedRow(), 4);  // 20
    d.E_EditChange("2,5");           // a comma reads as the point
    EXPECT_EQ(d.SelectedRow(), 3);  // 10

    // A click copies the row into the edits.
    d.GridClick(4);
    EXPECT_EQ(d.EText(), "20");
    EXPECT_EQ(d.AText(), "4");
    EXPECT_FALSE(d.ChangeEnabled());
    EXPECT_FALSE(d.AddEnabled());
}

TEST(CorrectionTableDialog, ChangeKeepsTheDialogsOrderAndOkOrdersTheComponents) {
    platform::ScopedLocale locale(platform::LocaleSettings::EnglishUS());
    test::ScopedLanguage english(1);
    TScriptedTableDialog presenter;
    auto component = NewObject<TBTKorrekturtabelle>();
    component->Table = TableOf({{0, 0}, {10, 1}, {20, 2}});
    component->SetCaption("Linear");
    Pairs inDialog;
    bool checkVisible = false;
    presenter.Script = [&](TKorrekturtabelleDlg& d) {
        EXPECT_EQ(d.Caption, "Linear");
        checkVisible = d.RuntimeEditVisible;
        d.GridClick(2);
        d.A_EditChange("3");
        d.ChangeBtnClick();
        inDialog = PairsOf(d.Table);
        d.RuntimeEditChecked = true;
    };
    presenter.Result = 2;
    EXPECT_EQ(component->EditProperties(), 2);
    EXPECT_EQ(PairsOf(component->Table), (Pairs{{0, 0}, {10, 1}, {20, 2}}));
    EXPECT_EQ(inDialog, (Pairs{{0, 0}, {10, 3}, {20, 2}}));
    EXPECT_FALSE(component->RuntimeAdjustable);
    EXPECT_TRUE(checkVisible);

    // Change an input past its neighbour: the dialog keeps the order, the component sorts on OK.
    presenter.Script = [&](TKorrekturtabelleDlg& d) {
        d.Table.SetPair(1, 25, 3);  // what Change does to the selected row
        inDialog = PairsOf(d.Table);
        d.RuntimeEditChecked = true;
    };
    presenter.Result = 1;
    EXPECT_EQ(component->EditProperties(), 1);
    EXPECT_EQ(inDialog, (Pairs{{0, 0}, {25, 3}, {20, 2}}));
    EXPECT_EQ(PairsOf(component->Table), (Pairs{{0, 0}, {20, 2}, {25, 3}}));
    EXPECT_TRUE(component->RuntimeAdjustable);

    // During a run the check box is hidden.
    SetRunningFlag(true);
    presenter.Script = [&](TKorrekturtabelleDlg& d) { checkVisible = d.RuntimeEditVisible; };
    component->EditProperties();
    SetRunningFlag(false);
    EXPECT_FALSE(checkVisible);
}

TEST(CorrectionTableDialog, ChangeDeleteClearAllAndImport) {
    platform::ScopedLocale locale(platform::LocaleSettings::EnglishUS());
    test::ScopedLanguage english(1);
    TKorrekturtabelleDlg d;
    d.Table = TableOf({{0, 0}, {10, 1}, {20, 2}});
    d.FormShow();
    d.GridClick(2);
    d.E_EditChange("30");  // selection moves to the last row (no input >= 30)
    EXPECT_EQ(d.SelectedRow(), 3);
    d.ChangeBtnClick();    // row 3 becomes (30 -> 1)
    EXPECT_EQ(PairsOf(d.Table), (Pairs{{0, 0}, {10, 1}, {30, 1}}));
    d.GridClick(2);
    d.DeleteBtnClick();
    EXPECT_EQ(PairsOf(d.Table), (Pairs{{0, 0}, {30, 1}}));
    d.DeleteBtnClick();  // two entries: nothing
    EXPECT_EQ(d.Table.Count(), 2);

    // Clear all asks; No keeps, Yes resets.
    d.Table = TableOf({{0, 0}, {10, 1}, {20, 2}});
    std::string asked;
    bool answer = false;
    d.AskYesNo = [&](const std::string& question) {
        asked = question;
        return answer;
    };
    d.DeleteAllBtnClick();
    EXPECT_EQ(asked, "Clear list of correction values?");
    EXPECT_EQ(d.Table.Count(), 3);
    answer = true;
    d.DeleteAllBtnClick();
    EXPECT_EQ(PairsOf(d.Table), (Pairs{{0, 0}, {1, 1}}));

    // Import: nothing chosen keeps the table; a chosen file replaces it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pairs.csv"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("0;0\n100;50\n");
    }
    std::optional<std::string> chosen;
    d.ChooseImportFile = [&] { return chosen; };
    d.ImportBtnClick();
    EXPECT_EQ(PairsOf(d.Table), (Pairs{{0, 0}, {1, 1}}));
    chosen = path.toStdString();
    d.ImportBtnClick();
    EXPECT_EQ(PairsOf(d.Table), (Pairs{{0, 0}, {100, 50}}));
    EXPECT_EQ(d.RowCount(), 3);
}

TEST(CorrectionTableDialog, TextsInThreeLanguages) {
    struct Row {
        int lang;
        const char* caption;
        const char* change;
        const char* clear;
    };
    const Row rows[] = {
        {0, "Korrekturtabelle", "<<< \xC4&ndern", "All&es l\xF6schen"},
        {1, "Table of correction", "<<< Cha&nge", "C&lear"},
        {2, "Table de correction", "<<< Cha&nger", "En&lever"},
    };
    for (const Row& row : rows) {
        test::ScopedLanguage in(row.lang);
        EXPECT_EQ(TKorrekturtabelleDlg::WindowCaption(), row.caption);
        EXPECT_EQ(TKorrekturtabelleDlg::ChangeText(), row.change);
        EXPECT_EQ(TKorrekturtabelleDlg::DeleteAllText(), row.clear);
    }
}

}  // namespace
}  // namespace nemrix
