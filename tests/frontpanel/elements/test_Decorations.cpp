// The decorations: the scale's ticks on an offscreen render and its orientation change, the
// label's text, alignment and clipping, the frame's and the shape's dialog lists, the picture's
// loading with its placeholder, and the record tails byte for byte.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QTemporaryDir>

#include "common/TestSupport.h"
#include "core/stream/Codepage.h"
#include "core/model/GrundBT.h"
#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "core/text/formats.h"
#include "frontpanel/elements/ElementTestSupport.h"
#include "frontpanel/elements/ui/FP_Flaeche.h"
#include "frontpanel/elements/ui/FP_Label.h"
#include "frontpanel/elements/ui/FP_Logo.h"
#include "frontpanel/elements/ui/FP_Rahmen.h"
#include "frontpanel/elements/ui/FP_Skale.h"
#include "frontpanel/ui/TestElements.h"
#include "platform/FileName.h"

namespace nemrix {
namespace {

using fptest::ReadRecord;
using fptest::RecordBytes;

// Checks the panel decorations in three ways: by pixels of an offscreen render, by their
// properties dialog and by the bytes of their stored records. Render, Choose and Tail serve these
// in turn, and a ScopedPresenter stands in for the user while EditProperties runs. Record tests
// write an element, change single bytes at offsets counted from the end, and read the result into
// a fresh element, so the field order is part of what they check. The picture tests add a
// temporary program and project folder, because loading a picture depends on those global paths.
class DecorationTest : public ::testing::Test {
protected:
    void SetUp() override { fptest::RegisterTestElements(); }
};

QImage Render(TFP_Element& e) {
    QImage image;
    // The image is handed over empty, so PaintToBitmap has to give it its size; the pixel checks
    // then use the element's own coordinates.
    e.PaintToBitmap(image);
    return image;
}

// Chooses the list item of that text in the combo row of that caption.
void Choose(TPropDialog& d, const std::string& caption, const std::string& item) {
    auto* row = elemtest::FindRow<TComboProp>(d, caption);
    // A failed ASSERT leaves only this helper, not the presenter callback that called it. The
    // callback goes on and confirms or cancels the dialog with the row unchanged.
    ASSERT_NE(row, nullptr) << caption;
    const auto& items = row->ComboEditor().Items();
    const auto at = std::find(items.begin(), items.end(), item);
    ASSERT_NE(at, items.end()) << item;
    row->ComboEditor().SetItemIndex(static_cast<int>(at - items.begin()));
}

// The bytes a record adds to the element record of the base.
QByteArray Tail(TFP_Element& e) {
    const QByteArray all = RecordBytes(e);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        TWriter writer(&buffer);
        // The qualified name bypasses virtual dispatch, so only the base part is written, even for
        // a derived element. The check below that the full record starts with these bytes is what
        // makes cutting them off valid.
        e.TFP_Element::WriteToStream(&buffer, writer);
    }
    EXPECT_TRUE(all.startsWith(buffer.data()));
    return all.mid(buffer.data().size());
}

// The element record as files below version 40 hold it: number and transparency, and from
// version 3 on the panel with the size words, the hint and the run-time flag.
QByteArray OldElementRecord(int version, int width, int height) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        TWriter w(&buffer);
        w.WriteInteger(1);
        w.WriteBoolean(false);
        if (version >= 3) {
            w.WriteInteger(-10000);
            // Width and height are 16-bit words with the low byte first: 100 x 20 is written as 64
            // 00 14 00 in hex.
            const uint8_t size[4] = {uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8)};
            w.Write(size, 4);
            w.WriteString("");
            w.WriteBoolean(false);
        }
    }
    return buffer.data();
}

// ============================================================================ scale

TEST_F(DecorationTest, ScaleNumbersAreClamped) {
    TSkale scale;
    EXPECT_EQ(scale.size(), QSize(200, 30));
    EXPECT_EQ(scale.SKOrientierung(), TSkale::soAuf);
    const struct {
        int set, stored;
    } cases[] = {{0, 1}, {500, 100}, {-3, 1}, {37, 37}};
    // The three setters share one range, 1 to 100: 0 and -3 are raised to 1, 500 is lowered to
    // 100, and 37 is kept.
    for (const auto& c : cases) {
        scale.SetSKTeile(c.set);
        scale.SetSKGrossSchritt(c.set);
        scale.SetSKGrossStart(c.set);
        EXPECT_EQ(scale.SKTeile(), c.stored) << c.set;
        EXPECT_EQ(scale.SKGrossSchritt(), c.stored) << c.set;
        EXPECT_EQ(scale.SKGrossStart(), c.stored) << c.set;
    }
}

TEST_F(DecorationTest, ScaleTicksOnTheRender) {
    TSkale scale;  // 200 x 30, "Auf", 20 divisions, long every 5th from 1, no frame
    // Colours are stored with red in the lowest byte, so 0x0000FF is the red that QColor(0xFF, 0,
    // 0) names.
    scale.SkaleFarbe = 0x0000FF;
    const QColor tick(0xFF, 0, 0);
    const QImage image = Render(scale);
    std::vector<int> ticks, longTicks;
    // The bottom row is crossed by short and long ticks, the top row only by long ones. 20
    // divisions have 21 ticks, tick i standing at 199 * i / 20 rounded down: i = 1 gives 9, i = 5
    // gives 49 and i = 20 gives 199.
    for (int x = 0; x < 200; ++x) {
        if (image.pixelColor(x, 29) == tick) ticks.push_back(x);
        if (image.pixelColor(x, 0) == tick) longTicks.push_back(x);
    }
    EXPECT_EQ(ticks.size(), 21u);
    EXPECT_EQ(longTicks, (std::vector<int>{0, 49, 99, 149, 199}));  // ticks 1, 6, 11, 16, 21
    // A short tick reaches from the bottom edge to just below the middle.
    const int shortTick = ticks[1];
    EXPECT_EQ(shortTick, 9);
    // The height of 30 splits into rows 0 to 14 and 15 to 29. A short tick from the bottom ends at
    // row 16, so row 15 must be free of it.
    EXPECT_EQ(image.pixelColor(shortTick, 16), tick);
    EXPECT_NE(image.pixelColor(shortTick, 15), tick);

    // "Ab": from the top edge down; long ones across.
    scale.SetSKOrientierung(TSkale::soAb);
    const QImage down = Render(scale);
    EXPECT_EQ(down.pixelColor(9, 0), tick);
    EXPECT_EQ(down.pixelColor(9, 14), tick);
    EXPECT_NE(down.pixelColor(9, 15), tick);
    EXPECT_EQ(down.pixelColor(49, 29), tick);

    // Inside a frame of 3 the ticks start at the inset.
    scale.SetSKOrientierung(TSkale::soAuf);
    // The inset of 3 on both sides leaves 194 columns and rows 3 to 26. Positions are now spread
    // over 193 instead of 199, so index 19 lies at 3 + 183 = 186.
    scale.SetBorderWidth(3);
    const QImage framed = Render(scale);
    EXPECT_EQ(framed.pixelColor(3, 3), tick);
    EXPECT_NE(framed.pixelColor(3, 2), tick);
    EXPECT_EQ(framed.pixelColor(3 + (193 * 19) / 20, 26), tick);  // the last tick
}

TEST_F(DecorationTest, ScaleDialogTurnsTheScale) {
    test::ScopedLanguage german(0);
    const struct {
        const char* orientation;
        // The scale starts lying at 200 x 30. "Rechts" and "Links" stand it up, which swaps width
        // and height, while "Ab" also lies and keeps the size.
        QSize size;
        int stored;
    } cases[] = {{"Rechts", QSize(30, 200), 0}, {"Links", QSize(30, 200), 1}, {"Ab", QSize(200, 30), 3}};
    for (const auto& c : cases) {
        TSkale scale;
        elemtest::ScopedPresenter presenter([&](TPropDialog& d) {
            EXPECT_EQ(d.Caption, QStringLiteral("Skale"));
            EXPECT_EQ(d.HelpContext, 0);
            Choose(d, "Orientierung", c.orientation);
            auto* divisions = elemtest::FindRow<TSpinProp>(d, "Teilungen");
            EXPECT_NE(divisions, nullptr);
            // ASSERT cannot be used in a callback that returns a value, so a missing row is
            // reported by EXPECT and then guarded against by hand.
            if (divisions != nullptr) divisions->SpinEditor().SetValue(10);
            EXPECT_EQ(elemtest::FindRow<TColorProp>(d, "Hintergrund"), nullptr);  // not transparent: own background
            return 1;
        });
        // Has to be set before the dialog opens, since the callback checks that no background row
        // is offered in this state.
        scale.BackgroundFollowsPanel = true;
        EXPECT_EQ(scale.EditProperties(), 1);
        EXPECT_EQ(scale.size(), c.size) << c.orientation;
        EXPECT_EQ(scale.SKOrientierung(), c.stored);
        EXPECT_EQ(scale.SKTeile(), 10);
    }
}

TEST_F(DecorationTest, ScaleRecordBeforeVersion40HasNoColour) {
    // A version-39 record: the tail without the colour, then something that follows it.
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    buffer.write(OldElementRecord(39, 100, 20));
    {
        TWriter w(&buffer);
        // In order: 10 divisions, first long tick 2, long step 3 as words, the orientation in one
        // byte, then the size 40 x 150. That size differs from the 100 x 20 of the element record,
        // so the check below shows that the tail's size wins.
        const uint8_t tail[] = {10, 0, 2, 0, 3, 0, 1, 40, 0, 150, 0};
        w.Write(tail, sizeof tail);
        // A marker behind the record. If reading took a colour that version 39 does not hold, it
        // would consume this number, and the last check could not read 4711 any more.
        w.WriteInteger(4711);
    }
    buffer.seek(0);
    TReader reader(&buffer);
    TSkale scale;
    // Preset to a recognisable colour, which must survive because the record brings none.
    scale.SkaleFarbe = 0x123456;
    scale.ReadFromStream(&buffer, reader, 39);
    EXPECT_EQ(scale.SKTeile(), 10);
    EXPECT_EQ(scale.SKGrossStart(), 2);
    EXPECT_EQ(scale.SKGrossSchritt(), 3);
    EXPECT_EQ(scale.SKOrientierung(), TSkale::soLinks);
    EXPECT_EQ(scale.size(), QSize(40, 150));
    EXPECT_EQ(scale.SkaleFarbe, 0x123456);
    EXPECT_EQ(reader.ReadInteger(), 4711);
}

// ============================================================================ label

TEST_F(DecorationTest, LabelDefaultsAndText) {
    TBeschriftung label;
    EXPECT_EQ(label.size(), QSize(60, 20));
    EXPECT_EQ(label.Text(), "Text");
    EXPECT_TRUE(label.BackgroundFollowsPanel);
    EXPECT_FALSE(label.WebTitle);
    EXPECT_FALSE(label.IsPublished());
    EXPECT_EQ(label.FontName, "Arial");

    test::ScopedLanguage german(0);
    // Ten characters more than the label keeps; the surplus is cut off at the end.
    const std::string seventy(70, 'x');
    elemtest::ScopedPresenter presenter([&](TPropDialog& d) {
        EXPECT_EQ(d.Caption, QStringLiteral("Text"));
        auto* text = elemtest::FindRow<TEditProp>(d, "Text");
        EXPECT_NE(text, nullptr);
        if (text != nullptr) text->EditEditor().SetText(QString::fromStdString(seventy));
        Choose(d, "Ausrichtung", "Rechts");
        return 1;
    });
    label.EditProperties();
    EXPECT_EQ(label.Text(), std::string(60, 'x'));
    EXPECT_EQ(label.Alignment(), TBeschriftung::laRight);
}

TEST_F(DecorationTest, LabelDialogAlignmentAndCancel) {
    test::ScopedLanguage german(0);
    const struct {
        const char* item;
        int alignment;
    } cases[] = {{"Mitte", TBeschriftung::laCenter}, {"Rechts", TBeschriftung::laRight}, {"Links", TBeschriftung::laLeft}};
    for (const auto& c : cases) {
        TBeschriftung label;
        // Starting centred means that "Rechts" and "Links" have to change something to pass.
        label.SetAlignment(TBeschriftung::laCenter);
        elemtest::ScopedPresenter presenter([&](TPropDialog& d) {
            Choose(d, "Ausrichtung", c.item);
            return 1;
        });
        label.EditProperties();
        EXPECT_EQ(label.Alignment(), c.alignment) << c.item;
    }
    TBeschriftung label;
    elemtest::ScopedPresenter cancel([](TPropDialog& d) {
        Choose(d, "Ausrichtung", "Rechts");
        // 2 cancels: the chosen row must not reach the label, which keeps its default left
        // alignment.
        return 2;
    });
    EXPECT_EQ(label.EditProperties(), 2);
    EXPECT_EQ(label.Alignment(), TBeschriftung::laLeft);
}

TEST_F(DecorationTest, LabelAlignmentByRecordVersion) {
    TBeschriftung source;
    source.SetText("Druck");
    source.FontHeight = -15;
    source.FontStyle = 1 | 4;
    source.FontColor = 0x00FF00;
    source.resize(80, 24);
    const QByteArray right = [&] {
        source.SetAlignment(TBeschriftung::laRight);
        return RecordBytes(source);
    }();
    // The alignment field with 7 in it.
    QByteArray seven = right;
    // Counted from the end: 4 bytes of size, 61 of text (a length byte and 60 characters) and the
    // 4 bytes of the alignment itself, so the field starts 69 bytes before the end. The assertion
    // on the next line confirms the offset before the byte is changed.
    const int alignmentAt = seven.size() - 4 - 61 - 4;
    ASSERT_EQ(uint8_t(seven[alignmentAt]), 1);
    seven[alignmentAt] = 7;
    const struct {
        const QByteArray* bytes;
        int version;
        int alignment;
    } cases[] = {{&right, 45, TBeschriftung::laRight}, {&right, 3, TBeschriftung::laRight},
                 {&right, 2, TBeschriftung::laCenter}, {&seven, 45, TBeschriftung::laCenter},
                 {&seven, 3, TBeschriftung::laCenter}};
    for (const auto& c : cases) {
        TBeschriftung read;
        // Centred beforehand, so a field that is ignored shows as centred. That is expected in
        // version 2, which does not read the alignment, and for the value 7, which names none;
        // right alignment can only come from the record.
        read.SetAlignment(TBeschriftung::laCenter);  // the current alignment
        QByteArray bytes = *c.bytes;
        // Before version 40 the element part has another layout, so it is replaced while the
        // label's own tail is kept. The old part says 10 x 10; the 80 x 24 checked below therefore
        // comes from the tail.
        if (c.version < 40) bytes = OldElementRecord(c.version, 10, 10) + bytes.right(Tail(source).size());
        ReadRecord(read, bytes, c.version);
        EXPECT_EQ(read.Alignment(), c.alignment) << c.version;
        EXPECT_EQ(read.Text(), "Druck");
        EXPECT_EQ(read.FontHeight, -15);
        EXPECT_EQ(read.FontStyle, 5);
        EXPECT_EQ(read.FontColor, 0x00FF00);
        EXPECT_EQ(read.size(), QSize(80, 24));
    }
}

TEST_F(DecorationTest, LabelTextIsCentredAndClippedInsideTheFrame) {
    TBeschriftung label;
    label.SetText("WWWWWWWWWWWWWWWWWWWW");  // wider than the label
    label.FontColor = 0x0000FF;
    label.SetBorderWidth(4);
    label.resize(60, 30);
    // Measured instead of fixed, because the height depends on the font the machine provides. A
    // height of 16, for example, would give top = 7 and a text band of rows 7 to 22.
    const int textHeight = QFontMetrics(label.LabelFont()).height();
    const int top = (30 - textHeight) / 2;
    const QImage image = Render(label);
    const QColor panel = ColorFromBGR(kDefaultPanelColor);
    int inkRows = 0;
    for (int y = 0; y < 30; ++y) {
        bool ink = false;
        for (int x = 0; x < 60; ++x) {
            // Whatever differs from the panel colour counts as ink. With a border of 4 on 60 x 30,
            // ink may lie only in columns 4 to 55 and rows 4 to 25.
            if (image.pixelColor(x, y) == panel) continue;
            ink = true;
            EXPECT_TRUE(x >= 4 && x < 56 && y >= 4 && y < 26) << x << "," << y;  // inside the frame
            EXPECT_TRUE(y >= top && y < top + textHeight) << y;                   // the text's band
        }
        inkRows += ink ? 1 : 0;
    }
    // Without this an empty render would pass, since the checks in the loop run only where there
    // is ink.
    EXPECT_GT(inkRows, 3);
}

// ============================================================================ frame and shape

TEST_F(DecorationTest, FrameDialogListMapsToShapes) {
    test::ScopedLanguage german(0);
    const struct {
        const char* style;
        // The list items are single-byte strings, so the umlaut is written as the one byte F6 and
        // does not depend on the encoding of the source file.
        const char* line;
        int shape, bevel;
    } cases[] = {{"Rahmen", "Erh\xF6hung", bsFrame, bsRaised},     {"Panel", "Vertiefung", bsBox, bsLowered},
                 {"Linie Links", "Erh\xF6hung", bsLeftLine, bsRaised}, {"Linie Rechts", "Vertiefung", bsRightLine, bsLowered},
                 {"Linie Oben", "Vertiefung", bsTopLine, bsLowered},  {"Linie Unten", "Erh\xF6hung", bsBottomLine, bsRaised}};
    for (const auto& c : cases) {
        TRahmen frame;
        // The starting shape is expected by the "Linie Rechts" case alone; in the other cases the
        // dialog has to move it.
        frame.SetShape(bsRightLine);
        elemtest::ScopedPresenter presenter([&](TPropDialog& d) {
            EXPECT_EQ(d.Caption, QStringLiteral("Rahmen"));
            Choose(d, "Stil", c.style);
            Choose(d, "Linie", c.line);
            return 1;
        });
        frame.EditProperties();
        EXPECT_EQ(frame.Shape(), c.shape) << c.style;
        EXPECT_EQ(frame.Style(), c.bevel) << c.style;
    }
    TRahmen frame;
    elemtest::ScopedPresenter cancel([](TPropDialog& d) {
        Choose(d, "Stil", "Linie Oben");
        Choose(d, "Linie", "Erh\xF6hung");
        return 2;
    });
    frame.EditProperties();
    EXPECT_EQ(frame.Shape(), bsBox);
    EXPECT_EQ(frame.Style(), bsLowered);
}

TEST_F(DecorationTest, FrameBevelOnTheRender) {
    const QColor white(0xFF, 0xFF, 0xFF), grey(0x80, 0x80, 0x80);
    TRahmen frame;
    frame.resize(20, 10);
    const QImage lowered = Render(frame);  // a lowered box: shadow top and left, light bottom and right
    EXPECT_EQ(lowered.pixelColor(0, 5), grey);
    EXPECT_EQ(lowered.pixelColor(10, 0), grey);
    EXPECT_EQ(lowered.pixelColor(19, 5), white);
    EXPECT_EQ(lowered.pixelColor(10, 9), white);
    // Left and bottom edge meet in this corner, and the shadow of the left edge wins.
    EXPECT_EQ(lowered.pixelColor(0, 9), grey);
    frame.SetStyle(bsRaised);
    frame.SetShape(bsBottomLine);
    const QImage line = Render(frame);
    // A single line is two pixels thick, light above shadow when raised, and sits on the last two
    // rows; row 7 is still bare panel.
    EXPECT_EQ(line.pixelColor(10, 8), white);
    EXPECT_EQ(line.pixelColor(10, 9), grey);
    EXPECT_EQ(line.pixelColor(10, 7), ColorFromBGR(kDefaultPanelColor));
}

TEST_F(DecorationTest, ShapeDialogListMapsToTypes) {
    test::ScopedLanguage german(0);
    const struct {
        const char* item;
        int type;
    } cases[] = {{"Kreis", stCircle},     {"Ellipse", stEllipse}, {"Rechteck", stRectangle},
                 {"Rechteck, abgerundet", stRoundRect}, {"Quadrat", stSquare}, {"Quadrat, abgerundet", stRoundSquare}};
    for (const auto& c : cases) {
        TFlaeche shape;
        elemtest::ScopedPresenter presenter([&](TPropDialog& d) {
            EXPECT_EQ(d.Caption, QStringLiteral("Fläche"));
            Choose(d, "Stil", c.item);
            auto* pen = elemtest::FindRow<TSpinProp>(d, "Stiftbreite");
            EXPECT_NE(pen, nullptr);
            if (pen != nullptr) pen->SpinEditor().SetValue(4);
            return 1;
        });
        shape.EditProperties();
        EXPECT_EQ(shape.ShapeType(), c.type) << c.item;
        EXPECT_EQ(shape.PenWidth, 4);
    }
    TFlaeche shape;
    elemtest::ScopedPresenter cancel([](TPropDialog& d) {
        Choose(d, "Stil", "Kreis");
        return 2;
    });
    shape.EditProperties();
    EXPECT_EQ(shape.ShapeType(), stRectangle);
    EXPECT_EQ(shape.PenWidth, 1);
}

TEST_F(DecorationTest, ShapeOnTheRender) {
    TFlaeche shape;
    shape.resize(60, 40);
    shape.SetShapeType(stCircle);
    shape.BrushColor = 0x00FF00;
    shape.PenColor = 0x0000FF;
    shape.PenWidth = 2;
    const QImage image = Render(shape);
    // The circle takes the shorter side as its diameter, 40, and is centred in the 60 columns. It
    // therefore spans about columns 10 to 49, which leaves column 5 outside.
    EXPECT_EQ(image.pixelColor(30, 20), QColor(0, 0xFF, 0));     // the middle is filled
    EXPECT_EQ(image.pixelColor(30, 1), QColor(0xFF, 0, 0));      // the outline at the top
    EXPECT_EQ(image.pixelColor(5, 20), ColorFromBGR(kDefaultPanelColor));  // beside the circle
}

// ============================================================================ record tails

TEST_F(DecorationTest, RecordTailsByteForByte) {
    TRahmen frame;
    frame.resize(100, 50);
    frame.SetStyle(bsRaised);
    TFlaeche circle;
    circle.resize(40, 40);
    circle.SetShapeType(stCircle);
    circle.PenWidth = 3;
    TSkale scale;
    scale.SkaleFarbe = 0x010203;
    TLogo logo;
    logo.FileName = "a.bmp";
    logo.resize(30, 20);
    TBeschriftung label;
    label.SetAlignment(TBeschriftung::laCenter);

    // The file name fills a fixed field of 256 bytes: a length byte, the characters and zeros up
    // to the end. The size follows as words, 30 as 1e 00 and 20 as 14 00.
    QByteArray logoTail(256, '\0');
    logoTail[0] = 5;
    logoTail.replace(1, 5, "a.bmp");
    logoTail += QByteArray::fromHex("1e001400");
    QByteArray labelTail(32, '\0');
    labelTail[0] = 5;
    labelTail.replace(1, 5, "Arial");
    // The font height of -12 is a signed word, f4 ff. After it come the style byte, the colour and
    // the alignment, where 2 stands for centred.
    labelTail += QByteArray::fromHex("f4ff" "00" "00000000" "02000000");
    QByteArray text(61, '\0');
    text[0] = 4;
    text.replace(1, 4, "Text");
    labelTail += text + QByteArray::fromHex("3c001400");

    const struct {
        const char* name;
        TFP_Element* element;
        QByteArray tail;
    } cases[] = {
        {"frame", &frame, QByteArray::fromHex("640032000001")},
        {"shape", &circle, QByteArray::fromHex("05ffffff00000000000300280028" "00")},
        {"scale", &scale, QByteArray::fromHex("14000100050002c8001e00") + QByteArray::fromHex("0403020100")},
        {"picture", &logo, logoTail},
        {"label", &label, labelTail},
    };
    for (const auto& c : cases) {
        // Compared as spaced hex so that a failure prints readable bytes.
        EXPECT_EQ(Tail(*c.element).toHex(' '), c.tail.toHex(' ')) << c.name;
        // Read back into a fresh element of the class, it writes the same bytes.
        // Read back into a fresh element of the class, it writes the same bytes (the picture
        // resolves and loads its file on reading: its own tests).
        if (c.element == &logo) continue;
        // The copy is made through the class of the original, so one loop serves the different
        // types. That also makes the static_cast valid, and release hands ownership to the new
        // pointer.
        auto copy = std::unique_ptr<TFP_Element>(
            static_cast<TFP_Element*>(c.element->ClassType().Create().release()));
        ReadRecord(*copy, RecordBytes(*c.element), 45);
        EXPECT_EQ(RecordBytes(*copy), RecordBytes(*c.element)) << c.name;
    }
}

TEST_F(DecorationTest, RawFieldsAreNotReadPastTheirWidth) {
    TBeschriftung label;
    QByteArray bytes = RecordBytes(label);
    const int textAt = bytes.size() - 4 - 61;
    // The length byte claims 200 characters, but the field holds 60. Reading must stop at the
    // field's width and not run into the size behind it.
    bytes[textAt] = char(200);  // a length byte above 60
    bytes.replace(textAt + 1, 60, QByteArray(60, 'y'));
    // Going back from the text: alignment 4 bytes, colour 4, style 1, height 2, and the font name
    // field of 32. Its length byte of 255 must be cut to the 31 characters that fit.
    const int fontAt = textAt - 4 - 4 - 1 - 2 - 32;
    bytes[fontAt] = char(255);
    TBeschriftung read;
    ReadRecord(read, bytes, 45);
    EXPECT_EQ(read.Text(), std::string(60, 'y'));
    EXPECT_EQ(read.FontName.size(), 31u);
    // The size is stored last, so a correct value shows that the oversized lengths did not shift
    // the reading position.
    EXPECT_EQ(read.size(), QSize(60, 20));

    TRahmen frame;
    frame.resize(30, 10);
    QByteArray negative = RecordBytes(frame);
    // The frame's tail is 6 bytes long and begins with the width word; f6 ff is -10 as a signed
    // word. The width is raised to 0 while the height of 10 is kept.
    negative.replace(negative.size() - 6, 2, QByteArray::fromHex("f6ff"));  // width -10
    TRahmen readFrame;
    ReadRecord(readFrame, negative, 45);
    EXPECT_EQ(readFrame.size(), QSize(0, 10));
}

// ============================================================================ picture

class PictureTest : public DecorationTest {
protected:
    void SetUp() override {
        DecorationTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // Both folders are global state shared with other tests, so they are saved here and put
        // back in TearDown.
        savedProgram = ProgramFolder;
        savedProject = ProjectFolder;
        ProgramFolder = PathFromQ(dir.filePath(QStringLiteral("prog"))) + "/";
        ProjectFolder = PathFromQ(dir.filePath(QStringLiteral("project"))) + "/";
        QDir(dir.path()).mkpath(QStringLiteral("prog/Data"));
        QDir(dir.path()).mkpath(QStringLiteral("project"));
    }
    void TearDown() override {
        ProgramFolder = savedProgram;
        ProjectFolder = savedProject;
    }
    std::string Path(const char* relative) const { return PathFromQ(dir.filePath(QString::fromLatin1(relative))); }
    // A blue picture of 64 x 32.
    void SavePicture(const char* relative, const char* format) const {
        const QString path = dir.filePath(QString::fromLatin1(relative));
        if (QByteArray(format) == "GIF") {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(OneColourGif(64, 32, 0x0000FF));
            return;
        }
        QImage image(64, 32, QImage::Format_RGB32);
        image.fill(QColor(0, 0, 0xFF));
        ASSERT_TRUE(image.save(path, format));
    }
    // Qt writes no GIF: one colour, its codes never compressed (a clear code before every pair of
    // pixels keeps the codes at 3 bits).
    static QByteArray OneColourGif(int w, int h, QRgb rgb) {
        QByteArray g("GIF89a");
        const auto word = [&g](int v) {
            g.append(char(v & 255));
            g.append(char(v >> 8));
        };
        word(w);
        word(h);
        // The flag byte announces the colour table, and the two zeros are the background index and
        // the pixel ratio. The table follows at once: the wanted colour as entry 0 and three zero
        // bytes as entry 1.
        g.append(char(0x80)).append('\0').append('\0');  // a global table of two colours
        g.append(char(qRed(rgb))).append(char(qGreen(rgb))).append(char(qBlue(rgb))).append(3, '\0');
        g.append(',');
        word(0);
        word(0);
        word(w);
        word(h);
        g.append('\0').append(char(2));  // minimum code size 2: clear 4, end 5
        QByteArray data;
        uint32_t bits = 0;
        int count = 0;
        const auto put = [&](uint32_t code) {
            // Codes are packed from the lowest bit up and a byte leaves as soon as it is full. The
            // first three codes 4, 0, 0 take 9 bits: the byte 04 goes out and one bit stays
            // behind.
            bits |= code << count;
            count += 3;
            for (; count >= 8; count -= 8, bits >>= 8) data.append(char(bits & 255));
        };
        // A decoder adds table entries as it reads and widens its codes when the table is full.
        // The clear code empties the table before that happens, so 3 bits stay right throughout.
        // With an odd number of pixels the last round writes only one.
        for (int i = 0; i < w * h; i += 2) {
            put(4);
            put(0);
            if (i + 1 < w * h) put(0);
        }
        put(5);
        // 64 x 32 pixels make 1024 rounds of three codes plus the end code, 9219 bits in all. That
        // is 1152 full bytes and 3 bits left over, which need this extra byte.
        if (count > 0) data.append(char(bits & 255));
        // A block states its length in one byte, so it holds at most 255. The 1153 bytes of the 64
        // x 32 picture become four full blocks and one of 133.
        for (int at = 0; at < data.size(); at += 255) {
            const int n = std::min<int>(255, data.size() - at);
            g.append(char(n)).append(data.mid(at, n));
        }
        // A block of length zero ends the picture data, and the semicolon ends the file.
        return g.append('\0').append(';');
    }

    QTemporaryDir dir;
    std::string savedProgram, savedProject;
};

TEST_F(PictureTest, PlaceholderForWhatIsNoPicture) {
    {
        QFile text(dir.filePath(QStringLiteral("project/text.bmp")));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("this is no picture\n");
    }
    for (const char* name : {"missing.bmp", "text.bmp"}) {
        TLogo logo;
        logo.SetBorderWidth(3);
        logo.FileName = name;
        logo.LoadPicture();
        EXPECT_TRUE(logo.ShowsPlaceholder()) << name;
        // The placeholder is 40 x 40, and the border of 3 on both sides makes 46. Unlike a loaded
        // picture, it sizes the element.
        EXPECT_EQ(logo.size(), QSize(46, 46)) << name;
        const QImage& p = logo.Picture();
        // Asserted because the pixel checks below need these coordinates to exist.
        ASSERT_EQ(p.size(), QSize(40, 40));
        EXPECT_EQ(p.pixelColor(0, 20), QColor(Qt::black));
        EXPECT_EQ(p.pixelColor(39, 20), QColor(Qt::black));
        EXPECT_EQ(p.pixelColor(20, 20), QColor(Qt::black));  // the diagonals cross
        EXPECT_EQ(p.pixelColor(10, 10), QColor(Qt::black));
        // The mirror of column 10 in a width of 40 is 39 - 10 = 29, so this point lies on the
        // second diagonal.
        EXPECT_EQ(p.pixelColor(29, 10), QColor(Qt::black));
        EXPECT_EQ(p.pixelColor(20, 5), QColor(Qt::white));
    }
}

TEST_F(PictureTest, PicturesLoadInTheThreeFormats) {
    for (const auto& [file, format] : {std::pair{"project/p.bmp", "BMP"}, std::pair{"project/p.gif", "GIF"},
                                      std::pair{"project/p.jpg", "JPG"}}) {
        SavePicture(file, format);
        TLogo logo;
        logo.resize(100, 100);
        logo.FileName = Path(file);
        logo.LoadPicture();
        EXPECT_FALSE(logo.ShowsPlaceholder()) << file;
        EXPECT_EQ(logo.Picture().size(), QSize(64, 32)) << file;
        EXPECT_EQ(logo.size(), QSize(100, 100)) << file;  // a picture that loads does not size
    }
}

TEST_F(PictureTest, DialogOneToOneAndTheDataFolder) {
    test::ScopedLanguage german(0);
    SavePicture("prog/Data/logo.bmp", "BMP");
    TLogo logo;
    logo.SetBevelOuter(TFP_Element::bvRaised);  // inset 1
    elemtest::ScopedPresenter presenter([](TPropDialog& d) {
        EXPECT_EQ(d.Caption, QStringLiteral("Bitmap"));
        auto* file = elemtest::FindRow<TFileProp>(d, "Bitmap");
        auto* oneToOne = elemtest::FindRow<TCheckProp>(d, "Gr\xF6sse 1:1");
        EXPECT_NE(file, nullptr);
        EXPECT_NE(oneToOne, nullptr);
        // Cancels when a row is missing, so the null pointers are not used; the expected result of
        // 1 then fails as well.
        if (file == nullptr || oneToOne == nullptr) return 2;
        EXPECT_FALSE(oneToOne->CheckEditor().Checked());
        // The picture was saved in the program's Data folder and not under this path. It has to be
        // found there by its bare file name, and FileName must afterwards hold the place where it
        // was found.
        file->FileEditor().SetText("C:\\Bilder\\logo.bmp");
        oneToOne->CheckEditor().SetChecked(true);
        return 1;
    });
    EXPECT_EQ(logo.EditProperties(), 1);
    EXPECT_EQ(logo.FileName, Path("prog/Data/logo.bmp"));
    EXPECT_FALSE(logo.ShowsPlaceholder());
    // The picture's 64 x 32 plus an inset of 1 on both sides.
    EXPECT_EQ(logo.size(), QSize(66, 34));
}

TEST_F(PictureTest, RecordSizeWordsAreNotApplied) {
    SavePicture("project/p.bmp", "BMP");
    TLogo logo;
    logo.FileName = Path("project/p.bmp");
    logo.resize(120, 90);
    QByteArray bytes = RecordBytes(logo);
    // The last two words, the size in the picture's own tail, become 5 x 5. The element must still
    // come back as 120 x 90, the size held in its element record.
    bytes.replace(bytes.size() - 4, 4, QByteArray::fromHex("05000500"));
    TLogo read;
    ReadRecord(read, bytes, 45);
    EXPECT_EQ(read.size(), QSize(120, 90));
    EXPECT_EQ(read.Picture().size(), QSize(64, 32));
    // Zero size words: the picture is not loaded; the element keeps the placeholder it is made
    // with.
    bytes.replace(bytes.size() - 4, 4, QByteArray::fromHex("00000500"));
    TLogo unloaded;
    ReadRecord(unloaded, bytes, 45);
    EXPECT_TRUE(unloaded.ShowsPlaceholder());
    EXPECT_EQ(unloaded.Picture().size(), QSize(TLogo::kPlaceholderSize, TLogo::kPlaceholderSize));
    EXPECT_EQ(unloaded.size(), QSize(120, 90));
}

}  // namespace
}  // namespace nemrix
