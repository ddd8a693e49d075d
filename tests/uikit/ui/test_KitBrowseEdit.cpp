// The folder edit: a kit edit with its browse button at the right end; the button's dialog puts
// the chosen folder into the text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <string>
#include <vector>

#include "uikit/KitColors.h"
#include "uikit/ui/KitBrowseEdit.h"
#include "uikit/ui/KitSBtn.h"

using namespace nemrix;

namespace {

void Click(QWidget* w) {
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(4, 4), QPointF(w->mapToGlobal(QPoint(4, 4))), Qt::LeftButton, held,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
}

class KitBrowseEditTest : public ::testing::Test {
protected:
    KitBrowseEditTest() {
        KitLoadClassicColors();
        window.resize(300, 100);
        edit = new TKitBrowseEdit(&window);
        edit->setGeometry(10, 10, 200, 21);
        window.show();
        edit->OnChange = [this](QObject* sender) {
            EXPECT_EQ(sender, edit);
            log.push_back("change");
        };
        edit->OnDlgChange = [this](QObject*) { log.push_back("dialog"); };
        edit->OnBrowse = [this](QObject* sender) {
            EXPECT_EQ(sender, edit);
            log.push_back("browse");
        };
        edit->ChooseFolder = [this](QWidget*, const QString&, const QString& start) {
            starts.push_back(start);
            return answer;
        };
    }

    QWidget window;
    TKitBrowseEdit* edit = nullptr;
    QString answer;
    std::vector<QString> starts;
    std::vector<std::string> log;
};

TEST_F(KitBrowseEditTest, TheButtonSitsAtTheRightEndOfTheEdit) {
    ASSERT_EQ(edit->CustomButtons()->Count(), 1);
    TKitSpeedButton* button = edit->BrowseButton();
    EXPECT_EQ(button, edit->CustomButtons()->Item(0)->Button());
    EXPECT_EQ(button->width(), 18);
    EXPECT_EQ(button->geometry().left(), edit->TextArea().Right + 1);
    EXPECT_FALSE(edit->CustomButtons()->Item(0)->CtlXP());
}

TEST_F(KitBrowseEditTest, AChosenFolderBecomesTheTextWithItsSlash) {
    struct Case {
        bool startWithLast;
        QString before, answer;
        QString start, after;
        std::vector<std::string> events;
    };
    const std::vector<Case> cases = {
        {false, "/old/", "/data/macros", "", "/data/macros/", {"change", "dialog", "browse"}},
        {false, "/old/", "/data/macros/", "", "/data/macros/", {"change", "dialog", "browse"}},
        {true, "/old/", "/data/", "/old/", "/data/", {"change", "dialog", "browse"}},
        {true, "", "/data/", "", "/data/", {"change", "dialog", "browse"}},
        // Cancelled: the text stays, only the browse event comes.
        {true, "/old/", "", "/old/", "/old/", {"browse"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.toStdString() + (c.startWithLast ? " from the last" : ""));
        edit->StartWithLast = c.startWithLast;
        edit->SetText(c.before);
        answer = c.answer;
        starts.clear();
        log.clear();
        Click(edit->BrowseButton());
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0], c.start);
        EXPECT_EQ(edit->GetText(), c.after);
        EXPECT_EQ(log, c.events);
    }
}

TEST_F(KitBrowseEditTest, TypingIntoTheEditChangesThePath) {
    edit->SetText(QStringLiteral("/data"));
    edit->setFocus();
    edit->SetCaretPos(6);
    log.clear();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Slash, Qt::NoModifier, QStringLiteral("/"));
    QCoreApplication::sendEvent(edit, &press);
    EXPECT_EQ(edit->GetText(), QStringLiteral("/data/"));
    EXPECT_EQ(log, (std::vector<std::string>{"change"}));
}

}  // namespace
