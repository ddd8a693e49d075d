// The circuit printout: the preview on the screen shows every wire where the board has it, its
// caption names the circuit, and the print reaches a PDF file through the print dialog whether
// the machine has printers or not.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/BoardPrint.h"
#include "common/TestSupport.h"
#include "core/board/Schaltung.h"
#include "core/board/Segment.h"
#include "core/editor/BoardPrint.h"
#include "core/editor/BoardRender.h"
#include "core/ui/PrinterService.h"
#include "frontpanel/ui/DLG_Schreiber_Druckvorschau.h"

namespace nemrix {
namespace {

struct TWireLine {
    QPoint a, b;
};

// A board of wires only: long runs both ways, with junction dots.
const std::vector<TWireLine>& PrintedWires() {
    static const std::vector<TWireLine> wires = {
        {{100, 200}, {1500, 200}},  {{1500, 200}, {1500, 900}}, {{300, 900}, {1500, 900}},
        {{300, 400}, {300, 900}},   {{700, 200}, {700, 1300}},  {{100, 1300}, {1900, 1300}},
        {{1900, 300}, {1900, 1300}}};
    return wires;
}

void AddWires(TPlatine& board) {
    for (const TWireLine& w : PrintedWires()) {
        auto segment = std::make_unique<TSegment>(w.a, w.b);
        segment->StartDot = w.a == QPoint(700, 200);
        board.AppendObject(std::move(segment));
    }
}

bool Dark(const QImage& image, int x, int y) {
    return x >= 0 && y >= 0 && x < image.width() && y < image.height() && qGray(image.pixel(x, y)) < 128;
}

// Distance of a device point from a wire mapped by scale s and origin o.
double DistanceToWire(QPointF p, const TWireLine& w, double s, QPointF o) {
    const QPointF a = QPointF(w.a) * s + o, b = QPointF(w.b) * s + o;
    const QPointF d = b - a;
    const double len2 = QPointF::dotProduct(d, d);
    const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, d) / len2, 0.0, 1.0) : 0.0;
    const QPointF q = a + d * t - p;
    return std::hypot(q.x(), q.y());
}

// Every wire of the board is drawn along its whole length in the picture, and nothing dark lies
// off the wires (junction dots stay near their wire's end).
void ExpectTheBoardsWires(const QImage& picture, double s, QPointF origin, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_FALSE(picture.isNull());
    for (const TWireLine& w : PrintedWires()) {
        for (int k = 1; k < 20; ++k) {
            const QPointF p = (QPointF(w.a) + (QPointF(w.b) - QPointF(w.a)) * (k / 20.0)) * s + origin;
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy) {
                for (int dx = -1; dx <= 1 && !found; ++dx) found = Dark(picture, qFloor(p.x()) + dx, qFloor(p.y()) + dy);
            }
            EXPECT_TRUE(found) << "wire (" << w.a.x() << "," << w.a.y() << ")-(" << w.b.x() << "," << w.b.y()
                               << ") missing at " << p.x() << "," << p.y();
        }
    }
    int stray = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (!Dark(picture, x, y)) continue;
            double nearest = 1e9;
            for (const TWireLine& w : PrintedWires()) nearest = std::min(nearest, DistanceToWire(QPointF(x + 0.5, y + 0.5), w, s, origin));
            if (nearest > 2.0 + TSegment::DotRadius * s) ++stray;
        }
    }
    EXPECT_EQ(stray, 0) << "dark pixels off the wires";
}

// The page of a PDF file as poppler's pdftoppm renders it at that resolution (null when it cannot).
QImage RenderedPdfPage(const QString& file, int dpi) {
    QProcess process;
    process.start(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-aaVector"), QStringLiteral("no"),
                   QStringLiteral("-thinlinemode"), QStringLiteral("solid"), QStringLiteral("-singlefile"),
                   QStringLiteral("-png"), file, file + QStringLiteral("-page")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) return {};
    return QImage(file + QStringLiteral("-page.png"));
}

// The whole frame of wires lies on the picture: its dark pixels keep off the picture's edges, and
// their bounds have the frame's shape (a frame cut at a side would be narrower).
void ExpectTheWholeFrame(const QImage& picture, double frameAspect, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_FALSE(picture.isNull());
    QRect ink;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (Dark(picture, x, y)) ink |= QRect(x, y, 1, 1);
        }
    }
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GT(ink.left(), 0);
    EXPECT_GT(ink.top(), 0);
    EXPECT_LT(ink.right(), picture.width() - 1);
    EXPECT_LT(ink.bottom(), picture.height() - 1);
    EXPECT_NEAR(static_cast<double>(ink.width()) / ink.height(), frameAspect, 0.1 * frameAspect)
        << ink.width() << " x " << ink.height() << " of " << picture.width() << " x " << picture.height();
}

class CircuitPrintout : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        SetPrinterService(&printers_);
        PrintFailureBox() = [this](QWidget*, const std::string&, const std::string& text) { failures_.push_back(text); };
    }
    void TearDown() override {
        PreviewExecHook() = nullptr;
        PrintFailureBox() = savedBox_;
        SetPrinterService(nullptr);
    }

    QTemporaryDir dir_;
    TPdfPrinterService printers_{dir_.path(), {QStringLiteral("Laser")}};
    std::vector<std::string> failures_;
    std::function<void(QWidget*, const std::string&, const std::string&)> savedBox_ = PrintFailureBox();
    test::ScopedLanguage german_{0};
};

TEST_F(CircuitPrintout, PreviewOnTheScreenShowsTheWiresTheBoardShows) {
    TPlatine board;
    board.BoardGrid = false;
    AddWires(board);
    // A small printout: the wires are thinner than a pixel on the preview's paper.
    board.Print.PrintSize = 150;
    board.Print.PrinterIndex = 0;  // "Laser"
    const QSize control(2000, 1500);
    QImage preview;
    TBoardPrintPlacement placement;
    QString caption;
    PreviewExecHook() = [&](TPreviewDlg& dialog) {
        dialog.setWindowState(Qt::WindowNoState);
        dialog.resize(900, 760);
        dialog.show();
        QCoreApplication::processEvents();
        caption = dialog.windowTitle();
        // The dialog as the screen shows it: the paint box lies inside the window.
        const QImage window = dialog.grab().toImage();
        const QPoint at = dialog.pvPaintBox->mapTo(&dialog, QPoint(0, 0));
        EXPECT_GT(at.x(), 0);
        preview = window.copy(QRect(at, dialog.pvPaintBox->size()));
        QPoint offset = dialog.Offset;
        placement = PreviewPlacement(dialog.pvPaintBox->size(), PrintExtent(board, control),
                                     ZoomToScale(dialog.ZoomScroller->value()),
                                     dialog.CB_Mitte->isChecked(), board, offset);
        return TPreviewDlg::kCancel;
    };
    PrintBoardCommand(nullptr, board, control, BoardPreviewCaption("/home/user/Schaltungen/Regelkreis.tes"));
    EXPECT_EQ(caption, QStringLiteral("Druckvorschau - Regelkreis.tes - Laser"));
    ASSERT_GT(placement.Factor, 0.0);
    ASSERT_LT(3 * placement.Factor, 1.0);
    const double s = placement.ViewportExtent() / 1000.0;
    ExpectTheBoardsWires(preview, s, QPointF(placement.ViewportOrigin()), "preview");

    // The board's own picture at about that scale has the same wires.
    board.Zoom = 4.0;
    board.ScrollX = 20;
    board.ScrollY = 30;
    QImage shown(560, 400, QImage::Format_RGB32);
    shown.fill(Qt::white);
    {
        QPainter painter(&shown);
        PaintBoard(painter, board, shown.rect());
    }
    ExpectTheBoardsWires(shown, board.PixelsPer254() / 254.0, QPointF(20, 30), "board");
}

TEST_F(CircuitPrintout, PreviewAndPageHoldTheWholeCircuitBeyondTheView) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) GTEST_SKIP() << "no pdftoppm";
    // A frame of wires far larger than what a view of 800 x 600 pixels shows of the board at its zoom.
    const QRect frame(QPoint(600, 400), QPoint(8600, 4400));
    TPlatine board;
    board.BoardGrid = false;
    for (const auto& [a, b] : {std::pair{frame.topLeft(), frame.topRight()}, std::pair{frame.topRight(), frame.bottomRight()},
                               std::pair{frame.bottomLeft(), frame.bottomRight()}, std::pair{frame.topLeft(), frame.bottomLeft()}}) {
        board.AppendObject(std::make_unique<TSegment>(a, b));
    }
    const QSize view(800, 600);
    ASSERT_LT(view.width() * 254.0 / board.PixelsPer254(), frame.width() / 2.0);
    const double aspect = static_cast<double>(frame.width()) / frame.height();
    const QString chosen = dir_.path() + QStringLiteral("/Rahmen.pdf");
    printers_.SetHasPrinter(false);
    printers_.Setup = [&](QPrinter& printer) {
        printer.setOutputFileName(chosen);
        return true;
    };
    // The preview as large as the screen, at the size it opens with and at one near filling the page.
    const int opening = board.Print.PrintSize;
    for (const QSize screen : {QSize(1920, 1080), QSize(1366, 768)}) {
        for (const int size : {opening, 110}) {
            SCOPED_TRACE(std::to_string(screen.width()) + " " + std::to_string(size));
            board.Print.PrintSize = size;
            board.Print.PrintScale = ZoomToScale(size);
            QFile::remove(chosen);
            QImage preview;
            PreviewExecHook() = [&](TPreviewDlg& dialog) {
                dialog.setWindowState(Qt::WindowNoState);
                dialog.resize(screen);
                dialog.show();
                QCoreApplication::processEvents();
                preview = dialog.grab(QRect(dialog.pvPaintBox->mapTo(&dialog, QPoint(0, 0)), dialog.pvPaintBox->size()))
                              .toImage();
                return TPreviewDlg::kPrint;
            };
            PrintBoardCommand(nullptr, board, view);
            EXPECT_TRUE(failures_.empty());
            ExpectTheWholeFrame(preview, aspect, "preview");
            ExpectTheWholeFrame(RenderedPdfPage(chosen, 50), aspect, "page");
        }
    }
}

TEST_F(CircuitPrintout, PreviewCaptionNamesTheFileAsTheSystemHasIt) {
    TPlatine board;
    board.Print.PrinterIndex = 0;  // "Laser"
    struct Row {
        const char* file;     // the project file's name, the system's bytes (UTF-8)
        const char* caption;  // the preview's caption, UTF-8
    };
    const Row rows[] = {
        {"/home/user/Schaltungen/Regelkreis.tes", "Druckvorschau - Regelkreis.tes - Laser"},
        {"/home/user/Schaltungen/Gr\xC3\xB6\xC3\x9F" "e.tes", "Druckvorschau - Gr\xC3\xB6\xC3\x9F" "e.tes - Laser"},
        {"/home/user/\xD0\xA1\xD1\x85\xD0\xB5\xD0\xBC\xD1\x8B/\xD0\xA0\xD0\xB5\xD0\xB3\xD1\x83\xD0\xBB\xD1\x8F\xD1\x82\xD0\xBE\xD1\x80 \xC5\x81\xC3\xB3" "d\xC5\xBA \xE6\x95\xB0.tes",
         "Druckvorschau - \xD0\xA0\xD0\xB5\xD0\xB3\xD1\x83\xD0\xBB\xD1\x8F\xD1\x82\xD0\xBE\xD1\x80 \xC5\x81\xC3\xB3" "d\xC5\xBA \xE6\x95\xB0.tes - Laser"},
        {"", "Druckvorschau - Laser"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        QString caption;
        PreviewExecHook() = [&](TPreviewDlg& dialog) {
            dialog.FormShow();
            caption = dialog.windowTitle();
            return TPreviewDlg::kCancel;
        };
        PrintBoardCommand(nullptr, board, QSize(800, 600), BoardPreviewCaption(row.file));
        EXPECT_EQ(caption.toStdString(), row.caption);
    }
}

TEST_F(CircuitPrintout, PrintGoesIntoThePdfFileTheDialogChose) {
    TPlatine board;
    AddWires(board);
    const QString chosen = dir_.path() + QStringLiteral("/Regelkreis.pdf");
    printers_.Setup = [&](QPrinter& printer) {
        printer.setOutputFileName(chosen);
        return true;
    };
    struct Row {
        bool printers;     // the machine has a printer
        bool setupFirst;   // the user chose the file with "Setup..." in the preview
    };
    for (const Row row : {Row{true, true}, Row{false, true}, Row{false, false}}) {
        SCOPED_TRACE(std::to_string(row.printers) + " " + std::to_string(row.setupFirst));
        QFile::remove(chosen);
        failures_.clear();
        printers_.SetHasPrinter(row.printers);
        PreviewExecHook() = [&](TPreviewDlg& dialog) {
            if (row.setupFirst) dialog.BitBtn1Click();
            return TPreviewDlg::kPrint;
        };
        EXPECT_EQ(PrintBoardCommand(nullptr, board, QSize(800, 600)), TPreviewDlg::kPrint);
        EXPECT_TRUE(failures_.empty());
        EXPECT_EQ(test::PdfPages(chosen), 1);
    }
    // Cancelling the print dialog prints nothing and reports nothing.
    QFile::remove(chosen);
    printers_.SetHasPrinter(false);
    printers_.Setup = [](QPrinter&) { return false; };
    PreviewExecHook() = [](TPreviewDlg&) { return TPreviewDlg::kPrint; };
    PrintBoardCommand(nullptr, board, QSize(800, 600));
    EXPECT_FALSE(QFile::exists(chosen));
    EXPECT_TRUE(failures_.empty());
}

}  // namespace
}  // namespace nemrix
