// The drawn component base takes shortcuts on raster targets (labels from shaped glyphs, thin
// lines filled as pixel rows, drawing straight on the board canvas's target). Each picture must
// be the one the plain drawing gives: recorded as plain painter calls (texts and pens as they are)
// and replayed, the same objects must come out pixel for pixel the same.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QGuiApplication>

#include "common/PaintRecorder.h"
#include "core/model/BoardCanvas.h"
#include "core/editor/BoardRender.h"
#include "core/model/GrundBT.h"
#include "core/board/Schaltung.h"
#include "core/board/Segment.h"

using namespace nemrix;

namespace {

class TPaintTestBT : public TGrundBT {
    NEMRIX_CLASS(TPaintTestBT, TGrundBT)
public:
    TPaintTestBT() {
        TypeTag = "TST";
        SetInputCount(3);
        SetOutputCount(2);
    }
    std::string GetTypeName() const override { return "PaintTest"; }
    void Paint(QPainter* canvas) override {
        TGrundBT::Paint(canvas);
        if (Inputs.size() > 1) DrawClockMark(canvas, 1);
    }
};

// Labels with the overbar and edge marks, long and empty ones, accents, a control character.
const char* const kLabels[] = {"/Q", "|C", "/|CLK", "ABCDEFGHIJ", "\xE4\xF6\xFC", "", "E0", "/ABCDEFGHIJK", "W\tX", "Ag"};

struct TVariedBoard {
    TPlatine board;
    std::vector<TPaintTestBT*> parts;
    TVariedBoard() {
        for (int i = 0; i < 24; ++i) {
            auto c = NewObject<TPaintTestBT>();
            c->X = 200 + (i % 6) * 450 + (i % 5) * 7;
            c->Y = 200 + (i / 6) * 520 + (i % 3) * 3;
            c->SetInputCount(1 + i % 4);
            c->SetOutputCount(1 + (i / 3) % 3);
            if (i % 7 == 3) c->SetMirrored(true);
            c->LayoutPins();
            c->SetNumber(i * 37);
            if (i % 11 == 5) c->TypeTag.clear();
            int k = i;
            for (auto& p : c->Inputs) {
                p->PinLabel = kLabels[k++ % 10];
                p->Inverted = k % 4 == 0;
                p->WireAttached = k % 3 == 0;
            }
            for (auto& p : c->Outputs) {
                p->PinLabel = kLabels[(k += 3) % 10];
                p->Inverted = k % 5 == 0;
                p->WireAttached = k % 2 == 0;
            }
            if (i % 9 == 2) c->SetBodyColors(0x80FFC0, 0x2040A0);
            TPaintTestBT* raw = c.get();
            board.AppendObject(std::move(c));
            board.AddPinStubs(*raw);
            parts.push_back(raw);
        }
        for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
            const TBauteilPin& out = *parts[i]->Outputs[0];
            const TBauteilPin& in = *parts[i + 1]->Inputs[0];
            board.CreateSegment(QPoint(out.StubX, out.StubY), QPoint(in.StubX, out.StubY));
            board.CreateSegment(QPoint(in.StubX, out.StubY), QPoint(in.StubX, in.StubY));
        }
        board.CleanUpAll();
        board.SelectAll(false);
        for (std::size_t i = 0; i < parts.size(); i += 5) board.SelectObject(parts[i], true);
    }
};

const QSize kSize(900, 700);
const TRect kEverything{-100000, -100000, 100000, 100000};

QImage Blank() {
    QImage image(kSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// The objects painted through a board canvas, taking every shortcut.
QImage PaintedOnCanvas(TPlatine& board) {
    QImage image = Blank();
    TBoardCanvas canvas(&image);
    QPainter p(&canvas);
    SetMapping(p, board);
    PaintObjects(p, board, kEverything);
    return image;
}

// The same objects recorded as plain drawing (texts, pens) and replayed through a board canvas.
QImage ReplayedOnCanvas(TPlatine& board) {
    test::TPaintRecorder picture;
    {
        QPainter recorder(&picture);
        SetMapping(recorder, board);
        PaintObjects(recorder, board, kEverything);
    }
    QImage image = Blank();
    TBoardCanvas canvas(&image);
    QPainter p(&canvas);
    picture.Replay(p);
    return image;
}

struct TRunScope {
    explicit TRunScope(bool on) : previous(RunningFlag()) { SetRunningFlag(on); }
    ~TRunScope() { SetRunningFlag(previous); }
    bool previous;
};

}  // namespace

TEST(GrundBTPaint, ShortcutsOnTheBoardCanvasDrawThePlainPicture) {
    TVariedBoard v;
    // Zoom 1 (every pen a one-pixel line), 3, 5.5 (width 3 no longer thin), 8 and 20 (nothing thin).
    for (double zoom : {0.5, 1.0, 3.0, 5.5, 8.0, 20.0}) {
        v.board.Zoom = zoom;
        v.board.ScrollX = zoom > 10 ? -1500 : 0;
        v.board.ScrollY = zoom > 10 ? -800 : 0;
        const QImage painted = PaintedOnCanvas(v.board);
        EXPECT_TRUE(painted == ReplayedOnCanvas(v.board)) << "zoom " << zoom;
    }
}

TEST(GrundBTPaint, LiveDisplayAndMonochromeDrawThePlainPicture) {
    TVariedBoard v;
    v.board.Zoom = 3.0;
    TRunScope run(true);
    for (std::size_t i = 0; i < v.parts.size(); ++i) {
        v.parts[i]->ShowLevels = i % 2 == 0;
        v.parts[i]->ShowStates = i % 3 == 0;
        for (auto& p : v.parts[i]->Outputs) p->Value = (i % 2) * 5.0L;
    }
    EXPECT_TRUE(PaintedOnCanvas(v.board) == ReplayedOnCanvas(v.board));
    v.board.PrintMonochrome = true;
    GradientsEnabled = false;
    const bool same = PaintedOnCanvas(v.board) == ReplayedOnCanvas(v.board);
    GradientsEnabled = true;
    v.board.PrintMonochrome = false;
    EXPECT_TRUE(same);
}

TEST(GrundBTPaint, CachedLabelsOnAPlainImageDrawTheText) {
    // Straight onto an image (glyphs from the cache) against the recorded texts replayed.
    TVariedBoard v;
    for (double zoom : {1.0, 8.0}) {
        v.board.Zoom = zoom;
        QImage direct = Blank();
        {
            QPainter p(&direct);
            SetMapping(p, v.board);
            PaintObjects(p, v.board, kEverything);
        }
        test::TPaintRecorder picture;
        {
            QPainter recorder(&picture);
            SetMapping(recorder, v.board);
            PaintObjects(recorder, v.board, kEverything);
        }
        QImage replayed = Blank();
        {
            QPainter p(&replayed);
            picture.Replay(p);
        }
        EXPECT_TRUE(direct == replayed) << "zoom " << zoom;
    }
}

TEST(GrundBTPaint, ChangedLabelsAreDrawnAnew) {
    // The shaped labels are cached by their text: a component whose labels change draws the new
    // ones, like a component that had them from the start.
    TVariedBoard v;
    v.board.Zoom = 8.0;
    (void)PaintedOnCanvas(v.board);  // every label shaped once
    for (auto* c : v.parts) {
        for (auto& p : c->Inputs) p->PinLabel = "N" + std::string(p->PinLabel);
        c->TypeTag = "NEW";
    }
    EXPECT_TRUE(PaintedOnCanvas(v.board) == ReplayedOnCanvas(v.board));
}

TEST(GrundBTPaint, PaintLeavesThePainterAsItFoundIt) {
    TVariedBoard v;
    QImage image = Blank();
    for (bool live : {false, true}) {
        TBoardCanvas canvas(&image);
        QPainter p(&canvas);
        SetMapping(p, v.board);
        const QPen pen(QColor(1, 2, 3), 7);
        const QBrush brush(QColor(4, 5, 6));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(11);
        p.setPen(pen);
        p.setBrush(brush);
        p.setFont(font);
        p.setBackgroundMode(Qt::OpaqueMode);
        v.parts[0]->ShowLevels = live;
        v.parts[0]->ShowStates = live;
        v.parts[0]->Paint(&p);
        EXPECT_EQ(p.pen(), pen);
        EXPECT_EQ(p.brush(), brush);
        EXPECT_EQ(p.font(), font);
        EXPECT_EQ(p.backgroundMode(), Qt::OpaqueMode);
    }
}

TEST(GrundBTPaint, FontDatabaseChangeShapesTheLabelsAnew) {
    TVariedBoard v;
    v.board.Zoom = 8.0;
    (void)PaintedOnCanvas(v.board);
    Q_EMIT qGuiApp->fontDatabaseChanged();
    EXPECT_TRUE(PaintedOnCanvas(v.board) == ReplayedOnCanvas(v.board));
}

TEST(GrundBTPaint, HighDpiImageDrawsThePlainPicture) {
    // Logical and device pixels differ: the lines are filled through the painter.
    TVariedBoard v;
    v.board.Zoom = 3.0;  // thin pens; the objects reach beyond half the image's device pixels
    const auto render = [&](bool replay) {
        QImage image(kSize * 2, QImage::Format_RGB32);
        image.setDevicePixelRatio(2.0);
        image.fill(Qt::white);
        TBoardCanvas canvas(&image);
        canvas.SetDeviceClip(QRect(0, 0, 800, 600));
        QPainter p(&canvas);
        if (replay) {
            test::TPaintRecorder picture;
            {
                QPainter recorder(&picture);
                SetMapping(recorder, v.board);
                PaintObjects(recorder, v.board, kEverything);
            }
            picture.Replay(p);
        } else {
            SetMapping(p, v.board);
            PaintObjects(p, v.board, kEverything);
        }
        return image;
    };
    EXPECT_TRUE(render(false) == render(true));
}
