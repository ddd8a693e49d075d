// Test entry point: a QApplication on the offscreen platform, then every GoogleTest case.
#include <gtest/gtest.h>
#include <QApplication>
#include <clocale>
#include <QDir>
#include <QFile>
#include <QNetworkProxyFactory>
#include <cstdlib>
#include <unistd.h>

#include "platform/Fonts.h"
#include "uikit/ui/KitWheelFocus.h"
#include "uikit/ui/KitDialogKeys.h"
#include "uikit/ui/KitFocusRules.h"

int main(int argc, char** argv) {
    // Test discovery and plain runs start the binary without ctest's environment.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        QByteArray dir = QDir::tempPath().toLocal8Bit() + "/nemrix-xdg-" + QByteArray::number(getuid());
        QDir().mkpath(QString::fromLocal8Bit(dir));
        QFile::setPermissions(QString::fromLocal8Bit(dir), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir);
    }
    // The project's own font configuration unless a run chose another (test.sh, CI's second pass).
    if (!qEnvironmentVariableIsSet("FONTCONFIG_FILE")) qputenv("FONTCONFIG_FILE", NEMRIX_TEST_FONTCONFIG);
#ifdef NEMRIX_TEST_WEB_VIEW
    // The web view's test binary: Qt WebEngine shares its graphics contexts with the application's,
    // and Chromium refuses to start as root with its sandbox on.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // Qt takes the user's locale for the C library on start-up; number texts in files, formulas and
    // device frames are always written and read with a point, so the C library keeps the C numbers.
    std::setlocale(LC_NUMERIC, "C");
    nemrix::platform::InstallFontSubstitutions();
    nemrix::platform::InstallDialogFont();
    // Drop-down lists, spins and sliders take the wheel only with the focus, as in the program.
    nemrix::InstallKitWheelFocus();
    // Return in dialogs as the program has it.
    nemrix::InstallKitDialogKeys();
    // A dialog's first field and the grids take the focus and Tab as the program's kit has them.
    nemrix::InstallKitFocusRules();
    // Tests talk to peers on this machine only and do not depend on its proxy settings: the
    // system's proxy configuration is not asked (which would also start Qt's proxy-lookup thread).
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    const int failed = RUN_ALL_TESTS();
    // A run whose every case was skipped (what it needs is not on this machine) tells ctest so.
    const auto* run = ::testing::UnitTest::GetInstance();
    if (failed == 0 && run->test_to_run_count() > 0 && run->skipped_test_count() == run->test_to_run_count())
        return NEMRIX_TEST_SKIPPED_CODE;
    return failed;
}
