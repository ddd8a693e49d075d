// The pen plotter in the program, offscreen: taken from the palette onto the main board it gets
// its element; a run starts it clean with its range labels, "= RST" clears during the run, the
// drawing stays after it, and the project keeps the element's settings.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/files/ProjectFile.h"
#include "common/WindowKeys.h"
#include "core/ui/MainFormFixture.h"
#include "frontpanel/instruments/BT_Stiftplotter.h"
#include "frontpanel/instruments/ui/FP_Stiftplotter.h"

namespace nemrix {
namespace {

class PlotterEndToEnd : public test::MainFormTest {};

TEST_F(PlotterEndToEnd, ARunDrawsAndTheProjectKeepsTheSettings) {
    ASSERT_NO_FATAL_FAILURE(Start());
    TBTStiftplotter* plotter = Paste<TBTStiftplotter>(1000, 1000);
    ASSERT_NE(plotter, nullptr);
    auto* element = dynamic_cast<TStiftplotter*>(plotter->FrontElement);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->ElementName, "PLOT1");
    element->Hotkeys[0]->Key = 'R';
    element->Hotkeys[0]->Action = TStiftplotter::kActionReset;

    ASSERT_NO_FATAL_FAILURE(StartRunByKey());
    // Open inputs: X and Y read 0, the pen is down (a high level), the marker shown.
    EXPECT_EQ(element->Plot.Labels[TPlotterDrawing::kXMin], "-10V");
    ASSERT_TRUE(test::SpinUntil([&] { return element->Plot.PenDown; }, 30000));
    EXPECT_TRUE(element->Plot.MarkerVisible());
    element->Plot.Red = 255;
    element->Plot.PenWidth = 4;
    element->Plot.X = 5;
    element->Plot.PlotStep();
    const QPoint middle(element->Plot.Size().width() * 3 / 4 - 2, element->Plot.Size().height() / 2);
    EXPECT_NE(element->Plot.Picture().pixel(middle), 0xFFFFFFFFu);
    ASSERT_TRUE(test::MakeActive(Panel()));
    test::TypeInto(Panel(), Qt::Key_R);
    EXPECT_EQ(element->Plot.Picture().pixel(middle), 0xFFFFFFFFu);
    element->Plot.X = 5;
    element->Plot.PlotStep();
    element->Plot.X = 0;
    element->Plot.PlotStep();
    StopRunByKey();
    EXPECT_NE(element->Plot.Picture().pixel(middle), 0xFFFFFFFFu);

    element->Plot.Look.UnitX = "mm";
    element->Plot.Look.GridKind = TPlotterLook::kPolar;
    element->ExportFormat = TStiftplotter::kBitmap;
    QTemporaryDir dir;
    const std::string project = Folder(dir) + "plot.tes";
    ASSERT_TRUE(form->Projects().SaveProject(project).Ok);
    ASSERT_TRUE(form->Projects().OpenProject(project).Ok);
    TBTStiftplotter* reopened = nullptr;
    for (const auto& object : Board().Objects) {
        if (auto* p = dynamic_cast<TBTStiftplotter*>(object.get())) reopened = p;
    }
    ASSERT_NE(reopened, nullptr);
    auto* loaded = dynamic_cast<TStiftplotter*>(reopened->FrontElement);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Plot.Look.UnitX, "mm");
    EXPECT_EQ(loaded->Plot.Look.GridKind, TPlotterLook::kPolar);
    EXPECT_EQ(loaded->ExportFormat, TStiftplotter::kBitmap);
}

}  // namespace
}  // namespace nemrix
