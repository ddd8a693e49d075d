#pragma once
// A front-panel window of its own, shown and active, with every element kind registered and the
// property dialogs installed, for tests that place elements and use them through the window.

#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "core/model/ClassRegistry.h"
#include "core/model/Props.h"
#include "core/ui/Dlg_Default.h"
#include "frontpanel/elements/ui/DisplayElements.h"
#include "frontpanel/elements/ui/RegisterElementClasses.h"
#include "frontpanel/instruments/ui/RegisterInstrumentElements.h"
#include "frontpanel/ui/FP_Designer.h"
#include "frontpanel/ui/Frontpl.h"

namespace nemrix::test {

// Every element kind the program registers (the pages aside).
inline std::vector<std::string> RegisteredElementKinds() {
    std::vector<std::string> kinds;
    for (const TClassInfo* cls : ClassRegistry().Classes()) {
        if (cls->CanCreate() && cls->InheritsFrom(TFP_Element::ClassInfo()) && !cls->InheritsFrom(TDesign::ClassInfo())) {
            kinds.push_back(cls->Name());
        }
    }
    return kinds;
}

// The element's picture as it shows now, its widgets included.
inline QImage ElementPicture(TFP_Element& element) {
    QApplication::processEvents();
    return element.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The number of pixels in which two pictures differ (all of them for pictures of different sizes),
// the pixels `skipped` leaves out aside.
inline int DifferentPixels(const QImage& a, const QImage& b, const std::function<bool(int, int)>& skipped = {}) {
    if (a.size() != b.size()) return std::max(a.width() * a.height(), b.width() * b.height());
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (skipped && skipped(x, y)) continue;
            count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        }
    }
    return count;
}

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
