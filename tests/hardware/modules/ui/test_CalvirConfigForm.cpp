// The Calvir configuration dialog offscreen: mode lists by line, the pair view, mode defaults and
// read-outs in both decimal separators, limit and reference edits, the lists by language, files
// (round trip, without the trailing choices, foreign), and the stand-alone tool's OK against a
// module on a pseudo-terminal.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "core/files/Startup.h"
#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "hardware/modules/test_SerialModuleFixture.h"
#include "hardware/modules/ui/CalvirConfigForm.h"
#include "platform/Locale.h"
#include "uikit/ui/KitSpinEdit.h"

namespace nemrix::hwtest {
namespace {

// Drives the configuration dialog offscreen, partly by setting widgets and calling their handlers
// and partly with real mouse and key events, then compares the configuration, labels and picture
// with what is expected. Expected texts outside ASCII are written in code page 1252 and pass
// through Q before they are compared with widget texts. The fixture points the program's settings
// at a temporary folder, where the dialog's recent file is written and looked for. For the upload,
// AnsweringClock takes the place of the fake clock, so the dialog's own sleeps make the module on
// the other end answer.
QString Q(const char* cp1252) { return FromCp1252(cp1252); }

// Sleeps of the upload let the module on the pseudo-terminal answer each frame it got.
class AnsweringClock : public platform::Clock {
public:
    // Refers to the fixture's clock and peer and forwards the time readings, so both clocks show
    // the same time; only sleeping does more.
    AnsweringClock(platform::FakeClock& time, test::PtyPeer& peer) : time_(time), peer_(peer) {}
    int64_t PerformanceCounter() const override { return time_.PerformanceCounter(); }
    int64_t PerformanceFrequency() const override { return time_.PerformanceFrequency(); }
    uint32_t TickCount() const override { return time_.TickCount(); }
    QDateTime Now() const override { return time_.Now(); }
    void SleepMs(int ms) override {
        time_.SleepMs(ms);
        // Asks for just the bytes that complete the current frame, so the next frame is left for a
        // later sleep.
        pending_ += peer_.ReceiveCount(kCalvirFrameSize - pending_.size(), 20);
        // A partial frame stays in pending_ and gets no answer yet; the next sleep adds to it.
        if (pending_.size() < static_cast<std::size_t>(kCalvirFrameSize)) return;
        // The first byte stands for the frame, so Frames ends up as the order in which the frames
        // arrived.
        Frames += pending_[0];
        pending_.clear();
        peer_.Send("OK\r\n");
    }
    std::string Frames;

private:
    platform::FakeClock& time_;
    test::PtyPeer& peer_;
    std::string pending_;
};

class CalvirFormTest : public SerialModuleTest {
protected:
    void SetUp() override {
        SerialModuleTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        // The slash is part of root because the tests append bare file names to it.
        root = ToCp1252(folder.path()) + "/";
        SetSettingsLocation(TSettingsLocation(root, root, true));
    }
    void TearDown() override {
        // The location goes back to its default before the folder member is destroyed and its
        // directory removed.
        SetSettingsLocation(TSettingsLocation());
        // The dialog's language box changes the language of the whole program, which would
        // otherwise carry over into later tests.
        SetLanguageIndex(0);
        SerialModuleTest::TearDown();
    }
    // Chooses a channel as the user does.
    static void Select(TCalvirConfigForm& form, int channel) { form.channel_combo->setCurrentIndex(channel); }
    static void ChooseMode(TCalvirConfigForm& form, int mode) {
        form.Mode_Combo->setCurrentIndex(mode);
        // QComboBox emits activated only for a choice by the user, so after setting the index from
        // code the handler is called by hand.
        form.Mode_ComboChange();
    }
    // Most tests do not show the form, and a child of an unshown window is not visible in any
    // case; isHidden tells whether the widget itself was hidden.
    static bool Shown(QWidget* w) { return !w->isHidden(); }

    // A new folder for each test, so a recent file saved by one test cannot change the
    // configuration another test's form starts with.
    QTemporaryDir folder;
    std::string root;
};

TEST_F(CalvirFormTest, ModeListsPairViewDefaultsAndReadOuts) {
    TCalvirConfigForm form;
    // Channels 0 to 5 are B0 to B5, 6 to 11 are C0 to C5, and the pairs start at 12.
    Select(form, 2);
    EXPECT_EQ(form.Mode_Combo->count(), 5) << "B2";
    Select(form, 8);
    EXPECT_EQ(form.Mode_Combo->count(), 6) << "C2";

    Select(form, 12);
    EXPECT_EQ(form.channel_combo->currentText(), "DIFF C0-C1");
    // A pair offers neither a mode nor a name to edit, and its sensor group is shown but locked.
    EXPECT_FALSE(form.Mode_Combo->isEnabled());
    EXPECT_FALSE(form.Name_Edit->isEnabled());
    EXPECT_TRUE(Shown(form.SensorGroup));
    EXPECT_FALSE(form.SensorGroup->isEnabled());

    const struct {
        const char* separator;
        const char* high;
        const char* low;
    } locales[] = {{".", "125.00 \xB0", "-55.00 \xB0"}, {",", "125,00 \xB0", "-55,00 \xB0"}};
    for (const auto& l : locales) {
        platform::LocaleSettings settings = platform::LocaleSettings::EnglishUS();
        settings.decimalSeparator = l.separator;
        // Set before the form is made, so whatever the form formats, from construction on, uses
        // this separator.
        platform::ScopedLocale locale(settings);
        TCalvirConfigForm fresh;
        Select(fresh, 6);
        ChooseMode(fresh, kCalvirTemperature);
        const TChannelData& c0 = fresh.Config().Channels[6];
        EXPECT_EQ(c0.Name, "C0-TMP");
        // Default limits of 90 and 2 are not the range: the range labels checked below read 125
        // and -55.
        EXPECT_EQ(c0.HighLimit, 90.0);
        EXPECT_EQ(c0.LowLimit, 2.0);
        EXPECT_EQ(c0.Factor, 1.0f);
        EXPECT_EQ(c0.Offset, 0.0f);
        EXPECT_EQ(c0.Unit, "\xB0");
        EXPECT_EQ(fresh.Name_Edit->text(), "C0-TMP");
        EXPECT_EQ(fresh.HighRangeLabel->text(), Q(l.high));
        EXPECT_EQ(fresh.LowRangeLabel->text(), Q(l.low));
        EXPECT_TRUE(Shown(fresh.LimitsGroup) && Shown(fresh.SensorGroup) && !Shown(fresh.ReferenceGroup));
    }

    // Limits typed: not a number gives the mode's default; A/D limits show their raw value.
    Select(form, 7);
    ChooseMode(form, kCalvirAnalogIn);
    EXPECT_TRUE(Shown(form.ReferenceGroup));
    form.High_Edit->setText("2.5");
    EXPECT_EQ(form.Config().Channels[7].HighLimit, 2.5);
    // Only the end of the text is compared, so the way the voltage itself is written does not
    // matter. 0200h is 512.
    EXPECT_TRUE(form.HighLimitLabel->text().endsWith(" V = 0200h")) << form.HighLimitLabel->text().toStdString();
    form.High_Edit->setText("abc");
    // The 2.5 typed before is not kept: text that is no number puts the default 4.0 in its place.
    EXPECT_EQ(form.Config().Channels[7].HighLimit, 4.0);
    form.Factor_Edit->setText("x");
    EXPECT_EQ(form.Config().Channels[7].Factor, 1.0f);
    form.VRefCombo->setCurrentIndex(1);
    EXPECT_EQ(form.VrefSpin->Value(), 1100);
    // Choice 1 fixes the reference at 1100 and locks the field; choice 2 below puts in 5000 and
    // unlocks it.
    EXPECT_FALSE(form.VrefSpin->isEnabled());
    EXPECT_EQ(form.Config().Channels[7].ReferenceVoltage, 1100);
    form.VRefCombo->setCurrentIndex(2);
    EXPECT_EQ(form.VrefSpin->Value(), 5000);
    EXPECT_TRUE(form.VrefSpin->isEnabled());

    // The line list: C5 first; a click selects the line.
    ASSERT_EQ(form.lbChannelSelect->count(), kCalvirLines);
    EXPECT_EQ(form.lbChannelSelect->item(4)->text(), "Kanal C1 - ADC Sensoreingang");
    form.lbChannelSelect->setCurrentRow(11);
    form.lbChannelSelectClick();
    EXPECT_EQ(form.SelectedChannel(), 0);
}

// The module's picture shares a group with the line list and the pin list: its pin row carries
// the lists' entries in their order, each line with its mode, every label beside its pin on the
// board; the line or pair chosen in the list or the channel box and the mode chosen show in it.
TEST_F(CalvirFormTest, ModulePictureShowsThePinRowAsListedAndFollowsTheChoice) {
    TCalvirConfigForm form;
    form.show();
    // The clicks, keys and pixel comparisons below need a window that is really laid out and on
    // screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, 30000));
    for (QWidget* part : std::initializer_list<QWidget*>{form.ModulePicture, form.lbChannelSelect, form.PinList}) {
        EXPECT_TRUE(form.ModuleGroup->isAncestorOf(part));
    }
    // Both positions are mapped to the form, since x values relative to different parents could
    // not be compared.
    EXPECT_GT(form.lbChannelSelect->mapTo(&form, QPoint()).x(), form.ModulePicture->mapTo(&form, QPoint()).x());

    const auto labels = [&] {
        std::vector<std::string> texts;
        // The picture is asked for again at every call, so the labels are those after the latest
        // change.
        for (const TCalvirPicturePin& pin : form.ModulePicture->Picture().Pins) texts.push_back(pin.Label);
        return texts;
    };
    const auto marked = [&] {
        std::vector<int> lines;
        for (const TCalvirPicturePin& pin : form.ModulePicture->Picture().Pins) {
            // Lines are collected in pin order, from C5 down to B0, so a marked pair comes out
            // with its higher line first.
            if (pin.Marked) lines.push_back(pin.Line);
        }
        return lines;
    };
    std::vector<std::string> expected = {"C5-DIS", "C4-DIS", "C3-DIS", "C2-DIS", "C1-DIS", "C0-DIS",
                                         "B5-DIS", "B4-DIS", "B3-DIS", "B2-DIS", "B1-DIS", "B0-DIS"};
    // The twelve lines fill the first half of the row; the other pins follow as the pin list has
    // them.
    for (int i = 0; i < form.PinList->count(); ++i) expected.push_back(ToCp1252(form.PinList->item(i)->text()));
    EXPECT_EQ(labels(), expected);
    EXPECT_EQ(marked(), std::vector<int>{0});

    const TCalvirPicture& picture = form.ModulePicture->Picture();
    EXPECT_EQ(form.ModulePicture->size(), picture.Size);
    ASSERT_EQ(picture.Pins.size(), 24u);
    for (std::size_t k = 0; k < picture.Pins.size(); ++k) {
        const TCalvirPicturePin& pin = picture.Pins[k];
        SCOPED_TRACE(pin.Label);
        EXPECT_EQ(pin.Line, k < 12 ? 11 - static_cast<int>(k) : -1);
        EXPECT_TRUE(picture.Connector.contains(pin.Pad));
        EXPECT_TRUE(picture.Board.contains(pin.Text));
        EXPECT_LE(pin.Text.right(), pin.Pad.left());
        EXPECT_EQ(pin.Text.center().y(), pin.Pad.center().y());
        if (k > 0) {
            // Pads run strictly downwards without touching, so no point belongs to two pins.
            EXPECT_GT(pin.Pad.top(), picture.Pins[k - 1].Pad.bottom());
        }
    }

    // Drawn: the board, and the chosen line's pin apart from the others.
    const auto pixel = [&](const QPoint& at) { return form.ModulePicture->grab().toImage().pixelColor(at); };
    const QPoint plainBoard(picture.Board.left() + 24, picture.Controller.center().y());
    EXPECT_NE(pixel(plainBoard), pixel(QPoint(0, picture.Size.height() - 1)));
    // Pin 11 is B0, the line marked at the start, and pin 10 is B1, which stays unmarked
    // throughout and serves as the reference colour.
    EXPECT_NE(pixel(picture.Pins[11].Pad.center()), pixel(picture.Pins[10].Pad.center()));

    // C0 clicked in the line list, its mode chosen with the arrow key in the mode box.
    QListWidgetItem* c0 = form.lbChannelSelect->item(5);
    // Sent to the viewport, because that is the widget of a list that receives the mouse and in
    // whose coordinates visualItemRect answers.
    QTest::mouseClick(form.lbChannelSelect->viewport(), Qt::LeftButton, {},
                      form.lbChannelSelect->visualItemRect(c0).center());
    EXPECT_EQ(form.SelectedChannel(), 6);
    EXPECT_EQ(marked(), std::vector<int>{6});
    QTest::keyClick(form.Mode_Combo, Qt::Key_Down);
    EXPECT_EQ(form.Config().Channels[6].Mode, kCalvirTemperature);
    EXPECT_EQ(labels()[5], "C0-TMP");
    // B0 has lost its mark and looks like B1 again, while C0 at pin 5 now stands out.
    EXPECT_EQ(pixel(picture.Pins[11].Pad.center()), pixel(picture.Pins[10].Pad.center()));
    EXPECT_NE(pixel(form.ModulePicture->Picture().Pins[5].Pad.center()), pixel(picture.Pins[10].Pad.center()));

    // The last pair chosen in the channel box: both its lines.
    form.channel_combo->setFocus();
    QTest::keyClick(form.channel_combo, Qt::Key_End);
    EXPECT_EQ(form.channel_combo->currentText(), "DIFF C4-C5");
    EXPECT_EQ(marked(), (std::vector<int>{11, 10}));
    form.close();
}

TEST_F(CalvirFormTest, TextsFollowTheLanguageChoice) {
    TCalvirConfigForm form;
    form.FormShow();
    EXPECT_EQ(form.Alarm_Combo->count(), kCalvirAlarmConditions);
    EXPECT_EQ(form.Alarm_Combo->itemText(3), "B3 ist hoch");
    // The same pair appears at 31 for low and at 47 for high or low, 16 entries apart.
    EXPECT_EQ(form.Alarm_Combo->itemText(31), "DIFF C4-C5 ist tief");
    EXPECT_EQ(form.Alarm_Combo->itemText(47), "DIFF C4-C5 ist hoch oder tief");
    EXPECT_EQ(form.windowTitle(), "Kivra /Calvir - Konfiguration");
    Select(form, 9);
    // Chosen before the language changes, to show that filling the lists again keeps the
    // selection.
    form.cbMemSel->setCurrentIndex(1);
    form.cbSprache->setCurrentIndex(1);
    EXPECT_EQ(LanguageIndex(), 1);
    EXPECT_EQ(form.windowTitle(), "Kivra /Calvir - Configuration");
    EXPECT_EQ(form.Alarm_Combo->itemText(3), "B3 is high");
    EXPECT_EQ(form.UploadBtn->text(), "Upload configuration to device");
    EXPECT_EQ(form.cbMemSel->currentText(), "Upload permanent to EEPROM") << "the choice kept";
    EXPECT_EQ(form.channel_combo->currentText(), "Channel C3");
    EXPECT_EQ(form.Mode_Combo->itemText(0), "Disabled");
    SetLanguageIndex(0);
    form.FormShow();
    EXPECT_EQ(LanguageIndex(), 1) << "showing makes the selector's language the program's";
}

TEST_F(CalvirFormTest, FilesRoundTripAndForeignOnesChangeNothing) {
    TCalvirConfigForm form;
    Select(form, 10);
    ChooseMode(form, kCalvirTemperature);
    form.Name_Edit->setText("OVEN");
    form.com_Spin->SetValue(17);
    form.cbSprache->setCurrentIndex(1);
    form.cbMemSel->setCurrentIndex(1);
    const std::string path = root + "one.CALVIR";
    // SaveToFile and LoadFromFile return an error text, empty on success.
    ASSERT_EQ(form.SaveToFile(path), "");

    TCalvirConfigForm read;
    ASSERT_EQ(read.LoadFromFile(path), "");
    EXPECT_EQ(read.Config().Channels, form.Config().Channels);
    EXPECT_EQ(read.ComNumber(), 17);
    EXPECT_EQ(read.cbSprache->currentIndex(), 1);
    EXPECT_EQ(read.cbMemSel->currentIndex(), 1);

    // Without the three trailing integers.
    QFile bare(Q((root + "bare.CALVIR").c_str()));
    ASSERT_TRUE(bare.open(QIODevice::WriteOnly));
    {
        // The inner block ends the writer's life before the file is closed, so it does not outlast
        // the open file it writes to.
        TWriter writer(&bare);
        form.Config().WriteRecords(writer);
    }
    bare.close();
    ASSERT_EQ(read.LoadFromFile(root + "bare.CALVIR"), "");
    // The form still held 17, 1 and 1 from the file loaded before; choices absent from a file go
    // to 3, 0 and 0 and do not keep their old values.
    EXPECT_EQ(read.ComNumber(), 3);
    EXPECT_EQ(read.cbSprache->currentIndex(), 0);
    EXPECT_EQ(read.cbMemSel->currentIndex(), 0);
    EXPECT_EQ(read.Config().Channels[10].Name, "OVEN");

    // A foreign file through the Load button: a message, the configuration as it was.
    QFile foreign(Q((root + "foreign.CALVIR").c_str()));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("This is no configuration at all");
    foreign.close();
    std::vector<QString> messages;
    read.OnMessage = [&](const QString&, const QString& text) { messages.push_back(text); };
    read.OnChooseFile = [&](bool save) { return save ? QString() : Q((root + "foreign.CALVIR").c_str()); };
    // Differs from both the default 3 and the earlier 17, so a 9 after the failed load proves that
    // the field was left alone.
    read.com_Spin->SetValue(9);
    read.LoadBtnClick();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(read.Config().Channels[10].Name, "OVEN");
    EXPECT_EQ(read.ComNumber(), 9);
}

TEST_F(CalvirFormTest, TheStandaloneToolUploadsOnOkAndStaysOpenWhenThatFails) {
    {
        TCalvirConfigForm tool(true);
        std::vector<QString> warnings;
        tool.OnMessage = [&](const QString& caption, const QString& text) { warnings.push_back(caption + "|" + text); };
        tool.com_Spin->SetValue(kCom + 1);  // nothing there
        tool.OKBtnClick();
        // Fatal, because the next line reads the first warning.
        ASSERT_EQ(warnings.size(), 1u);
        // The literal is split after \xDC because the b and e that follow would be taken as
        // further hexadecimal digits.
        EXPECT_EQ(warnings[0], Q("Upload|\xDC" "bertragung zum Ger\xE4t fehlgeschlagen!"));
        EXPECT_EQ(tool.result(), 0) << "the dialog stays";
        // The recent file is written only after a successful upload, so a failed one leaves none
        // behind.
        EXPECT_FALSE(QFile::exists(Q((root + TCalvirConfigForm::kRecentFile).c_str())));
    }

    AnsweringClock answering(clock, peer);
    // Only around the OK click: the fixture's clock is put back right after it, before this local
    // clock is destroyed.
    platform::SetClock(&answering);
    TCalvirConfigForm tool(true);
    // A successful upload shows no message, so one that appears fails the test with its text.
    tool.OnMessage = [](const QString&, const QString& text) { ADD_FAILURE() << text.toStdString(); };
    tool.com_Spin->SetValue(kCom);
    tool.OKBtnClick();
    platform::SetClock(&clock);
    // One character per frame in the order sent, 25 in all; the doubled backslash is a single
    // byte.
    EXPECT_EQ(answering.Frames, "IANOCDEFGHPQRSTUVWXYZ[\\]^");
    EXPECT_EQ(tool.result(), QDialog::Accepted);
    EXPECT_TRUE(QFile::exists(Q((root + TCalvirConfigForm::kRecentFile).c_str())));

    // The next dialog starts from the recent file.
    tool.Config().Channels[0].Name = "NEXT";
    // Overwrites the file left by the upload with a name that can come from nowhere else.
    tool.SaveToFile(root + TCalvirConfigForm::kRecentFile);
    // Made without the stand-alone flag and without loading anything by hand, so the constructor
    // itself must have read the recent file.
    TCalvirConfigForm next;
    EXPECT_EQ(next.Config().Channels[0].Name, "NEXT");
}

}  // namespace
}  // namespace nemrix::hwtest
