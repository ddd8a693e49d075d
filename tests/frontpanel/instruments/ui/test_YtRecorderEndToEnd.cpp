// The Y(t) recorder in the program, offscreen: pasted from the palette's stream onto the main
// board it gets its element on the front panel, coupled so that the element's record and stop
// buttons run the component during a run, and the run's end stops the recording.
#include <gtest/gtest.h>

#include "core/ui/MainFormFixture.h"
#include "frontpanel/instruments/Bt_graf.h"
#include "frontpanel/instruments/ui/FP_Yt_Schreiber.h"

namespace nemrix {
namespace {

class YtRecorderEndToEnd : public test::MainFormTest {};

TEST_F(YtRecorderEndToEnd, ButtonsRunTheComponentDuringARun) {
    ASSERT_NO_FATAL_FAILURE(Start());
    TBTGraf* recorder = Paste<TBTGraf>(1000, 1000);
    ASSERT_NE(recorder, nullptr);
    auto* element = dynamic_cast<TFPGraf*>(recorder->FrontElement);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->ElementName, "YT1");

    ASSERT_NO_FATAL_FAILURE(StartRunByKey());
    element->Controls->SB_Start->click();
    EXPECT_TRUE(recorder->Recording);
    EXPECT_TRUE(element->HiTimer().Enabled());
    EXPECT_EQ(element->Controls->StatusLabel->text(), "REC");
    StopRunByKey();
    EXPECT_FALSE(recorder->Recording);
    EXPECT_FALSE(element->HiTimer().Enabled());
}

}  // namespace
}  // namespace nemrix
