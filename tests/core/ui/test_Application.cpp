// The program's application object: an exception that leaves the slot of a clicked button is
// shown in the program's error report (a box with its text, and the standard error stream) and
// the program goes on. In a child process, which makes the program's application object in place
// of the tests' one.
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

#include "app/AppServices.h"
#include "app/Application.h"

namespace nemrix {
namespace {

// The child's whole course: the program's application object in place of the tests' one, a window
// with a button whose slot throws and one that counts; 0 when the box showed the error's text and
// the clicks before and after it acted.
[[noreturn]] void ClickASlotThatThrows() {
    ::alarm(60);
    QCoreApplication::instance()->~QCoreApplication();
    static int argc = 1;
    static char name[] = "nemrix";
    static char* argv[] = {name, nullptr};
    new TApplication(argc, argv);
    InstallMessageHandlers();

    QWidget window;
    auto* failing = new QPushButton(QStringLiteral("Fail"), &window);
    auto* counting = new QPushButton(QStringLiteral("Count"), &window);
    auto* layout = new QHBoxLayout(&window);
    layout->addWidget(failing);
    layout->addWidget(counting);
    int counted = 0;
    QObject::connect(failing, &QPushButton::clicked,
                     [] { throw std::runtime_error("Host konnte nicht gefunden werden: no-such-host.invalid"); });
    QObject::connect(counting, &QPushButton::clicked, [&counted] { ++counted; });
    window.show();
    if (!QTest::qWaitForWindowExposed(&window, 30000)) std::_Exit(2);

    // The box of the report, answered as the user does.
    QString shown;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&shown] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    answer.start();

    QTest::mouseClick(counting, Qt::LeftButton);  // the harness acts
    QTest::mouseClick(failing, Qt::LeftButton);   // the slot throws: the box shows
    if (shown != QStringLiteral("Host konnte nicht gefunden werden: no-such-host.invalid")) std::_Exit(3);
    QTest::mouseClick(counting, Qt::LeftButton);  // and the program goes on
    std::_Exit(counted == 2 ? 0 : 4);
}

TEST(Application, AnExceptionFromAClickedSlotIsReportedAndTheProgramGoesOn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ClickASlotThatThrows(), ::testing::ExitedWithCode(0),
                "Host konnte nicht gefunden werden: no-such-host.invalid");
}

}  // namespace
}  // namespace nemrix
