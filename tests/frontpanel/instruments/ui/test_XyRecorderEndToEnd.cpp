// The X/Y recorder in the program, offscreen: taken from the palette's stream onto the main board it
// gets its element; during a run the front panel's hotkeys add the current pair and clear the
// plot; the project and a front-panel settings file keep the ranges and units.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/files/ProjectFile.h"
#include "common/WindowKeys.h"
#include "core/ui/MainFormFixture.h"
#include "frontpanel/instruments/BT_XY_Schreiber.h"
#include "frontpanel/instruments/ui/FP_XY_Schreiber.h"
#include "frontpanel/instruments/ui/Schreiber_Graf.h"

namespace nemrix {
namespace {

class XyRecorderEndToEnd : public test::MainFormTest {};

TEST_F(XyRecorderEndToEnd, HotkeysDuringARunAndTheRangesInFiles) {
    ASSERT_NO_FATAL_FAILURE(Start());
    TBTXY* plotter = Paste<TBTXY>(1000, 1000);
    ASSERT_NE(plotter, nullptr);
    auto* element = dynamic_cast<TFPXY*>(plotter->FrontElement);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->ElementName, "XY1");
    element->Hotkeys[0]->Key = 'A';
    element->Hotkeys[0]->Action = TFPXY::kActionAdd;
    element->Hotkeys[1]->Key = 'R';
    element->Hotkeys[1]->Action = TFPXY::kActionReset;

    ASSERT_NO_FATAL_FAILURE(StartRunByKey());
    // The open inputs read 0: the pair (0, 0).
    ASSERT_TRUE(test::MakeActive(Panel()));
    test::TypeInto(Panel(), Qt::Key_A);
    ASSERT_EQ(element->CurvePoints().size(), 1u);
    EXPECT_DOUBLE_EQ(element->CurvePoints()[0].X, 0);
    test::TypeInto(Panel(), Qt::Key_R);
    EXPECT_TRUE(element->CurvePoints().empty());
    StopRunByKey();

    element->XRangeLow = 0;
    element->XRangeHigh = 250;
    element->XUnit = "Volt";
    QTemporaryDir dir;
    const std::string settings = Folder(dir) + "xy.ini";
    ASSERT_TRUE(Panel()->SaveSettingsFile(settings));
    const std::string project = Folder(dir) + "xy.tes";
    ASSERT_TRUE(form->Projects().SaveProject(project).Ok);
    ASSERT_TRUE(form->Projects().OpenProject(project).Ok);
    TBTXY* reopened = nullptr;
    for (const auto& object : Board().Objects) {
        if (auto* xy = dynamic_cast<TBTXY*>(object.get())) reopened = xy;
    }
    ASSERT_NE(reopened, nullptr);
    auto* loaded = dynamic_cast<TFPXY*>(reopened->FrontElement);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->XRangeHigh, 250.0L);
    EXPECT_EQ(loaded->XUnit, "Volt");
    EXPECT_DOUBLE_EQ(loaded->Chart->Raster->XMax, 250);

    loaded->XRangeHigh = 1;
    loaded->XUnit = "x";
    ASSERT_TRUE(Panel()->LoadSettingsFile(settings));
    EXPECT_EQ(loaded->XRangeHigh, 250.0L);
    EXPECT_EQ(loaded->Chart->XCaption->text(), "Volt");
}

}  // namespace
}  // namespace nemrix
