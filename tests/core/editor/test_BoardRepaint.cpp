// A board repaint takes shortcuts on raster targets: wires and pin stubs filled as pixel rows,
// the pens and fonts made once, texts drawn from glyph runs laid out once and kept, everything
// drawn straight on the board canvas's target. The picture must be the plain one pixel for pixel:
// the same board recorded as plain painter calls (texts as texts, pens as set) and replayed
// through a board canvas. Kept text layouts must follow the texts and fonts they were made from.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <memory>

#include "common/PaintRecorder.h"
#include "core/board/BT_Textlabel.h"
#include "core/board/BoardTestSupport.h"
#include "core/editor/BoardRender.h"
#include "core/model/BoardCanvas.h"
#include "core/model/GrundBT.h"

namespace nemrix::test {
namespace {

// A gate that draws a symbol text on its body, as the gate family does.
class TSymbolGate : public TGrundBT {
    NEMRIX_CLASS(TSymbolGate, TGrundBT)

public:
    TSymbolGate() {
        TypeTag = "SG";
        SetInputCount(2);
        SetOutputCount(1);
    }
    std::string GetTypeName() const override { return "Symbolgatter"; }
    void Paint(QPainter* canvas) override {
        TGrundBT::Paint(canvas);
        DrawSymbolText(canvas, *this, Symbol.c_str(), SymbolHeight, BodyCenterX(*this) - 20, BodyCenterY(*this) - 30);
    }
    std::string Symbol = "&";
    int SymbolHeight = 60;
};

struct TTextSpec {
    const char* text;
    const char* font;
    int16_t height;
    uint8_t style;
    uint32_t colour;
};

// Free labels: fonts, sizes, styles, accents, a tab. (Underlined and struck-out labels are left
// out: the recorder would keep their lines twice, as lines and with the text's font.)
const TTextSpec kTexts[] = {
    {"Text", "Arial", -27, 0, 0x000000},
    {"Pumpe 1", "Arial", -40, TTextFont::kBold, 0x0000C0},
    {"\xC4nderung", "DejaVu Sans", -18, TTextFont::kItalic, 0x808000},
    {"fett kursiv", "Arial", -30, TTextFont::kItalic | TTextFont::kBold, 0x000000},
    {"klein", "Arial", -9, 0, 0x00A000},
    {"A\tB", "Arial", -27, 0, 0x000000},
    {"", "Arial", -27, 0, 0x000000},
    {"Gro\xDF", "Times New Roman", -60, 0, 0xFF00FF},
};

// Gates with symbols, labels and inverted pins, mirrored and selected ones; free labels; wires
// between them with forks (junction dots), selected ones and, while the levels are shown, high ones.
struct TMixedBoard {
    TPlatine board;
    std::vector<TSymbolGate*> gates;
    std::vector<TText*> texts;
    std::vector<TSegment*> wires;

    TMixedBoard() {
        RegisterBoardTestClasses();
        const char* const symbols[] = {"&", "=1", "1", ">", "...", "\xB1"};
        for (int i = 0; i < 12; ++i) {
            auto* g = PlaceComponent<TSymbolGate>(board, 300 + (i % 4) * 700, 300 + (i / 4) * 600);
            g->Symbol = symbols[i % 6];
            g->SymbolHeight = i % 3 == 0 ? 60 : 35 + i;
            if (i % 5 == 4) g->SetMirrored(true);
            int k = i;
            for (auto& p : g->Inputs) {
                p->PinLabel = k % 3 == 0 ? "" : k % 3 == 1 ? "/R" : "|C";
                p->Inverted = ++k % 3 == 0;
            }
            g->Outputs[0]->Inverted = i % 4 == 1;
            if (i % 6 == 5) g->TypeTag.clear();
            g->SetNumber(i + 1);
            gates.push_back(g);
        }
        for (std::size_t i = 0; i < std::size(kTexts); ++i) {
            auto text = NewObject<TText>();
            text->X = 200 + static_cast<int>(i % 4) * 700;
            text->Y = 150 + static_cast<int>(i / 4) * 1300;
            text->LabelText = kTexts[i].text;
            text->LabelFont.Name = kTexts[i].font;
            text->LabelFont.Height = kTexts[i].height;
            text->LabelFont.Style = kTexts[i].style;
            text->LabelFont.Color = kTexts[i].colour;
            texts.push_back(static_cast<TText*>(board.AppendObject(std::move(text))));
        }
        // Each gate's output to the next gate's first input; every third also forks to the
        // second input.
        for (std::size_t i = 0; i + 1 < gates.size(); ++i) {
            const TBauteilPin& out = *gates[i]->Outputs[0];
            const TBauteilPin& in = *gates[i + 1]->Inputs[gates[i + 1]->Mirrored ? 1 : 0];
            const int bend = (out.StubX + in.StubX) / 2;
            board.CreateSegment(QPoint(out.StubX, out.StubY), QPoint(bend, out.StubY));
            board.CreateSegment(QPoint(bend, out.StubY), QPoint(bend, in.StubY));
            board.CreateSegment(QPoint(bend, in.StubY), QPoint(in.StubX, in.StubY));
            if (i % 3 == 0) {
                const TBauteilPin& second = *gates[i + 1]->Inputs[1];
                board.CreateSegment(QPoint(bend, in.StubY), QPoint(bend, second.StubY));
                board.CreateSegment(QPoint(bend, second.StubY), QPoint(second.StubX, second.StubY));
            }
        }
        board.CleanUpAll();
        wires = Wires(board);
        board.SelectAll(false);
        for (std::size_t i = 0; i < gates.size(); i += 5) board.SelectObject(gates[i], true);
        for (std::size_t i = 0; i < wires.size(); i += 4) board.SelectObject(wires[i], true);
        board.SelectObject(texts[1], true);
        board.BoardGrid = true;
    }
};

const QSize kSize(1000, 800);

// PaintBoard through a board canvas (or a plain painter on the image), taking every shortcut.
QImage Painted(TPlatine& board, bool boardCanvas = true) {
    QImage image(kSize, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    TBoardCanvas canvas(&image);
    QPainter p;
    if (boardCanvas) {
        p.begin(&canvas);
    } else {
        p.begin(&image);
    }
    PaintBoard(p, board, QRect(QPoint(0, 0), kSize));
    p.end();
    return image;
}

// The same recorded as plain drawing and replayed the same way.
QImage Replayed(TPlatine& board, bool boardCanvas = true) {
    TPaintRecorder picture;
    {
        QPainter recorder(&picture);
        PaintBoard(recorder, board, QRect(QPoint(0, 0), kSize));
    }
    QImage image(kSize, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    TBoardCanvas canvas(&image);
    QPainter p;
    if (boardCanvas) {
        p.begin(&canvas);
    } else {
        p.begin(&image);
    }
    picture.Replay(p);
    p.end();
    return image;
}

struct TRunScope {
    explicit TRunScope(bool on) : previous(RunningFlag()) { SetRunningFlag(on); }
    ~TRunScope() { SetRunningFlag(previous); }
    bool previous;
};

}  // namespace

TEST(BoardRepaint, MixedBoardDrawsThePlainPicture) {
    TMixedBoard m;
    // Zoom 0.5 and 1 (every pen a one-pixel line), 3, 5.5 (wire width no longer thin), 8, 20.
    const double zooms[] = {0.5, 1.0, 3.0, 5.5, 8.0, 20.0};
    for (bool live : {false, true}) {
        TRunScope run(live);
        SetShowLevels(m.board, live);
        SetShowStates(m.board, live);
        for (std::size_t i = 0; i < m.wires.size(); ++i) m.wires[i]->LiveHigh = live && i % 3 == 1;
        for (std::size_t i = 0; i < m.gates.size(); ++i) m.gates[i]->Outputs[0]->Value = (i % 2) * 5.0L;
        for (double zoom : zooms) {
            m.board.Zoom = zoom;
            m.board.ScrollX = zoom > 10 ? -1500 : zoom > 4 ? -300 : 0;
            m.board.ScrollY = zoom > 10 ? -800 : 0;
            EXPECT_TRUE(Painted(m.board) == Replayed(m.board)) << "zoom " << zoom << (live ? " live" : "");
            EXPECT_TRUE(Painted(m.board, false) == Replayed(m.board, false))
                << "plain painter, zoom " << zoom << (live ? " live" : "");
        }
    }
}

TEST(BoardRepaint, KeptTextLayoutsFollowTextFontAndZoom) {
    // After each change the board is painted as a board whose objects never painted before
    // (nothing kept) paints it, and the labels measure what their fonts give.
    struct TChange {
        const char* what;
        void (*apply)(TMixedBoard&);
    };
    const TChange changes[] = {
        {"texts", [](TMixedBoard& m) {
             for (TText* t : m.texts) t->LabelText += "xy";
             for (TSymbolGate* g : m.gates) g->Symbol += "2";
         }},
        {"font heights", [](TMixedBoard& m) {
             for (TText* t : m.texts) t->LabelFont.Height = static_cast<int16_t>(t->LabelFont.Height - 9);
             for (TSymbolGate* g : m.gates) g->SymbolHeight += 7;
         }},
        {"font names", [](TMixedBoard& m) {
             for (TText* t : m.texts) t->LabelFont.Name = t->LabelFont.Name == "Arial" ? "DejaVu Serif" : "Arial";
         }},
        {"font styles", [](TMixedBoard& m) {
             for (TText* t : m.texts) t->LabelFont.Style ^= TTextFont::kBold | TTextFont::kItalic;
         }},
        {"zoom", [](TMixedBoard& m) { m.board.Zoom = 3.0; }},
    };
    TMixedBoard kept;
    kept.board.Zoom = 8.0;
    (void)Painted(kept.board);  // every layout made once
    std::vector<void (*)(TMixedBoard&)> applied;
    for (const TChange& change : changes) {
        change.apply(kept);
        applied.push_back(change.apply);
        TMixedBoard fresh;
        fresh.board.Zoom = 8.0;
        for (auto* apply : applied) apply(fresh);
        EXPECT_TRUE(Painted(kept.board) == Painted(fresh.board)) << change.what;
        EXPECT_TRUE(Painted(kept.board) == Replayed(kept.board)) << change.what;
        for (std::size_t i = 0; i < kept.texts.size(); ++i) {
            EXPECT_EQ(kept.texts[i]->TextWidth, fresh.texts[i]->TextWidth) << change.what << " " << i;
            EXPECT_EQ(kept.texts[i]->TextHeight, fresh.texts[i]->TextHeight) << change.what << " " << i;
        }
    }
}

}  // namespace nemrix::test
