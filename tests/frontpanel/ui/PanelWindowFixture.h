#pragma once
// A front-panel window of its own, shown and active, with every element kind registered and the
// property dialogs installed, for tests that place elements and use them through the window.

#include <gtest/gtest.h>
#include <QApplication>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "common/TestSupport.h"
#include "core/model/Props.h"
#include "core/ui/Dlg_Default.h"
#include "frontpanel/elements/ui/DisplayElements.h"
#include "frontpanel/elements/ui/RegisterElementClasses.h"
#include "frontpanel/instruments/ui/RegisterInstrumentElements.h"
#include "frontpanel/ui/FP_Designer.h"
#include "frontpanel/ui/Frontpl.h"

namespace nemrix::test {

class PanelWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterDisplayElements();
        RegisterElementClasses();
        RegisterInstrumentElements();
        saved_ = FrontPanelState();
        savedServices_ = PropServices();
        savedPresenter_ = PropDialogPresenter();
        InstallPropertyDialogs();
        FrontPanelState().ShowMessage = [](const std::string&, const std::string&) {};
        window = std::make_unique<TFrontplatte>();
        window->ProjectFileName = [this] { return folder.path().toStdString() + "/Projekt.tsp"; };
        window->SetRootPage(&root);
        window->resize(700, 500);
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(SpinUntil([&] { return window->isActiveWindow(); }, 30000));
    }
    void TearDown() override {
        window.reset();
        SetPropDialogPresenter(savedPresenter_);
        PropServices() = savedServices_;
        FrontPanelState() = saved_;
        FrontPanelState().HiddenPanel = nullptr;
    }

    QTemporaryDir folder;
    TDesign root;
    std::unique_ptr<TFrontplatte> window;

private:
    TFrontPanelState saved_;
    TPropServices savedServices_;
    TPropDialogPresenter* savedPresenter_ = nullptr;
};

}  // namespace nemrix::test
