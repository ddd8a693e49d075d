// Printing and copying the front panel: the capture, the clipboard, the image on the preview and
// on the page, the preview protocol, and the circuit's print request; printers write PDF files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>

#include "common/TestSupport.h"
#include "core/model/Globals.h"
#include "core/ui/PrinterService.h"
#include "frontpanel/Hotkeys.h"
#include "frontpanel/ui/DLG_Ausdruck_Beschriften.h"
#include "frontpanel/ui/DLG_Schreiber_Druckvorschau.h"
#include "frontpanel/ui/Frontpl.h"
#include "frontpanel/ui/TestElements.h"

namespace nemrix {
namespace {

class TCountingDesign : public TDesign {
public:
    int Refreshes = 0;
    void UpdateTransparentElements() override {
        ++Refreshes;
        TDesign::UpdateTransparentElements();
    }
};

void Mouse(QWidget* widget, QEvent::Type type, QPoint at) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

QImage Filled(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

class FrontplPrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        fptest::RegisterTestElements();
        saved_ = FrontPanelState();
        ASSERT_TRUE(dir.isValid());
        service = std::make_unique<TPdfPrinterService>(dir.path(), QStringList{"Laser", "Ink"});
        SetPrinterService(service.get());
        window = std::make_unique<TFrontplatte>();
        savedBox_ = PrintFailureBox();
        PrintFailureBox() = [this](QWidget*, const std::string& caption, const std::string& text) {
            messages.push_back(caption + "|" + text);
        };
        window->OnRunError = [this](const QString& text) { runErrors.push_back(text); };
        window->SetRootPage(&root);
        window->resize(500, 400);
        window->show();
    }
    void TearDown() override {
        PrintFailureBox() = savedBox_;
        PreviewExecHook() = nullptr;
        SetPrinterService(nullptr);
        window.reset();
        FrontPanelState() = saved_;
        FrontPanelState().HiddenPanel = nullptr;
    }

    std::function<void(QWidget*, const std::string&, const std::string&)> savedBox_;
    QTemporaryDir dir;
    std::unique_ptr<TPdfPrinterService> service;
    TCountingDesign root;
    std::unique_ptr<TFrontplatte> window;
    std::vector<std::string> messages;
    std::vector<QString> runErrors;

private:
    TFrontPanelState saved_;
};

TEST_F(FrontplPrintTest, ImageOnThePreviewAndOnThePage) {
    const QImage image = Filled({800, 400}, Qt::red);
    QImage box(400, 300, QImage::Format_RGB32);
    box.fill(Qt::green);
    QPainter painter(&box);
    const auto placed = window->DrawPanelImage(painter, box.size(), true, image, true);
    painter.end();
    EXPECT_DOUBLE_EQ(placed.F, 0.5);
    EXPECT_EQ(placed.Image, QRect(0, 50, 400, 200));
    EXPECT_EQ(placed.HeadlineHeight, 10);
    EXPECT_EQ(placed.CommentHeight, 6);
    EXPECT_EQ(QPoint(window->Block.PreviewOffsetX, window->Block.PreviewOffsetY), QPoint(0, 50));
    EXPECT_EQ(QPoint(window->Block.PrintOffsetX, window->Block.PrintOffsetY), QPoint(0, 100));
    EXPECT_EQ(box.pixelColor(0, 49), QColor(Qt::white));  // the box filled white
    EXPECT_EQ(box.pixelColor(0, 50), QColor(Qt::red));
    EXPECT_EQ(box.pixelColor(399, 249), QColor(Qt::red));
    EXPECT_EQ(box.pixelColor(399, 250), QColor(Qt::white));

    // Not centred: the preview offset decides; zoom 0 is ten times as large.
    window->Block.PreviewOffsetX = 20;
    window->Block.PreviewOffsetY = 60;
    window->Block.PrintScale = ZoomToScale(0);
    QImage page(1000, 2000, QImage::Format_RGB32);
    QPainter preview(&page);
    const auto big = window->DrawPanelImage(preview, QSize(400, 300), true, image, false);
    EXPECT_DOUBLE_EQ(big.F, 5.0);
    EXPECT_EQ(QPoint(window->Block.PrintOffsetX, window->Block.PrintOffsetY), QPoint(4, 12));
    EXPECT_EQ(big.Image, QRect(20, 60, 4000, 2000));
    // The page: f from the page size, the print offset as it stands.
    window->Block.PrintScale = 1.0;
    const auto onPage = window->DrawPanelImage(preview, QSize(1000, 2000), false, image, false);
    EXPECT_DOUBLE_EQ(onPage.F, 1.25);
    EXPECT_EQ(onPage.Image, QRect(5, 15, 1000, 500));
}

TEST_F(FrontplPrintTest, PreviewOkKeepsCancelDropsPrintPrints) {
    test::ScopedLanguage german(0);
    const QImage image = Filled({800, 400}, Qt::red);
    const auto userDrags = [](int result) {
        return [result](TPreviewDlg& dialog) {
            EXPECT_TRUE(dialog.CB_SW->isHidden());
            EXPECT_TRUE(dialog.cb_Hintergrund->isHidden());
            dialog.pvPaintBox->setGeometry(0, 0, 400, 300);
            dialog.RenderPaintBox();
            EXPECT_EQ(dialog.Offset, QPoint(0, 50));
            Mouse(dialog.pvPaintBox, QEvent::MouseButtonPress, QPoint(100, 100));
            Mouse(dialog.pvPaintBox, QEvent::MouseMove, QPoint(120, 110));
            Mouse(dialog.pvPaintBox, QEvent::MouseButtonRelease, QPoint(120, 110));
            dialog.ZoomScroller->setValue(200);
            dialog.TextDlg->SetHeadline("Anlage");
            dialog.TextDlg->SetLines({"Zeile"});
            dialog.ZoomScroller->setValue(100);
            dialog.RenderPaintBox();
            return result;
        };
    };
    const TFrontplWindowBlock before = window->Block;
    PreviewExecHook() = userDrags(2);
    EXPECT_EQ(window->ShowPrintPreview(image), 2);
    EXPECT_EQ(window->Block.Headline, before.Headline);
    EXPECT_EQ(window->Block.PrintOffsetY, before.PrintOffsetY);
    EXPECT_TRUE(window->Block.Centred);
    EXPECT_TRUE(service->Titles.size() == 1u && service->Titles[0].isEmpty());  // the preview's printer only

    PreviewExecHook() = userDrags(1);
    EXPECT_EQ(window->ShowPrintPreview(image), 1);
    EXPECT_FALSE(window->Block.Centred);
    EXPECT_EQ(QPoint(window->Block.PreviewOffsetX, window->Block.PreviewOffsetY), QPoint(20, 60));
    EXPECT_EQ(QPoint(window->Block.PrintOffsetX, window->Block.PrintOffsetY), QPoint(40, 120));
    EXPECT_EQ(window->Block.Headline, "Anlage");
    EXPECT_EQ(window->Block.CommentLines, std::vector<std::string>{"Zeile"});
    EXPECT_EQ(window->Block.Zoom, 100);
    TFrontplWindowBlock taken;
    window->TakeWindowBlock(taken);
    EXPECT_EQ(taken.Headline, "Anlage");
    EXPECT_EQ(taken.PrintOffsetY, 120);
    EXPECT_EQ(service->Titles.size(), 2u);

    // "Drucken": one page titled "FPL", the image where the preview showed it.
    PreviewExecHook() = [](TPreviewDlg&) { return 6; };
    EXPECT_EQ(window->ShowPrintPreview(image), 6);
    ASSERT_EQ(service->Titles.size(), 4u);
    EXPECT_EQ(service->Titles[3], QStringLiteral("FPL"));
    EXPECT_EQ(test::PdfPages(service->Files[3]), 1);
    EXPECT_TRUE(messages.empty());

    // With no printer the print result says so.
    service->SetHasPrinter(false);
    EXPECT_EQ(window->ShowPrintPreview(image), 6);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Drucken|Es wurde nichts gedruckt: Es ist kein Drucker installiert.");
}

TEST_F(FrontplPrintTest, CopyTakesTheWidgetsNotTheScreen) {
    window->SetRunning(true);
    QWidget cover;
    cover.setAutoFillBackground(true);
    QPalette red = cover.palette();
    red.setColor(QPalette::Window, Qt::red);
    cover.setPalette(red);
    cover.setGeometry(window->geometry());
    cover.show();
    cover.raise();
    const int refreshes = root.Refreshes;
    window->CopyBtnClick();
    EXPECT_EQ(window->ToolPanelHeight(), 2);
    EXPECT_GT(root.Refreshes, refreshes);
    const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    const QImage rendered = window->CapturePanel();
    ASSERT_EQ(copied.size(), window->size());
    EXPECT_EQ(copied, rendered);
    for (int y = 0; y < copied.height(); y += 7) {
        for (int x = 0; x < copied.width(); x += 7) ASSERT_NE(copied.pixelColor(x, y), QColor(Qt::red)) << x << "," << y;
    }
}

TEST_F(FrontplPrintTest, KeysDoNothingWhileTheirButtonsAreHidden) {
    int previews = 0;
    PreviewExecHook() = [&previews](TPreviewDlg&) {
        ++previews;
        return 2;
    };
    window->Options.CopyBtn = false;
    window->Options.PrintBtn = false;
    window->SetRunning(true);
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    window->FormKeyDown(vk::F1 + 3, 0);
    window->FormKeyDown(vk::F1 + 4, 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    EXPECT_EQ(previews, 0);
    window->Options.CopyBtn = true;
    window->Options.PrintBtn = true;
    window->ApplyWindowLook();
    window->FormKeyDown(vk::F1 + 3, 0);
    window->FormKeyDown(vk::F1 + 4, 0);
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasImage());
    EXPECT_EQ(previews, 1);
}

TEST_F(FrontplPrintTest, CircuitPrintRequestPrintsAtOnce) {
    int previews = 0;
    PreviewExecHook() = [&previews](TPreviewDlg&) { return ++previews; };
    window->Block.PrinterIndex = 1;
    window->SetRunning(true);
    window->FPActivate(4096 + 1);
    ASSERT_EQ(service->Titles, QStringList{QStringLiteral("FPL")});
    EXPECT_EQ(service->Selected, QStringList{QStringLiteral("Ink")});
    EXPECT_EQ(test::PdfPages(service->Files[0]), 1);
    EXPECT_EQ(previews, 0);
    EXPECT_TRUE(messages.empty());

    // No printer: the run's error report, once per run, and never a box.
    service->SetHasPrinter(false);
    window->FPActivate(4096 + 1);
    window->FPActivate(4096 + 1);
    EXPECT_EQ(runErrors.size(), 1u);
    window->SetRunning(false);
    window->SetRunning(true);
    window->FPActivate(4096 + 1);
    EXPECT_EQ(runErrors.size(), 2u);
    EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace nemrix
