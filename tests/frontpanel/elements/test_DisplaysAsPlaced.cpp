// A new numeric, LED or text display shows what it keeps: its picture right after it is placed
// equals its picture after a double click through the panel window and the OK of its dialog,
// untouched, and equals the picture of the display read back from its record. The numeric and the
// LED display show their unit from the start.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>

#include "common/TestSupport.h"
#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "core/ui/Dlg_Default.h"
#include "frontpanel/elements/ui/DisplayElements.h"
#include "frontpanel/elements/ui/FP_NumDisplay.h"
#include "frontpanel/elements/ui/RegisterElementClasses.h"
#include "frontpanel/ui/FP_Designer.h"
#include "frontpanel/ui/FP_Element.h"
#include "frontpanel/ui/Frontpl.h"

namespace nemrix {
namespace {

QImage Picture(TFP_Element& element) {
    QApplication::processEvents();
    return element.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

int DifferentPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return std::max(a.width() * a.height(), b.width() * b.height());
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    }
    return count;
}

class DisplaysAsPlaced : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterDisplayElements();
        RegisterElementClasses();
        saved_ = FrontPanelState();
        savedServices_ = PropServices();
        savedPresenter_ = PropDialogPresenter();
        InstallPropertyDialogs();
        FrontPanelState().ShowMessage = [](const std::string&, const std::string&) {};
        window = std::make_unique<TFrontplatte>();
        window->SetRootPage(&root);
        window->resize(700, 500);
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(test::SpinUntil([&] { return window->isActiveWindow(); }, 30000));
        window->SetRunning(false);
    }
    void TearDown() override {
        window.reset();
        SetPropDialogPresenter(savedPresenter_);
        PropServices() = savedServices_;
        FrontPanelState() = saved_;
        FrontPanelState().HiddenPanel = nullptr;
    }

    // A double click on the element through the window and a click on the OK button of the dialog
    // it opens; the number of dialogs.
    int DoubleClickAndOk(TFP_Element& element) {
        int dialogs = 0;
        QPointer<QWidget> answered;
        QTimer answer;
        answer.setInterval(0);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<TDefault_Dlg*>(QApplication::activeModalWidget());
            if (dialog == nullptr || dialog == answered) return;
            answered = dialog;
            ++dialogs;
            QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
        });
        answer.start();
        const QPoint at = element.mapTo(window.get(), element.rect().center());
        const auto under = [&] {
            QWidget* w = window->childAt(at);
            return w != nullptr ? w : window.get();
        };
        QWidget* first = under();
        QTest::mouseClick(first, Qt::LeftButton, Qt::NoModifier, first->mapFrom(window.get(), at));
        QWidget* second = under();
        QTest::mouseDClick(second, Qt::LeftButton, Qt::NoModifier, second->mapFrom(window.get(), at));
        EXPECT_TRUE(test::SpinUntil([] { return QApplication::activeModalWidget() == nullptr; }, 30000));
        QApplication::processEvents();
        return dialogs;
    }

    TDesign root;
    std::unique_ptr<TFrontplatte> window;

private:
    TFrontPanelState saved_;
    TPropServices savedServices_;
    TPropDialogPresenter* savedPresenter_ = nullptr;
};

TEST_F(DisplaysAsPlaced, ShowWhatTheyKeepFromTheStartAndWhenReadBack) {
    test::ScopedLanguage german(0);
    for (const char* kind : {"TNumDisplay", "TLEDDisplay", "TTDisplay"}) {
        SCOPED_TRACE(kind);
        TFP_Element* element = root.AddElement(kind);
        ASSERT_NE(element, nullptr);
        element->move(40, 40);
        element->show();
        element->raise();
        const QImage placed = Picture(*element);
        auto* display = dynamic_cast<TNumDisplay*>(element);
        ASSERT_NE(display, nullptr);
        // The unit is shown from the start (the text display shows its text only).
        EXPECT_EQ(display->UnitShown(), "V");

        // Read back from its record.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            TWriter writer(&buffer);
            element->WriteToStream(&buffer, writer);
        }
        QByteArray bytes = buffer.data();
        TFP_Element* read = root.AddElement(kind);
        ASSERT_NE(read, nullptr);
        {
            QBuffer in(&bytes);
            in.open(QIODevice::ReadOnly);
            TReader reader(&in);
            read->ReadFromStream(&in, reader, 45);
        }
        read->move(40, 40 + element->height() + 20);
        read->show();
        EXPECT_EQ(DifferentPixels(placed, Picture(*read)), 0);

        // A double click and the OK of the dialog, untouched: the same picture, for both.
        for (TFP_Element* shown : {element, read}) {
            root.Deselect(-1);
            shown->raise();
            EXPECT_EQ(DoubleClickAndOk(*shown), 1);
            root.Deselect(-1);
            EXPECT_EQ(DifferentPixels(placed, Picture(*shown)), 0);
        }
        root.Deselect(-1);
        root.DeleteElement(read);
        root.DeleteElement(element);
        QApplication::processEvents();
    }
}

}  // namespace
}  // namespace nemrix
