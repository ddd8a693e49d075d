// Elements pasted from the palette keep their look when the run started with F9 stops with Esc:
// the panel editor shows them as the run left them (an LED display's lit cells, a hexadecimal
// input's arrow buttons, a Y(t) recorder's tool buttons and its "Timebase" label), not switched
// off.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <string>
#include <vector>

#include "core/ui/MainFormFixture.h"
#include "frontpanel/elements/BT_HEX_Eingabe.h"
#include "frontpanel/elements/BT_NumDisplay.h"
#include "frontpanel/instruments/Bt_graf.h"
#include "frontpanel/ui/FP_Designer.h"
#include "frontpanel/ui/FP_Element.h"
#include "frontpanel/ui/Frontpl.h"
#include "frontpanel/ui/PanelWindowFixture.h"

namespace nemrix {
namespace {

using test::SpinUntil;

class EditedLookInARun : public test::MainFormTest {};

TEST_F(EditedLookInARun, ThePanelEditorShowsTheElementsAsTheRunLeftThem) {
    ASSERT_NO_FATAL_FAILURE(Start());
    struct TCase {
        const char* name;
        TIOBauteil* component;
    };
    const std::vector<TCase> cases = {
        {"LED display", Paste<TBTLEDDisplay>(600, 600)},
        {"hexadecimal input", Paste<TBTHexInput>(1200, 600)},
        {"Y(t) recorder", Paste<TBTGraf>(600, 1400)},
    };
    TFrontplatte* panel = Panel();
    ASSERT_NE(panel, nullptr);
    for (const TCase& c : cases) {
        ASSERT_NE(c.component, nullptr) << c.name;
        ASSERT_NE(c.component->FrontElement, nullptr) << c.name;
    }
    const auto pictures = [&] {
        TFP_Element::RefreshChangedElements();
        std::vector<QImage> shown;
        for (const TCase& c : cases) shown.push_back(test::ElementPicture(*c.component->FrontElement));
        return shown;
    };
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first run" : "second run");
        ASSERT_NO_FATAL_FAILURE(StartRunByKey());
        ASSERT_TRUE(SpinUntil([&] { return !panel->RootPage()->isEditing(); }, 30000));
        const std::vector<QImage> running = pictures();
        ASSERT_NO_FATAL_FAILURE(StopRunByKey());
        ASSERT_TRUE(SpinUntil([&] { return panel->RootPage()->isEditing(); }, 30000));
        const std::vector<QImage> edited = pictures();
        for (std::size_t i = 0; i < cases.size(); ++i) {
            EXPECT_EQ(test::DifferentPixels(running[i], edited[i]), 0) << cases[i].name;
        }
    }
}

}  // namespace
}  // namespace nemrix
