// A new numeric, LED or text display shows what it keeps: its picture right after it is placed
// equals its picture after a double click through the panel window and the OK of its dialog,
// untouched, and equals the picture of the display read back from its record. The numeric and the
// LED display show their unit from the start. So does every element kind: as placed, after the
// untouched OK of its dialog, and read back from its record, before and after that OK.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "core/model/ClassRegistry.h"
#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "core/ui/Dlg_Default.h"
#include "frontpanel/elements/ui/DisplayElements.h"
#include "frontpanel/elements/ui/FP_LEDbar.h"
#include "frontpanel/elements/ui/FP_NumDisplay.h"
#include "frontpanel/elements/ui/RegisterElementClasses.h"
#include "frontpanel/instruments/ui/RegisterInstrumentElements.h"
#include "frontpanel/ui/FP_Designer.h"
#include "frontpanel/ui/FP_Element.h"
#include "frontpanel/ui/Frontpl.h"
#include "frontpanel/ui/PanelWindowFixture.h"
#include "platform/Clock.h"

namespace nemrix {
namespace {

using test::DifferentPixels;

QImage Picture(TFP_Element& element) { return test::ElementPicture(element); }

// The OK button of a dialog: the property dialog's own, or the button captioned "OK" of a dialog of
// its own kind (a message box has none of them).
QPushButton* OkButton(QWidget& modal) {
    if (auto* properties = qobject_cast<TDefault_Dlg*>(&modal)) return properties->OKBtn;
    if (qobject_cast<QMessageBox*>(&modal) != nullptr || qobject_cast<QDialog*>(&modal) == nullptr) return nullptr;
    for (QPushButton* button : modal.findChildren<QPushButton*>()) {
        if (button->text().remove(QLatin1Char('&')) == QLatin1String("OK")) return button;
    }
    return nullptr;
}

class DisplaysAsPlaced : public test::PanelWindowTest {
protected:
    void SetUp() override {
        PanelWindowTest::SetUp();
        window->SetRunning(false);
    }

    // A double click on the element through the window and a click on the OK button of the dialog
    // it opens; the number of dialogs.
    int DoubleClickAndOk(TFP_Element& element) {
        int dialogs = 0;
        QPointer<QWidget> answered;
        QTimer answer;
        answer.setInterval(0);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || modal == answered) return;
            answered = modal;
            QPushButton* ok = OkButton(*modal);
            if (ok == nullptr) {
                modal->close();
                return;
            }
            ++dialogs;
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        answer.start();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(test::SpinUntil([&] { return window->isActiveWindow(); }, 30000));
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

    // The element of the kind read back from the record of `element`, beside it.
    TFP_Element* ReadBack(TFP_Element& element, const std::string& kind) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            TWriter writer(&buffer);
            element.WriteToStream(&buffer, writer);
        }
        QByteArray bytes = buffer.data();
        TFP_Element* read = root.AddElement(kind);
        if (read == nullptr) return nullptr;
        {
            QBuffer in(&bytes);
            in.open(QIODevice::ReadOnly);
            TReader reader(&in);
            read->ReadFromStream(&in, reader, 45);
        }
        read->move(element.x() + element.width() + 20, element.y());
        read->show();
        return read;
    }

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

TEST_F(DisplaysAsPlaced, EveryKindShowsAsPlacedWhatItShowsAfterAnUntouchedOkAndWhenReadBack) {
    test::ScopedLanguage german(0);
    // The clocks among the elements show a time that stands still.
    platform::FakeClock clock(QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30)));
    platform::ScopedClock useClock(clock);
    window->resize(1200, 800);
    const std::vector<std::string> kinds = test::RegisteredElementKinds();
    ASSERT_GT(kinds.size(), 40u);
    const std::set<std::string> withoutDialog = {"TFP_Element", "TTenKeys", "TFiveKeys"};
    int confirmed = 0;
    for (const std::string& kind : kinds) {
        SCOPED_TRACE(kind);
        TFP_Element* element = root.AddElement(kind);
        ASSERT_NE(element, nullptr);
        element->move(20, 20);
        element->show();
        element->raise();
        const QImage placed = Picture(*element);
        // A bar whose shown level still moves towards its value would change its picture with
        // its timers: a new bar shows its value's level already.
        if (auto* bar = dynamic_cast<TLEDBAR*>(element)) {
            EXPECT_EQ(bar->Anzeigestufe(), bar->Zielstufe());
        }

        // Read back from its record: the same picture.
        TFP_Element* read = ReadBack(*element, kind);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(DifferentPixels(placed, Picture(*read)), 0) << "read back";

        // A double click and the OK of its dialog, untouched: the same picture, for both.
        for (TFP_Element* shown : {element, read}) {
            SCOPED_TRACE(shown == element ? "as placed" : "read back");
            root.Deselect(-1);
            shown->raise();
            // Every kind opens one dialog, but the bare element and the hotkey elements that
            // other tests of this binary register.
            const int dialogs = DoubleClickAndOk(*shown);
            EXPECT_EQ(dialogs, withoutDialog.count(kind) != 0 ? 0 : 1);
            confirmed += dialogs;
            root.Deselect(-1);
            EXPECT_EQ(DifferentPixels(placed, Picture(*shown)), 0) << dialogs << " dialog(s)";
        }
        root.Deselect(-1);
        root.DeleteElement(read);
        root.DeleteElement(element);
        QApplication::processEvents();
    }
    EXPECT_GT(confirmed, 80);
}

}  // namespace
}  // namespace nemrix
