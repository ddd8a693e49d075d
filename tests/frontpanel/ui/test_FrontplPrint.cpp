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
#include <QTest>
#include <QToolButton>

#include "common/PdfReadBack.h"
#include "common/TestSupport.h"
#include "common/WindowKeys.h"
#include "core/model/Globals.h"
#include "core/ui/PrinterService.h"
#include "frontpanel/Hotkeys.h"
#include "frontpanel/ui/DLG_Ausdruck_Beschriften.h"
#include "frontpanel/ui/DLG_Schreiber_Druckvorschau.h"
#include "frontpanel/ui/Frontpl.h"
#include "frontpanel/ui/TestElements.h"

namespace nemrix {
namespace {

// Drives a shown panel window through copying, previewing and printing, then reads the results
// back from the clipboard, the preview dialog and the PDF files. The fixture puts a PDF printer
// service in place before the window exists and turns failure boxes and run errors into lists, so
// no box waits for a user. PreviewExecHook stands in for the user at the preview dialog: a test
// sets it before the print button, key or ShowPrintPreview call, and its return value is the
// dialog's result. Result 2 leaves the window's print block as it was, 1 takes over the changes,
// and 6 prints. FPActivate takes the other way, straight to the printer with no dialog.
class TCountingDesign : public TDesign {
public:
    // Compared before and after a copy, to show that the capture brings transparent elements up to
    // date. Only a growth counts, since showing the window may refresh them too.
    int Refreshes = 0;
    void UpdateTransparentElements() override {
        ++Refreshes;
        TDesign::UpdateTransparentElements();
    }
};

// Delivers the event at once, so its effect can be checked on the next line. As Qt expects, a move
// has no causing button but the left one held, while a release names the left button and holds
// none.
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

// An element filled blue that marks its focus as the operating elements do, its picture kept in
// the shared picture cache.
class TFocusedFill : public TFP_Element {
    NEMRIX_CLASS(TFocusedFill, TFP_Element)

public:
    void Paint(QPainter& canvas) override {
        canvas.fillRect(rect(), QColor(0, 0, 255));
        // The marker depends on nothing but the focus, so a picture taken while the element has
        // the focus shows red unless the capture keeps it out.
        if (hasFocus()) DrawFocusMarker(canvas);
    }

protected:
    // The key gets the class name and nothing about the focus. A picture with the marker and one
    // without it therefore add the same to the key, which puts the cache itself to the test in the
    // focus marker test.
    bool PictureState(TPictureKey& key) const override {
        key.Add(ClassName());
        return true;
    }
};

// Pixels of the focus marker's red (also where a scaled picture blends it).
int RedPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The limits leave room for blending: red mixed with some white, such as (255, 77,
            // 77), still counts. White fails on green and blue, and the element's own blue (0, 0,
            // 255) fails on red.
            if (c.red() > 150 && c.green() < 100 && c.blue() < 100) ++count;
        }
    }
    return count;
}

class FrontplPrintTest : public ::testing::Test {
protected:
    // The front panel state is saved before a window can change it, and the printer service is set
    // before the window is built. The root page is attached before the window is shown.
    void SetUp() override {
        fptest::RegisterTestElements();
        saved_ = FrontPanelState();
        ASSERT_TRUE(dir.isValid());
        service = std::make_unique<TPdfPrinterService>(dir.path(), QStringList{"Laser", "Ink"});
        SetPrinterService(service.get());
        window = std::make_unique<TFrontplatte>();
        savedBox_ = PrintFailureBox();
        // Each failure becomes one string, "caption|text", so a test can compare both at once, and
        // an empty list proves that no box came up.
        PrintFailureBox() = [this](QWidget*, const std::string& caption, const std::string& text) {
            messages.push_back(caption + "|" + text);
        };
        window->OnRunError = [this](const QString& text) { runErrors.push_back(text); };
        window->SetRootPage(&root);
        window->resize(500, 400);
        window->show();
    }
    // The window goes while the service object, the root page and the lists its callback writes to
    // still exist. The saved state is put back after that, so nothing the window does while
    // closing survives into the next test. HiddenPanel is then cleared, whatever the saved copy
    // held.
    void TearDown() override {
        PrintFailureBox() = savedBox_;
        PreviewExecHook() = nullptr;
        SetPrinterService(nullptr);
        window.reset();
        FrontPanelState() = saved_;
        FrontPanelState().HiddenPanel = nullptr;
    }

    std::function<void(QWidget*, const std::string&, const std::string&)> savedBox_;
    // Members are destroyed in reverse order, so the directory outlives the service that writes
    // into it, and the root page outlives the window that shows it.
    QTemporaryDir dir;
    std::unique_ptr<TPdfPrinterService> service;
    TCountingDesign root;
    std::unique_ptr<TFrontplatte> window;
    // Failure boxes as "caption|text", in the order they came. Reports of a running circuit go to
    // runErrors instead, and tests check that the two are not mixed up.
    std::vector<std::string> messages;
    std::vector<QString> runErrors;

private:
    TFrontPanelState saved_;
};

TEST_F(FrontplPrintTest, ImageOnThePreviewAndOnThePage) {
    const QImage image = Filled({800, 400}, Qt::red);
    QImage box(400, 300, QImage::Format_RGB32);
    // Green appears in neither the image nor the paper, so a white pixel later proves that the box
    // was really filled.
    box.fill(Qt::green);
    QPainter painter(&box);
    // The smaller ratio decides: 400/800 = 0.5 against 300/400 = 0.75, so f is 0.5 and the image
    // 400 x 200. Centring leaves (300 - 200) / 2 = 50 above it. The print offset is the preview
    // offset divided by f, 50 / 0.5 = 100, which makes it independent of the preview's size.
    const auto placed = window->DrawPanelImage(painter, box.size(), true, image, true);
    painter.end();
    EXPECT_DOUBLE_EQ(placed.F, 0.5);
    EXPECT_EQ(placed.Image, QRect(0, 50, 400, 200));
    EXPECT_EQ(placed.HeadlineHeight, 10);
    EXPECT_EQ(placed.CommentHeight, 6);
    EXPECT_EQ(QPoint(window->Block.PreviewOffsetX, window->Block.PreviewOffsetY), QPoint(0, 50));
    EXPECT_EQ(QPoint(window->Block.PrintOffsetX, window->Block.PrintOffsetY), QPoint(0, 100));
    // The image covers rows 50 to 249, so the four pixels sit on both sides of its upper and lower
    // edges and catch a shift by a single row.
    EXPECT_EQ(box.pixelColor(0, 49), QColor(Qt::white));  // the box filled white
    EXPECT_EQ(box.pixelColor(0, 50), QColor(Qt::red));
    EXPECT_EQ(box.pixelColor(399, 249), QColor(Qt::red));
    EXPECT_EQ(box.pixelColor(399, 250), QColor(Qt::white));

    // Not centred: the preview offset decides; zoom 0 is ten times as large.
    window->Block.PreviewOffsetX = 20;
    window->Block.PreviewOffsetY = 60;
    window->Block.PrintScale = ZoomToScale(0);
    // Left without a fill because only the returned placement is checked here, not the pixels.
    QImage page(1000, 2000, QImage::Format_RGB32);
    QPainter preview(&page);
    // The fitting factor 0.5 times the scale 10 gives f = 5. The offset (20, 60) divided by 5
    // becomes the print offset (4, 12), and the image grows to 4000 x 2000, well beyond the box.
    const auto big = window->DrawPanelImage(preview, QSize(400, 300), true, image, false);
    EXPECT_DOUBLE_EQ(big.F, 5.0);
    EXPECT_EQ(QPoint(window->Block.PrintOffsetX, window->Block.PrintOffsetY), QPoint(4, 12));
    EXPECT_EQ(big.Image, QRect(20, 60, 4000, 2000));
    // The page: f from the page size, the print offset as it stands.
    window->Block.PrintScale = 1.0;
    // For the page f is min(1000/800, 2000/400) = 1.25. The print offset (4, 12) left by the
    // preview call above is multiplied by it, giving (5, 15), so this step depends on the one
    // before.
    const auto onPage = window->DrawPanelImage(preview, QSize(1000, 2000), false, image, false);
    EXPECT_DOUBLE_EQ(onPage.F, 1.25);
    EXPECT_EQ(onPage.Image, QRect(5, 15, 1000, 500));
}

TEST_F(FrontplPrintTest, PreviewOkKeepsCancelDropsPrintPrints) {
    // The failure text at the end is compared word for word, so the language has to be fixed.
    test::ScopedLanguage german(0);
    const QImage image = Filled({800, 400}, Qt::red);
    // Builds a hook that makes the same changes each time and differs only in the result. What the
    // block holds afterwards is therefore due to the result alone.
    const auto userDrags = [](int result) {
        return [result](TPreviewDlg& dialog) {
            EXPECT_TRUE(dialog.CB_SW->isHidden());
            EXPECT_TRUE(dialog.cb_Hintergrund->isHidden());
            // A fixed 400 x 300 box gives the 800 x 400 image the factor 0.5 and the centred
            // offset (0, 50), whatever the dialog's layout would have made of it.
            dialog.pvPaintBox->setGeometry(0, 0, 400, 300);
            dialog.RenderPaintBox();
            EXPECT_EQ(dialog.Offset, QPoint(0, 50));
            // The drag runs by (20, 10), which takes the offset from (0, 50) to (20, 60). Divided
            // by 0.5 this is the print offset (40, 120) expected after OK.
            Mouse(dialog.pvPaintBox, QEvent::MouseButtonPress, QPoint(100, 100));
            Mouse(dialog.pvPaintBox, QEvent::MouseMove, QPoint(120, 110));
            Mouse(dialog.pvPaintBox, QEvent::MouseButtonRelease, QPoint(120, 110));
            // The zoom goes up and comes back to 100 further down, with the texts set in between,
            // so the offsets must end where the drag left them.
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
    // The service lists a title for each printer it hands out. A preview takes one with an empty
    // title, and a job adds another, so the number of titles tells whether something was printed.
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

    // "Drucken": one page of the job "FPL", the image where the preview showed it.
    PreviewExecHook() = [](TPreviewDlg&) { return 6; };
    EXPECT_EQ(window->ShowPrintPreview(image), 6);
    ASSERT_EQ(service->Titles.size(), 4u);
    EXPECT_EQ(service->Titles[3], QStringLiteral("FPL"));
    EXPECT_EQ(test::PdfPages(service->Files[3]), 1);
    EXPECT_TRUE(messages.empty());

    // With no printer the print result says so.
    service->SetHasPrinter(false);
    // The result stays 6 although nothing could be printed. The failure shows only in the message.
    EXPECT_EQ(window->ShowPrintPreview(image), 6);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Drucken|Es wurde nichts gedruckt: Es ist kein Drucker installiert.");
}

TEST_F(FrontplPrintTest, CopyTakesTheWidgetsNotTheScreen) {
    window->SetRunning(true);
    // A red window of the same place and size is raised above the panel. A copy taken from the
    // screen would be red, while one rendered from the widgets is not.
    QWidget cover;
    cover.setAutoFillBackground(true);
    QPalette red = cover.palette();
    red.setColor(QPalette::Window, Qt::red);
    cover.setPalette(red);
    cover.setGeometry(window->geometry());
    cover.show();
    cover.raise();
    const int refreshes = root.Refreshes;
    ASSERT_TRUE(window->ButtonVisible("CopyBtn"));
    QTest::mouseClick(window->Button("CopyBtn"), Qt::LeftButton);
    EXPECT_EQ(window->ToolPanelHeight(), 2);
    EXPECT_GT(root.Refreshes, refreshes);
    // QImage's comparison also looks at the format, and a picture may come back from the clipboard
    // in another one, so it is converted to the format used for comparing.
    const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    const QImage rendered = window->CapturePanel();
    ASSERT_EQ(copied.size(), window->size());
    EXPECT_EQ(copied, rendered);
    // Equality with CapturePanel alone would not show that the cover was left out, as both could
    // contain it. Every seventh pixel in each direction is enough to find a red area of the
    // window's size.
    for (int y = 0; y < copied.height(); y += 7) {
        for (int x = 0; x < copied.width(); x += 7) ASSERT_NE(copied.pixelColor(x, y), QColor(Qt::red)) << x << "," << y;
    }
}

TEST_F(FrontplPrintTest, KeysDoNothingWhileTheirButtonsAreHidden) {
    int previews = 0;
    // Returning 2 cancels the preview, so the key press is counted without printing anything.
    PreviewExecHook() = [&previews](TPreviewDlg&) {
        ++previews;
        return 2;
    };
    window->Options.CopyBtn = false;
    window->Options.PrintBtn = false;
    window->SetRunning(true);
    ASSERT_TRUE(test::MakeActive(window.get()));
    // Known text on the clipboard makes a copy visible: an image put there would replace it.
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    test::TypeInto(window.get(), Qt::Key_F4);
    test::TypeInto(window.get(), Qt::Key_F5);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    EXPECT_EQ(previews, 0);
    window->Options.CopyBtn = true;
    window->Options.PrintBtn = true;
    // The options were changed during the run, so the window's look is applied again before the
    // keys are tried. The window is then made active once more, since the keys have to reach it.
    window->ApplyWindowLook();
    ASSERT_TRUE(test::MakeActive(window.get()));
    test::TypeInto(window.get(), Qt::Key_F4);
    test::TypeInto(window.get(), Qt::Key_F5);
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasImage());
    EXPECT_EQ(previews, 1);
}

TEST_F(FrontplPrintTest, CircuitPrintRequestPrintsAtOnce) {
    int previews = 0;
    // Counts a preview that should not open, which keeps the test from hanging on a dialog should
    // one be asked for.
    PreviewExecHook() = [&previews](TPreviewDlg&) { return ++previews; };
    // The index counts from 0 in the list "Laser", "Ink", so 1 has to select "Ink".
    window->Block.PrinterIndex = 1;
    window->SetRunning(true);
    window->FPActivate(4096 + 1);
    // A single title means that the request took one printer, the job's, with none for a preview.
    ASSERT_EQ(service->Titles, QStringList{QStringLiteral("FPL")});
    EXPECT_EQ(service->Selected, QStringList{QStringLiteral("Ink")});
    EXPECT_EQ(test::PdfPages(service->Files[0]), 1);
    EXPECT_EQ(previews, 0);
    EXPECT_TRUE(messages.empty());

    // No printer: the run's error report, once per run, and never a box.
    service->SetHasPrinter(false);
    // Two requests in one run lead to one report. Stopping and starting the run below allows the
    // next, which makes two in all.
    window->FPActivate(4096 + 1);
    window->FPActivate(4096 + 1);
    EXPECT_EQ(runErrors.size(), 1u);
    window->SetRunning(false);
    window->SetRunning(true);
    window->FPActivate(4096 + 1);
    EXPECT_EQ(runErrors.size(), 2u);
    EXPECT_TRUE(messages.empty());
}

// The preview as the user works it: "&Setup..." (where the printer service's set-up chooses the
// file), the paper as the screen shows it, then "Drucken".
std::function<int(TPreviewDlg&)> SetUpAndPrint(QImage& paper, QString& caption) {
    return [&paper, &caption](TPreviewDlg& dialog) {
        // A maximised dialog would not keep the size set next, so the window state is reset first.
        // The hook also has to show the dialog itself, as it runs in place of the dialog's own
        // execution.
        dialog.setWindowState(Qt::WindowNoState);
        dialog.resize(1366, 768);
        dialog.show();
        QApplication::processEvents();
        QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
        // Lets the dialog lay out and repaint for the paper chosen in the set-up before its
        // picture is taken.
        QApplication::processEvents();
        caption = dialog.windowTitle();
        paper = dialog.grab(QRect(dialog.pvPaintBox->mapTo(&dialog, QPoint(0, 0)), dialog.pvPaintBox->size()))
                    .toImage()
                    .convertToFormat(QImage::Format_RGB32);
        QTest::mouseClick(dialog.OK, Qt::LeftButton);
        // Passes on the result that the click on OK left in the dialog, so the window acts on it
        // as it would for a user.
        return dialog.result();
    };
}

// Every element of the page is on the paper: each colour's patch is there, with the element's
// shape, the patches placed as the elements are.
void ExpectEveryElement(const QImage& paper, const std::vector<std::pair<QRect, QColor>>& elements, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_FALSE(paper.isNull());
    std::vector<QRect> found;
    for (const auto& [bounds, colour] : elements) {
        const QRect patch = test::ColourBounds(paper, colour);
        ASSERT_FALSE(patch.isEmpty()) << colour.name().toStdString() << " missing";
        // The aspect ratio may differ by a tenth: an element of 200 x 120 has 1.67, so its patch
        // may lie between 1.5 and 1.83. The emptiness check above also keeps the height from being
        // zero here.
        EXPECT_NEAR(static_cast<double>(patch.width()) / patch.height(),
                    static_cast<double>(bounds.width()) / bounds.height(),
                    0.1 * bounds.width() / bounds.height())
            << colour.name().toStdString();
        found.push_back(patch);
    }
    // One scale from the page to the paper for all of them.
    const double k = static_cast<double>(found[1].center().x() - found[0].center().x()) /
                     (elements[1].first.center().x() - elements[0].first.center().x());
    for (std::size_t i = 1; i < elements.size(); ++i) {
        const QPointF expected = QPointF(found[0].center()) + QPointF(elements[i].first.center() - elements[0].first.center()) * k;
        EXPECT_NEAR(found[i].center().x(), expected.x(), 3) << i;
        EXPECT_NEAR(found[i].center().y(), expected.y(), 3) << i;
    }
}

TEST_F(FrontplPrintTest, PrintedPageHoldsEveryElementWhateverTheWindowsSize) {
    if (!test::HasPoppler()) GTEST_SKIP() << "no poppler tools";
    test::ScopedLanguage german(0);
    const std::vector<std::pair<QRect, QColor>> elements = {
        {QRect(20, 20, 200, 120), QColor(255, 0, 0)},    {QRect(600, 30, 180, 140), QColor(0, 160, 0)},
        {QRect(40, 420, 220, 150), QColor(0, 0, 255)},   {QRect(650, 500, 160, 160), QColor(255, 0, 255)},
        {QRect(330, 250, 200, 100), QColor(0, 200, 200)},
    };
    for (const auto& [bounds, colour] : elements) {
        auto* label = dynamic_cast<TBeschriftung*>(root.AddElement(TBeschriftung::ClassInfo().Name()));
        ASSERT_NE(label, nullptr);
        // The fill colour is packed with blue in the high byte and red in the low one, the reverse
        // of QColor's usual notation: QColor(0, 0, 255) becomes 0xFF0000.
        fptest::MakeFilled(label, static_cast<int32_t>(colour.blue() << 16 | colour.green() << 8 | colour.red()));
        label->setGeometry(bounds);
    }
    const QString chosen = dir.path() + QStringLiteral("/Frontplatte.pdf");
    // Takes the place of the system's printer set-up and returns true for accepted. It refers to
    // the local file name, so it may be called only while this test runs.
    service->Setup = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(chosen);
        printer.setPageSize(QPageSize(QPageSize::A5));
        return true;
    };
    window->Block.Headline = "Anlage";
    // A window far smaller than the page: 520 x 200 shows a corner of one element.
    window->resize(520, 200);
    QApplication::processEvents();
    QImage paper;
    QString caption;
    PreviewExecHook() = SetUpAndPrint(paper, caption);
    QTest::mouseClick(window->Button("PrintBtn"), Qt::LeftButton);
    EXPECT_TRUE(messages.empty());
    ASSERT_TRUE(QFile::exists(chosen));
    ExpectEveryElement(paper, elements, "preview");
    // The PDF page is rendered at the size of the preview's paper, so the same check with the same
    // 3 pixel tolerance serves both.
    ExpectEveryElement(test::RenderedPdfPage(chosen, paper.size()), elements, "page");
    const QSizeF a5 = QPageSize(QPageSize::A5).size(QPageSize::Point);
    const test::TPdfPage page = test::PdfFirstPage(chosen);
    EXPECT_NEAR(page.Size.width(), a5.width(), 1.0);
    EXPECT_NEAR(page.Size.height(), a5.height(), 1.0);

    // The circuit's print request during a run goes into the same file, on the same paper, the
    // page whole and its headline on it.
    QFile::remove(chosen);
    window->SetRunning(true);
    window->FPActivate(4096 + 1);
    EXPECT_TRUE(runErrors.empty());
    ASSERT_TRUE(QFile::exists(chosen));
    ExpectEveryElement(test::RenderedPdfPage(chosen, paper.size()), elements, "page printed at once");
    const test::TPdfPage direct = test::PdfFirstPage(chosen);
    EXPECT_NEAR(direct.Size.height(), a5.height(), 1.0);
    const test::TPdfWord* headline = direct.Find(QStringLiteral("Anlage"));
    ASSERT_NE(headline, nullptr);
    // A negative top would mean that the headline begins above the paper's edge and is cut off.
    EXPECT_GE(headline->Box.top(), 0.0);
}

// No preview runs first, so no offset has been worked out from one. The texts must still land
// inside the page on the block's starting values.
TEST_F(FrontplPrintTest, PrintAtOnceNeverPreviewedHasItsHeadlineOnThePage) {
    if (!test::HasPoppler()) GTEST_SKIP() << "no poppler tools";
    auto* label = dynamic_cast<TBeschriftung*>(root.AddElement(TBeschriftung::ClassInfo().Name()));
    ASSERT_NE(label, nullptr);
    fptest::MakeFilled(label, 0x0000FF);
    label->setGeometry(10, 10, 300, 200);
    window->Block.Headline = "Anlage";
    window->Block.CommentLines = {"Zweite Zeile"};
    window->SetRunning(true);
    window->FPActivate(4096 + 1);
    ASSERT_EQ(service->Files.size(), 1);
    const test::TPdfPage page = test::PdfFirstPage(service->Files[0]);
    ASSERT_FALSE(page.Size.isEmpty());
    // Each text is looked up by one word, hence "Zweite" for the comment line "Zweite Zeile".
    for (const char* text : {"Anlage", "Zweite"}) {
        SCOPED_TRACE(text);
        const test::TPdfWord* word = page.Find(QLatin1String(text));
        ASSERT_NE(word, nullptr);
        EXPECT_GE(word->Box.top(), 0.0);
        EXPECT_LE(word->Box.bottom(), page.Size.height());
        EXPECT_GE(word->Box.left(), 0.0);
    }
}

// The preview names the panel; the printed job is "FPL" in every language.
TEST_F(FrontplPrintTest, PreviewCarriesThePanelsNameAndThePrintJobIsFPL) {
    if (!test::HasPoppler()) GTEST_SKIP() << "no poppler tools";
    struct Row {
        int language;
        const char* caption;  // UTF-8
    };
    // The accented letters are written as UTF-8 bytes. A hex escape ends at the first character
    // that is no hex digit, here "u" and "l", so the strings need no splitting.
    const Row rows[] = {
        {0, "Druckvorschau - Frontplatte"},
        {1, "Print preview - Front panel"},
        {2, "Aper\xC3\xA7u avant impression - Panneau de contr\xC3\xB4le"},
    };
    const QString chosen = dir.path() + QStringLiteral("/Frontplatte.pdf");
    service->Setup = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(chosen);
        return true;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.language);
        // Set before the page and the panel are built, so texts fixed at construction are in the
        // row's language too.
        test::ScopedLanguage language(row.language);
        TDesign page;
        TFrontplatte panel;
        panel.SetRootPage(&page);
        panel.resize(400, 300);
        panel.show();
        QApplication::processEvents();
        // Each row writes to the same path, and a file left from the row before would hide a print
        // that failed.
        QFile::remove(chosen);
        QImage paper;
        QString caption;
        PreviewExecHook() = SetUpAndPrint(paper, caption);
        QTest::mouseClick(panel.Button("PrintBtn"), Qt::LeftButton);
        EXPECT_EQ(caption, QString::fromUtf8(row.caption));
        ASSERT_TRUE(QFile::exists(chosen));
        EXPECT_EQ(test::PdfTitle(chosen), QStringLiteral("FPL"));
        // The page is detached while both objects still exist. The panel, declared last, is then
        // destroyed before the page.
        panel.SetRootPage(nullptr);
    }
}

// The panel's copy, its print preview, the printed page and the print at once show the panel, not
// the red focus marker of the element clicked last, which the window itself goes on showing.
TEST_F(FrontplPrintTest, PrintoutsAndCopiesLeaveTheFocusMarkerOut) {
    // The page takes over the element, and the plain pointer returned is used from here on.
    TFP_Element* element = root.AddElement(std::make_unique<TFocusedFill>());
    ASSERT_NE(element, nullptr);
    element->setGeometry(40, 40, 160, 100);
    element->show();
    window->SetRunning(true);
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    // A widget reports the focus only while its window is active, and activation may arrive later,
    // so the test waits for it before clicking.
    ASSERT_TRUE(test::SpinUntil([&] { return window->isActiveWindow(); }));
    QTest::mouseClick(element, Qt::LeftButton, {}, QPoint(80, 50));
    ASSERT_TRUE(element->hasFocus());
    // Shows that the marker is really drawn and that RedPixels finds it. Without this, the zero
    // counts below would prove nothing.
    EXPECT_GT(RedPixels(element->grab().toImage()), 0);

    QTest::mouseClick(window->Button("CopyBtn"), Qt::LeftButton);
    // The button must not have taken the focus. Otherwise the marker would be absent from the copy
    // for that reason alone.
    ASSERT_TRUE(element->hasFocus());
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(copied.isNull());
    // The element is 160 wide, so a blue patch over 100 wide shows that it is in the copy, and
    // that the red is not missing merely because the element is.
    EXPECT_GT(test::ColourBounds(copied.convertToFormat(QImage::Format_RGB32), QColor(0, 0, 255)).width(), 100);
    EXPECT_EQ(RedPixels(copied), 0);

    const QString chosen = dir.path() + QStringLiteral("/Frontplatte.pdf");
    service->Setup = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(chosen);
        return true;
    };
    QImage paper;
    QString caption;
    PreviewExecHook() = SetUpAndPrint(paper, caption);
    QTest::mouseClick(window->Button("PrintBtn"), Qt::LeftButton);
    EXPECT_TRUE(messages.empty());
    ASSERT_FALSE(paper.isNull());
    EXPECT_FALSE(test::ColourBounds(paper, QColor(0, 0, 255)).isEmpty());
    EXPECT_EQ(RedPixels(paper), 0);
    ASSERT_TRUE(QFile::exists(chosen));
    // Only the look inside the PDF needs the tools. Printing and the preview's picture are checked
    // without them.
    if (test::HasPoppler()) {
        EXPECT_EQ(RedPixels(test::RenderedPdfPage(chosen, paper.size())), 0);
    }

    // The circuit's print request prints at once, as the user's click left the focus.
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(test::SpinUntil([&] { return window->isActiveWindow(); }));
    QTest::mouseClick(element, Qt::LeftButton, {}, QPoint(80, 50));
    ASSERT_TRUE(element->hasFocus());
    QFile::remove(chosen);
    window->FPActivate(4096 + 1);
    ASSERT_TRUE(QFile::exists(chosen));
    if (test::HasPoppler()) {
        EXPECT_EQ(RedPixels(test::RenderedPdfPage(chosen, paper.size())), 0);
    }
    // Leaving the marker out must not cost the element its focus: drawn by itself after the print,
    // it still shows red.
    EXPECT_GT(RedPixels(element->grab().toImage()), 0);
}

}  // namespace
}  // namespace nemrix
