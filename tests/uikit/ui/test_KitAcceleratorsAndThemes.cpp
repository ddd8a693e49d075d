// Keyboard accelerators and linked actions of the kit's labels and speed buttons, and the themed
// parts drawn through the Qt style, offscreen.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include <memory>

#include "uikit/KitClass.h"
#include "uikit/KitColors.h"
#include "uikit/KitDraw.h"
#include "uikit/KitStartup.h"
#include "uikit/ui/KitCustomControl.h"
#include "uikit/ui/KitSimpleLabel.h"
#include "uikit/ui/KitSimplePanel.h"
#include "uikit/ui/KitSpeedButton.h"
#include "uikit/ui/KitSpinButton.h"
#include "uikit/ui/KitStyleTheme.h"

using namespace nemrix;

namespace {

void Pump() { QCoreApplication::processEvents(); }

// Alt plus a letter typed into the widget that has the focus, as the keyboard would.
void AltKey(QWidget* focus, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::AltModifier, QString(QChar(key).toLower()));
    QCoreApplication::sendEvent(focus, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::AltModifier, QString(QChar(key).toLower()));
    QCoreApplication::sendEvent(focus, &release);
}

QImage Render(QWidget* w) {
    QImage image(w->size(), QImage::Format_RGB32);
    image.fill(qRgb(1, 2, 3));
    w->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

int CountColor(const QImage& image, QRgb color) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) | 0xFF000000u) == (color | 0xFF000000u)) ++n;
    return n;
}

class KitAcceleratorsTest : public ::testing::Test {
protected:
    KitAcceleratorsTest() {
        KitLoadClassicColors();
        window.resize(300, 200);
        start = new QLineEdit(&window);
        start->setGeometry(0, 0, 100, 20);
        window.show();
        QApplication::setActiveWindow(&window);
        start->setFocus();
        Pump();
    }
    QWidget window;
    QLineEdit* start;
};

}  // namespace

TEST_F(KitAcceleratorsTest, AltAndTheLetterReachLabelsAndButtons) {
    auto* target = new QLineEdit(&window);
    target->setGeometry(0, 30, 100, 20);
    auto* label = new TKitSimpleLabel(&window);
    label->SetCaption(QStringLiteral("&Name"));
    label->SetFocusControl(target);
    auto* button = new TKitSpeedButton(&window);
    button->setGeometry(0, 60, 80, 22);
    button->SetCaption(QStringLiteral("Sa&ve"));
    int clicks = 0;
    button->OnClick = [&](QObject*) { ++clicks; };
    label->show();
    button->show();
    target->show();
    ASSERT_TRUE(start->hasFocus());

    // The label passes the focus on; the button clicks.
    AltKey(start, Qt::Key_N);
    EXPECT_TRUE(target->hasFocus());
    AltKey(target, Qt::Key_V);
    EXPECT_EQ(clicks, 1);

    // "&&" is a plain "&": no accelerator; a changed caption moves the accelerator.
    button->SetCaption(QStringLiteral("Fish && &Chips"));
    EXPECT_EQ(button->AccelChar(), QChar('C'));
    AltKey(target, Qt::Key_V);
    EXPECT_EQ(clicks, 1);
    AltKey(target, Qt::Key_C);
    EXPECT_EQ(clicks, 2);
    button->SetCaption(QStringLiteral("A && B"));
    EXPECT_TRUE(button->AccelChar().isNull());

    // Without ShowAccelChar, or while disabled, the label does nothing.
    start->setFocus();
    label->SetShowAccelChar(false);
    AltKey(start, Qt::Key_N);
    EXPECT_TRUE(start->hasFocus());
    label->SetShowAccelChar(true);
    label->setEnabled(false);
    AltKey(start, Qt::Key_N);
    EXPECT_TRUE(start->hasFocus());
    label->setEnabled(true);
    AltKey(start, Qt::Key_N);
    EXPECT_TRUE(target->hasFocus());
}

TEST_F(KitAcceleratorsTest, ButtonsAndLabelsFollowTheirAction) {
    auto* action = new QAction(QStringLiteral("&Run"), &window);
    action->setCheckable(true);
    int runs = 0;
    QObject::connect(action, &QAction::triggered, [&] { ++runs; });

    auto* button = new TKitSpeedButton(&window);
    button->setGeometry(0, 60, 80, 22);
    button->SetGroupIndex(1);
    button->SetAllowAllUp(true);
    button->show();
    button->SetAction(action);
    EXPECT_EQ(button->Caption(), QStringLiteral("&Run"));

    action->setText(QStringLiteral("&Stop"));
    EXPECT_EQ(button->Caption(), QStringLiteral("&Stop"));
    action->setChecked(true);
    EXPECT_TRUE(button->Pressed());
    action->setChecked(false);
    EXPECT_FALSE(button->Pressed());
    action->setEnabled(false);
    EXPECT_FALSE(button->isEnabled());
    action->setEnabled(true);
    EXPECT_TRUE(button->isEnabled());

    // A click without an OnClick of its own runs the action, also from the keyboard.
    button->Click();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(action->isChecked());
    EXPECT_TRUE(button->Pressed());
    int own = 0;
    button->OnClick = [&](QObject*) { ++own; };
    button->Click();
    EXPECT_EQ(own, 1);
    EXPECT_EQ(runs, 1);
    auto* open = new QAction(QStringLiteral("&Open"), &window);
    int opened = 0;
    QObject::connect(open, &QAction::triggered, [&] { ++opened; });
    auto* plain = new TKitSpeedButton(&window);
    plain->setGeometry(100, 60, 80, 22);
    plain->show();
    plain->SetAction(open);
    AltKey(start, Qt::Key_O);
    EXPECT_EQ(opened, 1);

    // A label takes the action's caption and enabled state only in jmCustom mode; its click runs it.
    auto* label = new TKitSimpleLabel(&window);
    label->SetCaption(QStringLiteral("own"));
    label->SetAction(action);
    EXPECT_EQ(label->Caption(), QStringLiteral("own"));
    label->SetJumpMode(TKitJumpModes::jmCustom);
    action->setText(QStringLiteral("&Go"));
    EXPECT_EQ(label->Caption(), QStringLiteral("&Go"));
    label->Click();
    EXPECT_EQ(runs, 2);

    // The link ends with the action.
    delete action;
    EXPECT_EQ(button->Action(), nullptr);
    button->OnClick = nullptr;
    button->Click();
    label->Click();
}

// The underline of the accelerator sits under its letter on the line that holds it, also after
// line ends, carriage returns, word breaks and expanded tabs; "&&" and an elided letter show none.
TEST_F(KitAcceleratorsTest, TheAcceleratorIsUnderlinedOnItsOwnLine) {
    QFont font = window.font();
    font.setPixelSize(14);
    const QFontMetrics fm(font);
    struct Case {
        QString caption;
        unsigned flags;
        int width;       // of the text rectangle; 0: wide enough
        int line;        // holding the underline; -1: none
        QString before;  // the text before the letter on its line
        QChar letter;
    } const cases[] = {
        {QStringLiteral("&Name"), DT_SINGLELINE, 0, 0, QString(), 'N'},
        {QStringLiteral("A && B"), DT_SINGLELINE, 0, -1, QString(), 'A'},
        {QStringLiteral("Fish && &Chips"), DT_SINGLELINE, 0, 0, QStringLiteral("Fish & "), 'C'},
        {QStringLiteral("Erste Zeile\n&Zweite"), 0, 0, 1, QString(), 'Z'},
        {QStringLiteral("Eins\r\nZwei &drei"), 0, 0, 1, QStringLiteral("Zwei "), 'd'},
        {QStringLiteral("Ein langer &Text"), DT_WORDBREAK, fm.horizontalAdvance(QStringLiteral("Ein langer")) + 2, 1,
         QString(), 'T'},
        {QStringLiteral("Ein &langer Text"), DT_WORDBREAK, fm.horizontalAdvance(QStringLiteral("Ein langer")) + 2, 0,
         QStringLiteral("Ein "), 'l'},
        {QStringLiteral("a\t&b"), DT_SINGLELINE | DT_EXPANDTABS, 0, 0, QStringLiteral("a        "), 'b'},
        {QStringLiteral("Ein sehr langer Text &x"), DT_SINGLELINE | DT_END_ELLIPSIS,
         fm.horizontalAdvance(QStringLiteral("Ein sehr")), -1, QString(), 'x'},
    };
    for (const Case& c : cases) {
        const int width = c.width > 0 ? c.width : 300;
        const auto draw = [&](unsigned extra) {
            QImage image(320, 4 * fm.height(), QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setFont(font);
            TRect r = Rect(0, 0, width, image.height());
            KitDrawText(p, c.caption, r, c.flags | extra, KitRgbToColor(qRgb(0, 0, 0)));
            return image;
        };
        const QImage shown = draw(0), hidden = draw(DT_HIDEPREFIX);
        QRect diff;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) != hidden.pixel(x, y)) diff |= QRect(x, y, 1, 1);
        if (c.line < 0) {
            EXPECT_TRUE(diff.isNull()) << c.caption.toStdString();
            continue;
        }
        const int row = c.line * fm.height() + fm.ascent() + 1;
        const int left = fm.horizontalAdvance(c.before);
        ASSERT_FALSE(diff.isNull()) << c.caption.toStdString();
        EXPECT_EQ(diff.top(), row) << c.caption.toStdString();
        EXPECT_EQ(diff.bottom(), row) << c.caption.toStdString();
        EXPECT_GE(diff.left(), left) << c.caption.toStdString();
        EXPECT_LE(diff.right(), left + fm.horizontalAdvance(c.letter) - 1) << c.caption.toStdString();
    }
}

// ---- themed parts through the style

namespace {

// Fills every panel, frame and arrow the kit asks for with a colour of its own.
class MarkingStyle : public QProxyStyle {
public:
    MarkingStyle() : QProxyStyle(QStringLiteral("fusion")) {}
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* p,
                       const QWidget* widget) const override {
        QRgb mark = 0;
        if (element == PE_PanelButtonTool || element == PE_PanelButtonCommand) {
            lastPanel = element;
            lastPanelState = option->state;
        }
        switch (element) {
            case PE_PanelButtonTool: mark = qRgb(250, 0, 250); break;
            case PE_PanelButtonCommand: mark = qRgb(0, 250, 250); break;
            case PE_FrameLineEdit: mark = qRgb(250, 250, 0); break;
            case PE_Frame: mark = qRgb(250, 128, 0); break;
            case PE_IndicatorArrowDown: mark = qRgb(0, 128, 250); break;
            default: QProxyStyle::drawPrimitive(element, option, p, widget); return;
        }
        p->fillRect(option->rect.adjusted(0, 0, 0, -option->rect.height() / 2), QColor(mark));
        if (option->state & State_Sunken) p->fillRect(option->rect.adjusted(0, option->rect.height() / 2, 0, 0), Qt::black);
    }
    // The button panel asked for last, and its state.
    mutable PrimitiveElement lastPanel = PE_CustomBase;
    mutable State lastPanelState = State_None;
};

}  // namespace

// A themed speed button of a push-button style, without caption or glyph, is exactly the push button
// the desktop's style draws in the same state: up, pressed and disabled (a disabled one shows the
// style's disabled face, not an empty box).
TEST_F(KitAcceleratorsTest, ThemedPushStylesAreTheStylesPushButtons) {
    RegisterKitUnits();
    KitScope kit;
    KitApplication()->SetThemesQuery([] { return true; });
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("fusion")));
    ASSERT_NE(fusion, nullptr);
    struct Case {
        TKitUserButtonStyle style;
        TKitButtonFaceState state;
    } const cases[] = {
        {TKitUserButtonStyle::ubsWin40, bfsUp},         {TKitUserButtonStyle::ubsWin40, bfsPushed},
        {TKitUserButtonStyle::ubsWin40, bfsDisabled},   {TKitUserButtonStyle::ubsWin31, bfsDisabled},
        {TKitUserButtonStyle::ubsIntegrated, bfsUp},    {TKitUserButtonStyle::ubsWin40Ext, bfsDisabled},
    };
    ScopedKitStyleTheme theme(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.style) << " " << int(c.state));
        auto button = std::make_unique<TKitSpeedButton>(&window);
        button->setGeometry(10, 60, 60, 24);
        button->setStyle(fusion.get());
        button->SetButtonStyle(c.style);
        button->SetCtlXP(true);
        button->show();
        if (c.state == bfsDisabled) button->setEnabled(false);
        button->SetButtonState(c.state, true);
        const QImage shown = Render(button.get());

        QImage expected(button->size(), QImage::Format_RGB32);
        expected.fill(qRgb(1, 2, 3));
        QStyleOptionButton option;
        option.initFrom(button.get());
        option.rect = button->rect();
        option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
        option.state |= c.state == bfsPushed ? QStyle::State_Sunken : QStyle::State_Raised;
        QPainter p(&expected);
        fusion->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &p, button.get());
        p.end();
        EXPECT_EQ(shown, expected);
        QImage blank(button->size(), QImage::Format_RGB32);
        blank.fill(qRgb(1, 2, 3));
        EXPECT_NE(shown, blank);
    }
    KitApplication()->SetThemesQuery(nullptr);
}

TEST_F(KitAcceleratorsTest, ThemedPartsDrawThroughTheStyleClassicOnesStayAsTheyWere) {
    RegisterKitUnits();
    KitScope kit;
    KitApplication()->SetThemesQuery([] { return true; });
    MarkingStyle marking;
    const QRgb toolMark = qRgb(250, 0, 250), commandMark = qRgb(0, 250, 250), arrowMark = qRgb(0, 128, 250);

    // A themed speed button of a push-button style is the style's push button, one of a tool style
    // the style's tool button; disabled, either shows the style's disabled face.
    using S = TKitUserButtonStyle;
    struct Case {
        TKitUserButtonStyle style;
        TKitButtonFaceState state;
        bool split;
        QRgb mark;  // of the face drawn themed
    } const cases[] = {
        {S::ubsWin40, bfsUp, false, commandMark},        {S::ubsWin40, bfsPushed, false, commandMark},
        {S::ubsFlat, bfsHot, false, toolMark},           {S::ubsFlat, bfsDown, false, toolMark},
        {S::ubsClassic, bfsUp, true, commandMark},       {S::ubsWin31, bfsUp, false, commandMark},
        {S::ubsIntegrated, bfsPushed, false, commandMark}, {S::ubsWin40Ext, bfsUp, false, commandMark},
        {S::ubsWin40, bfsDisabled, false, commandMark},  {S::ubsWin31, bfsDisabled, false, commandMark},
        {S::ubsClassic, bfsDisabled, false, commandMark}, {S::ubsIntegrated, bfsDisabled, false, commandMark},
        {S::ubsWin40Ext, bfsDisabled, false, commandMark}, {S::ubsExplorer, bfsUp, false, toolMark},
        {S::ubsNavigator, bfsDisabled, false, toolMark}, {S::ubsOffice, bfsHot, false, toolMark},
    };
    QMenu menu;
    for (const Case& c : cases) {
        auto button = std::make_unique<TKitSpeedButton>(&window);
        button->setGeometry(10, 10, 60, 24);
        button->setStyle(&marking);
        button->SetButtonStyle(c.style);
        button->SetColor(clBtnFace);
        if (c.split) {
            button->SetDropDownMenu(&menu);
            button->SetDropDownCombo(true);
        }
        if (c.state == bfsDown) {
            button->SetGroupIndex(1);
            button->SetPressed(true);
        }
        button->show();
        if (c.state == bfsDisabled) button->setEnabled(false);
        button->SetButtonState(c.state, true);

        // Classic: the same pixels whether the style theme is on or off, and no style part.
        button->SetCtlXP(false);
        SetKitStyleTheme(false);
        const QImage classicBefore = Render(button.get());
        SetKitStyleTheme(true);
        const QImage classic = Render(button.get());
        EXPECT_EQ(classic, classicBefore) << int(c.style) << " " << int(c.state);
        EXPECT_EQ(CountColor(classic, c.mark), 0);

        // Themed without the style theme: the kit's own look; with it: the style's face.
        button->SetCtlXP(true);
        SetKitStyleTheme(false);
        const QImage ownThemed = Render(button.get());
        EXPECT_EQ(CountColor(ownThemed, c.mark), 0);
        SetKitStyleTheme(true);
        marking.lastPanel = QStyle::PE_CustomBase;
        const QImage themed = Render(button.get());
        EXPECT_GT(CountColor(themed, c.mark), 0) << int(c.style) << " " << int(c.state);
        EXPECT_EQ(marking.lastPanel, c.mark == commandMark ? QStyle::PE_PanelButtonCommand : QStyle::PE_PanelButtonTool)
            << int(c.style) << " " << int(c.state);
        EXPECT_EQ(bool(marking.lastPanelState & QStyle::State_Enabled), c.state != bfsDisabled)
            << int(c.style) << " " << int(c.state);
        EXPECT_NE(themed, classic);
        const bool pressedShown = c.state == bfsPushed || c.state == bfsDown;
        EXPECT_EQ(themed.pixel(30, 20) == qRgb(0, 0, 0), pressedShown) << int(c.style) << " " << int(c.state);
        if (c.split) {
            EXPECT_GT(CountColor(themed, arrowMark), 0);
        }
        SetKitStyleTheme(false);
    }

    // Frames: a bevel panel's window frame and a custom control's active border.
    auto* panel = new TKitSimplePanel(&window);
    panel->setStyle(&marking);
    panel->resize(60, 40);
    panel->Bevel()->SetMode(TKitBevelMode::bmWindows);
    panel->show();
    panel->SetCtlXP(false);
    const QImage classicPanel = Render(panel);
    SetKitStyleTheme(true);
    EXPECT_EQ(Render(panel), classicPanel);
    panel->SetCtlXP(true);
    EXPECT_GT(CountColor(Render(panel), qRgb(250, 128, 0)), 0);
    SetKitStyleTheme(false);
    EXPECT_EQ(CountColor(Render(panel), qRgb(250, 128, 0)), 0);

    // The spin button of spin edits and scroll bars: the style's halves and arrows when themed.
    auto* spin = new TKitSpinButton(&window);
    spin->setStyle(&marking);
    spin->SetParts(true, true);
    spin->setGeometry(100, 100, 16, 20);
    spin->show();
    spin->SetCtlXP(false);
    const QImage classicSpin = Render(spin);
    SetKitStyleTheme(true);
    EXPECT_EQ(Render(spin), classicSpin);
    EXPECT_FALSE(spin->DrawnByStyle());
    spin->SetCtlXP(true);
    EXPECT_TRUE(spin->DrawnByStyle());
    EXPECT_EQ(spin->PartRegion(TKitSpinButton::spUp), QRegion(0, 0, 16, 10));
    const QImage styledSpin = Render(spin);
    EXPECT_GT(CountColor(styledSpin, commandMark), 0);
    EXPECT_NE(styledSpin, classicSpin);
    spin->SetCtlXP(false);
    SetKitStyleTheme(false);
    EXPECT_EQ(Render(spin), classicSpin);
    KitApplication()->SetThemesQuery(nullptr);
}
