/*
 * Checks the component base class through a small two-input gate: how pins read and drive values,
 * how pins and body are laid out, how captions, hints, selection and body text behave, and how the
 * base record is read and written. Input tests point an input's Source at a free-standing pin;
 * output tests link two gates by their JoinedOutputs lists. Record tests build stream items by
 * hand or write them from a gate, then end them with the Integer 77, so a read that takes too
 * little or too much shows up as a wrong sentinel. Later tests reuse freed places, check
 * alignment, and feed in truncated and randomly damaged records.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "core/model/Globals.h"
#include "core/model/Iobt.h"
#include "core/stream/ObjectStream.h"
#include "core/text/PinValueText.h"

using namespace nemrix;

namespace {

// A component with two inputs and one output after construction.
class TTestGate : public TIOBauteil {
    NEMRIX_CLASS(TTestGate, TIOBauteil)

public:
    // These counts are set in the constructor, so they hold as soon as NewObject returns; the
    // creation test reads the labels E0 and A0 and the body size from them.
    TTestGate() {
        TypeTag = "TST";
        SetInputCount(2);
        SetOutputCount(1);
    }
    std::string GetTypeName() const override { return "Testgatter"; }
};

// A plain output to drive inputs with.
struct Driver {
    // Inputs point at this pin through Source, so a Driver has to outlive the gate that reads it.
    // The tests declare it before the gate, which is then destroyed first.
    TBauteilPin pin;
    explicit Driver(long double v, const char* label = "A0") {
        pin.Value = v;
        pin.PinLabel = label;
    }
};

// The constructor has already made two inputs and one output, so the counts are set anew here. The
// position stays at the creation default of 300, 300 until a test changes it.
std::unique_ptr<TTestGate> NewGate(int inputs = 1, int outputs = 1) {
    auto gate = NewObject<TTestGate>();
    gate->SetInputCount(inputs);
    gate->SetOutputCount(outputs);
    return gate;
}

// Hand-built stream items.
struct Bytes {
    // Each item is a tag byte followed by its data, and the adders return the object itself so
    // that a record can be written as one chain in field order.
    std::vector<uint8_t> data;
    // Picks the shortest form: -20 becomes 2, 0xEC, and 300 becomes 3, 0x2C, 0x01 with the low
    // byte first. Values must fit 16 bits, since higher bits are dropped; larger ones are put
    // together by hand with tag 4 where a test needs them.
    Bytes& Int(int v) {
        if (v >= -128 && v <= 127) {
            data.push_back(2);
            data.push_back(static_cast<uint8_t>(v));
        } else {
            data.push_back(3);
            data.push_back(static_cast<uint8_t>(v & 0xFF));
            data.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
        }
        return *this;
    }
    // A Boolean has no data byte: the tag itself is the value.
    Bytes& Bool(bool b) {
        data.push_back(b ? 9 : 8);
        return *this;
    }
    // The length takes one byte, so the text may have at most 255 characters. They are stored as
    // they are, without a closing zero.
    Bytes& Str(const std::string& s) {
        data.push_back(6);
        data.push_back(static_cast<uint8_t>(s.size()));
        data.insert(data.end(), s.begin(), s.end());
        return *this;
    }
    QByteArray Array() const { return QByteArray(reinterpret_cast<const char*>(data.data()), data.size()); }
};

// Reads the record into the component, then the Integer that follows it (the sentinel).
int ReadRecord(TIOBauteil& component, const QByteArray& bytes, uint8_t version) {
    // QBuffer needs an array it may modify, while the caller's is const, hence the copy.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    TReader reader(&buffer);
    component.ReadFromStream(&buffer, reader, version);
    // Returns the sentinel instead of checking it, so that the caller can compare it with 77. On a
    // damaged record the read error passes straight through to the caller.
    return reader.ReadInteger();
}

// Counterpart of ReadRecord: the result can be passed to it directly, with the sentinel already
// appended.
QByteArray WriteRecord(TIOBauteil& component) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer lives in a block of its own, so it is finished and gone before the bytes are
        // returned.
        TWriter writer(&buffer);
        component.WriteToStream(&buffer, writer);
        writer.WriteInteger(int32_t{77});
    }
    return bytes;
}

}  // namespace

// ---- Reading inputs ------------------------------------------------------------------------------

TEST(PinValues, UnconnectedInputsReadHighUnlessInverted) {
    auto gate = NewGate(2, 1);
    gate->Inputs[1]->Inverted = true;

    // The readings of an open input don't follow from one another: as a Boolean it is high and as
    // a digital level 5, yet its plain value is 0 and its text empty.
    EXPECT_TRUE(gate->GetInputBool(0));
    EXPECT_EQ(gate->GetInputValue(0), 0.0L);
    // Zero and minus zero compare equal, so the sign bit has to be looked at separately. Inverting
    // negates the value even on an open input, which turns 0 into -0.
    EXPECT_FALSE(std::signbit(gate->GetInputValue(0)));
    EXPECT_EQ(gate->GetInputDigital(0), 5.0L);
    EXPECT_EQ(gate->GetInputText(0), "");
    EXPECT_EQ(gate->GetInputWord(0), 0);

    EXPECT_FALSE(gate->GetInputBool(1));
    EXPECT_EQ(gate->GetInputValue(1), 0.0L);
    EXPECT_TRUE(std::signbit(gate->GetInputValue(1)));  // -0
    EXPECT_EQ(gate->GetInputDigital(1), 0.0L);
    EXPECT_EQ(gate->GetInputText(1), "");
}

TEST(PinValues, ThresholdOfBoolAndInvertedDigitalDiffer) {
    struct Case {
        long double source;
        // An uninverted digital reading passes the source on unchanged, so -7 stays -7. Inverted,
        // it is forced to one of the two levels 0 and 5, while the inverted plain value is merely
        // negated.
        bool boolPlain, boolInverted;
        long double digitalPlain, digitalInverted;
    };
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    const Case cases[] = {
        {2.5L, true, false, 2.5L, 5.0L},  // at least 2.5 is high, but only above 2.5 inverts to low
        {2.4L, false, true, 2.4L, 5.0L},
        {2.6L, true, false, 2.6L, 0.0L},
        {5.0L, true, false, 5.0L, 0.0L},
        {-7.0L, false, true, -7.0L, 5.0L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.source));
        Driver driver(c.source);
        auto gate = NewGate(2, 0);
        // One source may feed several inputs. Inversion belongs to the input, so both readings
        // come from the same stored value.
        gate->Inputs[0]->Source = &driver.pin;
        gate->Inputs[1]->Source = &driver.pin;
        gate->Inputs[1]->Inverted = true;
        EXPECT_EQ(gate->GetInputBool(0), c.boolPlain);
        EXPECT_EQ(gate->GetInputBool(1), c.boolInverted);
        EXPECT_EQ(gate->GetInputDigital(0), c.digitalPlain);
        EXPECT_EQ(gate->GetInputDigital(1), c.digitalInverted);
        EXPECT_EQ(gate->GetInputValue(1), -c.source);
    }
    // Not a number counts as low (and an inverted low as high).
    Driver driver(nan);
    // This case stands outside the table because the loop compares the inverted value with
    // -c.source, and not a number is unequal even to itself.
    auto gate = NewGate(2, 0);
    gate->Inputs[0]->Source = &driver.pin;
    gate->Inputs[1]->Source = &driver.pin;
    gate->Inputs[1]->Inverted = true;
    EXPECT_FALSE(gate->GetInputBool(0));
    EXPECT_TRUE(gate->GetInputBool(1));
    EXPECT_EQ(gate->GetInputDigital(1), 5.0L);
}

TEST(PinValues, InputWordIsClampedAndRoundedHalfToEven) {
    const long double inf = std::numeric_limits<long double>::infinity();
    // The ties show the rounding: 0.5 goes to 0, 1.5 and 2.5 both go to 2, and 3.5 goes to 4.
    // Values beyond either end, the infinities included, stop at 0 or 65535; not a number gives 0.
    const struct {
        long double source;
        int word;
    } cases[] = {{70000.0L, 65535}, {-3.0L, 0},       {2.5L, 2},       {3.5L, 4},  {65535.4L, 65535},
                 {65535.6L, 65535}, {0.5L, 0},        {1.5L, 2},       {inf, 65535}, {-inf, 0},
                 {std::numeric_limits<long double>::quiet_NaN(), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.source));
        Driver driver(c.source);
        auto gate = NewGate(1, 0);
        gate->Inputs[0]->Source = &driver.pin;
        EXPECT_EQ(gate->GetInputWord(0), c.word);
    }
    // An inverted input negates first: 3 becomes -3 and reads 0.
    Driver driver(3.0L);
    auto gate = NewGate(1, 0);
    gate->Inputs[0]->Source = &driver.pin;
    gate->Inputs[0]->Inverted = true;
    EXPECT_EQ(gate->GetInputWord(0), 0);
}

TEST(PinValues, TextSourcesAreReadFromTheirText) {
    // The label beginning with "$" is what sets this pin apart from the numeric one below. The 99
    // is there to be noticed if the stored value were used.
    Driver text(99.0L, "$A0");
    text.pin.Text = "3";  // the text decides, not the stored value
    Driver number(1.5L);
    auto gate = NewGate(2, 0);
    gate->Inputs[0]->Source = &text.pin;
    gate->Inputs[1]->Source = &number.pin;

    EXPECT_EQ(gate->GetInputValue(0), TextToPinValue("3"));
    EXPECT_EQ(gate->GetInputText(0), "3");
    // A numeric source has no text of its own to hand over, so the input formats the value.
    EXPECT_EQ(gate->GetInputText(1), ValueToText(1.5L));
    gate->Inputs[0]->Inverted = true;  // no inversion of texts
    EXPECT_EQ(gate->GetInputText(0), "3");
}

// ---- Driving outputs -------------------------------------------------------------------------------

namespace {
// Two components whose outputs share one net.
struct SharedNet {
    // Both lists hold both pins, the gate's own included, as plain pointers. A list therefore has
    // to lose its entry when the pin behind it is freed.
    std::unique_ptr<TTestGate> a = NewGate(0, 1);
    std::unique_ptr<TTestGate> b = NewGate(0, 1);
    SharedNet() {
        std::vector<TBauteilPin*> joined{a->Outputs[0].get(), b->Outputs[0].get()};
        a->Outputs[0]->JoinedOutputs = joined;
        b->Outputs[0]->JoinedOutputs = joined;
    }
    long double A() const { return a->Outputs[0]->Value; }
    long double B() const { return b->Outputs[0]->Value; }
};
}  // namespace

TEST(PinValues, SharedNetsCombineByWiredOrOrSum) {
    // A pin keeps what it drives itself apart from the combined result, which is stored in the
    // Value of both pins. That is why a later write by one gate can be combined again with the
    // other's earlier one.
    SharedNet net;
    net.a->SetOutputBool(0, true);
    net.b->SetOutputBool(0, false);
    EXPECT_EQ(net.A(), 5.0L);
    EXPECT_EQ(net.B(), 5.0L);
    net.a->SetOutputBool(0, false);
    EXPECT_EQ(net.A(), 0.0L);
    EXPECT_EQ(net.B(), 0.0L);

    // This write first gives 1.5 + 0, because b still drives 0 from the Boolean step; b's write
    // then brings the sum to 3.5.
    net.a->SetOutputValue(0, 1.5L);
    net.b->SetOutputValue(0, 2.0L);
    EXPECT_EQ(net.A(), 3.5L);
    EXPECT_EQ(net.B(), 3.5L);

    // The last write decides the combination: a Boolean write ORs the own values 1.5 and 0.
    net.b->SetOutputBool(0, false);
    // The own value 1.5 of a counts as low, so the OR gives 0, where a sum would have given 1.5.
    EXPECT_EQ(net.A(), 0.0L);
    net.a->SetOutputDigital(0, 5.0L);
    EXPECT_EQ(net.B(), 5.0L);  // 5 + 0

    // An inverted member drives its negated value into the sum.
    net.b->Outputs[0]->Inverted = true;
    // The own value of b is now -2 and a still drives 5 from the digital write, so the net carries
    // 3.
    net.b->SetOutputValue(0, 2.0L);
    EXPECT_EQ(net.A(), 3.0L);
}

TEST(PinValues, InvertedOutputs) {
    auto gate = NewGate(0, 1);
    TBauteilPin& out = *gate->Outputs[0];
    out.Inverted = true;
    const struct {
        long double in, out;
    } digital[] = {{5.0L, 0.0L}, {0.0L, 5.0L}, {3.3L, -3.3L}, {-2.0L, 2.0L}};
    // Exactly 5 and exactly 0 change places; other values are negated, so 3.3 becomes -3.3. An
    // inverted digital input behaves differently: it turns 3.3 into 0.
    for (const auto& c : digital) {
        gate->SetOutputDigital(0, c.in);
        EXPECT_EQ(out.Value, c.out) << static_cast<double>(c.in);
    }
    gate->SetOutputBool(0, true);
    EXPECT_EQ(out.Value, 0.0L);
    gate->SetOutputBool(0, false);
    EXPECT_EQ(out.Value, 5.0L);
    gate->SetOutputValue(0, 2.0L);
    EXPECT_EQ(out.Value, -2.0L);
    gate->SetOutputText(0, "7");  // texts are never inverted
    EXPECT_EQ(out.Text, "7");
    EXPECT_EQ(out.Value, TextToPinValue("7"));
}

TEST(PinValues, IndexOutsideThePinsReadsUnconnectedAndDropsWrites) {
    auto gate = NewGate(0, 0);  // e.g. a damaged record left the component without pins
    EXPECT_TRUE(gate->GetInputBool(0));
    // Indexes below zero and past the end are treated alike, and give the same readings as an
    // existing pin with no source.
    EXPECT_EQ(gate->GetInputValue(-1), 0.0L);
    EXPECT_EQ(gate->GetInputDigital(3), 5.0L);
    EXPECT_EQ(gate->GetInputText(0), "");
    // There is no pin to look at afterwards; what counts is that these calls return without
    // throwing or touching memory outside the lists.
    gate->SetOutputBool(0, true);
    gate->SetOutputValue(1, 1.0L);
    gate->SetOutputDigital(-1, 1.0L);
    gate->SetOutputText(0, "x");
}

TEST(PinValues, FreedOutputsLeaveTheJoinedListsOfTheirNet) {
    SharedNet net;
    net.b.reset();
    // The remaining entry is a's own pin. Had b's pointer stayed in the list, the next write would
    // go through freed memory, and b's old value could still enter the sum.
    ASSERT_EQ(net.a->Outputs[0]->JoinedOutputs.size(), 1u);
    net.a->SetOutputValue(0, 1.25L);
    EXPECT_EQ(net.A(), 1.25L);
}

// ---- Pins and geometry -----------------------------------------------------------------------------

TEST(Geometry, ThreeInputsFourOutputs) {
    auto gate = NewGate(3, 4);
    // X and Y are plain fields, so LayoutPins must follow before the geometry is read. SetMirrored
    // and MoveBy bring the pins up to date themselves.
    gate->X = 1000;
    gate->Y = 2000;
    gate->LayoutPins();
    // The height is 40 times one more than the larger pin count: 5 * 40 = 200. For the three
    // inputs q = 2 * 5 / 4 = 2.5 gives 2, and 2 * 20 = 40 is the offset of the first one; the pins
    // then follow 40 apart.
    EXPECT_EQ(gate->BodyRect, (TRect{1000, 2000, 1100, 2200}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(gate->Inputs[i]->StubX, 960);
        EXPECT_EQ(gate->Inputs[i]->StubY, 2040 + 40 * i);
    }
    const int outputY[] = {2160, 2120, 2080, 2040};  // A0 at the bottom, A3 at the top
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(gate->Outputs[i]->StubX, 1140);
        EXPECT_EQ(gate->Outputs[i]->StubY, outputY[i]);
        EXPECT_EQ(gate->Outputs[i]->StubLength, 40);
    }
    TRect outer;
    gate->GetOuterRect(outer);
    // A side with pins grows by 68, which covers the stub of 40; top and bottom grow by 8.
    EXPECT_EQ(outer, (TRect{1000 - 68, 1992, 1100 + 68, 2208}));

    gate->SetMirrored(true);  // inputs right in reverse order, outputs left in order
    const int inputY[] = {2120, 2080, 2040};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(gate->Inputs[i]->StubX, 1140);
        EXPECT_EQ(gate->Inputs[i]->StubY, inputY[i]);
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(gate->Outputs[i]->StubX, 960);
        EXPECT_EQ(gate->Outputs[i]->StubY, 2040 + 40 * i);
    }

    gate->MoveBy(20, -40);
    // The body keeps its size of 100 by 200. The stubs move with it: A0, at the top after
    // mirroring, goes from 2040 to 2000.
    EXPECT_EQ(gate->BodyRect, (TRect{1020, 1960, 1120, 2160}));
    EXPECT_EQ(gate->Outputs[0]->StubY, 2000);
}

TEST(Geometry, OffsetsBodySizesAndOuterRects) {
    // One input of a 1x1 component: q = 2*2/2 = 2, offset 40 in a body of 80.
    auto one = NewGate(1, 1);
    one->X = 0;
    one->Y = 0;
    one->LayoutPins();
    // n is the larger of the two pin counts, here 1, so the height is 2 * 40 = 80.
    EXPECT_EQ(one->BodyRect.Bottom, 80);
    EXPECT_EQ(one->Inputs[0]->StubY, 40);
    // Two inputs, five outputs: n = 5, q = round(12/3) = 4 -> offset 80; outputs q = 2.
    auto wide = NewGate(2, 5);
    wide->X = 0;
    wide->Y = 0;
    wide->LayoutPins();
    // The five outputs decide both measures: height 6 * 40 = 240, and width 140 because there are
    // more than four pins.
    EXPECT_EQ(wide->BodyRect, (TRect{0, 0, 140, 240}));
    EXPECT_EQ(wide->Inputs[0]->StubY, 80);
    EXPECT_EQ(wide->Inputs[1]->StubY, 120);
    // Outputs count from the bottom, so the last one is at the top, at the offset 2 * 20 = 40.
    EXPECT_EQ(wide->Outputs[4]->StubY, 40);

    // The width goes up in two steps, and the table has a case on either side of each: 4 and 5,
    // then 8 and 9. Beyond that it no longer grows.
    const struct {
        int pins, width;
    } widths[] = {{0, 100}, {4, 100}, {5, 140}, {8, 140}, {9, 160}, {30, 160}};
    for (const auto& w : widths) EXPECT_EQ(NewGate(w.pins, 0)->GetBodyWidth(), w.width) << w.pins;

    // Sides without pins grow by 8 only; a component without pins grows 60 more on the left.
    auto inputsOnly = NewGate(2, 0);
    TRect r;
    inputsOnly->GetOuterRect(r);
    EXPECT_EQ(r.Left, inputsOnly->BodyRect.Left - 68);
    EXPECT_EQ(r.Right, inputsOnly->BodyRect.Right + 8);
    // Mirroring takes the inputs to the right, and the wider margin goes with them.
    inputsOnly->SetMirrored(true);
    inputsOnly->GetOuterRect(r);
    EXPECT_EQ(r.Left, inputsOnly->BodyRect.Left - 8);
    EXPECT_EQ(r.Right, inputsOnly->BodyRect.Right + 68);
    auto none = NewGate(0, 0);
    none->GetOuterRect(r);
    EXPECT_EQ(r, (TRect{none->BodyRect.Left - 68, none->BodyRect.Top - 8, none->BodyRect.Right + 8,
                        none->BodyRect.Bottom + 8}));
}

TEST(Geometry, HitTestMapsTheOuterRectToDevicePixels) {
    auto gate = NewGate(1, 1);
    gate->X = 200;
    gate->Y = 100;
    gate->LayoutPins();  // outer rect (132, 92) - (368, 188)
    QImage image(400, 400, QImage::Format_RGB32);
    QPainter painter(&image);
    // At this scale the outer rectangle becomes (66, 46) - (184, 94) in device pixels. So x = 70
    // is inside, 200 is past the right edge, and 65 misses the left edge by one pixel.
    painter.scale(0.5, 0.5);
    EXPECT_TRUE(gate->HitTest(QPoint(70, 50), &painter));
    EXPECT_FALSE(gate->HitTest(QPoint(200, 50), &painter));
    EXPECT_FALSE(gate->HitTest(QPoint(65, 50), &painter));
    // Without a painter the point is compared with the unscaled rectangle, which reaches from 132
    // to 368 and from 92 to 188.
    EXPECT_TRUE(gate->HitTest(QPoint(200, 150), nullptr));
    TBauteil plain;
    EXPECT_FALSE(plain.HitTest(QPoint(0, 0), nullptr));
}

TEST(Pins, CountChangesRenameAndNotify) {
    auto gate = NewGate(2, 1);
    int changing = 0, changed = 0;
    // The handlers are set after NewGate, so the count changes made while building the gate aren't
    // counted.
    gate->OnPinsChange.SetBefore([&](TIOBauteil* sender) {
        EXPECT_EQ(sender, gate.get());
        ++changing;
    });
    gate->OnPinsChange.SetAfter([&](TIOBauteil*) { ++changed; });

    // Setting the count it already has runs the handler before the change but not the one after
    // it, so the two need not come in pairs.
    gate->SetInputCount(2);
    EXPECT_EQ(changing, 1);
    EXPECT_EQ(changed, 0);

    // Marks the first input in order to show that a real change makes the pins anew: the mark is
    // gone afterwards. Whatever hangs on the old pins has to be dealt with in the handler that
    // runs before.
    gate->Inputs[0]->Inverted = true;
    gate->SetInputCount(3);
    EXPECT_EQ(changing, 2);
    EXPECT_EQ(changed, 1);
    ASSERT_EQ(gate->Inputs.size(), 3u);
    EXPECT_EQ(gate->InputCount, 3);
    EXPECT_FALSE(gate->Inputs[0]->Inverted);
    EXPECT_EQ(gate->Inputs[2]->PinLabel, "E2");

    gate->SetOutputCount(2);
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(gate->Outputs[1]->PinLabel, "A1");
    EXPECT_TRUE(gate->Outputs[1]->JoinedOutputs.empty());
    EXPECT_EQ(gate->Outputs[1]->OwnValue, 0.0L);
    // Height for a larger count of three: 4 * 40 = 160. No test code calls LayoutPins here, so
    // changing the count has to do it.
    EXPECT_EQ(gate->BodyRect.Height(), 160);  // relaid out for three inputs
}

// ---- Caption, hint, selection ------------------------------------------------------------------------

TEST(Component, CreationDefaultsCaptionAndHint) {
    auto gate = NewObject<TTestGate>();
    EXPECT_EQ(gate->X, 300);
    EXPECT_EQ(gate->Y, 300);
    EXPECT_EQ(gate->HelpContext, 1000);
    EXPECT_EQ(gate->PinPitch, 20);
    // No caption has been set, so the type name stands in for it, and the hint below shows that
    // name once.
    EXPECT_EQ(gate->GetCaption(), "Testgatter");
    EXPECT_EQ(gate->Inputs[0]->PinLabel, "E0");
    EXPECT_EQ(gate->Outputs[0]->PinLabel, "A0");
    // Two inputs against one output give (2 + 1) * 40 = 120 for the height, and up to four pins
    // keep the width at 100.
    EXPECT_EQ(gate->BodyRect, (TRect{300, 300, 400, 420}));

    gate->SetNumber(4);
    // The label joins tag and number directly, while the hint puts a blank between them. The
    // hint's lines are separated by carriage returns.
    EXPECT_EQ(gate->Label(), "TST4");
    EXPECT_EQ(gate->GetHintText(), "TST 4\rTestgatter");
    gate->SetCaption("Pumpe");
    EXPECT_EQ(gate->GetHintText(), "TST 4\rPumpe\rTestgatter");
    // Without a tag the hint loses its whole first line, the number included.
    gate->TypeTag.clear();
    EXPECT_EQ(gate->GetHintText(), "Pumpe\rTestgatter");

    // Just the carriage return, the separator of the hint's lines, is replaced by a blank; the
    // line feed stays.
    gate->SetCaption("a\r\nb");
    EXPECT_EQ(gate->Caption, "a \nb");
    EXPECT_EQ(gate->EditProperties(), 0);
}

TEST(Component, SelectionSelectsTheStubEndsOfItsPins) {
    auto gate = NewGate(2, 1);
    // Stub ends are given to the first pin on each side by hand, so the second input shows that
    // selection passes over pins without one.
    gate->Inputs[0]->HasStub = true;
    gate->Outputs[0]->HasStub = true;
    gate->SetSelected(true);
    EXPECT_TRUE(gate->GetSelected());
    EXPECT_TRUE(gate->Inputs[0]->StubSelected);
    EXPECT_TRUE(gate->Outputs[0]->StubSelected);
    EXPECT_FALSE(gate->Inputs[1]->StubSelected);  // a pin without a stub end
    gate->SetSelected(false);
    EXPECT_FALSE(gate->Inputs[0]->StubSelected);
    EXPECT_FALSE(gate->Outputs[0]->StubSelected);
}

TEST(Component, DrawBodyTextOnlyWhenItFits) {
    // Counts the pixels that the given test accepts, so one loop serves for red and for any colour
    // at all.
    auto countInk = [](const QImage& image, auto isInk) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += isInk(image.pixel(x, y)) ? 1 : 0;
        return n;
    };
    auto reddish = [](QRgb c) { return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80; };
    // Both sides carry full opacity: qRgb sets it, and an RGB32 image reports it for each pixel.
    // The whole values can therefore be compared directly.
    auto notWhite = [](QRgb c) { return c != qRgb(255, 255, 255); };
    auto draw = [&](TIOBauteil& gate, const std::string& text) {
        QImage image(400, 600, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        gate.DrawBodyText(&painter, text, 0x000000);
        // The painter has to let go of the image before it is returned, since a paint device must
        // not be destroyed while it is being painted on.
        painter.end();
        return image;
    };
    auto tall = NewGate(8, 0);  // body 140 x 360
    tall->X = 100;
    tall->Y = 100;
    tall->LayoutPins();
    QImage image = draw(*tall, "COUNTER");
    // Ink lies within the body; the text is written upright along the body.
    int minX = 1000, maxX = -1, minY = 1000, maxY = -1;
    // Collects the box around the dark pixels. If there are none, maxX keeps its start value of -1
    // and the assertion after the loop stops the test before the empty box is used.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxX, 0);
    // A box higher than it is wide shows the direction of the text. The limits that follow are the
    // body's: 100 to 240 across and 100 to 460 down.
    EXPECT_GT(maxY - minY, maxX - minX);
    EXPECT_GE(minX, 100);
    EXPECT_LE(maxX, 240);
    EXPECT_GE(minY, 100);
    EXPECT_LE(maxY, 460);

    // Black is still passed as the text colour, so red pixels can come only from the selection.
    tall->SetSelected(true);
    EXPECT_GT(countInk(draw(*tall, "COUNTER"), reddish), 0);

    auto small = NewGate(1, 0);  // body height 80: 5 units left for the text
    // This body covers (300, 300) - (400, 380), inside the image of 400 by 600. A white image
    // therefore means that nothing was drawn, not that the text fell outside.
    EXPECT_EQ(countInk(draw(*small, "A VERY LONG TEXT"), notWhite), 0);
}

// ---- The base record ----------------------------------------------------------------------------------

TEST(Record, VersionGatesOfHandBuiltRecords) {
    // Version 2: no invert flags, no caption.
    Bytes v2;
    // Field order: record version, X, Y, input count, output count, mirrored. The last Integer is
    // the sentinel.
    v2.Int(0).Int(100).Int(-20).Int(2).Int(1).Bool(true).Int(77);
    auto gate = NewGate(1, 1);
    // These three are set beforehand because version 2 doesn't store them: reading has to put them
    // back to their defaults and not leave the old state.
    gate->Inputs[0]->Inverted = true;
    gate->RuntimeAdjustable = true;
    gate->SetCaption("alt");
    EXPECT_EQ(ReadRecord(*gate, v2.Array(), 2), 77);
    EXPECT_EQ(gate->X, 100);
    EXPECT_EQ(gate->Y, -20);
    EXPECT_EQ(gate->Inputs.size(), 2u);
    EXPECT_EQ(gate->Outputs.size(), 1u);
    EXPECT_TRUE(gate->Mirrored);
    EXPECT_FALSE(gate->Inputs[0]->Inverted);
    EXPECT_FALSE(gate->RuntimeAdjustable);
    EXPECT_EQ(gate->Caption, "Testgatter");
    // X plus the body width of 100 plus the stub of 40; mirrored inputs are on the right.
    EXPECT_EQ(gate->Inputs[0]->StubX, 100 + 100 + 40);  // laid out mirrored

    // Version 39: invert flags, no caption.
    Bytes v39;
    v39.Int(5).Int(300).Int(400).Int(2).Int(2).Bool(false);
    // One flag for each pin, inputs first and then outputs: E0 false, E1 true, A0 true, A1 false.
    v39.Bool(false).Bool(true).Bool(true).Bool(false).Int(77);
    gate = NewGate(1, 1);
    EXPECT_EQ(ReadRecord(*gate, v39.Array(), 39), 77);
    EXPECT_EQ(gate->RecordVersion, 5);
    EXPECT_EQ(gate->X, 300);
    EXPECT_EQ(gate->Y, 400);
    EXPECT_FALSE(gate->Inputs[0]->Inverted);
    EXPECT_TRUE(gate->Inputs[1]->Inverted);
    EXPECT_TRUE(gate->Outputs[0]->Inverted);
    EXPECT_FALSE(gate->Outputs[1]->Inverted);
    EXPECT_EQ(gate->Caption, "Testgatter");

    // Version 45: everything; the caption's carriage return becomes a blank.
    Bytes v45;
    // One input and no output, so a single invert flag follows the mirrored flag. The next Boolean
    // is already RuntimeAdjustable, with the caption behind it.
    v45.Int(0).Int(1000).Int(2000).Int(1).Int(0).Bool(false).Bool(true);
    v45.Bool(true).Str("Motor\rlinks").Int(77);
    // Starts with more pins than the record has, so reading must also take pins away.
    gate = NewGate(3, 3);
    EXPECT_EQ(ReadRecord(*gate, v45.Array(), 45), 77);
    EXPECT_EQ(gate->Inputs.size(), 1u);
    EXPECT_TRUE(gate->Outputs.empty());
    EXPECT_TRUE(gate->Inputs[0]->Inverted);
    EXPECT_TRUE(gate->RuntimeAdjustable);
    EXPECT_EQ(gate->Caption, "Motor links");
    EXPECT_EQ(gate->BodyRect, (TRect{1000, 2000, 1100, 2080}));

    // The gates open exactly at 3 and 40.
    for (uint8_t version : {2, 3, 39, 40}) {
        // The record holds just what its version stores. A gate one version off would read the
        // sentinel as a field or leave a field where the sentinel is expected, and the comparison
        // with 77 would fail.
        Bytes record;
        record.Int(0).Int(0).Int(0).Int(1).Int(0).Bool(false);
        if (version >= 3) record.Bool(true);
        if (version >= 40) record.Bool(true).Str("neu");
        record.Int(77);
        gate = NewGate(1, 1);
        EXPECT_EQ(ReadRecord(*gate, record.Array(), version), 77) << int{version};
        EXPECT_EQ(gate->Inputs[0]->Inverted, version >= 3);
        EXPECT_EQ(gate->Caption, version >= 40 ? "neu" : "Testgatter");
    }

    // While a library loads, the stored caption is read and ignored.
    {
        // The state lasts as long as this object, hence the block; the check after it shows that
        // it has ended. The caption must still be read, or the sentinel would be missed.
        TLibraryLoadingScope libraryLoading;
        gate = NewGate(3, 3);
        EXPECT_EQ(ReadRecord(*gate, v45.Array(), 45), 77);
        EXPECT_EQ(gate->Caption, "Testgatter");
        EXPECT_TRUE(gate->RuntimeAdjustable);
    }
    EXPECT_FALSE(LibraryLoading());
}

TEST(Record, WriteAndReadBack) {
    auto gate = NewGate(3, 2);
    gate->X = -40;
    gate->Y = 5000;
    gate->RecordVersion = 6;
    // Called after X and Y are set, so the layout it makes already uses the new position; the body
    // rectangles are compared at the end.
    gate->SetMirrored(true);
    gate->Inputs[2]->Inverted = true;
    gate->Outputs[0]->Inverted = true;
    gate->RuntimeAdjustable = true;
    // The escape ends after FC because "l" is not a hexadecimal digit.
    gate->SetCaption("F\xFCllstand");  // Windows-1252 text
    const QByteArray bytes = WriteRecord(*gate);

    auto copy = NewGate(1, 1);
    EXPECT_EQ(ReadRecord(*copy, bytes, 45), 77);
    EXPECT_EQ(copy->RecordVersion, 6);
    EXPECT_EQ(copy->X, -40);
    EXPECT_EQ(copy->Y, 5000);
    EXPECT_TRUE(copy->Mirrored);
    EXPECT_EQ(copy->Inputs.size(), 3u);
    EXPECT_TRUE(copy->Inputs[2]->Inverted);
    EXPECT_FALSE(copy->Inputs[1]->Inverted);
    EXPECT_TRUE(copy->Outputs[0]->Inverted);
    EXPECT_TRUE(copy->RuntimeAdjustable);
    EXPECT_EQ(copy->Caption, "F\xFCllstand");
    // Nothing is laid out by hand on the copy, so equal rectangles show that reading does it.
    EXPECT_EQ(copy->BodyRect, gate->BodyRect);
    EXPECT_EQ(copy->Inputs[0]->StubY, gate->Inputs[0]->StubY);
}

// The record version is kept in one byte where it fits and elsewhere where not: any stored value
// reads and writes back as it was, and a freed component leaves nothing for the next one made in
// its place.
TEST(Record, EveryRecordVersionIsKeptAsStored) {
    // The values lie around the edges of one byte, signed and unsigned, and of two bytes, and
    // reach both ends of 32 bits.
    const int cases[] = {0,    1,    6,      127,    -127,   128,  -128, -129, 255, 256,
                         1000, -1000, 65536, 100000, std::numeric_limits<int32_t>::max(),
                         std::numeric_limits<int32_t>::min()};
    for (const int version : cases) {
        SCOPED_TRACE(version);
        auto gate = NewGate(2, 1);
        gate->RecordVersion = version;
        EXPECT_EQ(gate->RecordVersion, version);
        const QByteArray bytes = WriteRecord(*gate);
        QByteArray expectedStart = Bytes().Int(version).Array();
        // Bytes::Int stops at 16 bits, so the 32-bit form is built here: 65536 gives 4, 0, 0, 1,
        // 0. The four bytes are copied from memory, which is the stream's order on a little-endian
        // machine.
        if (version < -32768 || version > 32767) {
            expectedStart = QByteArray(1, 4) + QByteArray(reinterpret_cast<const char*>(&version), 4);
        }
        EXPECT_EQ(bytes.left(expectedStart.size()), expectedStart);

        auto copy = NewGate(1, 1);
        copy->RecordVersion = 99999;  // read over a value kept elsewhere
        EXPECT_EQ(ReadRecord(*copy, bytes, 45), 77);
        EXPECT_EQ(copy->RecordVersion, version);
        // Writing the copy must give the same bytes throughout, not just the same version.
        EXPECT_EQ(WriteRecord(*copy), bytes);
        copy->RecordVersion = 5;  // back into the byte
        EXPECT_EQ(copy->RecordVersion, 5);
        copy->RecordVersion = gate->RecordVersion;
        EXPECT_EQ(copy->RecordVersion, version);

        // Components of one class come from one pool: the next one takes the freed place.
        TBauteil* const place = gate.get();
        // After this the old address is merely compared, never followed. The next gate must be of
        // the same class and made at once, or the place could go elsewhere.
        gate.reset();
        auto next = NewGate(2, 1);
        EXPECT_EQ(next.get(), place);
        EXPECT_EQ(next->RecordVersion, 0);
        // Zero takes two bytes in the stream, the tag and the value, so two are compared.
        EXPECT_EQ(WriteRecord(*next).left(2), Bytes().Int(0).Array());
    }
}

// A help context is held in two bytes: every value reads back, in the field or kept elsewhere, also
// after it was copied, changed back, and its component freed (the next one in its place starts anew).
TEST(Component, HelpContextKeepsEveryValue) {
    // 65535 is the last value two unsigned bytes can hold; 65536 and the negative ones lie outside
    // and must come back just the same.
    const int cases[] = {0,     1000,  37000, 42000, 65534, 65535, 65536, -1, -32768, 100000,
                         std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()};
    for (const int value : cases) {
        SCOPED_TRACE(value);
        auto gate = NewGate(2, 1);
        EXPECT_EQ(gate->HelpContext, 1000);
        gate->HelpContext = value;
        EXPECT_EQ(gate->HelpContext, value);
        auto other = NewGate(1, 1);
        // 70000 doesn't fit two bytes, so the assignment that follows has to replace a value kept
        // elsewhere.
        other->HelpContext = 70000;
        other->HelpContext = gate->HelpContext;
        EXPECT_EQ(other->HelpContext, value);
        other->HelpContext = 36010;
        EXPECT_EQ(other->HelpContext, 36010);
        // Changing the one component must not disturb what is kept for the other.
        EXPECT_EQ(gate->HelpContext, value);
        TBauteil* const place = gate.get();
        gate.reset();
        auto next = NewGate(2, 1);
        EXPECT_EQ(next.get(), place);
        EXPECT_EQ(next->HelpContext, 1000);
    }
}

// Objects come from pools by their size, over-aligned ones and big ones from the heap; every
// place is aligned for its class, and a pool's places are reused.
template <std::size_t Bytes, std::size_t Align>
class TSizedGate : public TIOBauteil {
public:
    // The aligned array raises the alignment of the whole class and sets its size. Bytes is the
    // template parameter here and hides the stream builder of that name.
    alignas(Align) unsigned char Payload[Bytes] = {};
};

template <class T>
void CheckPlaces() {
    SCOPED_TRACE(sizeof(T));
    // All 300 objects stay alive until the second loop has read them, so places that overlapped
    // would show up as overwritten marks.
    std::vector<std::unique_ptr<T>> objects;
    for (int i = 0; i < 300; ++i) {
        objects.push_back(std::make_unique<T>());
        const auto address = reinterpret_cast<std::uintptr_t>(objects.back().get());
        ASSERT_EQ(address % alignof(T), 0u);
        // Marks the far end of the object, while Number marks its base part. The byte holds i
        // modulo 256, so 299 is stored as 43, and the check below converts in the same way.
        objects.back()->Payload[sizeof(objects.back()->Payload) - 1] = static_cast<unsigned char>(i);
        objects.back()->Number = i;
    }
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(objects[static_cast<std::size_t>(i)]->Number, i);
        EXPECT_EQ(objects[static_cast<std::size_t>(i)]->Payload[sizeof(T::Payload) - 1], static_cast<unsigned char>(i));
    }
    std::unique_ptr<TBauteil> base = std::make_unique<T>();  // freed through the base: its own size
    base.reset();
    alignas(T) unsigned char storage[sizeof(T)];
    T* placed = new (storage) T();  // placement, as without the pools
    EXPECT_EQ(static_cast<void*>(placed), static_cast<void*>(storage));
    // The storage is on the stack, so the destructor is called by hand and nothing is deleted.
    placed->~T();
}

TEST(Component, PlacesOfEverySize) {
    // Payloads go from 1 to 2000 bytes and alignments from 1 to 64. CheckPlaces asks the same of
    // each class, wherever its memory comes from.
    CheckPlaces<TSizedGate<1, 1>>();
    CheckPlaces<TSizedGate<12, 4>>();
    CheckPlaces<TSizedGate<40, 16>>();
    CheckPlaces<TSizedGate<64, 32>>();
    CheckPlaces<TSizedGate<64, 64>>();
    CheckPlaces<TSizedGate<200, 8>>();
    CheckPlaces<TSizedGate<360, 16>>();
    CheckPlaces<TSizedGate<2000, 8>>();
}

TEST(Record, DamagedRecordsGiveOnlyReadErrors) {
    auto gate = NewGate(4, 3);
    gate->SetCaption("Fuzz");
    const QByteArray good = WriteRecord(*gate);

    // Every truncation.
    for (int len = 0; len < good.size() - 2; ++len) {
        auto target = NewGate(1, 1);
        EXPECT_THROW(ReadRecord(*target, good.left(len), 45), EReadError) << len;
    }
    // Absurd counts and positions are refused before any pin is made.
    const int bad[][3] = {{-1, 1, 0}, {1, -1, 0}, {5000, 1, 0}, {1, 100000, 0}};
    for (const auto& b : bad) {
        Bytes bytes;
        // Version 2 keeps the record short: after the two counts just the mirrored flag is left.
        bytes.Int(0).Int(0).Int(0);
        bytes.data.insert(bytes.data.end(), {4, 0, 0, 0, 0});
        // The count is written over the four zeros just added behind the tag. The long form is
        // used for all of them, since 100000 would not fit Bytes::Int.
        std::memcpy(&bytes.data[bytes.data.size() - 4], &b[0], 4);
        bytes.data.insert(bytes.data.end(), {4, 0, 0, 0, 0});
        std::memcpy(&bytes.data[bytes.data.size() - 4], &b[1], 4);
        bytes.Bool(false).Int(77);
        auto target = NewGate(1, 1);
        EXPECT_THROW(ReadRecord(*target, bytes.Array(), 2), EReadError);
        // The target still has the input it was made with, so the refusal came before its pins
        // were touched.
        EXPECT_EQ(target->Inputs.size(), 1u);
    }
    // Random damage: either a clean read or a read error, never anything else.
    std::mt19937 random(4711);
    // The generator starts from a fixed number, so a round that fails does so again on the next
    // run.
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes = good;
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int f = 0; f < flips; ++f) {
            // One to four bytes are replaced; about a third of the rounds also cut the record
            // short, possibly to nothing.
            bytes[static_cast<int>(random() % bytes.size())] = static_cast<char>(random() & 0xFF);
        }
        if (random() % 3 == 0) bytes.truncate(static_cast<int>(random() % bytes.size()));
        auto target = NewGate(1, 1);
        // The record is read directly and not through ReadRecord, because after damage there is no
        // telling where the sentinel would be. Another kind of exception isn't caught here and
        // fails the test.
        try {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            TReader reader(&buffer);
            // Versions 0 to 49 fall on both sides of the gates at 3 and 40, so the same bytes are
            // also read with fields missing.
            target->ReadFromStream(&buffer, reader, static_cast<uint8_t>(random() % 50));
        } catch (const EReadError&) {
        }
        // Holds whether the read succeeded or broke off: a damaged count must not leave more pins
        // than the limit.
        EXPECT_LE(target->Inputs.size(), static_cast<std::size_t>(TIOBauteil::kMaxStoredPinCount));
    }
}
