// The LED elements: lamp colours by mode and status, repaints only on change, the record with
// its legacy size, the mouse sensor, the aspect rule, the dialog rows and the shapes.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <QTest>

#include "common/TestSupport.h"
#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "frontpanel/elements/ui/FP_PanelLED.h"
#include "frontpanel/elements/ui/RegisterElementClasses.h"
#include "frontpanel/ui/TestElements.h"

namespace nemrix {
namespace {

using fptest::ReadRecord;
using fptest::RecordBytes;

// Both registrations run before each test, so in one test process they are repeated and have to
// tolerate that.
class PanelLedTest : public ::testing::Test {
protected:
    void SetUp() override {
        fptest::RegisterTestElements();
        RegisterElementClasses();
    }
};

TEST_F(PanelLedTest, LampColourByModeAndStatus) {
    TPLED led;
    EXPECT_EQ(led.GetLEDColor(), TPLED::kGrey);
    led.SetEingeschaltet(true);
    EXPECT_EQ(led.GetLEDColor(), 0x00FF00u);

    TDuoLED duo;
    // Status 1, 2 and 3 pick one of the three lamp colours. Anything else, such as 4 or 200, is
    // stored as 0, which also switches the lamp off and shows grey. The stored column pins that
    // the bad number itself is not kept.
    const struct {
        int status;
        uint32_t colour;
        int stored;
    } cases[] = {{1, 0x00FF00, 1}, {2, 0x0000FF, 2}, {3, 0x00FFFF, 3}, {0, TPLED::kGrey, 0}, {4, TPLED::kGrey, 0},
                 {200, TPLED::kGrey, 0}};
    for (const auto& c : cases) {
        duo.SetDuoLEDStatus(c.status);
        EXPECT_EQ(duo.GetLEDColor(), c.colour) << c.status;
        EXPECT_EQ(duo.GetDuoLEDStatus(), c.stored) << c.status;
        EXPECT_EQ(duo.GetEingeschaltet(), c.stored != 0) << c.status;
    }

    TRGBLED rgb;
    rgb.SetRGBFarbe(0x123456);
    EXPECT_EQ(rgb.GetLEDColor(), 0x123456u);  // whatever the on state holds
    EXPECT_EQ(rgb.Hint, "RGB-LED");
    EXPECT_EQ(duo.Hint, "Duo-LED");
}

TEST_F(PanelLedTest, RepaintsOnlyOnChange) {
    TPLED led;
    // Building the element may already have counted repaints, so the test measures from here
    // instead of from zero.
    const int start = led.RepaintCount;
    // Off and colour 0 are what a new lamp already holds, so neither call may count as a change.
    led.SetEingeschaltet(false);
    led.SetRGBFarbe(0);
    EXPECT_EQ(led.RepaintCount, start);
    // Four calls but two real changes, off to on and colour 0 to 5, hence start + 2.
    led.SetEingeschaltet(true);
    led.SetEingeschaltet(true);
    led.SetRGBFarbe(5);
    led.SetRGBFarbe(5);
    EXPECT_EQ(led.RepaintCount, start + 2);
    led.SetDuoLEDStatus(1);  // the status setter repaints every time
    EXPECT_EQ(led.RepaintCount, start + 3);
}

TEST_F(PanelLedTest, RecordRoundTrips) {
    TDuoLED led;
    led.Farbe1 = 0x010203;
    led.Farbe2 = 0x040506;
    led.Farbe3 = 0x070809;
    led.Stil = lsDreieckLinks;
    led.LEDText = "On";
    led.LedFont.setBold(true);
    led.FontColor = 0x0000FF;
    led.SetBisteTransparent(false);
    led.SetColor(0x223344);
    led.ColorFollowsPanel = false;
    const QByteArray bytes = RecordBytes(led);
    TDuoLED r;
    ReadRecord(r, bytes, 45);
    EXPECT_EQ(r.Farbe1, 0x010203u);
    EXPECT_EQ(r.Farbe2, 0x040506u);
    EXPECT_EQ(r.Farbe3, 0x070809u);
    EXPECT_EQ(r.Stil, lsDreieckLinks);
    EXPECT_EQ(r.LEDText, "On");
    EXPECT_TRUE(r.LedFont.bold());
    EXPECT_EQ(r.FontColor, 0x0000FF);
    EXPECT_EQ(r.Color(), 0x223344);
    // Writing the copy again must give the same bytes. A recorded field that changes on the way
    // through shows up here even without a check of its own, such as the transparency flag.
    EXPECT_EQ(RecordBytes(r), bytes);
}

// A record of an old file: the element base up to its run-time flag, then the LED's raw fields.
QByteArray OldLed(int version, int32_t panelColour, uint8_t style, int16_t legacySize) {
    // The fields have no tags, so their order and widths are the format. A value added or widened
    // here shifts everything after it.
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        TWriter w(&buffer);
        w.WriteInteger(int32_t{1});
        w.WriteBoolean(false);
        if (version >= 3) {
            w.WriteInteger(int32_t{5});  // page field not negative: no size words
            w.WriteString("");
            w.WriteBoolean(false);
        }
        // Colours are stored lowest byte first, so 0, 0, FF, 0 is read back as 0xFF0000.
        const uint8_t farbe1[4] = {0, 0, 0xFF, 0};
        w.Write(farbe1, 4);
        w.Write(&panelColour, 4);
        w.Write(&style, 1);
        w.Write(&legacySize, 2);
        if (version > 2) {
            // Two colours of four bytes each; the first four come back as Farbe2 0x010101.
            const uint8_t colours[8] = {1, 1, 1, 0, 2, 2, 2, 0};
            w.Write(colours, 8);
        }
    }
    return buffer.data();
}

TEST_F(PanelLedTest, LegacySizeOfOldFiles) {
    // The old record has one number for the size, and the style decides how it becomes width and
    // height. With 20, style 0 gives 20 x 20, style 1 halves the width to 10 x 20, and style 2
    // halves the height to 20 x 10 and is turned into style 1. A negative size such as -8 ends as
    // 0 x 0.
    const struct {
        uint8_t style;
        int16_t size;
        QSize expected;
        uint8_t styleAfter;
    } cases[] = {{0, 20, {20, 20}, 0}, {1, 20, {10, 20}, 1}, {2, 20, {20, 10}, 1}, {0, -8, {0, 0}, 0}};
    for (const auto& c : cases) {
        TPLED led;
        ReadRecord(led, OldLed(39, 0x112233, c.style, c.size), 39);
        EXPECT_EQ(led.size(), c.expected) << int{c.style} << " " << c.size;
        EXPECT_EQ(led.Stil, c.styleAfter);
        EXPECT_EQ(led.Farbe1, 0xFF0000u);
        EXPECT_EQ(led.Farbe2, 0x010101u);
    }
    // Version 2 carries neither the second colours nor a text; a negative (system) panel colour
    // is not applied.
    TPLED led;
    // Taken from the new lamp before the read, so the check below holds whatever the default
    // colour is.
    const int32_t colourBefore = led.Color();
    // As 32 bits -16777201 is 0xFF00000F: the top bit is set, which makes the panel colour
    // negative.
    ReadRecord(led, OldLed(2, -16777201, 0, 12), 2);
    EXPECT_EQ(led.Color(), colourBefore);
    EXPECT_EQ(led.Farbe2, 0x0000FFu);
    EXPECT_EQ(led.size(), QSize(12, 12));
}

TEST_F(PanelLedTest, SensorFollowsTheMouse) {
    TPLED led;
    // At 16 x 16 the point (5, 5) lies inside and (30, 5) outside.
    led.resize(16, 16);
    led.MouseMoveAt(5, 5);
    EXPECT_TRUE(led.SensorDrin());
    led.MouseDownAt(Qt::LeftButton);
    EXPECT_TRUE(led.SensorLinks());
    led.MouseMoveAt(30, 5);  // dragged off: inside drops, the button stays held
    EXPECT_FALSE(led.SensorDrin());
    EXPECT_TRUE(led.SensorLinks());
    led.MouseUpAt(Qt::LeftButton);
    EXPECT_FALSE(led.SensorLinks());
    led.MouseDownAt(Qt::RightButton);
    EXPECT_TRUE(led.SensorRechts());
    EXPECT_FALSE(led.SensorLinks());
    // The middle button must not raise the left sensor, and the right release that follows must
    // still clear the right one.
    led.MouseDownAt(Qt::MiddleButton);
    led.MouseUpAt(Qt::RightButton);
    EXPECT_FALSE(led.SensorRechts());
    EXPECT_FALSE(led.SensorLinks());
}

// The pointer as the window system moves it, with no button held: the window finds the widget
// under the pointer, and the LED gets no move once the pointer is off it, only its leaving.
TEST_F(PanelLedTest, InsideDropsWhenThePointerLeavesWithNoButtonHeld) {
    QWidget window;
    window.resize(100, 100);
    // The window takes over ownership through setParent and deletes the lamp, so the test does
    // not.
    auto* led = new TPLED;
    led->setParent(&window);
    led->setGeometry(10, 10, 16, 16);
    window.show();
    // The moves below go through the native window handle, so the test stops here if the window
    // does not appear within 30 seconds.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
    // Starting outside makes the next move a real entry: the lamp covers 10 to 25 in both
    // directions, so (18, 18) is in and (60, 60) is out.
    QTest::mouseMove(window.windowHandle(), QPoint(60, 60));
    QTest::mouseMove(window.windowHandle(), QPoint(18, 18));
    EXPECT_TRUE(led->underMouse());
    EXPECT_TRUE(led->SensorDrin());
    QTest::mouseMove(window.windowHandle(), QPoint(60, 60));
    EXPECT_FALSE(led->underMouse());
    EXPECT_FALSE(led->SensorDrin());
    EXPECT_FALSE(led->SensorLinks());
}

TEST_F(PanelLedTest, RoundKeepsItsAspect) {
    TPLED led;
    // A round lamp shrinks to its shorter side, 40 x 30 to 30 x 30; the rectangular style below
    // keeps both sides.
    led.resize(40, 30);
    led.ApplyAspectRatio();
    EXPECT_EQ(led.size(), QSize(30, 30));
    led.Stil = lsEckig;
    led.resize(40, 30);
    led.ApplyAspectRatio();
    EXPECT_EQ(led.size(), QSize(40, 30));
}

// Takes the place of the property dialog: it notes the help number and the row captions, then
// returns at once. It installs itself for its own lifetime and puts the previous presenter back,
// so nested recorders must end in reverse order.
class RowRecorder : public TPropDialogPresenter {
public:
    // previous_ has to be read before this object is installed; otherwise the destructor would put
    // back a pointer to the recorder itself.
    RowRecorder() : previous_(PropDialogPresenter()) { SetPropDialogPresenter(this); }
    ~RowRecorder() override { SetPropDialogPresenter(previous_); }
    int Execute(TPropDialog& dialog) override {
        Help = dialog.HelpContext;
        // One recorder serves several dialogs in a row, so the captions of the last one must go.
        Rows.clear();
        for (const TProp* row : dialog.Page().Rows()) Rows.push_back(row->Caption());
        return 2;
    }
    int Help = 0;
    std::vector<std::string> Rows;

private:
    TPropDialogPresenter* previous_;
};

TEST_F(PanelLedTest, DialogRowsByKind) {
    // Captions depend on the language, so German is fixed before the dialogs are built.
    test::ScopedLanguage german(0);
    RowRecorder recorder;
    TDuoLED duo;
    duo.EditProperties();
    EXPECT_EQ(recorder.Help, 18010);
    EXPECT_EQ(recorder.Rows, (std::vector<std::string>{"Farbe [LED1]", "Farbe [LED2]", "Farbe [LED1 + LED2]", "Stil",
                                                       "Text", "Text", "Schriftart", "Stil", "Farbe", "Optionen",
                                                       "Hinweistext"}));
    TPLED led;
    // An opaque background and userEdit go with the rows "Hintergrund" and "Zur Laufzeit
    // einstellbar", which the list of the Duo LED above does not have.
    led.SetBisteTransparent(false);
    led.userEdit = true;
    led.EditProperties();
    EXPECT_EQ(recorder.Help, 18005);
    EXPECT_EQ(recorder.Rows, (std::vector<std::string>{"Farbe", "Hintergrund", "Stil", "Text", "Text", "Schriftart",
                                                       "Stil", "Farbe", "Optionen", "Hinweistext",
                                                       "Zur Laufzeit einstellbar"}));
}

TEST_F(PanelLedTest, ShapesFillTheirOutline) {
    // Each shape has one point it must fill and one it must leave white. The triangles are named
    // after their tip: lsDreieckOben fills low in the middle and leaves the top corner free. The
    // rectangle covers 0 to 19, so (20, 20) is just outside. Lit text has no inside point, marked
    // by -1, because the text passed in is empty.
    const struct {
        int style;
        QPoint inside;
        QPoint outside;
    } cases[] = {{lsRund, {10, 10}, {1, 1}},         {lsEckig, {1, 1}, {20, 20}},
                 {lsDreieckOben, {10, 16}, {2, 2}},   {lsDreieckUnten, {10, 3}, {2, 17}},
                 {lsDreieckLinks, {16, 10}, {2, 2}},  {lsDreieckRechts, {3, 10}, {17, 2}},
                 {lsLeuchttext, {-1, -1}, {10, 10}}};
    for (const auto& c : cases) {
        QImage image(21, 21, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        // Without a pen just the brush colours pixels, so no outline can decide a check.
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::red);
        DrawLEDShape(p, QRect(0, 0, 20, 20), c.style, QFont(), Qt::black, "");
        p.end();
        if (c.inside.x() >= 0) {
            EXPECT_EQ(image.pixelColor(c.inside), QColor(Qt::red)) << c.style;
        }
        EXPECT_EQ(image.pixelColor(c.outside), QColor(Qt::white)) << c.style;
    }
}

}  // namespace
}  // namespace nemrix
