#pragma once
// Fixture for the tests that drive the display refresh themselves: the element and display
// classes registered, the automatic refresh off for the test and everything waiting refreshed
// before and after.
#include <gtest/gtest.h>

#include <QApplication>

#include "frontpanel/elements/RegisterDisplays.h"
#include "frontpanel/elements/RegisterElements.h"
#include "frontpanel/elements/ui/DisplayElements.h"
#include "frontpanel/elements/ui/RegisterElementClasses.h"
#include "frontpanel/ui/FP_Element.h"

namespace nemrix::elemtest {

class ManualRefreshTest : public ::testing::Test {
public:
    void SetUp() override {
        RegisterElementComponents();
        RegisterDisplayComponents();
        RegisterElementClasses();
        RegisterDisplayElements();
        automatic_ = TFP_Element::AutomaticRefresh();
        TFP_Element::SetAutomaticRefresh(false);
        Settle();
    }
    void TearDown() override {
        Settle();
        TFP_Element::SetAutomaticRefresh(automatic_);
    }
    // Refreshes the marked elements and lets the panels paint; a panel shown a moment ago may
    // take a second pass of the event loop for its first paint.
    static void Settle() {
        TFP_Element::RefreshChangedElements();
        QApplication::processEvents();
        QApplication::processEvents();
    }

private:
    bool automatic_ = true;
};

}  // namespace nemrix::elemtest
