// Pictures of the panel (the print preview, the printed page, the copy) show the panel as a run
// shows it, whatever the editor shows around it: for every element kind, selected with a click in
// the editor, with the grid shown and the element's hint up, the preview's paper, the page printed
// into a PDF file and the copy hold the same pixels as with nothing selected, no grid and no hint;
// the editor keeps its selection, its grid and its hint.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "common/PdfReadBack.h"
#include "common/TestSupport.h"
#include "common/WindowKeys.h"
#include "core/ui/Hintbox.h"
#include "core/ui/PrinterService.h"
#include "frontpanel/ui/DLG_Schreiber_Druckvorschau.h"
#include "frontpanel/ui/PanelWindowFixture.h"
#include "frontpanel/ui/Sizer.h"
#include "platform/Clock.h"

namespace nemrix {
namespace {

// The kinds that mark their place with a black dotted line while their page edits: a picture
// shows them as out of the editor.
const std::set<std::string> kMarkedWhileEdited = {"TProjektor", "TMediPlayer", "TFP_Browser"};

int BlackPixels(const QImage& image, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) count += image.pixelColor(x, y) == QColor(Qt::black) ? 1 : 0;
    }
    return count;
}

class PanelPictures : public test::PanelWindowTest {
protected:
    void SetUp() override {
        PanelWindowTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        service = std::make_unique<TPdfPrinterService>(dir.path(), QStringList{"Laser"});
        SetPrinterService(service.get());
        savedBox_ = PrintFailureBox();
        PrintFailureBox() = [this](QWidget*, const std::string& caption, const std::string& text) {
            messages.push_back(caption + "|" + text);
        };
        service->Setup = [this](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        };
        // The preview as the user works it: "&Setup..." (the file), the paper as the screen shows
        // it, then the print.
        PreviewExecHook() = [this](TPreviewDlg& dialog) {
            dialog.setWindowState(Qt::WindowNoState);
            dialog.resize(1000, 700);
            dialog.show();
            QApplication::processEvents();
            QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
            QApplication::processEvents();
            paper = dialog.grab(QRect(dialog.pvPaintBox->mapTo(&dialog, QPoint(0, 0)), dialog.pvPaintBox->size()))
                        .toImage()
                        .convertToFormat(QImage::Format_RGB32);
            QTest::mouseClick(dialog.OK, Qt::LeftButton);
            return dialog.result();
        };
        FrontPanelState().ShowElementHint = [this](const std::string& text) {
            window->ShowElementHint(text, window->mapFromGlobal(QCursor::pos()));
        };
        FrontPanelState().GridColor = 0x0000FF;  // red
        FrontPanelState().GridStep = 8;
        window->SetRunning(false);
    }
    void TearDown() override {
        PreviewExecHook() = nullptr;
        PrintFailureBox() = savedBox_;
        SetPrinterService(nullptr);
        PanelWindowTest::TearDown();
    }

    struct TPictures {
        QImage Paper;    // the preview's
        QImage Printed;  // the PDF page rendered
        QImage Copied;   // the clipboard's
    };

    // The panel printed through its preview ("Drucken" clicked) and copied, as the user does both
    // with the tool buttons.
    TPictures Take() {
        TPictures taken;
        QFile::remove(pdf);
        paper = QImage();
        QTest::mouseClick(window->Button("PrintBtn"), Qt::LeftButton);
        taken.Paper = paper;
        if (QFile::exists(pdf) && test::HasPoppler()) taken.Printed = test::RenderedPdfPage(pdf, QSize(600, 850));
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(window->Button("CopyBtn"), Qt::LeftButton);
        taken.Copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
        return taken;
    }

    // The pointer moved to a point of the window, as the user moves it.
    void PointerTo(QPoint inWindow) {
        if (QCursor::pos() == window->mapToGlobal(inWindow)) QTest::mouseMove(window.get(), inWindow + QPoint(1, 1));
        QTest::mouseMove(window.get(), inWindow);
        test::SpinUntil([&] { return QCursor::pos() == window->mapToGlobal(inWindow); });
    }

    test::ScopedLanguage german{0};
    platform::FakeClock clock{QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30))};
    platform::ScopedClock useClock{clock};
    QTemporaryDir dir;
    QString pdf = dir.path() + QStringLiteral("/Frontplatte.pdf");
    std::unique_ptr<TPdfPrinterService> service;
    QImage paper;
    std::vector<std::string> messages;

private:
    std::function<void(QWidget*, const std::string&, const std::string&)> savedBox_;
};

TEST_F(PanelPictures, EveryKindSelectedPrintsAndCopiesAsWithNothingSelected) {
    if (!test::HasPoppler()) GTEST_SKIP() << "no poppler tools";
    window->resize(1600, 1000);
    std::vector<std::string> kinds = test::RegisteredElementKinds();
    ASSERT_GT(kinds.size(), 40u);
    // Every kind on the page, side by side in rows (the tallest first), all in the window's sight.
    std::vector<TFP_Element*> elements;
    for (const std::string& kind : kinds) {
        TFP_Element* element = root.AddElement(kind);
        ASSERT_NE(element, nullptr) << kind;
        element->Hint = "Hinweis " + kind;
        elements.push_back(element);
    }
    std::stable_sort(elements.begin(), elements.end(),
                     [](const TFP_Element* a, const TFP_Element* b) { return a->height() > b->height(); });
    QPoint at(20, 20);
    int rowHeight = 0;
    for (TFP_Element* element : elements) {
        if (at.x() + element->width() > 1550) at = QPoint(20, at.y() + rowHeight + 14), rowHeight = 0;
        element->move(at);
        element->show();
        at.rx() += element->width() + 14;
        rowHeight = std::max(rowHeight, element->height());
    }
    QApplication::processEvents();
    ASSERT_LT(root.mapTo(window.get(), QPoint(0, at.y() + rowHeight + 10)).y(), window->height() - 30)
        << "the elements do not fit the window";

    // The reference: nothing selected, no grid, no hint.
    FrontPanelState().GridVisible = false;
    root.UpdateTransparentElements();
    ASSERT_TRUE(test::MakeActive(window.get()));
    const TPictures plain = Take();
    ASSERT_FALSE(plain.Paper.isNull());
    ASSERT_FALSE(plain.Printed.isNull());
    ASSERT_FALSE(plain.Copied.isNull());
    const QImage plainPage = window->CapturePrintPage();

    // The grid shown (the transparent elements take it as their background, as when the user
    // switches it on) and every element selected by a rubber band over them all.
    FrontPanelState().GridVisible = true;
    root.UpdateTransparentElements();
    QWindow* handle = window->windowHandle();
    const QPoint bandFrom = root.mapTo(window.get(), QPoint(5, 5));
    const QPoint bandTo = root.mapTo(window.get(), QPoint(1560, at.y() + rowHeight + 10));
    QTest::mousePress(handle, Qt::LeftButton, {}, bandFrom);
    QTest::mouseMove(handle, bandTo);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, bandTo);
    ASSERT_EQ(root.Selection.size(), elements.size());
    ASSERT_TRUE(test::MakeActive(window.get()));
    const TPictures all = Take();
    EXPECT_EQ(test::DifferentPixels(plain.Paper, all.Paper), 0) << "preview";
    EXPECT_EQ(test::DifferentPixels(plain.Printed, all.Printed), 0) << "printed";
    EXPECT_EQ(test::DifferentPixels(plain.Copied, all.Copied), 0) << "copied";
    EXPECT_TRUE(messages.empty());
    // The editor goes on showing what it showed.
    EXPECT_EQ(root.Selection.size(), elements.size());
    EXPECT_TRUE(root.ShowsGrid());
    root.Deselect(-1);

    // Each kind alone selected by a click on it (its handles black where it can be sized), the
    // pointer resting on it with its hint up: the printed picture and the copy as without.
    for (TFP_Element* element : elements) {
        const std::string kind = element->ClassName();
        SCOPED_TRACE(kind);
        const QPoint centre = element->mapTo(window.get(), element->rect().center());
        QTest::mouseClick(handle, Qt::LeftButton, {}, centre);
        ASSERT_EQ(root.Selection.size(), 1u);
        TSizer* frame = root.Selection.front();
        ASSERT_EQ(frame->Element(), element);
        PointerTo(centre + QPoint(1, 1));
        const bool hint = test::SpinUntil([&] { return window->HintBox()->isVisible(); }, 2000);
        const QColor corner = frame->grab().toImage().pixelColor(1, 1);
        // A handle: black where the element can be sized, grey where not.
        EXPECT_TRUE(qGray(corner.rgb()) < 40 || corner == QColor(0x80, 0x80, 0x80)) << corner.name().toStdString();

        EXPECT_EQ(test::DifferentPixels(plainPage, window->CapturePrintPage()), 0) << "printed";
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(window->Button("CopyBtn"), Qt::LeftButton);
        const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(test::DifferentPixels(plain.Copied, copied), 0) << "copied" << (hint ? " with the hint up" : "");
        if (kMarkedWhileEdited.count(kind) != 0) {
            // The editor marks the place black; the panel's picture does not.
            const int inset = element->FrameInset();
            const QRect line(inset, inset, element->width() - 2 * inset, 1);
            EXPECT_GT(BlackPixels(element->grab().toImage(), line), 0);
            EXPECT_EQ(BlackPixels(plainPage, line.translated(element->mapTo(&root, QPoint(0, 0)))), 0);
        }
        EXPECT_EQ(root.Selection.size(), 1u);
        EXPECT_EQ(frame->grab().toImage().pixelColor(1, 1), corner);
        root.Deselect(-1);
    }
}

}  // namespace
}  // namespace nemrix
