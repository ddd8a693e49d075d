/*
 * Checks the text label from its defaults through its stream record and its dialog to its painted
 * size. The record test writes a label, compares single bytes at fixed offsets and reads the
 * record back with a helper, then damages the bytes to test the limits. The dialog test replaces
 * two global services, the presenter and the colour picker, and has to restore both. Painting
 * comes before the rectangle and hit checks because it measures the text they depend on.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "core/board/BoardTestSupport.h"
#include "core/text/Translator.h"

using namespace nemrix;
using namespace nemrix::test;

namespace {

// Reads one bare label record, without the count and class name of a block, as version 45. The
// copy is needed because QBuffer takes a pointer to a non-const array. Read errors pass through to
// the caller.
std::unique_ptr<TText> ReadText(const QByteArray& bytes) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    TReader reader(&buffer);
    auto text = NewObject<TText>();
    text->ReadFromStream(&buffer, reader, 45);
    return text;
}

}  // namespace

TEST(TextLabel, NewLabelAndHint) {
    auto text = NewObject<TText>();
    EXPECT_EQ(text->LabelText, "Text");
    EXPECT_EQ(text->X, 0);
    EXPECT_EQ(text->Y, 0);
    EXPECT_EQ(text->TextWidth, 200);
    EXPECT_EQ(text->TextHeight, 200);
    EXPECT_TRUE(text->HasDialog);
    EXPECT_EQ(text->HelpContext, 9000);
    EXPECT_EQ(text->LabelFont.Name, "Arial");
    EXPECT_EQ(text->GetHintText(), "Text\r\"Text\"");
    text->LabelText.clear();
    EXPECT_EQ(text->GetHintText(), "Text");
}

TEST(TextLabel, RecordIsTheTaggedVersionAndNinetyFourRawBytes) {
    auto text = NewObject<TText>();
    text->RecordVersion = 1;
    text->LabelFont = {"Courier New", 40, TTextFont::kBold | TTextFont::kUnderline, 0x00FF8040};
    text->LabelText = std::string(50, 'x');
    struct Case {
        int x, y, readX, readY;
    };
    // 16-bit fields: 20000 survives, 40000 does not; negative positions do.
    for (const Case c : {Case{20000, 100, 20000, 100}, Case{40000, -5, 40000 - 65536, -5}}) {
        text->X = c.x;
        text->Y = c.y;
        const QByteArray bytes = RecordOf(*text);
        // Two bytes hold the tagged RecordVersion. Offsets after them count within the raw part:
        // name length at 0, up to 31 name characters from 1, height at 32, style at 34, colour at
        // 35, text length at 43 and 50 text characters from 44, which ends at 94.
        ASSERT_EQ(bytes.size(), 2 + 94);
        EXPECT_EQ(bytes.left(2).toHex(), "0201");
        EXPECT_EQ(static_cast<uint8_t>(bytes[2]), 11);  // name length
        EXPECT_EQ(bytes.mid(3, 11), "Courier New");
        // Numbers are stored low byte first: height 40 is 0x28, giving 28 00, and the colour
        // 0x00FF8040 gives 40 80 ff 00.
        EXPECT_EQ(bytes.mid(2 + 32, 2).toHex(), "2800");
        EXPECT_EQ(static_cast<uint8_t>(bytes[2 + 34]), 5);
        EXPECT_EQ(bytes.mid(2 + 35, 4).toHex(), "4080ff00");
        auto back = ReadText(bytes);
        EXPECT_EQ(back->X, c.readX);
        EXPECT_EQ(back->Y, c.readY);
        EXPECT_EQ(back->LabelText, text->LabelText);
        EXPECT_EQ(back->LabelFont.Name, "Courier New");
        EXPECT_EQ(back->LabelFont.Height, 40);
        EXPECT_EQ(back->LabelFont.Style, TTextFont::kBold | TTextFont::kUnderline);
        EXPECT_EQ(back->LabelFont.Color, 0x00FF8040u);
        EXPECT_EQ(back->RecordVersion, 1);
    }

    // Length bytes beyond the fields' capacity (a damaged record) are cut to it.
    QByteArray bad = RecordOf(*text);
    // Offset 2 is the name's length byte and 2 + 43 the text's. The claimed 200 and 255 must come
    // back as 31 and 50, or reading would run into neighbouring fields.
    bad[2] = char(200);
    bad[2 + 43] = char(255);
    auto back = ReadText(bad);
    EXPECT_EQ(back->LabelFont.Name.size(), 31u);
    EXPECT_EQ(back->LabelText.size(), 50u);
    // 60 bytes leave 58 of the 94 raw ones, and a short record must throw rather than give a
    // half-filled label.
    EXPECT_THROW(ReadText(bad.left(60)), EReadError);
}

TEST(TextLabel, DialogCutsTheTextAndTakesFontAndColour) {
    BuildTranslationTable();
    SetLanguageIndex(0);
    auto text = NewObject<TText>();
    int redraws = 0;
    text->OnNeuZeichnen = [&redraws](TText*) { ++redraws; };
    TScriptPresenter presenter;
    TPresenterScope scope(presenter);
    // The picker is global and stays until it is cleared at the end of the test. Editing the
    // colour row below calls it.
    PropServices().PickColor = [](int) { return 0x0000FF; };
    // The casts are unchecked and rely on the row order tested first. EXPECT is used because
    // gtest's ASSERT macros need a function that returns void.
    presenter.script = [](TPropDialog& d) {
        EXPECT_EQ(d.Caption, "Text");
        EXPECT_EQ(d.HelpContext, 0);
        const auto& rows = d.Page().Rows();
        EXPECT_EQ(rows.size(), 5u);
        EXPECT_EQ(rows[0]->Caption(), "Text");
        EXPECT_EQ(rows[1]->Caption(), "Schriftart");
        EXPECT_EQ(rows[2]->Caption(), "Name");
        EXPECT_EQ(rows[3]->Caption(), "Stil");
        EXPECT_EQ(rows[4]->Caption(), "Farbe");
        // The size shown is the label's height made positive.
        EXPECT_EQ(static_cast<TFontNameProp*>(rows[2])->FontEditor().FontSize(), 27);
        // Of these 60 characters the label keeps 50, the capacity of the record's text field.
        static_cast<TEditProp*>(rows[0])->EditEditor().SetText(QString(60, QLatin1Char('a')));
        static_cast<TFontNameProp*>(rows[2])->FontEditor().SetFontName("Times New Roman");
        static_cast<TFontNameProp*>(rows[2])->FontEditor().SetFontSize(36);
        static_cast<TFontStyleProp*>(rows[3])->StyleEditor().SetDown(TFontStylePropEditor::fsItalic, true);
        rows[4]->Edit();
        return 1;
    };
    EXPECT_EQ(text->EditProperties(), 1);
    EXPECT_EQ(text->LabelText, std::string(50, 'a'));
    EXPECT_EQ(text->LabelFont.Name, "Times New Roman");
    EXPECT_EQ(text->LabelFont.Height, 36);
    EXPECT_EQ(text->LabelFont.Style, TTextFont::kItalic);
    EXPECT_EQ(text->LabelFont.Color, 0x0000FFu);
    EXPECT_EQ(redraws, 1);

    // Cancel keeps everything.
    presenter.script = [](TPropDialog& d) {
        static_cast<TEditProp*>(d.Page().Rows()[0])->EditEditor().SetText("neu");
        return 2;
    };
    EXPECT_EQ(text->EditProperties(), 2);
    EXPECT_EQ(text->LabelText, std::string(50, 'a'));
    EXPECT_EQ(text->LabelFont.Height, 36);
    // The redraw callback fires after a cancelled dialog too, so the count rises although nothing
    // changed.
    EXPECT_EQ(redraws, 2);
    PropServices().PickColor = nullptr;
}

TEST(TextLabel, PaintMeasuresTheLabel) {
    auto text = NewObject<TText>();
    text->X = 10;
    text->Y = 10;
    text->LabelText = "Hallo";
    QImage image(400, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // Painting replaces the initial 200 by 200 size with the measured one; the outer rectangle
        // then follows from X, Y and that size.
        text->Paint(&painter);
    }
    EXPECT_GT(text->TextWidth, 30);
    EXPECT_GT(text->TextHeight, 10);
    TRect outer;
    text->GetOuterRect(outer);
    EXPECT_EQ(outer, (TRect{10, 10, 10 + text->TextWidth, 10 + text->TextHeight}));
    bool inked = false;
    for (int y = 10; y < 10 + text->TextHeight && !inked; ++y) {
        // Looks for one non-white pixel inside the measured box, so the text must really be drawn
        // where the size says it is.
        for (int x = 20; x < 10 + text->TextWidth; ++x) {
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                inked = true;
                break;
            }
        }
    }
    EXPECT_TRUE(inked);
    EXPECT_TRUE(text->HitTest({15, 15}, nullptr));
    // The box now starts at x = 110, so the point (15, 15) that hit before lies outside it.
    text->MoveBy(100, 0);
    EXPECT_FALSE(text->HitTest({15, 15}, nullptr));
}
