/*
 * Pins down the stream layout of a page's design block and how it is read at different versions. A
 * sample look is written once, compared byte for byte with hand-built items, then read back whole
 * or cut short as older versions stored it. Decorations pass through callbacks on both sides,
 * which must agree on what follows each class name. The remaining cases check that unreadable
 * content ends in EReadError.
 */
#include <gtest/gtest.h>

#include "core/board/BoardTestSupport.h"
#include "core/board/DesignBlock.h"

using namespace nemrix;
using namespace nemrix::test;

namespace {

TDesignLook SampleLook() {
    TDesignLook look;
    look.BorderWidth = 2;
    look.BevelWidth = 3;
    look.BevelInner = 1;
    look.BevelOuter = 2;
    look.HintergrundFarbe = 0x112233;
    look.Color = 0x445566;
    look.ColorFollowsPanel = false;
    look.BackgroundFollowsPanel = false;
    look.WebSortOrder = 9;
    look.PublishOnWeb = false;
    look.WebTitle = false;
    // Two head lines and one foot line give different line counts in the stream, so mixed-up lists
    // would show.
    look.HtmlHead = {"<h1>", "Kopf"};
    look.HtmlFoot = {"Fuss"};
    return look;
}

QByteArray Write(const TDesignLook& look, int decorations = 0) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TWriter writer(&buffer);
    WriteDesignBlock(
        writer, decorations,
        [&writer](int i) {
            // The block stores the decoration count first, then calls this for each index. Index 1
            // writes TRahmen, 10, 20, 2, and a reading callback has to take the same items in the
            // same order.
            writer.WriteString("TRahmen");
            writer.WriteInteger(int32_t{10 * i});
            writer.WriteInteger(int32_t{20});
            writer.WriteInteger(int32_t{i + 1});  // stands for the element record
        },
        look, look.PublishOnWeb);
    writer.FlushBuffer();
    return bytes;
}

}  // namespace

TEST(DesignBlock, LayoutAndVersionGates) {
    const TDesignLook sample = SampleLook();
    const QByteArray bytes = Write(sample);
    TBytes expected;
    // The decoration count, border, bevels, colours and two follow flags come first. The second
    // line holds the web part: sort order, two flags, then each text list as a line count and its
    // lines.
    expected.Int(0).Int(2).Int(3).Int(1).Int(2).Int(0x112233).Int(0x445566).Bool(false).Bool(false);
    expected.Int(9).Bool(false).Bool(false).Int(2).Str("<h1>").Str("Kopf").Int(1).Str("Fuss");
    EXPECT_EQ(bytes.toHex(), expected.data.toHex());

    struct Case {
        uint8_t version;
        TDesignBlockContent content;
        QByteArray stored;
        TDesignLook expected;
    };
    TDesignLook v42 = sample;
    // Version 42 stores no web part, so the sort order comes from the last argument of
    // ReadDesignBlock, the flags are expected true and the page keeps its own HTML lines.
    v42.WebSortOrder = 7;  // the page's element number
    v42.PublishOnWeb = true;
    v42.WebTitle = true;
    v42.HtmlHead = {"alt"};
    v42.HtmlFoot.clear();
    TBytes onlyDecorations;
    onlyDecorations.Int(0);
    // Builds the same leading items just to get their length: five small integers of 2 bytes, two
    // colours of 5 and two flags of 1 make 22 bytes.
    const QByteArray upTo42 = bytes.left(TBytes().Int(0).Int(2).Int(3).Int(1).Int(2).Int(0x112233).Int(0x445566)
                                             .Bool(false).Bool(false).data.size());
    TDesignLook page;  // the page's values before reading
    page.HtmlHead = {"alt"};
    // Version 39 holds decorations alone, so the look must stay as it was, even though 7 is passed
    // here as well.
    TDesignLook v39 = page;
    const Case cases[] = {
        {39, TDesignBlockContent::DecorationsOnly, onlyDecorations.data, v39},
        {42, TDesignBlockContent::Look, upTo42, v42},
        {45, TDesignBlockContent::LookAndWeb, bytes, sample},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.version));
        QByteArray copy = c.stored;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        TReader reader(&buffer);
        TDesignLook look = page;
        const auto content = ReadDesignBlock(
            reader, c.version, [](const std::string&) { FAIL(); }, look, 7);
        EXPECT_EQ(content, c.content);
        EXPECT_EQ(look, c.expected);
        // Bytes left over would mean the reader stopped early, and whatever follows the block in a
        // project would then be read out of step.
        EXPECT_EQ(reader.BytesLeft(), 0);
    }
}

TEST(DesignBlock, DecorationsGoThroughTheCallbacks) {
    const QByteArray bytes = Write(TDesignLook{}, 2);
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    TReader reader(&buffer);
    std::vector<std::string> seen;
    TDesignLook look;
    ReadDesignBlock(
        reader, 45,
        [&](const std::string& name) {
            // All three integers must be consumed, because the next class name is read from where
            // this callback stops.
            const int left = reader.ReadInteger();
            const int top = reader.ReadInteger();
            const int record = reader.ReadInteger();
            seen.push_back(name + std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(record));
        },
        look, 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"TRahmen0,20,1", "TRahmen10,20,2"}));
    EXPECT_EQ(look, TDesignLook{});

    // A page without a front panel cannot take decorations, and keeps its values.
    TDesignModel model;
    model.Look.WebSortOrder = 4;
    QByteArray again = bytes;
    QBuffer b2(&again);
    b2.open(QIODevice::ReadOnly);
    TReader r2(&b2);
    // Caught by hand, since the message is checked as well as the type. The error comes at the
    // first decoration, before the look values are reached, so the sort order 4 survives.
    try {
        model.ReadDesignBlock(&b2, r2, 45);
        FAIL() << "no error";
    } catch (const EReadError& e) {
        EXPECT_EQ(std::string(e.what()), "Klasse TRahmen nicht gefunden");
    }
    EXPECT_EQ(model.Look.WebSortOrder, 4);
}

TEST(DesignBlock, HostileLineCountsAreStreamErrors) {
    TBytes bytes;
    bytes.Int(0).Int(0).Int(1).Int(0).Int(0).Int(0).Int(0).Bool(true).Bool(true).Int(0).Bool(true).Bool(true);
    // The items above are valid up to the head's line count. This one announces two billion lines
    // with no data behind it, which must end in EReadError.
    bytes.Int(2000000000);
    QBuffer buffer(&bytes.data);
    buffer.open(QIODevice::ReadOnly);
    TReader reader(&buffer);
    TDesignLook look;
    EXPECT_THROW(ReadDesignBlock(reader, 45, [](const std::string&) {}, look, 0), EReadError);
}
