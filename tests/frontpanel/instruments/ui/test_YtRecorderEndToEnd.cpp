// The Y(t) recorder in the program, offscreen: pasted from the palette's stream onto the main
// board it gets its element on the front panel, coupled so that the element's record and stop
// buttons run the component during a run, and the run's end stops the recording.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QShortcut>
#include <QTemporaryDir>

#include "app/AppServices.h"
#include "common/TestSupport.h"
#include "core/ObjectStream.h"
#include "core/RunControl.h"
#include "core/Schaltung.h"
#include "core/formats.h"
#include "core/ui/Main.h"
#include "frontpanel/instruments/Bt_graf.h"
#include "frontpanel/instruments/ui/FP_Yt_Schreiber.h"
#include "frontpanel/ui/TestElements.h"

namespace nemrix {
namespace {

using test::SpinUntil;

TEST(YtRecorderEndToEnd, ButtonsRunTheComponentDuringARun) {
    QTemporaryDir program;
    const std::string savedProgram = ProgramFolder;
    TForm1::TOptions options;
    options.ExecutablePath = program.path() + QStringLiteral("/nemrix");
    options.ShowSplash = false;
    {
        auto form = CreateMainForms(std::move(options));
        form->resize(900, 600);
        form->show();
        ASSERT_TRUE(SpinUntil([&] { return form->Shown(); }));
        TBTGraf* recorder = fptest::PasteNew<TBTGraf>(form->MainBoard(), QPoint(1000, 1000));
        ASSERT_NE(recorder, nullptr);
        auto* element = dynamic_cast<TFPGraf*>(recorder->FrontElement);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->ElementName, "YT1");

        auto* f9 = form->findChild<QShortcut*>(QStringLiteral("F9"));
        auto* esc = form->findChild<QShortcut*>(QStringLiteral("Esc"));
        ASSERT_TRUE(f9 && esc);
        Q_EMIT f9->activated();
        ASSERT_TRUE(SpinUntil([&] { return form->Run().Running(); }));
        element->Controls->SB_Start->click();
        EXPECT_TRUE(recorder->Recording);
        EXPECT_TRUE(element->HiTimer().Enabled());
        EXPECT_EQ(element->Controls->StatusLabel->text(), "REC");
        Q_EMIT esc->activated();
        EXPECT_FALSE(recorder->Recording);
        EXPECT_FALSE(element->HiTimer().Enabled());
    }
    ProgramFolder = savedProgram;
}

}  // namespace
}  // namespace nemrix
