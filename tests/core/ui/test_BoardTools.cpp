// The main window's tools on the board shown: the parts list in its window (listed again when its
// options change, the palette left as it was) and printing the circuit through the print preview.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPageLayout>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <string>
#include <vector>

#include "core/board/BoardTestSupport.h"
#include "core/board/Schaltung.h"
#include "core/files/ProjectFile.h"
#include "core/model/ClassRegistry.h"
#include "core/model/GrundBT.h"
#include "core/palette/Bibo.h"
#include "core/ui/BoardView.h"
#include "core/ui/DLG_Stueckliste.h"
#include "common/WindowKeys.h"
#include "core/ui/MainFormFixture.h"
#include "core/ui/PrinterService.h"
#include "frontpanel/ui/DLG_Ausdruck_Beschriften.h"
#include "frontpanel/ui/DLG_Schreiber_Druckvorschau.h"

namespace nemrix {
namespace {

using Lines = std::vector<std::string>;

// A block painted red, black when the board prints black and white.
class TColourBlock : public TBauteil {
    NEMRIX_CLASS(TColourBlock, TBauteil)
public:
    void GetOuterRect(TRect& rect) const override { rect = Rect(X, Y, X + 400, Y + 200); }
    void Paint(QPainter* canvas) override {
        canvas->fillRect(QRect(X, Y, 400, 200), Monochrome ? QColor(Qt::black) : QColor(Qt::red));
    }
};

class BoardTools : public test::MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        RegisterAllClasses();
        ASSERT_TRUE(QDir(program.path()).mkpath(QStringLiteral("VRX_BIBO")));
    }
    void TearDown() override {
        PreviewExecHook() = nullptr;
        SetPrinterService(nullptr);
        MainFormTest::TearDown();
    }

    void WriteLibrary(const std::string& name, const std::vector<std::string>& classes) {
        std::vector<std::unique_ptr<TBauteil>> owned;
        std::vector<TBauteil*> entries;
        for (const std::string& cls : classes) {
            owned.push_back(CreateComponentByName(cls));
            entries.push_back(owned.back().get());
        }
        QSaveFile file(program.path() + QStringLiteral("/VRX_BIBO/") + QString::fromStdString(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        WriteLibraryStream(&file, entries);
        ASSERT_TRUE(file.commit());
    }

    TIOBauteil* Place(const std::string& cls, int inputs, int x, int y) {
        std::unique_ptr<TBauteil> object = CreateComponentByName(cls);
        auto* component = dynamic_cast<TIOBauteil*>(object.get());
        if (inputs > 0) component->SetInputCount(inputs);
        component->X = x;
        component->Y = y;
        component->LayoutPins();
        Board().AppendObject(std::move(object));
        Board().AddPinStubs(*component);
        Board().RenumberClass(component->ClassType());
        return component;
    }

    static std::string Caption(const std::string& cls) {
        auto entry = CreateComponentByName(cls);
        return TBibo::ItemCaption(dynamic_cast<TIOBauteil&>(*entry));
    }
};

TEST_F(BoardTools, PartsListShowsTheBoardAndListsAgainWhenAnOptionIsTicked) {
    WriteLibrary("gatter.bib", {"TBTAnd", "TBTOr"});
    Start();
    // The palette shows a group of its own; listing leaves it as it is.
    form->ShowLibraryGroup(2);
    const int shownGroup = form->ShownLibraryGroup();
    const std::string shownFile = form->Bibo().FileName;
    const std::size_t shownEntries = form->Bibo().Entries().size();
    ASSERT_EQ(shownEntries, 2u);

    for (int i = 0; i < 3; ++i) Place("TBTAnd", 2, 1000 + 400 * i, 1000);
    Place("TBTAnd", 3, 1000, 2000);
    form->UpdateEditTools();
    QAction* command = form->Action(QStringLiteral("Stueckliste"));
    ASSERT_TRUE(command->isEnabled());
    test::ChooseFromMenuBar(*form->menuBar(), command);

    TSList& window = form->PartsListWindow();
    EXPECT_TRUE(window.isVisible());
    const std::string andCaption = Caption("TBTAnd");
    const std::string two = "3x " + andCaption + ", 2 Eing\xE4nge", three = "1x " + andCaption + ", 3 Eing\xE4nge";
    EXPECT_EQ(window.Lines(), (Lines{"St\xFC" "ckliste", "", two, three}));
    EXPECT_EQ(window.Memo->verticalScrollBar()->value(), 0);

    // Ticking "Gruppenüberschriften" lists again, with the group's heading; "Makros aufschlüsseln"
    // too, with nothing more to show here.
    window.CB_Gruppen->click();
    const Lines headed = {"St\xFC" "ckliste", "", "", "--- " + form->LibraryGroups()[2].Caption + " ---", two, three};
    EXPECT_EQ(window.Lines(), headed);
    window.CB_Makros->click();
    EXPECT_EQ(window.Lines(), headed);
    window.CB_Gruppen->click();
    window.CB_Makros->click();

    EXPECT_EQ(form->ShownLibraryGroup(), shownGroup);
    EXPECT_EQ(form->Bibo().FileName, shownFile);
    EXPECT_EQ(form->Bibo().Entries().size(), shownEntries);
    EXPECT_FALSE(form->Bibo().LayoutOnly);
    window.hide();
}

TEST_F(BoardTools, PrintGoesThroughThePreviewWithTheBoardsSettings) {
    QTemporaryDir out;
    TPdfPrinterService printers(out.path(), {QStringLiteral("Laser"), QStringLiteral("Tinte")});
    SetPrinterService(&printers);
    Start();
    TIOBauteil* gate = Place("TBTAnd", 2, 1000, 1000);
    Place("TK8055", 0, 2000, 1000);
    auto block = std::make_unique<TColourBlock>();
    block->X = 1000;
    block->Y = 2000;
    Board().AppendObject(std::move(block));
    Board().SelectObject(gate, true);
    TPrintSettings& print = Board().Print;
    print.PrintHeadline = "Schaltung";
    print.PrintTextLines = {"Zeile 1", "Zeile 2"};
    print.PrintPageCentre = false;
    print.PrintBlackWhite = true;
    print.PrintSize = 150;
    print.PreviewOffsetX = 7;
    print.PreviewOffsetY = 9;
    print.PrinterIndex = 1;
    print.PrinterOrientation = 1;
    const TPrintSettings stored = print;
    form->UpdateEditTools();
    QAction* command = form->Action(QStringLiteral("Drucken1"));
    ASSERT_TRUE(command->isEnabled());

    // What the dialog shows; the user centres the printout and moves the size bar, then ends the
    // dialog with the result the test gives.
    int result = TPreviewDlg::kCancel;
    int previews = 0;
    PreviewExecHook() = [&](TPreviewDlg& dialog) {
        ++previews;
        // The board's settings as they stand (the test's at first, then those OK stored).
        EXPECT_FALSE(Board().AnySelected());
        EXPECT_EQ(dialog.TextDlg->Headline(), "Schaltung");
        EXPECT_EQ(dialog.TextDlg->Lines(), (Lines{"Zeile 1", "Zeile 2"}));
        EXPECT_EQ(dialog.CB_Mitte->isChecked(), print.PrintPageCentre);
        EXPECT_TRUE(dialog.CB_SW->isChecked());
        EXPECT_EQ(dialog.ZoomScroller->value(), print.PrintSize);
        EXPECT_EQ(dialog.Offset, QPoint(print.PreviewOffsetX, print.PreviewOffsetY));
        EXPECT_EQ(dialog.Printer().pageLayout().orientation(), QPageLayout::Landscape);
        EXPECT_TRUE(dialog.CB_SW->isVisibleTo(&dialog));
        EXPECT_FALSE(dialog.cb_Hintergrund->isVisibleTo(&dialog));
        EXPECT_FALSE(dialog.TextBtn->isVisibleTo(&dialog));
        dialog.CB_Mitte->setChecked(true);
        dialog.ZoomScroller->setValue(200);  // a tenth of the size that fills the box
        dialog.pvPaintBox->resize(400, 300);
        // Black and white, as the print paints it: not one coloured pixel; in colour there are.
        const auto coloured = [](const QImage& image) {
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    if (c.red() != c.green() || c.green() != c.blue()) return true;
                }
            }
            return false;
        };
        EXPECT_FALSE(coloured(dialog.RenderPaintBox()));
        EXPECT_TRUE(GradientsEnabled);
        dialog.CB_SW->setChecked(false);
        EXPECT_TRUE(coloured(dialog.RenderPaintBox()));
        dialog.CB_SW->setChecked(true);
        return result;
    };

    // Cancel keeps every setting, also those the preview's painting and size bar touched. The
    // command comes from the file menu.
    test::ChooseFromMenuBar(*form->menuBar(), command);
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(print.PrintSize, stored.PrintSize);
    EXPECT_EQ(print.PrintScale, stored.PrintScale);
    EXPECT_EQ(print.PrintPageCentre, false);
    EXPECT_EQ(print.PrintOriginX, stored.PrintOriginX);
    EXPECT_EQ(print.PreviewOffsetX, 7);
    EXPECT_TRUE(printers.Titles.filter(QStringLiteral("Tessoran")).isEmpty());

    // OK stores them back with the printer and its orientation, and prints nothing.
    result = TPreviewDlg::kOk;
    ASSERT_TRUE(test::MakeActive(form.get()));
    test::TypeInto(form.get(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(previews, 2);
    EXPECT_EQ(print.PrintSize, 200);
    EXPECT_DOUBLE_EQ(static_cast<double>(print.PrintScale), 0.1);
    EXPECT_TRUE(print.PrintPageCentre);
    EXPECT_TRUE(print.PrintBlackWhite);
    EXPECT_EQ(print.PrinterIndex, 1);
    EXPECT_EQ(print.PrinterOrientation, 1);
    EXPECT_EQ(print.PrintHeadline, "Schaltung");
    EXPECT_EQ(print.PrintTextLines, stored.PrintTextLines);
    // Centred in the 400 x 300 box: the stored origin and offsets say where.
    TRect extent;
    ASSERT_TRUE(ObjectsBounds(Board(), false, extent));
    const double f = std::min(300.0 / extent.Height(), 400.0 / extent.Width()) * 0.1;
    EXPECT_EQ(print.PrintOriginX, static_cast<int>(std::nearbyint(200 / f - extent.Left - extent.Width() / 2.0)));
    EXPECT_EQ(print.PreviewOffsetX, static_cast<int>(std::nearbyint(f * print.PrintOriginX)));
    EXPECT_TRUE(printers.Titles.filter(QStringLiteral("Tessoran")).isEmpty());

    // The print button prints one page titled "Tessoran" on the chosen printer.
    result = TPreviewDlg::kPrint;
    printers.Selected.clear();
    auto* printButton = form->findChild<QToolButton*>(QStringLiteral("ToolButton4"));
    ASSERT_NE(printButton, nullptr);
    QTest::mouseClick(printButton, Qt::LeftButton, Qt::NoModifier, printButton->rect().center());
    ASSERT_EQ(previews, 3);
    EXPECT_EQ(printers.Titles.filter(QStringLiteral("Tessoran")).size(), 1);
    ASSERT_FALSE(printers.Files.isEmpty());
    EXPECT_EQ(test::PdfPages(printers.Files.back()), 1);
    EXPECT_EQ(printers.Selected.back(), QStringLiteral("Tinte"));
    EXPECT_FALSE(Board().PrintMonochrome);
    EXPECT_TRUE(GradientsEnabled);
    form->Projects().NewProject();
}

}  // namespace
}  // namespace nemrix
