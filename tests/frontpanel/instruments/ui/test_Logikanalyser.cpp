// The logic analyser's window and element offscreen: the layout of the strips, the strip's trace
// as pixels, the cursor line, the hotkeys, the property dialog, the run-time settings, the element
// record, the web output and values, printing, and the window the coupling docks into the element
// of a component on a board.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QScrollBar>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QImage>
#include <QMouseEvent>
#include <QPointer>
#include <QPainter>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "core/board/BoardHooks.h"
#include "core/board/Schaltung.h"
#include "core/files/ProjectFile.h"
#include "core/model/Props.h"
#include "core/stream/Codepage.h"
#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "core/ui/PrinterService.h"
#include "frontpanel/elements/ElementTestSupport.h"
#include "frontpanel/elements/RawFields.h"
#include "frontpanel/instruments/BT_Logikanalyser.h"
#include "frontpanel/instruments/RegisterInstruments.h"
#include "frontpanel/instruments/ui/FP_Analyser.h"
#include "frontpanel/instruments/ui/Logikanalyser.h"
#include "frontpanel/instruments/ui/Logikanalyser_Kanal_Display.h"
#include "frontpanel/instruments/ui/Logikanalyser_Label.h"
#include "frontpanel/instruments/ui/InstrumentTestSupport.h"
#include "frontpanel/instruments/ui/RegisterInstrumentElements.h"
#include "frontpanel/instruments/ui/ToolPanel.h"
#include "frontpanel/ui/DLG_Ausdruck_Beschriften.h"
#include "frontpanel/ui/DLG_Schreiber_Druckvorschau.h"
#include "frontpanel/ui/FP_Designer.h"
#include "frontpanel/ui/Printout.h"
#include "frontpanel/ui/TestElements.h"
#include "platform/Fonts.h"
#include "platform/FileName.h"

namespace nemrix {
namespace {

using elemtest::FindRow;
using elemtest::ScopedPresenter;

constexpr QRgb kGreen = 0x00FF00;

// An RGB32 image returns 0xFF in the alpha byte of each pixel. Masking it off lets the result be
// compared with plain values such as kGreen, 0xFFFFFF for white or 0 for black.
QRgb Rgb(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

// The area of the pixels that are not white in the rows [top, bottom).
QRect InkBox(const QImage& image, int top, int bottom) {
    // The box starts null, and a union with a null rectangle gives the other one, so the first ink
    // pixel sets it and a band without ink returns a null rectangle. right() and bottom() of the
    // result are the last inked column and row themselves, not one past them.
    QRect box;
    // Both ends are clamped to the image, so a caller may name a band that reaches beyond it.
    for (int y = std::max(0, top); y < std::min(bottom, image.height()); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (Rgb(image, x, y) != 0xFFFFFF) box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// Sends the event synchronously, so the cursor state and the pixels can be checked on the very
// next line. The height is fixed at 10 because the cursor line depends on x alone.
void SendMouse(QWidget* widget, QEvent::Type type, int x, Qt::MouseButton button) {
    const QPoint at(x, 10);
    // Qt's convention for the two button arguments: a release no longer counts the button among
    // those held, and a move names no causing button but does list the held one. A drag sent
    // without the held button would look like a plain hover.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, at, widget->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Docks the window at one fixed size so that the tests can use literal coordinates: the strips
// start at x 60 and are 276 wide, which ends them at 336, the display's right edge. Channel i
// starts at y 12 + 30 i.
class AnalyserWindowTest : public insttest::DockedWindowTest<TFP_Analyser, TMyAnalyser> {
protected:
    void SetUp() override {
        DockedWindowTest::SetUp();
        Dock(QSize(336, 252));  // a display of 336 x 252
    }

    // The position in the vector is the sample index, and each value holds all channels of that
    // sample, bit i for channel i. It only stores; a test that compares pixels calls
    // RepaintChannels() before it grabs the display.
    void Record(const std::vector<int>& bits) {
        for (std::size_t i = 0; i < bits.size(); ++i) w->StoreSample(static_cast<int>(i), bits[i]);
    }
    // The fixed format makes two grabs comparable and lets a test build its expected picture with
    // setPixel() in the same pixel layout.
    QImage Display() const { return w->P_Display->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

TEST_F(AnalyserWindowTest, CreatedAsTheFormSaysAndLaidOutByTheDisplay) {
    // The window is 458 wide: 336 for the display and 122 for the tool column. The element adds a
    // frame of one pixel on each side, hence 458 + 2 and 252 + 2.
    EXPECT_EQ(element->size(), QSize(458 + 2, 254));
    TFP_Analyser fresh;
    EXPECT_EQ(fresh.size(), QSize(320, 192));
    EXPECT_EQ(fresh.HintergrundFarbe, 0);
    EXPECT_TRUE(fresh.Hint.empty());
    EXPECT_EQ(fresh.Hotkeys.size(), 10u);
    EXPECT_EQ(fresh.HotkeyActions[9], "= PRT");
    // Built without an element, the window shows its own defaults, untouched by the docking that
    // the fixture has done to w.
    TMyAnalyser bare;
    EXPECT_EQ(bare.size(), QSize(470, 310));
    EXPECT_EQ(bare.windowTitle(), QStringLiteral("Logikanalyser"));
    EXPECT_EQ(bare.Labels[3]->text(), QStringLiteral("Data 3"));
    EXPECT_FALSE(bare.Labels[3]->FontChange);
    // Three entries come before the channels, so channel i is trigger index i + 3: "Data 0" is 3
    // and the last channel is 10. The other tests rely on this offset.
    EXPECT_EQ(bare.TriggerCombo->count(), 11);
    EXPECT_EQ(bare.TriggerCombo->itemText(3), QStringLiteral("Data 0"));
    // All eleven entries have to show without scrolling; a Qt combo box left alone shows ten.
    EXPECT_EQ(bare.TriggerCombo->maxVisibleItems(), 11);
    EXPECT_EQ(bare.CB_Systemtakt->itemText(1), QStringLiteral("1/2 "));
    EXPECT_FALSE(bare.CB_TimeBase->isEnabled());
    EXPECT_TRUE(bare.RB_System->isChecked());
    EXPECT_TRUE(bare.cb_Fill->isHidden());
    for (int language : {1, 2}) {
        // The language has to be set before the window is built, because the constructor fills in
        // the caption and the list texts. Index 0, used outside this loop, is German.
        test::ScopedLanguage scoped(language);
        TMyAnalyser other;
        EXPECT_EQ(other.windowTitle(), language == 1 ? QStringLiteral("Logic analyser") : QStringLiteral("Analyseur logique"));
        EXPECT_EQ(other.TriggerCombo->itemText(1), language == 1 ? QStringLiteral("Loop") : QStringLiteral("Boucle"));
    }

    // The positions below only hold for this display size, so the test stops here if it differs.
    // The last strip runs from 12 + 210 = 222 to 242 and still fits into the 252 rows.
    ASSERT_EQ(w->PB_Display->size(), QSize(336, 252));
    for (int i = 0; i < kAnalyserChannels; ++i) {
        EXPECT_EQ(w->Channels[std::size_t(i)]->geometry(), QRect(60, 12 + 30 * i, 276, 20)) << i;
        EXPECT_EQ(w->Labels[std::size_t(i)]->geometry(), QRect(2, 12 + 30 * i + 6, 50, 20)) << i;
    }
    // Folding the tools shrinks their column from 122 to 27 pixels. The 95 pixels gained go to the
    // display and so to the strips, and the second click has to give back exactly those.
    w->ToolBtn->click();
    EXPECT_FALSE(w->ToolsVisible());
    EXPECT_EQ(w->Panel2->width(), 27);
    EXPECT_TRUE(w->TriggerGroup->isHidden());
    EXPECT_TRUE(w->TimebaseGroup->isHidden());
    EXPECT_EQ(w->Channels[0]->width(), 276 + 95);
    w->ToolBtn->click();
    EXPECT_EQ(w->Channels[0]->width(), 276);
}

TEST(AnalyserStrip, TraceAndFillingAsPixels) {
    TKanalDisplay strip;
    // The trace divides the width by 101, so 202 gives exactly two pixels for each sample and no
    // rounding blurs the expected columns. The last sample, 99, lies at x 198.
    strip.resize(202, 20);
    // High for ten samples, low for ten, …: edges at samples 10, 20, … 90.
    for (int i = 0; i < kAnalyserSamples; ++i) strip.Samples[std::size_t(i)] = (i / 10) % 2 == 0;
    for (const bool fill : {false, true}) {
        SCOPED_TRACE(fill);
        strip.Fill = fill;
        QImage image(202, 20, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        // The trace is painted straight into an image, so the strip needs neither to be shown nor
        // to receive a paint event. The painter is ended before the pixels are read.
        strip.PaintTrace(painter, image.size());
        painter.end();
        for (int i = 1; i <= 9; ++i) {
            const int x = 20 * i;  // round(10 i x 202 / 101)
            EXPECT_EQ(TKanalDisplay::SampleX(10 * i, 202), x);
            // An edge is a vertical line over the full height, checked at the top, in the middle
            // and at the bottom.
            for (int y : {0, 10, 19}) EXPECT_EQ(Rgb(image, x, y), kGreen) << x << " " << y;
            // Odd edges fall and even ones rise. At i = 1, x is 20: column 19 still has the high
            // line in row 0, and column 21 already has the low line in row 19. At i = 2 the rows
            // change places.
            EXPECT_EQ(Rgb(image, x - 1, i % 2 == 1 ? 0 : 19), kGreen) << x;
            EXPECT_EQ(Rgb(image, x + 1, i % 2 == 1 ? 19 : 0), kGreen) << x;
            // Below a high stretch the fill, above a low one nothing.
            EXPECT_EQ(Rgb(image, x - 1, i % 2 == 1 ? 19 : 0), i % 2 == 1 && fill ? 0xFFFFFFu : 0u) << x;
        }
        // Samples 90 … 99 are low; the trace ends at x 198.
        EXPECT_EQ(Rgb(image, 198, 19), kGreen);
        EXPECT_EQ(Rgb(image, 199, 19), 0u);
        EXPECT_EQ(Rgb(image, 201, 19), 0u);
        // Inside a high stretch: white only with filling, never on the low ones.
        EXPECT_EQ(Rgb(image, 10, 10), fill ? 0xFFFFFFu : 0u);
        // Samples 20 to 29 are high, with edges at x 40 and 60. This pixel and the next are
        // opposite corners just inside that stretch, so they show that the filling reaches right
        // up to the edges and the high line.
        EXPECT_EQ(Rgb(image, 41, 1), fill ? 0xFFFFFFu : 0u);
        EXPECT_EQ(Rgb(image, 59, 18), fill ? 0xFFFFFFu : 0u);
        EXPECT_EQ(Rgb(image, 30, 10), 0u);
        EXPECT_EQ(Rgb(image, 41, 0), kGreen);  // the high line stays the trace colour
    }
    // High at the end: filled up to the trace's end.
    strip.Samples.fill(true);
    // One low sample gives the stretch a rising edge at x 2 but no falling edge ever closes it.
    // The filling therefore has to be ended by the end of the trace: white from x 3 to 197, and
    // nothing at 198.
    strip.Samples[0] = false;
    strip.Fill = true;
    QImage image(202, 20, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    strip.PaintTrace(painter, image.size());
    painter.end();
    EXPECT_EQ(Rgb(image, 3, 10), 0xFFFFFFu);
    EXPECT_EQ(Rgb(image, 197, 10), 0xFFFFFFu);
    EXPECT_EQ(Rgb(image, 198, 10), 0u);
}

TEST_F(AnalyserWindowTest, CursorLineOnTheRightButtonRestoresThePixelsExactly) {
    std::vector<int> bits(100);
    // Channels 0 to 3 stay high in both values while 4 to 7 change with a period of seven samples.
    // The cursor column therefore crosses different pixels depending on where it stands.
    for (int i = 0; i < 100; ++i) bits[std::size_t(i)] = i % 7 < 3 ? 0xFF : 0x0F;
    Record(bits);
    // The reference picture has to show the recorded samples, so the strips are repainted before
    // it is taken.
    w->RepaintChannels();
    const QImage before = Display();
    // The expected picture always starts from the one without a cursor. After a move this also
    // proves that the column left behind was restored, since a leftover at x 100 would differ from
    // inverted(150).
    const auto inverted = [&](int x) {
        QImage expected = before;
        // Inverting a pixel also clears its alpha byte, so it is set again; otherwise the
        // comparison with the grabbed picture would fail on alpha alone.
        for (int y = 0; y < expected.height(); ++y) expected.setPixel(x, y, ~expected.pixel(x, y) | 0xFF000000u);
        return expected;
    };

    // The left button must neither show the line nor change a pixel. It is released again so that
    // the right button starts without another one held.
    SendMouse(w->PB_Display, QEvent::MouseButtonPress, 100, Qt::LeftButton);
    EXPECT_FALSE(w->CursorShown());
    EXPECT_EQ(Display(), before);
    SendMouse(w->PB_Display, QEvent::MouseButtonRelease, 100, Qt::LeftButton);

    SendMouse(w->PB_Display, QEvent::MouseButtonPress, 100, Qt::RightButton);
    ASSERT_TRUE(w->CursorShown());
    EXPECT_EQ(Display(), inverted(100));
    SendMouse(w->PB_Display, QEvent::MouseMove, 150, Qt::RightButton);
    EXPECT_EQ(Display(), inverted(150));
    // Never left of the strips.
    SendMouse(w->PB_Display, QEvent::MouseMove, 10, Qt::RightButton);
    // The requested x of 10 lies over the labels and is raised to 60, where the strips begin.
    EXPECT_EQ(w->CursorX(), 60);
    EXPECT_EQ(Display(), inverted(60));
    // New samples under the line: the line stays over the new picture.
    w->StoreSample(0, 0);
    w->RepaintChannels();
    // The picture under the line has changed, so the refresh has to work on the new pixels. Pixels
    // kept from before the new sample would bring back the old trace when the line goes.
    w->RefreshDisplay();
    ASSERT_TRUE(w->CursorShown());
    SendMouse(w->PB_Display, QEvent::MouseButtonRelease, 60, Qt::RightButton);
    EXPECT_FALSE(w->CursorShown());
    const QImage after = Display();
    // Sample 0 was 0xFF and is now 0, so every trace changed at its left end. An unchanged picture
    // would mean that the release had put back the old pixels.
    EXPECT_NE(after, before);
    SendMouse(w->PB_Display, QEvent::MouseButtonPress, 200, Qt::MiddleButton);
    // The lambda above inverts the picture from before the new sample, so the expectation for the
    // middle button is built again from the current one.
    QImage expected = after;
    for (int y = 0; y < expected.height(); ++y) expected.setPixel(200, y, ~expected.pixel(200, y) | 0xFF000000u);
    EXPECT_EQ(Display(), expected);
    SendMouse(w->PB_Display, QEvent::MouseButtonRelease, 200, Qt::MiddleButton);
    EXPECT_EQ(Display(), after);
}

TEST_F(AnalyserWindowTest, RecordingLampProgressAndFill) {
    // Grabs the lamp anew at each call. It has three states: teal before any recording, red while
    // one runs and grey after it has ended.
    const auto lamp = [&] { return w->P_Color->grab().toImage().pixelColor(7, 7); };
    EXPECT_EQ(lamp(), QColor(0, 128, 128));
    w->SetAufnahme(true);
    EXPECT_EQ(lamp(), QColor(255, 0, 0));
    // Progress counts samples, so storing index 49 gives 50. The value 0x81 has bits 0 and 7 set,
    // which makes the outer two channels high and leaves channel 1 low.
    w->StoreSample(49, 0x81);
    EXPECT_EQ(w->Progress, 50);
    EXPECT_TRUE(w->Channels[0]->Samples[49]);
    EXPECT_FALSE(w->Channels[1]->Samples[49]);
    EXPECT_TRUE(w->Channels[7]->Samples[49]);
    const QImage bar = w->PaintBox1->grab().toImage();
    // At half the samples the border between the red and the grey part lies somewhere between x 10
    // and x 40.
    EXPECT_EQ(bar.pixelColor(10, 5), QColor(255, 0, 0));
    EXPECT_EQ(bar.pixelColor(40, 5), QColor(192, 192, 192));
    w->SetAufnahme(false);
    EXPECT_EQ(lamp(), QColor(192, 192, 192));
    // Ending the recording also empties the bar, so the next one starts from zero.
    EXPECT_EQ(w->Progress, 0);
    w->cb_Fill->setChecked(true);
    // setChecked() does not emit clicked(), so the click handler is called by hand. It has to pass
    // the setting on to all the strips.
    w->cb_FillClick();
    for (const TKanalDisplay* strip : w->Channels) EXPECT_TRUE(strip->Fill);
    // The window closes only with its element.
    EXPECT_FALSE(w->close());
}

TEST_F(AnalyserWindowTest, Hotkeys) {
    // "= T+" and "= T-" move the checked source's list and stop at its ends.
    w->CB_Systemtakt->setCurrentIndex(9);
    // Index 9 is the last entry of this list, so stepping up has to leave it there rather than
    // wrap round to 0. The trigger list further down does wrap.
    element->HotkeyAction(1);
    EXPECT_EQ(w->CB_Systemtakt->currentIndex(), 9);
    w->CB_Systemtakt->setCurrentIndex(0);
    element->HotkeyAction(2);
    EXPECT_EQ(w->CB_Systemtakt->currentIndex(), 0);
    element->HotkeyAction(1);
    // The list is left at 1 on purpose: further down, the same action has to move the Time list
    // and leave this one where it is.
    EXPECT_EQ(w->CB_Systemtakt->currentIndex(), 1);
    // "= TME" checks Time (and its list) and ends a recording; moving a list does not.
    w->SetAufnahme(true);
    element->HotkeyAction(4);
    EXPECT_TRUE(w->RB_Time->isChecked());
    EXPECT_FALSE(w->Aufnahme());
    // Only the list of the checked source is enabled, and that is also the list which the two step
    // actions move.
    EXPECT_TRUE(w->CB_TimeBase->isEnabled());
    EXPECT_FALSE(w->CB_Systemtakt->isEnabled());
    w->SetAufnahme(true);
    element->HotkeyAction(1);
    // The Time list goes from 0 to 1 while the system clock list keeps its 1, and the recording
    // started just before goes on.
    EXPECT_EQ(w->CB_TimeBase->currentIndex(), 1);
    EXPECT_EQ(w->CB_Systemtakt->currentIndex(), 1);
    EXPECT_TRUE(w->Aufnahme());
    element->HotkeyAction(5);
    EXPECT_TRUE(w->RB_Ext->isChecked());
    EXPECT_FALSE(w->CB_TimeBase->isEnabled());
    element->HotkeyAction(1);  // no list with "Ext"
    EXPECT_EQ(w->CB_TimeBase->currentIndex(), 1);
    element->HotkeyAction(3);
    EXPECT_TRUE(w->RB_System->isChecked());
    // "= TGD" turns the polarity; "= TGS" steps the trigger, from the last channel to "Manuell".
    element->HotkeyAction(6);
    // The polarity starts out positive, so one turn makes it negative.
    EXPECT_FALSE(w->TriggerPositiv());
    // Index 10 is the last channel. The start button belongs to index 0 alone, so it is hidden
    // here, appears after the wrap to 0 and goes again at 1.
    w->SetTriggerIndex(10);
    EXPECT_TRUE(w->SB_Start->isHidden());
    element->HotkeyAction(7);
    EXPECT_EQ(w->GetTriggerIndex(), 0);
    EXPECT_FALSE(w->SB_Start->isHidden());
    element->HotkeyAction(7);
    EXPECT_EQ(w->GetTriggerIndex(), 1);
    EXPECT_TRUE(w->SB_Start->isHidden());
    element->HotkeyAction(8);
    // The action only sets a request. The recording itself starts when the running component picks
    // the request up, as WebValuesReachTheRecording shows.
    EXPECT_TRUE(w->StartRequest);

    // "= PRT" through a hotkey.
    ExpectPrintOnKeyRelease(4, 9, QStringLiteral("Plot"));
}

TEST_F(AnalyserWindowTest, PropertyDialogNamesColoursAndTheTriggerList) {
    // Index 5 is channel 2, the one renamed below. The trigger list must show the new name without
    // losing the choice.
    w->SetTriggerIndex(5);
    // The callback runs in place of the modal dialog, inside EditProperties(), and its return
    // value becomes the dialog's result: 1 takes the values over, 2 cancels.
    ScopedPresenter presenter([&](TPropDialog& dialog) {
        EXPECT_EQ(FindRow<TEditProp>(dialog, "Kanal 7")->EditEditor().Text(), QStringLiteral("Data 7"));
        FindRow<TEditProp>(dialog, "Kanal 2")->EditEditor().SetText(QStringLiteral("Takt"));
        // Colours are numbers with red in the lowest byte, so 0x0000FF is red and 0x400000 a dark
        // blue. The QColor values below name the same colours in the usual order.
        FindRow<TColorProp>(dialog, "Kanal 2")->ColorEditor().SetColor(0x0000FF);
        FindRow<TColorProp>(dialog, "Hintergrund")->ColorEditor().SetColor(0x400000);
        EXPECT_NE(FindRow<TEditProp>(dialog, "Hinweistext"), nullptr);
        EXPECT_EQ(FindRow<TCheckProp>(dialog, "Zur Laufzeit einstellbar"), nullptr);  // not in edit mode
        return 1;
    });
    EXPECT_EQ(element->EditProperties(), 1);
    EXPECT_EQ(w->Labels[2]->text(), QStringLiteral("Takt"));
    EXPECT_EQ(w->Labels[2]->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(w->Channels[2]->Colour, 0x0000FF);
    // A channel that was not edited keeps its green, so the dialog writes each row back to its own
    // channel only.
    EXPECT_EQ(w->Labels[3]->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    EXPECT_EQ(element->HintergrundFarbe, 0x400000);
    EXPECT_EQ(w->P_Display->palette().color(QPalette::Window), QColor(0, 0, 0x40));
    EXPECT_EQ(w->TriggerCombo->itemText(5), QStringLiteral("Takt"));
    EXPECT_EQ(w->GetTriggerIndex(), 5);

    // Cancel keeps everything; a transparent element has no background row.
    element->SetBisteTransparent(true);
    // Edit mode brings the row for the run-time flag, which was missing in the first dialog.
    element->userEdit = true;
    ScopedPresenter cancel([&](TPropDialog& dialog) {
        EXPECT_EQ(FindRow<TColorProp>(dialog, "Hintergrund"), nullptr);
        EXPECT_NE(FindRow<TCheckProp>(dialog, "Zur Laufzeit einstellbar"), nullptr);
        FindRow<TEditProp>(dialog, "Kanal 2")->EditEditor().SetText(QStringLiteral("weg"));
        return 2;
    });
    EXPECT_EQ(element->EditProperties(), 2);
    // The text typed before the cancel must not reach the label.
    EXPECT_EQ(w->Labels[2]->text(), QStringLiteral("Takt"));
}

TEST_F(AnalyserWindowTest, SettingsKeysRestoreTheWindow) {
    TIniFile ini(PathFromQ(dir.filePath(QStringLiteral("panel.ini"))));
    // The element name is part of the section, here "P.AN1". The second element below needs the
    // same name to find these keys.
    element->ElementName = "AN1";
    // The values set from here on differ from those of a new window, so a key that is not saved or
    // not loaded shows up in the second window. Trigger index 4 is channel 1, whose name changes
    // as well.
    w->SetTriggerPositiv(false);
    w->SetToolsVisible(false);
    w->SetTriggerIndex(4);
    w->CheckClock(1);
    w->CB_Systemtakt->setCurrentIndex(6);
    w->CB_TimeBase->setCurrentIndex(3);
    w->SetChannel(1, "Bus", 0xFF00FF);
    element->SaveSettings(ini, "P");
    EXPECT_EQ(ini.ReadString("P.AN1", "ChName1", ""), "Bus");
    EXPECT_EQ(ini.ReadInteger("P.AN1", "ChColour1", 0), 0xFF00FF);
    // The last argument decides about missing keys. With true a single missing key makes the load
    // fail, as the deleted colour shows further down; with false the same gap is accepted.
    EXPECT_TRUE(element->LoadSettings(ini, "P", true));

    TFP_Analyser other;
    other.ElementName = "AN1";
    other.DockWindow(new TMyAnalyser(&other));
    TMyAnalyser& o = *other.Analyser;
    // Loading happens after docking, because the settings go into the window's controls.
    EXPECT_TRUE(other.LoadSettings(ini, "P", false));
    EXPECT_FALSE(o.TriggerPositiv());
    EXPECT_FALSE(o.ToolsVisible());
    EXPECT_EQ(o.GetTriggerIndex(), 4);
    EXPECT_TRUE(o.SB_Start->isHidden());
    EXPECT_TRUE(o.RB_Time->isChecked());
    EXPECT_TRUE(o.CB_TimeBase->isEnabled());
    EXPECT_EQ(o.CB_Systemtakt->currentIndex(), 6);
    EXPECT_EQ(o.CB_TimeBase->currentIndex(), 3);
    EXPECT_EQ(o.Labels[1]->text(), QStringLiteral("Bus"));
    EXPECT_EQ(o.Channels[1]->Colour, 0xFF00FF);
    // The trigger list shows the loaded names and keeps its choice.
    EXPECT_EQ(o.TriggerCombo->itemText(4), QStringLiteral("Bus"));

    ini.DeleteKey("P.AN1", "ChColour5");
    EXPECT_FALSE(element->LoadSettings(ini, "P", true));
    // An index outside its list leaves the list without a selection.
    ini.WriteInteger("P.AN1", "TriggerSignal", 11);
    // The trigger list ends at 10, so the 11 written above is just past it, and -7 is below any
    // list. Neither is clamped to the nearest entry.
    ini.WriteInteger("P.AN1", "SysClockIndex", -7);
    EXPECT_TRUE(other.LoadSettings(ini, "P", false));
    EXPECT_EQ(o.GetTriggerIndex(), -1);
    EXPECT_EQ(o.CB_Systemtakt->currentIndex(), -1);
    // Without a selected entry there is no divider to read. The answer is 0, which a caller must
    // not divide by.
    EXPECT_EQ(o.GetSysClockDivider(), 0);
}

TEST_F(AnalyserWindowTest, ElementRecordKeepsItsSize) {
    // The size differs from that of a new element, so the copy can only have it from the record.
    element->resize(500, 250);
    TFP_Analyser copy;
    EXPECT_TRUE(fptest::ReadRecord(copy, fptest::RecordBytes(*element), 45));
    EXPECT_EQ(copy.size(), QSize(500, 250));

    // Version 3: the base record up to the run-time flag, its size words, then the element's.
    // Version 2: the base record stops after the transparency; the element takes 400 x 300.
    for (const int version : {3, 2}) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        {
            // The writer lives in an inner scope and is gone before out.data() is read, so
            // everything written has reached the buffer by then.
            TWriter writer(&out);
            writer.WriteInteger(int32_t{1});
            writer.WriteBoolean(false);
            if (version >= 3) {
                writer.WriteInteger(int32_t{-10000});
                // The base record's 100 x 50 differs from the element's own 640 x 480 further
                // down. The size after reading thus tells which pair has the last word.
                WriteRawInt16(writer, 100);
                WriteRawInt16(writer, 50);
                writer.WriteString("Hinweis");
                writer.WriteBoolean(false);
                WriteRawInt16(writer, 640);
                WriteRawInt16(writer, 480);
            }
        }
        TFP_Analyser old;
        QBuffer in;
        in.setData(out.data());
        in.open(QIODevice::ReadOnly);
        TReader reader(&in);
        old.ReadFromStream(&in, reader, version);
        EXPECT_EQ(old.size(), version >= 3 ? QSize(640, 480) : QSize(400, 300)) << version;
        // The reader has to stop exactly at the end of the record. A byte too many or too few
        // would shift everything that follows it in a larger stream.
        EXPECT_EQ(reader.GetPosition(), out.data().size()) << version;
    }
}

TEST_F(AnalyserWindowTest, WebDetailsLinesAndImageMap) {
    FrontPanelState().WebLinkPrefix = "/x";
    FrontPanelState().WebClientNo = 3;
    element->ElementName = "AN1";
    element->FullName = "AN1";
    // This flag chooses between the form with its lists and the plain block that is checked
    // further down.
    element->RuntimeEditable = true;
    w->SetTriggerIndex(2);
    // The expected page uses the element's own helpers for the title and the simple lists and
    // spells out the rest. The comparison therefore checks mainly the order, the arguments and the
    // lines written by hand.
    TWebPage expected;
    element->WriteWebTitle(expected);
    expected.push_back("</BR>");
    expected.push_back("<form action=\"/x/Submit\">");
    // The letter is put before the index to form each option's value, so entry 2 of the trigger
    // list is sent back as "T2". SetWebValue() reads the same letters: T, K, S and I.
    element->WriteWebSelect(expected, element->TriggerItems(), 2, w->TriggerCombo->width(), "Trigger", 'T');
    // The list on the page is half as wide again as the combo box, in whole pixels: 75 would give
    // 112.
    expected.push_back("<select style=\"width:" + std::to_string(w->TriggerCombo->width() * 3 / 2) +
                       "px;\" name=\"Client3.FPL0.AN1\">");
    expected.push_back("<option VALUE=\"K0\"selected>Sys");
    expected.push_back("<option VALUE=\"K1\">Time");
    expected.push_back("<option VALUE=\"K2\">Ext");
    expected.push_back("</select> Clock mode</BR>");
    const auto items = [](const QComboBox* combo) {
        std::vector<std::string> texts;
        // The page consists of code page 1252 bytes, so the combo box texts are converted before
        // they are compared.
        for (int i = 0; i < combo->count(); ++i) texts.push_back(ToCp1252(combo->itemText(i)));
        return texts;
    };
    element->WriteWebSelect(expected, items(w->CB_Systemtakt), 0, w->CB_Systemtakt->width(), "System clock", 'S');
    element->WriteWebSelect(expected, items(w->CB_TimeBase), 0, w->CB_TimeBase->width(), "Timer clock", 'I');
    expected.push_back("<HR>");
    expected.push_back("</BR>");
    expected.push_back("<input type=\"submit\" value=\"Absenden\">");
    expected.push_back("</form>");
    TWebPage details;
    element->WriteWebDetails(details);
    EXPECT_EQ(details, expected);
    // Checks one option literally, because a mistake in the helper would be on both sides of the
    // comparison above.
    EXPECT_NE(std::find(details.begin(), details.end(), "<option VALUE=\"T2\"selected>Extern"), details.end());

    // Not editable at run time: the plain block.
    const TWebPage plain = ExpectPlainWebBlock();
    EXPECT_TRUE(std::none_of(plain.begin(), plain.end(), [](const std::string& l) { return l.find("<form") != std::string::npos; }));

    // Writes the image map and returns the action numbers of its areas in order. The image line is
    // checked at each call.
    const auto codes = [&] {
        TWebPage map;
        element->WriteWebImage(map);
        EXPECT_EQ(map.front().rfind("<img src=\"/TempFiles/3.AN1.jpg\" border=\"0\" alt=\"\" usemap=\"#AN1\">", 0), 0u)
            << map.front();
        return insttest::ImageMapActions(map);
    };
    // With the manual trigger the start button is visible, which gives the map its area for action
    // 6.
    w->SetTriggerIndex(0);
    // The page's picture is the element with its window: the black display, the grey tools.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("TempFiles")));
    // With a root folder set, writing the map also stores the element's picture, so the folder for
    // it has to exist beforehand.
    FrontPanelState().WebRootFolder = PathFromQ(dir.path()) + "/";
    // Action 6 requests a start and is there only with the manual trigger. Action 4 turns the
    // polarity and goes when the tools are folded. Action 16 unfolds the tools again and so has to
    // stay.
    EXPECT_EQ(codes(), std::vector<int>({6, 4, 16, 1}));
    const QImage snapshot(dir.filePath(QStringLiteral("TempFiles/3.AN1.JPG")));
    ASSERT_EQ(snapshot.size(), element->size());
    // JPEG changes colours slightly, so the limits are wide: dark over the display and light over
    // the tool column.
    EXPECT_LT(qGray(snapshot.pixel(20, 5)), 40);
    EXPECT_GT(qGray(snapshot.pixel(element->width() - 60, element->height() - 10)), 150);
    FrontPanelState().WebRootFolder.clear();
    w->SetToolsVisible(false);
    EXPECT_EQ(codes(), std::vector<int>({6, 16, 1}));
    w->SetTriggerIndex(3);
    EXPECT_EQ(codes(), std::vector<int>({16, 1}));
    element->WebAction(16);
    EXPECT_TRUE(w->ToolsVisible());
    // Web actions have their own numbering. Number 4 turns the polarity here, while hotkey action
    // 4 checks the Time source.
    element->WebAction(4);
    EXPECT_FALSE(w->TriggerPositiv());
}

TEST_F(AnalyserWindowTest, WebValuesReachTheRecording) {
    test::CircuitHarness h;
    auto& analyser = h.Add<TBT_Analyser>();
    analyser.SetFrontElement(element.get());
    // The component and the element point at each other. Both links are undone at the end, because
    // the harness and its component go before the fixture's element does.
    element->LinkedComponent = &analyser;
    const struct {
        const char* value;
        int trigger;
        bool startShown;
    } triggers[] = {{"T3", 3, false}, {"Tx", 0, true}, {"T10", 10, false}, {"T", 0, true}, {"T99", -1, false}};
    // A value without a readable number counts as 0 and gives the manual trigger. "T10" shows that
    // two digits are read, and "T99" lies past the list and leaves no selection, which hides the
    // start button too.
    for (const auto& t : triggers) {
        element->SetWebValue(t.value);
        EXPECT_EQ(w->GetTriggerIndex(), t.trigger) << t.value;
        EXPECT_EQ(!w->SB_Start->isHidden(), t.startShown) << t.value;
    }
    element->SetWebValue("K1");
    EXPECT_TRUE(w->RB_Time->isChecked());
    // An unknown clock mode is ignored and Time stays checked, unlike an index outside a list,
    // which clears the selection.
    element->SetWebValue("K7");
    EXPECT_TRUE(w->RB_Time->isChecked());
    element->SetWebValue("S4");
    EXPECT_EQ(w->CB_Systemtakt->currentIndex(), 4);
    element->SetWebValue("I6");
    EXPECT_EQ(w->CB_TimeBase->currentIndex(), 6);
    // Entry 6 is the last of this list, so 7 is the first index that empties the selection.
    element->SetWebValue("I7");
    EXPECT_EQ(w->CB_TimeBase->currentIndex(), -1);
    element->SetWebValue("K0");
    EXPECT_TRUE(w->RB_System->isChecked());

    // No trigger chosen: the start request starts nothing.
    element->WebAction(6);
    EXPECT_TRUE(w->StartRequest);
    h.Start();
    // Three steps give the component time to act. It must not record while no trigger is selected,
    // although the request is set.
    h.Step(3);
    EXPECT_FALSE(w->Aufnahme());
    element->SetWebValue("T0");
    // The earlier request is still waiting, so choosing the manual trigger is enough. The step
    // starts the recording and clears the request, so that it counts once.
    h.Step();
    EXPECT_TRUE(w->Aufnahme());
    EXPECT_FALSE(w->StartRequest);
    h.Stop();
    analyser.SetFrontElement(nullptr);
    element->LinkedComponent = nullptr;
}

TEST_F(AnalyserWindowTest, TheRunPaintsNothingUntilTheDisplayRefresh) {
    // The setting is shared by all elements, so it is put back at the end. Switched off, nothing
    // but the explicit calls below refreshes the display.
    const bool automatic = TFP_Element::AutomaticRefresh();
    TFP_Element::SetAutomaticRefresh(false);
    test::CircuitHarness h;
    auto& analyser = h.Add<TBT_Analyser>();
    analyser.SetFrontElement(element.get());
    element->LinkedComponent = &analyser;
    // Index 1 is the loop, which starts one recording after another without a request, so the run
    // goes through several of them.
    w->SetTriggerIndex(1);
    QApplication::processEvents();
    // Works off the changes and paint events left by the setup. Otherwise they would be counted as
    // paints of the run.
    TFP_Element::RefreshChangedElements();
    QApplication::processEvents();
    const long long paints = TFP_Element::PaintCount();
    h.Start();
    h.Step(250);  // two recordings and a half
    QApplication::processEvents();
    EXPECT_EQ(TFP_Element::PaintCount(), paints);
    EXPECT_TRUE(element->ChangeMarked());
    // However often the run marks the element, it stands in the list of changed elements once.
    EXPECT_EQ(TFP_Element::ChangedElementCount(), 1u);
    // One refresh: the lamp, the progress bar and the eight strips, once each.
    TFP_Element::RefreshChangedElements();
    QApplication::processEvents();
    EXPECT_FALSE(element->ChangeMarked());
    EXPECT_GE(TFP_Element::PaintCount(), paints + 9);
    const long long refreshed = TFP_Element::PaintCount();
    QApplication::processEvents();
    // The refresh must not trigger a further one, so another round of events paints nothing.
    EXPECT_EQ(TFP_Element::PaintCount(), refreshed);
    h.Stop();
    analyser.SetFrontElement(nullptr);
    element->LinkedComponent = nullptr;
    TFP_Element::SetAutomaticRefresh(automatic);
}

TEST_F(AnalyserWindowTest, DirectPrintOnTheStoredOrTheDefaultPrinter) {
    // Index 5 names no printer, so the print goes to the default one, recorded as an empty name.
    // Index 1 selects "Ink".
    w->Print.PrinterIndex = 5;
    EXPECT_TRUE(w->PrintDirect());
    w->Print.PrinterIndex = 1;
    EXPECT_TRUE(w->PrintDirect());
    EXPECT_EQ(service->Selected, (QStringList{QString(), QStringLiteral("Ink")}));
    EXPECT_EQ(service->Titles, (QStringList{QStringLiteral("Plot"), QStringLiteral("Plot")}));
    EXPECT_EQ(test::PdfPages(service->Files[1]), 1);
    service->SetHasPrinter(false);
    // Without a printer the direct print only returns false; the message comes from the print
    // button, as the next test shows.
    EXPECT_FALSE(w->PrintDirect());
}

TEST_F(AnalyserWindowTest, PreviewPlacesTheNextDirectPrintAndCancelKeepsNothing) {
    const QSize box(400, 300);
    const auto draw = [this](QPainter& p, bool bw, bool bg) { w->DrawPrintout(p, bw, bg); };
    // "&Abbrechen": whatever was done in the dialog is forgotten.
    const TPrintFields before = w->Print;
    // The hook takes the place of running the dialog. Here it changes zoom, headline, centring and
    // offset, then returns 2 for cancel, and none of that may reach w->Print.
    PreviewExecHook() = [&](TPreviewDlg& dialog) {
        dialog.pvPaintBox->setGeometry(QRect(QPoint(0, 0), box));
        dialog.RenderPaintBox();
        dialog.ZoomScroller->setValue(10);
        dialog.TextDlg->SetHeadline("weg");
        dialog.CB_Mitte->setChecked(false);
        dialog.Offset = QPoint(33, 44);
        dialog.RenderPaintBox();
        return 2;
    };
    EXPECT_EQ(w->PrintBtnClick(), 2);
    EXPECT_EQ(w->Print, before);

    // "&OK" with the page centre: the origin the preview showed becomes the printout origin.
    PreviewExecHook() = [&](TPreviewDlg& dialog) {
        dialog.pvPaintBox->setGeometry(QRect(QPoint(0, 0), box));
        // The dialog is never shown, so it is drawn by hand. This drawing works out the centred
        // origin that is taken over with the result 1.
        dialog.RenderPaintBox();
        return 1;
    };
    EXPECT_EQ(w->PrintBtnClick(), 1);
    TPrintout printout(w->Print, w->PrintTarget, w->size(), w->PB_Display->size());
    const double scale = printout.PreviewScale(box);
    // The window is 458 x 252 and the box 400 x 300. 400 / 458 is about 0.87 and 300 / 252 about
    // 1.19, so the smaller factor comes from the width.
    EXPECT_DOUBLE_EQ(scale, 400.0 / w->width() * ZoomToScale(120));  // the box's width decides
    // The middle of the box is brought back to display pixels by the scale, and half the display
    // is taken off, which gives the top left corner of a centred display.
    const int ox = static_cast<int>(std::nearbyint(200 / scale - w->PB_Display->width() / 2.0));
    const int oy = static_cast<int>(std::nearbyint(150 / scale - w->PB_Display->height() / 2.0));
    EXPECT_EQ(printout.Origin(), QPoint(ox, oy));
    // The print fields keep the offset in preview pixels, while the printout's origin is in
    // display pixels, so the two differ by the scale.
    EXPECT_EQ(w->Print.PreviewOffsetX, static_cast<int>(std::nearbyint(ox * scale)));

    // The direct print puts the display frame there, on the page's scale (on a page of the shape
    // the preview's paper has).
    const QSize page(1600, 1200);
    // The page has the box's 4 : 3 shape, so the origin found in the preview stands at the same
    // relative place on it.
    QImage image(page, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    printout.PrintPage(painter, page, draw);
    painter.end();
    // The expected scale is rounded to two decimals, as 3.487 would become 3.49.
    const double k = std::nearbyint(printout.PageScale(page) * 100) / 100;
    const QRect ink = InkBox(image, 0, page.height());
    // The tolerance of k is one display pixel on the page. The right edge gets twice that, since
    // the display's width adds its own rounding.
    EXPECT_NEAR(ink.left(), ox * k, k);
    EXPECT_NEAR(ink.top(), oy * k, k);
    EXPECT_NEAR(ink.right(), (ox + w->PB_Display->width()) * k, 2 * k);

    // "Drucken" prints that page at once.
    PreviewExecHook() = [](TPreviewDlg&) { return 6; };
    EXPECT_EQ(w->PrintBtnClick(), 6);
    EXPECT_EQ(service->Titles.back(), QStringLiteral("Plot"));
    EXPECT_TRUE(messages.empty());
    service->SetHasPrinter(false);
    // The dialog's result is returned even if nothing could be printed. Only the message, given as
    // caption and text with a bar between them, tells the user.
    EXPECT_EQ(w->PrintBtnClick(), 6);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Drucken|" + TPrintout::NoPrinterText());
}

TEST_F(AnalyserWindowTest, LongHeadlinesShrinkToTheDisplayWidth) {
    const int dw = w->PB_Display->width();
    const auto headlineInk = [&](const std::string& headline) {
        w->Print.Headline = headline;
        // The image has room around the display: 200 pixels on either side and 100 above and
        // below. A headline that is too wide is then measured instead of being cut off by the
        // image.
        QImage image(dw + 400, w->PB_Display->height() + 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.translate(200, 100);
        w->DrawPrintout(painter, true, false);
        painter.end();
        // Only the 100 rows above the display are searched, so its frame does not count. Moving
        // the box back puts x 0 at the display's left edge.
        return InkBox(image, 0, 100).translated(-200, -100);
    };
    const QRect small = headlineInk("Kurz");
    EXPECT_NEAR(small.center().x(), dw / 2.0, 2);
    EXPECT_LT(small.bottom(), 0);
    const std::string text(TprTextDlg::kHeadlineLength, 'W');
    // A condition for the test: unshrunk, the longest headline has to be wider than the display,
    // or the limits below would hold without any shrinking.
    ASSERT_GT(QFontMetrics(platform::MakeFont(QStringLiteral("Arial"), 12, true)).horizontalAdvance(QString::fromStdString(text)), dw);
    const QRect wide = headlineInk(text);
    EXPECT_GE(wide.left(), -1);
    EXPECT_LE(wide.right(), dw + 1);
    // The text may shrink to fit, but not so far that it fills less than half the display.
    EXPECT_GT(wide.width(), dw / 2);
}

// ---- the window on a board's element

TEST(AnalyserOnABoard, CouplingDocksCaptionsAndFreesTheWindow) {
    // Set before the board is made, since the window takes its caption from the language when it
    // is created.
    test::ScopedLanguage english(1);
    insttest::TPanelBoard panel;
    TPlatine& board = panel.board;

    // Two analysers as the palette brings them: a block without element data.
    TAnalyserSettings named;
    named.Names[0] = "Clock";
    // Index 3 is channel 0, the renamed one, so the trigger list has to show "Clock" for the
    // chosen entry.
    named.TriggerIndex = 3;
    TBT_Analyser* first = panel.Add<TBT_Analyser>(100, TAnalyserSettings());
    TBT_Analyser* second = panel.Add<TBT_Analyser>(600, named);
    ASSERT_NE(second, nullptr);
    auto* element = dynamic_cast<TFP_Analyser*>(second->FrontElement);
    ASSERT_NE(element, nullptr);
    ASSERT_NE(element->Analyser, nullptr);
    // A QPointer turns null when its widget is deleted, so the last check can tell that removing
    // the component has freed the window too.
    QPointer<TMyAnalyser> window = element->Analyser;
    EXPECT_EQ(window->parentWidget(), element);
    EXPECT_EQ(window->geometry(), QRect(1, 1, element->width() - 2, element->height() - 2));
    // The number in brackets follows the element's number on the board: this is the second
    // analyser and becomes [1] once the first is removed.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Logic analyser [2]"));
    EXPECT_EQ(window->Labels[0]->text(), QStringLiteral("Clock"));
    EXPECT_EQ(window->GetTriggerIndex(), 3);
    EXPECT_EQ(window->TriggerCombo->itemText(3), QStringLiteral("Clock"));

    // Renumbered when the first goes: the element and the window's caption follow.
    board.RemoveObject(first);
    EXPECT_EQ(element->ElementName, "AN1");
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Logic analyser [1]"));
    board.RemoveObject(second);
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(panel.hooks.Errors.empty());
}

}  // namespace
}  // namespace nemrix
