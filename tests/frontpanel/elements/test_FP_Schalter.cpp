// The switch element: operator input in both modes, the web press on a fake clock, its record
// across versions and pictures, its geometry, its settings keys and its property dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWhatsThis>

#include "common/TestSupport.h"
#include "core/stream/Codepage.h"
#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "frontpanel/elements/ui/DLG_Schalter_Taster.h"
#include "frontpanel/elements/ui/FP_Schalter.h"
#include "frontpanel/elements/ui/RegisterElementClasses.h"
#include "frontpanel/elements/ui/SwitchPictures.h"
#include "frontpanel/ui/GradBtn.h"
#include "frontpanel/ui/IAgaloLED.h"
#include "frontpanel/ui/TestElements.h"
#include "platform/Clock.h"
#include "platform/Help.h"

namespace nemrix {
namespace {

using fptest::ReadRecord;
using fptest::RecordBytes;

// Classes are registered again before each test; every test then builds its own switches, so no
// switch state passes between them.
class SchalterTest : public ::testing::Test {
protected:
    void SetUp() override {
        fptest::RegisterTestElements();
        RegisterElementClasses();
    }
};

// ------------------------------------------------------------------------------ operator input

enum class In { Press, Release, Space, PgUp, End, PgDn, Home, KeyUp, WheelUp, WheelDown, Hot1, Hot2, Hot3, Hot4,
                Hot1Up, Web };

// Calls the element's input handlers directly, so no window, focus or event loop takes part. KeyUp
// lets go of the space bar; the other key names are presses.
void Apply(TSchalter& s, In in) {
    THotkey hot;
    switch (in) {
        case In::Press: s.LeftPress(); break;
        case In::Release: s.LeftRelease(); break;
        case In::Space: s.KeyDownCode(vk::Space); break;
        case In::PgUp: s.KeyDownCode(vk::Prior); break;
        case In::End: s.KeyDownCode(vk::End); break;
        case In::PgDn: s.KeyDownCode(vk::Next); break;
        case In::Home: s.KeyDownCode(vk::Home); break;
        case In::KeyUp: s.KeyUpCode(vk::Space); break;
        case In::WheelUp: s.WheelUp(); break;
        case In::WheelDown: s.WheelDown(); break;
        case In::Hot1: hot.Action = 1; s.HotkeyPressed(&hot); break;
        case In::Hot2: hot.Action = 2; s.HotkeyPressed(&hot); break;
        case In::Hot3: hot.Action = 3; s.HotkeyPressed(&hot); break;
        case In::Hot4: hot.Action = 4; s.HotkeyPressed(&hot); break;
        case In::Hot1Up: hot.Action = 1; s.HotkeyReleased(&hot); break;
        case In::Web: s.WebAction(2); break;
    }
}

// One table row: the mode (taster is push-button mode), the state before, the gesture, and the
// state it must leave.
struct InputCase {
    bool taster;
    bool before;
    In input;
    bool after;
};

TEST_F(SchalterTest, OperatorInputInBothModes) {
    // Time stands still here, so a web press cannot run out between the action and the check.
    platform::FakeClock clock;
    platform::ScopedClock scoped(clock);
    // In switch mode a press, space, hotkey 1 and the web toggle, while letting go changes
    // nothing. In push-button mode the press switches on and the release switches off. There PgDn
    // and Home are presses like the other keys, the wheel has no effect, and hotkey 1 on a switch
    // that is already on leaves it on instead of toggling it.
    const InputCase cases[] = {
        // switch mode
        {false, false, In::Press, true},     {false, true, In::Press, false},    {false, true, In::Release, true},
        {false, false, In::Space, true},     {false, true, In::Space, false},    {false, false, In::PgUp, true},
        {false, false, In::End, true},       {false, true, In::PgDn, false},     {false, true, In::Home, false},
        {false, true, In::KeyUp, true},      {false, false, In::WheelUp, true},  {false, true, In::WheelDown, false},
        {false, false, In::Hot1, true},      {false, true, In::Hot1, false},     {false, false, In::Hot2, true},
        {false, true, In::Hot3, false},      {false, true, In::Hot1Up, true},    {false, false, In::Web, true},
        {false, true, In::Web, false},
        // push-button mode
        {true, false, In::Press, true},      {true, true, In::Release, false},   {true, false, In::Space, true},
        {true, false, In::PgUp, true},       {true, false, In::End, true},       {true, false, In::PgDn, true},
        {true, false, In::Home, true},       {true, true, In::KeyUp, false},     {true, false, In::WheelUp, false},
        {true, true, In::WheelDown, true},   {true, false, In::Hot1, true},      {true, true, In::Hot1, true},
        {true, true, In::Hot1Up, false},     {true, false, In::Hot2, true},      {true, true, In::Hot3, false},
        {true, false, In::Web, true},
    };
    for (const InputCase& c : cases) {
        // Each row gets a new switch, so a result cannot depend on the row before.
        TSchalter s;
        s.SetTaster(c.taster);
        s.SetEingeschaltet(c.before);
        Apply(s, c.input);
        EXPECT_EQ(s.State(), c.after) << "taster " << c.taster << " before " << c.before << " input "
                                      << static_cast<int>(c.input);
    }
    // Reset goes back to the default state in both modes.
    for (bool taster : {false, true}) {
        TSchalter s;
        s.SetTaster(taster);
        // The default is set while the switch is still off, so the reset must really change the
        // state.
        s.DefaultState = true;
        Apply(s, In::Hot4);
        EXPECT_TRUE(s.State());
    }
}

TEST_F(SchalterTest, ActionListsFollowTheMode) {
    TSchalter s;
    // The place in the list is the action number: 1 toggles, 2 switches on, 3 off and 4 resets,
    // the numbers Hot1 to Hot4 send. Push-button mode offers just the placeholder and action 1.
    EXPECT_EQ(s.HotkeyActions, (std::vector<std::string>{" ---", "= TOG", "= ON", "= OFF", "= RST"}));
    EXPECT_EQ(s.Hotkeys.size(), 10u);
    s.SetTaster(true);
    EXPECT_EQ(s.HotkeyActions, (std::vector<std::string>{" --- ", "= PSH"}));
    EXPECT_EQ(s.Typ(), TSchalterTyp::Druckschalter);
}

TEST_F(SchalterTest, WebPressLastsAQuarterSecondAcrossTheTickWrap) {
    // From 0xFFFFFF00 a 32-bit tick count wraps to 0 after 256 ms, between the read at 250 ms and
    // the one at 300 ms. The elapsed time must come out right across that jump.
    for (const uint64_t base : {uint64_t{1000}, uint64_t{0xFFFFFF00u}}) {
        platform::FakeClock clock;
        clock.SetTickBase(base);
        platform::ScopedClock scoped(clock);
        TSchalter s;
        s.SetTaster(true);
        s.WebAction(2);
        // Six reads, at 0, 50 and so on up to 250 ms, must still find the switch on; exactly 250
        // ms is not yet too long. The clock then stands at 300 ms.
        for (int ms = 0; ms <= 250; ms += 50) {
            EXPECT_TRUE(s.GetEingeschaltet()) << "base " << base << " at " << ms;
            clock.AdvanceMs(50);
        }
        // More than 250 ms now: this read ends the press and still reads on; the next reads off.
        EXPECT_TRUE(s.GetEingeschaltet()) << base;
        // Reading the state has a side effect: the read that finds the press expired ends it. Two
        // reads in a row can therefore differ without the clock moving.
        EXPECT_FALSE(s.GetEingeschaltet()) << base;
        // Ending the press also puts its start time back to 0.
        EXPECT_EQ(s.PressTick, 0u);
    }
}

// ------------------------------------------------------------------------------ geometry

TEST_F(SchalterTest, GeometryFollowsThePictures) {
    TSchalter s;
    EXPECT_EQ(s.size(), QSize(33, 46));
    // A scalable rocker keeps the element's size after a colour change.
    s.SetTyp(TSchalterTyp::Wippe1);
    // This size matches no picture; it must survive the new colour.
    s.resize(80, 90);
    s.SetFarbe(TFarbe::rot);
    EXPECT_EQ(s.size(), QSize(80, 90));
    // Any other type fits its picture plus twice the frame inset.
    s.SetTyp(TSchalterTyp::Drehschalter2);
    EXPECT_EQ(s.size(), QSize(56, 56));
    s.SetFarbe(TFarbe::blau);
    EXPECT_EQ(s.size(), QSize(56, 56));
    // No picture for a colour outside 0 … 4: both empty, the element 6 × 6.
    s.SetFarbe(static_cast<TFarbe>(7));
    EXPECT_TRUE(s.OnPicture.Empty());
    EXPECT_TRUE(s.OffPicture.Empty());
    EXPECT_EQ(s.size(), QSize(6, 6));
}

// A picture number is the first number plus 100 for each colour, 2 for each type and 1 for on.
// Colour 2, type 3, on is therefore the first number plus 207.
TEST_F(SchalterTest, StockPicturesHaveTheirSizesAndCornerTransparency) {
    for (int colour = 0; colour < kSwitchColorCount; ++colour) {
        for (int type = 0; type < kSwitchTypeCount; ++type) {
            for (int on = 0; on < 2; ++on) {
                const int number = kFirstSwitchPicture + 100 * colour + 2 * type + on;
                const QImage image = StockSwitchPicture(number);
                ASSERT_EQ(image.size(), StockSwitchSize(type)) << number;
            }
            // The on and off pictures differ.
            EXPECT_NE(StockSwitchPicture(kFirstSwitchPicture + 100 * colour + 2 * type),
                      StockSwitchPicture(kFirstSwitchPicture + 100 * colour + 2 * type + 1));
        }
    }
    // This number follows directly after the on picture of the last type in the first colour.
    // Numbers that belong to no picture give a null image.
    EXPECT_TRUE(StockSwitchPicture(kFirstSwitchPicture + 2 * kSwitchTypeCount).isNull());
    EXPECT_TRUE(StockSwitchPicture(12600).isNull());
    EXPECT_TRUE(StockSwitchPicture(0).isNull());
    // The transparent types lose their background and keep their drawing.
    TSchalter s;
    s.SetTyp(TSchalterTyp::Drucktaster);
    // Drawn() gives the picture as it reaches the screen, with the transparent colour already
    // taken out: alpha 0 in the corner, 255 at (16, 16).
    const QImage drawn = s.OffPicture.Drawn();
    EXPECT_EQ(qAlpha(drawn.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(drawn.pixel(16, 16)), 255);
    s.SetTyp(TSchalterTyp::Drehschalter);
    // This type is not among the transparent ones, so its corner stays opaque.
    EXPECT_EQ(qAlpha(s.OffPicture.Drawn().pixel(0, 0)), 255);
}

// ------------------------------------------------------------------------------ record

QByteArray Bytes(TSchalter& s) { return RecordBytes(s); }

TEST_F(SchalterTest, PressedButtonKeepsItsColourOrder) {
    TSchalter s;
    s.SetRepresentation(1);
    s.ButtonFace().SetBeginColor(0x112233);
    s.ButtonFace().SetEndColor(0x445566);
    // The default state is on, so the switch that reads this record comes up pressed.
    s.DefaultState = true;
    const QByteArray bytes = Bytes(s);
    TSchalter r;
    ReadRecord(r, bytes, 45);
    EXPECT_TRUE(r.State());
    EXPECT_EQ(r.Representation(), 1);
    EXPECT_TRUE(r.ButtonFace().PressedState());
    EXPECT_EQ(r.ButtonFace().BeginColor(), 0x445566u);  // shown swapped while pressed
    EXPECT_EQ(r.ButtonFace().EndColor(), 0x112233u);
    // The pressed button shows its two colours swapped, yet it must write them in their original
    // order. Otherwise each load and save of a switch that is on would swap them again.
    EXPECT_EQ(Bytes(r), bytes);
}

TEST_F(SchalterTest, UserPicturesSurviveADuplicate) {
    TSchalter s;
    // The two pictures differ in size and content, so mixing up on and off would be noticed.
    QImage on(7, 5, QImage::Format_RGB32);
    on.fill(QColor(10, 20, 30));
    on.setPixel(3, 2, qRgb(200, 0, 0));
    QImage off(4, 9, QImage::Format_RGB32);
    off.fill(QColor(90, 90, 90));
    s.SetRepresentation(2);
    s.OnPicture.Assign(on);
    s.OffPicture.Assign(off);
    s.SetBisteTransparent(true);
    // The element is larger than either picture, so the size read back must come from the record
    // and not from fitting a picture.
    s.resize(40, 40);
    const QByteArray bytes = Bytes(s);
    TSchalter r;
    ReadRecord(r, bytes, 255);
    EXPECT_EQ(r.Representation(), 2);
    EXPECT_EQ(r.OnPicture.Image(), s.OnPicture.Image());
    EXPECT_EQ(r.OffPicture.Image(), s.OffPicture.Image());
    EXPECT_TRUE(r.OnPicture.Transparent);
    // The transparent colour is the one the picture was filled with, not that of the single red
    // pixel.
    EXPECT_EQ(r.OnPicture.TransparentColor, qRgb(10, 20, 30));
    EXPECT_TRUE(r.GetBisteTransparent());
    EXPECT_EQ(r.size(), QSize(40, 40));
    EXPECT_EQ(Bytes(r), bytes);
}

TEST_F(SchalterTest, LampRecordRoundTrips) {
    TSchalter s;
    s.SetRepresentation(3);
    s.LampFace().SetLedPlasticColor(0x00AA00);
    s.LampFace().SetLedClass(TIALedClass::ialcTriangle);
    // Angles are in tenths of a degree, so this is 90 degrees.
    s.LampFace().SetAngle(900);
    s.LampFace().SetOuterBorderDepth(4);
    const QByteArray bytes = Bytes(s);
    TSchalter r;
    ReadRecord(r, bytes, 45);
    EXPECT_EQ(r.Representation(), 3);
    // The switch itself is not shown, so isVisible would be false in any case; isVisibleTo asks
    // whether the lamp would appear with it.
    EXPECT_TRUE(r.LampFace().isVisibleTo(&r));
    EXPECT_EQ(r.LampFace().LedPlasticColor(), 0x00AA00u);
    EXPECT_EQ(r.LampFace().LedClass(), TIALedClass::ialcTriangle);
    EXPECT_EQ(r.LampFace().Angle(), 900);
    EXPECT_EQ(r.LampFace().OuterBorderDepth(), 4);
    EXPECT_EQ(Bytes(r), bytes);
}

// The record of a version-1 and a version-2 file: the element base up to its run-time flag, then
// what the version carries.
QByteArray OldRecord(int version, uint8_t farbe, uint8_t typ, bool defaultState) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        TWriter w(&buffer);
        w.WriteInteger(int32_t{1});
        w.WriteBoolean(false);
        w.Write(&farbe, 1);
        w.Write(&typ, 1);
        w.WriteBoolean(defaultState);
        if (version >= 2) {
            w.WriteBoolean(true);  // button representation
            w.WriteString("Go");
            // Two colours, lowest byte first: 01 02 03 00 is read as 0x030201 and 04 05 06 00 as
            // 0x060504.
            const uint8_t colours[8] = {0x01, 0x02, 0x03, 0, 0x04, 0x05, 0x06, 0};
            w.Write(colours, 8);
            const uint8_t styles[2] = {1, 2};
            w.Write(styles, 2);
            // Width and height, which become the element's size of 70 x 30.
            w.WriteInteger(int32_t{70});
            w.WriteInteger(int32_t{30});
            // A fixed field of 32 bytes: one length byte, then room for 31 characters. The rest
            // stays zero.
            uint8_t name[32] = {5, 'A', 'r', 'i', 'a', 'l'};
            w.Write(name, 32);
            // Lowest byte first, F4 FF is 0xFFF4, which is -12 as a signed 16-bit number.
            const uint8_t height[2] = {0xF4, 0xFF};  // -12
            w.Write(height, 2);
            // Style 1 is read back as a bold font.
            const uint8_t style = 1;
            w.Write(&style, 1);
            const uint8_t colour[4] = {0xFF, 0, 0, 0};
            w.Write(colour, 4);
        }
    }
    return buffer.data();
}

TEST_F(SchalterTest, OldRecordsStopWhereTheirVersionEnds) {
    TSchalter v1;
    // Colour 3 is read as rot and type 9 as Drehschalter2. Nothing follows the default state, so
    // the button keeps the values of a new switch and the size comes from the picture, 56 x 56.
    ReadRecord(v1, OldRecord(1, 3, 9, true), 1);
    EXPECT_EQ(v1.Farbe(), TFarbe::rot);
    EXPECT_EQ(v1.Typ(), TSchalterTyp::Drehschalter2);
    EXPECT_TRUE(v1.State());
    EXPECT_EQ(v1.Representation(), 0);
    EXPECT_EQ(v1.ButtonFace().Caption(), QStringLiteral("Click"));
    EXPECT_EQ(v1.ButtonFace().BeginColor(), 0xC0C0C0u);
    EXPECT_EQ(v1.size(), QSize(56, 56));

    TSchalter v2;
    ReadRecord(v2, OldRecord(2, 1, 0, false), 2);
    EXPECT_EQ(v2.Representation(), 1);
    EXPECT_EQ(v2.ButtonFace().Caption(), QStringLiteral("Go"));
    EXPECT_EQ(v2.ButtonFace().BeginColor(), 0x030201u);
    EXPECT_EQ(v2.ButtonFace().EndColor(), 0x060504u);
    EXPECT_EQ(v2.ButtonFace().TextStyle(), TTextStyle::tsInset);
    EXPECT_EQ(v2.ButtonFontName(), "Arial");
    EXPECT_EQ(v2.ButtonFontHeight(), -12);
    EXPECT_TRUE(v2.ButtonFace().font().bold());
    EXPECT_EQ(v2.ButtonFace().FontColor(), 0xFFu);
    EXPECT_EQ(v2.size(), QSize(70, 30));
    // The record ends before any rotation, so the value of a new switch remains.
    EXPECT_EQ(v2.Rotation(), 0);
}

// Damages a stored picture in one place at a time. Each load must end in a read error instead of
// using sizes that the data does not back up.
TEST_F(SchalterTest, BadPicturesEndTheLoad) {
    TSchalter s;
    QImage on(8, 8, QImage::Format_RGB32);
    on.fill(Qt::blue);
    s.SetRepresentation(2);
    s.OnPicture.Assign(on);
    s.OffPicture.Assign(on);
    const QByteArray good = Bytes(s);
    // Each bitmap starts with the letters BM, so the damage offsets below count from the header of
    // the first one. If the letters were not found, indexOf would give -1 and the test stops.
    const int at = good.indexOf("BM");
    ASSERT_GT(at, 0);
    // The bitmap headers take 54 bytes, so cutting at 60 leaves 6 bytes of pixels. Offset 4 is the
    // third byte of the file length, and 0x7F there claims more than 8 million bytes. Offset 22 is
    // the low byte of the height, where 0x40 asks for far more rows than are stored. Offset 28 is
    // the bits per pixel: 7 is not a valid depth, and 8 calls for a colour table.
    struct Damage {
        const char* what;
        std::function<void(QByteArray&)> apply;
    } damages[] = {
        {"truncated", [&](QByteArray& b) { b.truncate(at + 60); }},
        {"length beyond the stream", [&](QByteArray& b) { b[at + 4] = static_cast<char>(0x7F); }},
        {"rows beyond the length", [&](QByteArray& b) { b[at + 22] = static_cast<char>(0x40); }},
        {"bits per pixel", [&](QByteArray& b) { b[at + 28] = 7; }},
        {"colour table", [&](QByteArray& b) { b[at + 28] = 8; }},
    };
    for (const Damage& d : damages) {
        // Starting from the good bytes each time keeps the damages apart.
        QByteArray bytes = good;
        d.apply(bytes);
        TSchalter r;
        try {
            ReadRecord(r, bytes, 45);
            // Reached only if the read accepted the damaged record.
            ADD_FAILURE() << d.what << ": no error";
        } catch (const EReadError& e) {
            // The text is the same for every kind of damage, so callers cannot tell from it what
            // was wrong.
            EXPECT_STREQ(e.what(), "Stream-Lesefehler") << d.what;
        }
    }
}

TEST_F(SchalterTest, LongFontNamesAreCutToTheField) {
    QByteArray bytes = OldRecord(2, 0, 0, false);
    // The literal is split because the A of Arial is a hex digit: joined, it would be taken into
    // the escape.
    const int at = bytes.indexOf("\x05" "Arial");
    ASSERT_GT(at, 0);
    // The length byte claims 200 characters where the field has room for 31. The name is cut
    // there, so the fields after it are still read from their own places.
    bytes[at] = static_cast<char>(200);  // more than the field holds
    TSchalter r;
    ReadRecord(r, bytes, 2);
    EXPECT_EQ(r.ButtonFontName().size(), 31u);
}

// ------------------------------------------------------------------------------ settings

TEST_F(SchalterTest, SettingsKeepTheSwitchStateOnly) {
    // Declared before the settings object, so the folder is removed after that object is gone.
    QTemporaryDir dir;
    TIniFile ini((dir.path() + "/p.est").toStdString());
    TSchalter s;
    s.ElementName = "S1";
    s.SetEingeschaltet(true);
    s.SaveSettings(ini, "MainModul");
    EXPECT_TRUE(ini.ReadBool("MainModul.S1", "Status", false));
    TSchalter t;
    t.ElementName = "T1";
    t.SetTaster(true);
    t.SaveSettings(ini, "MainModul");
    // A push button has no lasting state to keep, so saving writes no key. Loading still reports
    // success, unlike a switch whose section is missing.
    EXPECT_TRUE(ini.ReadSection("MainModul.T1").empty());
    EXPECT_TRUE(t.LoadSettings(ini, "MainModul", true));

    TSchalter other;
    other.ElementName = "S2";
    EXPECT_FALSE(other.LoadSettings(ini, "MainModul", true));
    other.ElementName = "S1";
    EXPECT_TRUE(other.LoadSettings(ini, "MainModul", true));
    EXPECT_TRUE(other.LoadSettings(ini, "MainModul", false));
    // A new switch is off, so the state that is on must have come from the file.
    EXPECT_TRUE(other.State());
}

// ------------------------------------------------------------------------------ dialog

struct ScopedDialogHook {
    explicit ScopedDialogHook(std::function<int(TSchalterDlg&)> hook) { TSchalterDlg::ExecHook() = std::move(hook); }
    ~ScopedDialogHook() { TSchalterDlg::ExecHook() = nullptr; }
};

TEST_F(SchalterTest, DialogShowsTheLampAngleAndTheElement) {
    TSchalter s;
    s.SetRepresentation(3);
    // -900 and 2700 tenths are the same direction, a full turn of 3600 apart. The dialog has to
    // turn the negative value back into 270 degrees to find its entry.
    s.LampFace().SetAngle(2700);  // the lamp keeps it as -900
    s.DefaultState = true;
    s.Hint = "Pumpe";
    QString angle, caption;
    bool defaultOn = false;
    ScopedDialogHook hook([&](TSchalterDlg& d) {
        angle = d.cbWinkel->currentText();
        caption = d.windowTitle();
        defaultOn = d.RB_DefOn->isChecked();
        // isVisibleTo tells which group belongs to the chosen representation even while the dialog
        // is not on screen.
        EXPECT_TRUE(d.GB_Plastik->isVisibleTo(&d));
        EXPECT_FALSE(d.GB_Bitmap->isVisibleTo(&d));
        return 2;
    });
    s.EditProperties();
    EXPECT_EQ(angle, QString::fromUtf8("270°"));
    EXPECT_EQ(caption, QStringLiteral("Pumpe"));
    EXPECT_TRUE(defaultOn);
}

TEST_F(SchalterTest, DialogListsInTheThreeLanguages) {
    const struct {
        int language;
        const char* representation;  // the last of each list
        const char* type;
        const char* colour;  // the first
        const char* shape;   // the fifth
    } cases[] = {
        {0, "Plastiklampenschalter", "Drucktaster", "schwarz/wei\xDF", "Trapez"},
        {1, "Plastic lamp switch", "Push button", "Black / White", "Trapezium"},
        {2, "Interrupteur avec lampe plastique", "Mod\xE8le \xE0 poussoir rond", "Noir / Blanc", "Trap\xE8ze"},
    };
    for (const auto& c : cases) {
        // The language must be set before the dialog is built, as the lists are checked straight
        // after construction.
        test::ScopedLanguage language(c.language);
        TSchalter s;
        TSchalterDlg d(s);
        // The counts are checked first and end the test on a mismatch, since the lines below pick
        // entries by number.
        ASSERT_EQ(d.TypCombo->count(), 4) << c.language;
        ASSERT_EQ(d.Typ->count(), 11) << c.language;
        ASSERT_EQ(d.Farbe->count(), 5) << c.language;
        ASSERT_EQ(d.CB_Form->count(), 6) << c.language;
        EXPECT_EQ(ToCp1252(d.TypCombo->itemText(3)), c.representation) << c.language;
        EXPECT_EQ(ToCp1252(d.Typ->itemText(10)), c.type) << c.language;
        EXPECT_EQ(ToCp1252(d.Farbe->itemText(0)), c.colour) << c.language;
        EXPECT_EQ(ToCp1252(d.CB_Form->itemText(4)), c.shape) << c.language;
    }
}

TEST_F(SchalterTest, DialogCancelChangesNothingButTheHotkeys) {
    TSchalter s;
    // Taken before the dialog opens, as the record to compare with after the cancel.
    const QByteArray before = Bytes(s);
    ScopedDialogHook hook([&](TSchalterDlg& d) {
        d.TypCombo->setCurrentIndex(1);
        d.Typ->setCurrentIndex(3);
        d.RB_DefOn->setChecked(true);
        // Written to the element itself and not to the dialog, so cancelling does not take it
        // back.
        s.Hotkeys[0]->Key = 'A';  // what the hotkey dialog writes on its own OK
        return 2;
    });
    EXPECT_EQ(s.EditProperties(), 2);
    EXPECT_EQ(s.Hotkeys[0]->Key, 'A');
    // The key is put back to none, so the comparison covers everything else in the record.
    s.Hotkeys[0]->Key = 0;
    EXPECT_EQ(Bytes(s), before);
}

TEST_F(SchalterTest, DialogOkTakesTheStockSettings) {
    TSchalter s;
    ScopedDialogHook hook([&](TSchalterDlg& d) {
        d.Typ->setCurrentIndex(static_cast<int>(TSchalterTyp::Drehschalter));
        d.Farbe->setCurrentIndex(static_cast<int>(TFarbe::gelb));
        // Rotation runs from 0 to 3, and one step back from 0 goes round to 3.
        d.RotateStock(-1);  // 0 wraps to 3
        d.RB_DefOn->setChecked(true);
        return 1;
    });
    EXPECT_EQ(s.EditProperties(), 1);
    EXPECT_EQ(s.Typ(), TSchalterTyp::Drehschalter);
    EXPECT_EQ(s.Farbe(), TFarbe::gelb);
    EXPECT_EQ(s.Rotation(), 3);
    EXPECT_TRUE(s.DefaultState);
    // Taking over a new default also puts the switch into that state at once.
    EXPECT_TRUE(s.State());
    // The picture of 40 plus the inset of 3 on both sides.
    EXPECT_EQ(s.size(), QSize(46, 46));
}

TEST_F(SchalterTest, PushButtonDialogLocksTheDefault) {
    TSchalter s;
    s.SetTaster(true);
    // Set directly on the element, so the dialog meets a push button whose default is on. It shows
    // off, and OK writes that back.
    s.DefaultState = true;
    ScopedDialogHook hook([&](TSchalterDlg& d) {
        EXPECT_FALSE(d.GB_Default->isEnabled());
        EXPECT_TRUE(d.RB_DefOff->isChecked());
        return 1;
    });
    s.EditProperties();
    EXPECT_FALSE(s.DefaultState);
}

// The dialog's help: the title bar's "?" and F1, wherever the focus is, open its help page; a
// packaged project's run offers no help button.
TEST_F(SchalterTest, DialogHelpFromTheTitleBarAndF1) {
    // The cancel button is found by its German text further down. In another language it would not
    // be clicked and the dialog would stay open.
    test::ScopedLanguage german(0);
    // Notes each help number instead of opening a help page. It is declared before the guard that
    // installs it, so it is still there when the guard ends.
    struct RecordingHelp : platform::HelpService {
        void ShowContext(const QString&, int context) override { contexts.push_back(context); }
        std::vector<int> contexts;
    } help;
    platform::ScopedHelpService guard(help);
    TSchalter s;
    for (const bool runtime : {false, true}) {
        SCOPED_TRACE(runtime);
        FrontPanelState().RuntimeMode = runtime;
        // Starts as the wrong answer, so the check fails if the callback below does not set it.
        bool helpButton = runtime;
        // In the open dialog: the title bar's "?", F1 on two controls, then "Abbrechen".
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* d = dynamic_cast<TSchalterDlg*>(modal);
            if (d == nullptr) {
                ADD_FAILURE() << "no switch dialog";
                // Some other modal window would block the test for good, so it is closed before
                // giving up.
                if (modal != nullptr) modal->close();
                return;
            }
            helpButton = d->windowFlags().testFlag(Qt::WindowContextHelpButtonHint);
            // Entering this mode is what the question mark does. It is left again at once, so the
            // clicks that follow work normally.
            QWhatsThis::enterWhatsThisMode();
            QWhatsThis::leaveWhatsThisMode();
            for (QWidget* focus : {static_cast<QWidget*>(d->TypCombo), static_cast<QWidget*>(d->HintEdit)}) {
                focus->setFocus(Qt::TabFocusReason);
                QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
                // sendEvent delivers the key directly and returns when it has been handled, so the
                // help call is recorded before the next step.
                QApplication::sendEvent(focus, &f1);
            }
            for (QPushButton* b : d->findChildren<QPushButton*>()) {
                // The ampersand marks the shortcut letter and is part of the button's text.
                if (b->text() == QStringLiteral("A&bbrechen")) b->click();
            }
        });
        EXPECT_EQ(s.EditProperties(), 2);
        EXPECT_EQ(helpButton, !runtime);
    }
    // This state is shared by the whole program, so it is put back for the tests that follow.
    FrontPanelState().RuntimeMode = false;
    // All three calls come from the first round, one from the title bar and two from F1. The round
    // in run mode adds none.
    EXPECT_EQ(help.contexts, (std::vector<int>{17900, 17900, 17900}));
}

}  // namespace
}  // namespace nemrix
