// A hex selection whose list takes more items during a run: the list may be set at run time, F9,
// a double click on the list in the front panel, lines typed into its dialog's "Text" past a power
// of two, OK. The component's bit outputs follow the items at that OK, the wires on the bits that
// stay carry the run's bits of the chosen item from the next step, and after Esc the project is
// saved and opened with the outputs as they are; a later run gives every item its own bits. A
// record with fewer bit outputs than its items need (as one saved while the outputs waited for the
// next run) is read with the bits its items need.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <string>
#include <vector>

#include "core/files/ProjectFile.h"
#include "core/stream/Codepage.h"
#include "core/ui/Dlg_Default.h"
#include "core/ui/PinProbes.h"
#include "core/ui/RunWindowTest.h"
#include "frontpanel/elements/ui/FP_Auswahlliste.h"
#include "frontpanel/instruments/Bt_Auswahlliste.h"

namespace nemrix {
namespace {

using test::SpinUntil;
using test::TPinReadProbe;

std::vector<std::string> Labels(const TIOBauteil& component) {
    std::vector<std::string> labels;
    for (const auto& pin : component.Outputs) labels.push_back(pin->PinLabel);
    return labels;
}

// The level of the output with the label.
bool High(const TIOBauteil& component, const std::string& label) {
    for (const auto& pin : component.Outputs) {
        if (pin->PinLabel == label) return pin->Value >= 2.5L;
    }
    ADD_FAILURE() << "no output " << label;
    return false;
}

class SelectionItemsInARun : public test::RunWindowTest {
protected:
    void SetUp() override {
        RunWindowTest::SetUp();
        RegisterClass<TPinReadProbe>();
    }

    TBTAuswahlliste* Selection() {
        for (const auto& object : Board().Objects) {
            if (auto* s = dynamic_cast<TBTAuswahlliste*>(object.get())) return s;
        }
        return nullptr;
    }
    TPinReadProbe* Reader() {
        for (const auto& object : Board().Objects) {
            if (auto* r = dynamic_cast<TPinReadProbe*>(object.get())) return r;
        }
        return nullptr;
    }
    static TAuswahlliste* ListOf(TBTAuswahlliste& selection) {
        return dynamic_cast<TAuswahlliste*>(selection.FrontElement);
    }

    // The steps of the run: `count` more.
    bool Steps(int count) {
        const int64_t from = Board().StepCounter;
        return SpinUntil([&] { return Board().StepCounter >= from + count; }, 30000);
    }

    // A double click on the list in the shown front panel; in its dialog the lines typed at the end
    // of "Text" (a click into it, Ctrl+End, Return and the line for each), then OK.
    void AddLinesInTheListsDialog(TAuswahlliste& list, const std::vector<QString>& lines) {
        TFrontplatte* panel = Panel();
        ASSERT_NE(panel, nullptr);
        Activate(*panel);
        ASSERT_TRUE(SpinUntil([&] { return list.isVisible(); }, 30000));
        const std::optional<QPoint> at = test::PlaceShowing(*panel, list);
        ASSERT_TRUE(at.has_value());
        bool confirmed = false;
        handler = [&](QWidget* modal) {
            auto* dialog = qobject_cast<TDefault_Dlg*>(modal);
            if (dialog == nullptr) return false;
            if (confirmed) return true;
            if (!test::Ready(dialog)) {
                if (dialog->isVisible()) QApplication::setActiveWindow(dialog);
                return true;
            }
            QPlainTextEdit* memo = nullptr;
            for (TPropRowWidget* row : dialog->findChildren<TPropRowWidget*>()) {
                if (row->NameLabel != nullptr && row->NameLabel->text() == QLatin1String("Text")) {
                    if (auto* m = row->findChild<QPlainTextEdit*>()) memo = m;
                }
            }
            EXPECT_NE(memo, nullptr);
            if (memo == nullptr) return false;
            QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, QPoint(6, 6));
            QWidget* typing = QApplication::focusWidget();
            EXPECT_TRUE(typing == memo || (typing != nullptr && memo->isAncestorOf(typing)));
            if (typing == nullptr) return false;
            QTest::keyClick(typing, Qt::Key_End, Qt::ControlModifier);
            for (const QString& line : lines) {
                QTest::keyClick(typing, Qt::Key_Return);
                QTest::keyClicks(typing, line);
            }
            confirmed = true;
            QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
            return true;
        };
        QTest::mouseDClick(panel->windowHandle(), Qt::LeftButton, Qt::NoModifier, *at);
        const bool closed = SpinUntil([&] { return confirmed && QApplication::activeModalWidget() == nullptr; }, 30000);
        handler = nullptr;
        ASSERT_TRUE(closed);
    }
};

TEST_F(SelectionItemsInARun, TheBitOutputsFollowTheItemsAtTheOkAndAreSavedSo) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    QTemporaryDir files;
    const std::string project = Folder(files) + "Auswahl.prj";

    TBTAuswahlliste* selection = Paste<TBTAuswahlliste>(3000, 2000);
    ASSERT_NE(selection, nullptr);
    TAuswahlliste* list = ListOf(*selection);
    ASSERT_NE(list, nullptr);
    list->SetTexts({"null", "eins", "zwei", "drei"});
    list->RuntimeEditable = true;
    // Four items: "$", D1, D0 (its dialog's "Digital" as the user confirms it).
    selection->AdjustOutputs();
    ASSERT_EQ(Labels(*selection), (std::vector<std::string>{"$", "D1", "D0"}));
    // A reader with a wire on each bit output (D0 and D1 keep their places when bits are added).
    auto* reader = Paste<TPinReadProbe>(6000, 2000);
    ASSERT_NE(reader, nullptr);
    reader->SetInputCount(2);
    const TBauteilPin& d0 = *selection->Outputs[2];
    const TBauteilPin& d1 = *selection->Outputs[1];
    Board().CreateSegment(QPoint(d0.StubX, d0.StubY), QPoint(reader->Inputs[0]->StubX, reader->Inputs[0]->StubY));
    Board().CreateSegment(QPoint(d1.StubX, d1.StubY), QPoint(reader->Inputs[1]->StubX, reader->Inputs[1]->StubY));
    ASSERT_TRUE(form->Projects().SaveProject(project).Ok);

    ASSERT_NO_FATAL_FAILURE(StartRunByKey());
    list->Select(2);
    ASSERT_TRUE(Steps(2));
    EXPECT_EQ(reader->Last, (std::vector<long double>{0.0L, 5.0L}));

    ASSERT_NO_FATAL_FAILURE(AddLinesInTheListsDialog(*list, {QStringLiteral("vier"), QStringLiteral("fuenf")}));
    EXPECT_TRUE(form->Run().Running());
    EXPECT_EQ(list->ItemTexts().size(), 6u);
    // At the OK: three bits for six items.
    EXPECT_EQ(Labels(*selection), (std::vector<std::string>{"$", "D2", "D1", "D0"}));
    // Each item its bits from the next step, on the pins and on the wires that stay.
    struct TChoice {
        int index;
        bool d2, d1, d0;
    };
    for (const TChoice& c : {TChoice{4, true, false, false}, TChoice{5, true, false, true}, TChoice{1, false, false, true}}) {
        SCOPED_TRACE(c.index);
        list->Select(c.index);
        ASSERT_TRUE(Steps(2));
        EXPECT_EQ(High(*selection, "D2"), c.d2);
        EXPECT_EQ(High(*selection, "D1"), c.d1);
        EXPECT_EQ(High(*selection, "D0"), c.d0);
        EXPECT_EQ(selection->Outputs[0]->Text.str(), list->ItemTexts()[std::size_t(c.index)]);
        EXPECT_EQ(reader->Last, (std::vector<long double>{c.d0 ? 5.0L : 0.0L, c.d1 ? 5.0L : 0.0L}));
    }
    ASSERT_NO_FATAL_FAILURE(StopRunByKey());

    // Saved as it stands and opened again: the outputs stay as the items need them.
    ASSERT_TRUE(form->Projects().SaveProject(project).Ok);
    form->Projects().NewProject();
    ASSERT_TRUE(form->Projects().OpenProject(project).Ok);
    selection = Selection();
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(Labels(*selection), (std::vector<std::string>{"$", "D2", "D1", "D0"}));
    list = ListOf(*selection);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ItemTexts().size(), 6u);
    reader = Reader();
    ASSERT_NE(reader, nullptr);
    ASSERT_NO_FATAL_FAILURE(StartRunByKey());
    list->Select(5);
    ASSERT_TRUE(Steps(2));
    EXPECT_TRUE(High(*selection, "D2"));
    EXPECT_FALSE(High(*selection, "D1"));
    EXPECT_TRUE(High(*selection, "D0"));
    EXPECT_EQ(reader->Last, (std::vector<long double>{5.0L, 0.0L}));
    ASSERT_NO_FATAL_FAILURE(StopRunByKey());
}

// A project whose hex selection holds six items on "$", D1 and D0 (as the outputs that waited for
// the next run were saved) opens with D2 added; one with more bits than its items need keeps them.
TEST_F(SelectionItemsInARun, ARecordWithTooFewBitsForItsItemsIsReadWithThem) {
    ASSERT_NO_FATAL_FAILURE(Start());
    QTemporaryDir files;
    struct TCase {
        int outputs;
        int items;
        std::vector<std::string> read;
    };
    const TCase cases[] = {
        {3, 6, {"$", "D2", "D1", "D0"}},
        {3, 17, {"$", "D4", "D3", "D2", "D1", "D0"}},
        {5, 3, {"$", "D3", "D2", "D1", "D0"}},
        {2, 20, {"$", "Z"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.outputs) + " outputs, " + std::to_string(c.items) + " items");
        form->Projects().NewProject();
        TBTAuswahlliste* selection = Paste<TBTAuswahlliste>(3000, 2000);
        ASSERT_NE(selection, nullptr);
        std::vector<std::string> items;
        for (int i = 0; i < c.items; ++i) items.push_back("Eintrag " + std::to_string(i));
        ListOf(*selection)->SetTexts(items);
        selection->SetOutputCount(c.outputs);
        const std::string project = Folder(files) + "Alt" + std::to_string(c.outputs) + "_" + std::to_string(c.items) + ".prj";
        ASSERT_TRUE(form->Projects().SaveProject(project).Ok);
        form->Projects().NewProject();
        ASSERT_TRUE(form->Projects().OpenProject(project).Ok);
        selection = Selection();
        ASSERT_NE(selection, nullptr);
        EXPECT_EQ(Labels(*selection), c.read);
    }
}

}  // namespace
}  // namespace nemrix
