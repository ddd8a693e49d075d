// A board label whose text the user changes shows the change at once, on every road that changes
// it: its selection frame and its text as a repaint of the whole board draws them, a longer text
// and a shorter one (no piece of the old frame left, none of the new one missing).
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <string>
#include <vector>

#include "core/board/BT_Textlabel.h"
#include "core/ui/BoardClickFixture.h"
#include "core/ui/BoardView.h"
#include "core/ui/Dlg_Default.h"

namespace nemrix {
namespace {

using namespace test;

class LabelFrames : public BoardClickTest {
protected:
    // The label's property dialog as the user answers it: a click into its "Text" field, the text
    // selected and `text` typed, then OK. The question whether the other selected objects take the
    // properties is answered Yes.
    void AnswerWith(const QString& text) {
        answered = 0;
        handler = [this, text](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
                ++asked;
                return true;
            }
            if (modal->objectName() != QLatin1String("Default_Dlg")) return false;
            // The user types once the dialog has the keys (it is asked again at the next turn).
            if (!modal->isActiveWindow()) {
                modal->activateWindow();
                return true;
            }
            QWidget* field = nullptr;
            for (TPropRowWidget* row : modal->findChildren<TPropRowWidget*>()) {
                if (row->NameLabel != nullptr && row->NameLabel->text() == QLatin1String("Text") &&
                    !row->Controls().empty())
                    field = row->Controls().front();
            }
            EXPECT_NE(field, nullptr);
            if (field == nullptr) return false;
            QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(8, field->height() / 2));
            QWidget* focus = QApplication::focusWidget();
            EXPECT_NE(focus, nullptr);
            if (focus == nullptr) return false;
            QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(focus, text);
            QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("OKBtn")), Qt::LeftButton);
            ++answered;
            return true;
        };
    }

    TText* AddLabel(int x, int y, const char* text) {
        auto label = NewObject<TText>();
        label->X = x;
        label->Y = y;
        label->LabelText = text;
        return static_cast<TText*>(Board().AppendObject(std::move(label)));
    }

    // What the board view shows now (what waits to be drawn drawn first), and what it shows when
    // the whole board is drawn again.
    QImage Shown() { return Port()->grab().toImage(); }
    QImage Repainted() {
        form->BoardView().InvalidateAll();
        return Shown();
    }

    // A point inside the label, in the view.
    QPoint Inside(const TText& label) {
        return Board().BoardToDevice(QPoint(label.X + 15, label.Y + label.TextHeight / 2));
    }

    void Click(QPoint at, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(Port(), Qt::LeftButton, modifiers, at);
        QApplication::processEvents();
    }
    void DoubleClickAt(QPoint at) {
        QTest::mouseClick(Port(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(Port(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(Port(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }

    int answered = 0;
    int asked = 0;
};

TEST_F(LabelFrames, AChangedLabelsFrameAndTextShowAtOnceOnEveryRoad) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    const QString longer = QStringLiteral("Ein recht langer Text");
    const QString shorter = QStringLiteral("Kurz");

    struct TRoad {
        const char* what;
        // Makes the change (typing `text` into the dialog); answers the labels that changed.
        std::function<std::vector<TText*>(const QString& text)> change;
    };
    TText* kept = nullptr;  // the label the roads after the first change again
    const std::vector<TRoad> roads = {
        {"a new label placed with \"Neuer Text\"",
         [&](const QString& text) -> std::vector<TText*> {
             auto* tool = form->findChild<QToolButton*>(QStringLiteral("ToolButton15"));
             EXPECT_NE(tool, nullptr);
             if (tool == nullptr) return {};
             QTest::mouseClick(tool, Qt::LeftButton);
             AnswerWith(text);
             Click(QPoint(Port()->width() / 3, Port()->height() / 3));
             const std::vector<TText*> labels = ObjectsOf<TText>(Board());
             if (labels.empty()) return {};
             kept = labels.back();
             return {kept};
         }},
        {"a double click on the label",
         [&](const QString& text) -> std::vector<TText*> {
             AnswerWith(text);
             DoubleClickAt(Inside(*kept));
             return {kept};
         }},
        {"\"Eigenschaften\" of the label's menu",
         [&](const QString& text) -> std::vector<TText*> {
             AnswerWith(text);
             QTest::mouseClick(Port(), Qt::RightButton, {}, Inside(*kept));
             QMenu* menu = form->ComponentMenu();
             EXPECT_TRUE(SpinUntil([&] { return menu->isVisible(); }));
             QAction* action = form->Action(QStringLiteral("Eigenschaften"));
             QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
             QApplication::processEvents();
             if (menu->isVisible()) menu->close();
             return {kept};
         }},
        {"the properties taken over by another selected label",
         [&](const QString& text) -> std::vector<TText*> {
             TText* other = AddLabel(kept->X, kept->Y + 400, "Text");
             Repainted();
             Click(Inside(*kept));
             Click(Inside(*other), Qt::ShiftModifier);
             EXPECT_TRUE(kept->Selected && other->Selected);
             AnswerWith(text);
             asked = 0;
             DoubleClickAt(Inside(*kept));
             EXPECT_EQ(asked, 1);
             return {kept, other};
         }},
    };
    for (const TRoad& road : roads) {
        for (const QString& text : {longer, shorter}) {
            SCOPED_TRACE(testing::Message() << road.what << ": " << text.toStdString());
            Repainted();
            const std::vector<TText*> changed = road.change(text);
            handler = nullptr;
            EXPECT_EQ(answered, 1);
            ASSERT_FALSE(changed.empty());
            std::vector<int> widths;
            for (TText* label : changed) {
                EXPECT_EQ(label->LabelText, text.toStdString());
                EXPECT_TRUE(label->Selected);
                widths.push_back(label->TextWidth);
            }
            const QImage shown = Shown();
            const QImage whole = Repainted();
            EXPECT_TRUE(shown == whole) << "the view differs from the board drawn again";
            for (std::size_t i = 0; i < changed.size(); ++i) EXPECT_EQ(changed[i]->TextWidth, widths[i]);
        }
    }
}

}  // namespace
}  // namespace nemrix
