// The wheel over the kit's drop-down lists and spin edits and over Qt's drop-downs, spin boxes and
// sliders in a scrolled form: without the focus it changes nothing and scrolls the form; with the
// focus it steps the control and the form stays.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTimeEdit>
#include <functional>
#include <memory>

#include "common/TestSupport.h"
#include "common/WheelAt.h"
#include "common/WindowKeys.h"
#include "uikit/KitBitmapList.h"
#include "uikit/ui/KitComboBox.h"
#include "uikit/ui/KitFontComboBox.h"
#include "uikit/ui/KitImageComboBox.h"
#include "uikit/ui/KitSpinEdit.h"
#include "uikit/ui/KitWheelFocus.h"
#include "uikit/ui/KitFontFixture.h"

using namespace nemrix;

namespace {

QStringList Three() { return {QStringLiteral("eins"), QStringLiteral("zwei"), QStringLiteral("drei")}; }

struct TControl {
    const char* name;
    // Makes the control (in its first state) on the form.
    std::function<QWidget*(QWidget* form)> make;
    // What it shows.
    std::function<QString(QWidget*)> value;
    // The notch that steps it from its first state.
    int delta;
};

QString ComboValue(QWidget* w) {
    auto* combo = static_cast<QComboBox*>(w);
    return QString::number(combo->currentIndex()) + QLatin1Char(' ') + combo->currentText();
}

}  // namespace

TEST(KitWheelFocus, DropDownsSpinsAndSlidersTakeTheWheelOnlyWithTheFocus) {
    test::TKitFontFixture fonts;
    TKitBitmapList images;
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::red);
    for (int i = 0; i < 3; ++i) images.Add(picture);

    const TControl controls[] = {
        {"TKitComboBox",
         [](QWidget* form) {
             auto* c = new TKitComboBox(form);
             c->SetItems(Three());
             c->SetItemIndex(0);
             return c;
         },
         ComboValue, -120},
        {"TKitImageComboBox",
         [&](QWidget* form) {
             auto* c = new TKitImageComboBox(form);
             c->SetImageList(&images);
             c->SetItems(Three());
             c->SetItemIndex(0);
             return c;
         },
         ComboValue, -120},
        {"TKitFontComboBox",
         [](QWidget* form) {
             auto* c = new TKitFontComboBox(form);
             c->RefreshFonts();
             c->setCurrentIndex(0);
             return c;
         },
         ComboValue, -120},
        {"TKitFontSizeComboBox",
         [](QWidget* form) {
             // The sizes of the font its font combo names.
             auto* names = new TKitFontComboBox(form);
             names->setGeometry(170, 10, 100, 22);
             names->RefreshFonts();
             names->SetFontName(QStringLiteral("Liberation Sans"));
             auto* c = new TKitFontSizeComboBox(form);
             c->SetFontCombo(names);
             c->RefreshSizes();
             c->setCurrentIndex(0);
             return c;
         },
         ComboValue, -120},
        {"TKitSpinEdit",
         [](QWidget* form) {
             auto* s = new TKitSpinEdit(form);
             s->SetIntProp(TKitCustomSpinEdit::ipMinValue, 0);
             s->SetIntProp(TKitCustomSpinEdit::ipMaxValue, 10);
             return s;
         },
         [](QWidget* w) { return static_cast<TKitSpinEdit*>(w)->GetText(); }, 120},
        {"QComboBox",
         [](QWidget* form) {
             auto* c = new QComboBox(form);
             c->addItems(Three());
             return c;
         },
         ComboValue, -120},
        {"QComboBox editable",
         [](QWidget* form) {
             auto* c = new QComboBox(form);
             c->setEditable(true);
             c->addItems(Three());
             return c;
         },
         ComboValue, -120},
        {"QSpinBox", [](QWidget* form) { return new QSpinBox(form); },
         [](QWidget* w) { return static_cast<QSpinBox*>(w)->text(); }, 120},
        {"QDoubleSpinBox", [](QWidget* form) { return new QDoubleSpinBox(form); },
         [](QWidget* w) { return static_cast<QDoubleSpinBox*>(w)->text(); }, 120},
        {"QTimeEdit", [](QWidget* form) { return new QTimeEdit(QTime(1, 0), form); },
         [](QWidget* w) { return static_cast<QTimeEdit*>(w)->time().toString(); }, 120},
        {"QSlider",
         [](QWidget* form) {
             auto* s = new QSlider(Qt::Horizontal, form);
             s->setRange(0, 10);
             return s;
         },
         [](QWidget* w) { return QString::number(static_cast<QSlider*>(w)->value()); }, 120},
    };

    for (const TControl& c : controls) {
        SCOPED_TRACE(c.name);
        // A form taller than its window: a field above the control, the control in the middle.
        QScrollArea window;
        window.resize(300, 200);
        auto* form = new QWidget;
        form->resize(280, 1200);
        auto* field = new QLineEdit(form);
        field->setGeometry(10, 560, 120, 22);
        QWidget* control = c.make(form);
        control->setGeometry(10, 590, 150, 22);
        window.setWidget(form);
        window.show();
        ASSERT_TRUE(test::MakeActive(&window));
        QScrollBar* bar = window.verticalScrollBar();
        window.ensureWidgetVisible(control, 0, 80);
        const int top = bar->value();
        ASSERT_GT(top, bar->minimum());
        ASSERT_LT(top, bar->maximum());
        const QString first = c.value(control);

        // Not focused: the form scrolls down and up, the control stays as it is and unfocused.
        field->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(test::SpinUntil([&] { return field->hasFocus(); }));
        ASSERT_TRUE(test::WheelOver(control, -120));
        EXPECT_EQ(c.value(control), first);
        EXPECT_GT(bar->value(), top);
        ASSERT_TRUE(test::WheelOver(control, 120));
        EXPECT_EQ(c.value(control), first);
        EXPECT_EQ(bar->value(), top);
        EXPECT_TRUE(field->hasFocus());
        EXPECT_TRUE(KitStepsByWheel(*control));

        // Focused: it steps, and the form stays.
        control->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(test::SpinUntil([&] { return control->hasFocus(); }));
        ASSERT_TRUE(test::WheelOver(control, c.delta));
        EXPECT_NE(c.value(control), first);
        EXPECT_EQ(bar->value(), top);
    }
}
