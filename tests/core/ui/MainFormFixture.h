#pragma once
// A fixture for tests of the whole main window: it starts the program's windows in a program
// folder of its own, with the board test classes registered, the window shown and active, closes
// any modal box the test does not answer (failing the test with its text), and puts back every
// program-wide service and setting the window changes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "app/AppServices.h"
#include "common/TestSupport.h"
#include "core/Bibo.h"
#include "core/BoardTestSupport.h"
#include "core/BoardRender.h"
#include "core/Globals.h"
#include "core/Netze.h"
#include "core/Props.h"
#include "core/RunServices.h"
#include "core/Startup.h"
#include "core/Translator.h"
#include "core/formats.h"
#include "core/ui/HardwareOverview.h"
#include "core/ui/Main.h"
#include "core/ui/MainWindowTestState.h"
#include "frontpanel/PanelLook.h"
#include "frontpanel/ui/Frontpl.h"
#include "hardware/framework/DRV_Port.h"
#include "hardware/framework/Io_ports.h"
#include "platform/VendorLibrary.h"
#include "uikit/KitStartup.h"

namespace nemrix::test {

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        state_.Save();
        watchdog_.setInterval(100);
        QObject::connect(&watchdog_, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                if (handler && handler(modal)) return;
                ADD_FAILURE() << "modal window: " << ModalText(modal).toStdString();
                modal->close();
            }
        });
        watchdog_.start();
    }
    void TearDown() override {
        form.reset();
        state_.Restore();
        SetHardwareRunHooks({});
        SetHardwareOverviewDialog({});
    }

    // The title and the texts of a modal window, joined by " | ".
    static QString ModalText(QWidget* modal) {
        QString text = modal->windowTitle();
        for (QLabel* label : modal->findChildren<QLabel*>()) {
            if (!label->text().isEmpty()) text += " | " + label->text();
        }
        return text;
    }

    void Start() {
        TForm1::TOptions options;
        options.ExecutablePath = program.path() + QStringLiteral("/") + QLatin1String(kProductExecutableName);
        options.ShowSplash = false;
        form = CreateMainForms(std::move(options));
        RegisterBoardTestClasses();
        form->resize(1000, 700);
        form->show();
        ASSERT_TRUE(SpinUntil([&] { return form->Shown(); }));
        form->activateWindow();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(SpinUntil([&] { return form->isActiveWindow(); }));
    }

    TPlatine& Board() { return *form->ShownBoard(); }
    TFrontplatte* Panel() { return form->findChild<TFrontplatte*>(); }
    std::string Folder(const QTemporaryDir& dir) const { return ToCp1252(dir.path()) + "/"; }

    void Key(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat = false) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
        QApplication::sendEvent(form.get(), &press);
    }
    void Release(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat = false) {
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, QString(), autoRepeat);
        QApplication::sendEvent(form.get(), &release);
    }

    // Answers the modal windows the test expects; anything else fails the test.
    std::function<bool(QWidget*)> handler;
    QTemporaryDir program;
    std::unique_ptr<TForm1> form;

private:
    QTimer watchdog_;
    TMainWindowTestState state_;
};

}  // namespace nemrix::test
