/*
 * Checks the number format dialog, the colour picker with its file of custom colours, and the
 * frame dialog. Most tests drive the controls directly and read back values, texts and enabled
 * states; those that go through the modal services first arm a timer that operates the dialog once
 * it is open, since the service call blocks until it closes. Scoped helpers swap the global
 * program folder, the colour dialog runner and the language, so nothing leaks into the next test.
 * Dialogs take their texts at construction, so the language has to be set before they are built.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include "common/TestSupport.h"
#include "common/TextFit.h"
#include "core/stream/Codepage.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "core/text/formats.h"
#include "uikit/ui/KitSpinEdit.h"
#include "frontpanel/PanelLook.h"
#include "frontpanel/ui/DLG_Format.h"
#include "frontpanel/ui/Dlg_Panel.h"
#include "frontpanel/ui/LookDialogs.h"
#include "frontpanel/ui/PickColor.h"
#include "platform/FileName.h"

using namespace nemrix;

namespace {

// Points ProgramFolder at a temporary folder for one test.
class ScopedProgramFolder {
public:
    // The old folder is saved in the initialiser list, before the body overwrites the global. The
    // path gets a trailing slash because file names are appended to it.
    ScopedProgramFolder() : saved_(ProgramFolder) { ProgramFolder = PathFromQ(dir_.path()) + "/"; }
    // The body runs before the members are destroyed, so the global has already left the temporary
    // folder when that folder is deleted.
    ~ScopedProgramFolder() { ProgramFolder = saved_; }
    QString ColorsFile() const { return dir_.filePath(QStringLiteral("Settings/Colors.dat")); }

private:
    QTemporaryDir dir_;
    std::string saved_;
};

class ScopedRunner {
public:
    explicit ScopedRunner(TColorDialogRunner r) { SetColorDialogRunner(std::move(r)); }
    // An empty runner brings back the platform's colour dialog. The reset matters because the test
    // runners may capture local variables that end with the test.
    ~ScopedRunner() { SetColorDialogRunner({}); }
};

// A file that cannot be opened reads as empty, so an absent file and an empty one look the same to
// the caller.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // ASSERT leaves only this helper, not the calling test, and needs a function that returns
    // void.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Runs fn on the modal dialog of type T as soon as it is shown.
template <class T>
void OnModal(std::function<void(T*)> fn) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, fn] {
        // The cast gives null while no modal dialog is open or one of another type is, and the
        // timer then simply tries again 5 ms later.
        if (auto* dlg = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // The timer is stopped before the callback, which may run an event loop of its own and
            // would otherwise be entered a second time.
            timer->stop();
            timer->deleteLater();
            fn(dlg);
        }
    });
    timer->start();
}

}  // namespace

// ------------------------------------------------------------------------- number format

TEST(FormatDialog, ExamplesOfEveryKind) {
    struct Case {
        uint8_t flags;
        int vk, nk, n;
        bool plus;
        const char *prefix, *suffix, *min, *max;
    };
    // vk and nk are the places before and after the comma and count for the fixed kind only; the
    // others use n. Three digits of Float therefore run from 0,01 to 999. With plus set, the lower
    // example carries a minus and the upper one a plus, except for the hexadecimal and unformatted
    // kinds, which ignore it.
    const Case cases[] = {
        {fmFixed | fmNoLeadingZeros, 3, 2, 4, false, "", "", "0,01", "999,99"},
        {fmFixed | fmNoLeadingZeros, 3, 2, 4, true, "U=", "V", "U=-0,01V", "U=+999,99V"},
        {fmFixed, 3, 2, 4, false, "", "", "000,01", "999,99"},
        {fmFixed, 3, 0, 4, false, "", "", "000", "999"},
        {fmExponential, 4, 2, 4, false, "", "", "0,001E-99", "9,999E+99"},
        {fmExponential, 4, 2, 2, true, "", "", "-0,1E-99", "+9,9E+99"},
        {fmFloat, 4, 2, 3, false, "", " mV", "0,01 mV", "999 mV"},
        {fmHexadecimal, 4, 2, 4, true, "$", "", "$0000", "$FFFF"},
        {fmBinary, 4, 2, 8, false, "", "b", "00000000b", "11111111b"},
        {fmUnformatted, 4, 2, 4, true, "T: ", "!", "T: \"String\"!", "T: \"String\"!"},
        {fmFixed, 1, 1, 4, false, "0123456789AB", "", "01234567890,1", "01234567899,9"},  // prefix cut to 10
    };
    for (const Case& c : cases) {
        const QString p = QString::fromUtf8(c.prefix), s = QString::fromUtf8(c.suffix);
        // The flags are cast to int because a uint8_t would be streamed as a character.
        EXPECT_EQ(TFormatDlg::Example(false, c.flags, c.vk, c.nk, c.n, c.plus, p, s), QString::fromUtf8(c.min))
            << int(c.flags) << " " << c.min;
        EXPECT_EQ(TFormatDlg::Example(true, c.flags, c.vk, c.nk, c.n, c.plus, p, s), QString::fromUtf8(c.max))
            << int(c.flags) << " " << c.max;
    }
}

TEST(FormatDialog, EditsAFormatAndShowsTheExamples) {
    TFormat format;  // Float, 3 digits
    format.Digits = 5;
    TFormatDlg dlg;
    // These are the control defaults before any format is loaded. The 5 digits of the format must
    // replace the 4 in fStellen further down.
    EXPECT_EQ(dlg.VK->Value(), 4);
    EXPECT_EQ(dlg.NK->Value(), 2);
    EXPECT_EQ(dlg.fStellen->Value(), 4);
    dlg.SetValues(FormatDlgValuesFrom(format, false));
    dlg.show();
    EXPECT_TRUE(dlg.FloatBtn->isChecked());
    EXPECT_TRUE(dlg.fStellen->isEnabled());
    EXPECT_FALSE(dlg.VK->isEnabled());
    EXPECT_EQ(dlg.fStellen->Value(), 5);
    // The second argument of FormatDlgValuesFrom was false, which hides the choice for all
    // channels.
    EXPECT_TRUE(dlg.cb_AllChannels->isHidden());
    EXPECT_EQ(dlg.bis->text(), QStringLiteral("99999"));

    // Changing the kind swaps the active fields: fixed numbers use VK, NK and Zero, while Float
    // uses fStellen.
    dlg.FixedBtn->click();
    EXPECT_TRUE(dlg.VK->isEnabled() && dlg.NK->isEnabled() && dlg.Zero->isEnabled());
    EXPECT_FALSE(dlg.fStellen->isEnabled());
    dlg.VK->SetValue(3);
    dlg.NK->SetValue(2);
    dlg.Zero->click();
    EXPECT_EQ(dlg.von->text(), QStringLiteral("0,01"));
    EXPECT_EQ(dlg.bis->text(), QStringLiteral("999,99"));
    dlg.PrefixEdit->setText(QStringLiteral("U="));
    dlg.SuffixEdit->setText(QStringLiteral("V"));
    dlg.cbPlus->click();
    EXPECT_EQ(dlg.von->text(), QStringLiteral("U=-0,01V"));
    EXPECT_EQ(dlg.bis->text(), QStringLiteral("U=+999,99V"));
    dlg.OKBtn->click();
    // 1 is QDialog::Accepted.
    EXPECT_EQ(dlg.result(), 1);

    ApplyFormatDlgValues(dlg.Values(), format);
    EXPECT_EQ(format.Flags, fmFixed | fmNoLeadingZeros);
    // Digits is fed by a different control for each kind. For fixed numbers it comes from VK, so
    // it is 3 and not the 5 still held by fStellen.
    EXPECT_EQ(format.Digits, 3);
    EXPECT_EQ(format.Decimals, 2);
    EXPECT_EQ(format.Prefix, "U=");
    EXPECT_EQ(format.Suffix, "V");
    EXPECT_TRUE(format.PlusSign);
}

TEST(FormatDialog, KindButtonsKeepTheSuppressionBitAndEnableTheirControls) {
    TFormatDlg dlg;
    TFormatDlgValues v;
    // 0x80 belongs to neither the kind nor the zero suppression. It is set to show that the dialog
    // carries bits it does not edit through each change of kind.
    v.Flags = fmFixed | fmNoLeadingZeros | 0x80;
    dlg.SetValues(v);
    dlg.show();
    EXPECT_TRUE(dlg.FixedBtn->isChecked());
    EXPECT_TRUE(dlg.Zero->isChecked());
    dlg.HexBtn->click();
    // The suppression bit survives although its check box is disabled for this kind, so going back
    // to fixed restores the earlier choice.
    EXPECT_EQ(dlg.Flags(), fmHexadecimal | fmNoLeadingZeros | 0x80);
    EXPECT_FALSE(dlg.Zero->isEnabled());
    EXPECT_FALSE(dlg.cbPlus->isEnabled());
    EXPECT_TRUE(dlg.fStellen->isEnabled());
    dlg.FixedBtn->click();
    EXPECT_EQ(dlg.Flags(), fmFixed | fmNoLeadingZeros | 0x80);
    dlg.UnformBtn->click();
    for (QWidget* w : std::initializer_list<QWidget*>{dlg.Zero, dlg.VK, dlg.NK, dlg.fStellen, dlg.cbPlus})
        EXPECT_FALSE(w->isEnabled());
    dlg.ExpBtn->click();
    EXPECT_TRUE(dlg.cbPlus->isEnabled());
    EXPECT_EQ(dlg.Flags(), fmExponential | fmNoLeadingZeros | 0x80);
    // Clearing the box removes its own bit and leaves the kind and 0x80 as they were.
    dlg.Zero->setChecked(false);
    EXPECT_EQ(dlg.Flags(), fmExponential | 0x80);
}

TEST(FormatDialog, CancelLeavesTheFormatAndOkTakesIt) {
    // Installs the dialogs behind PropServices, so EditFormat below opens the real one.
    RegisterLookDialogs();
    TFormat format;
    // True offers the choice for all channels, so its check box must be visible in the callback.
    TFormatDlgValues values = FormatDlgValuesFrom(format, true);
    OnModal<TFormatDlg>([](TFormatDlg* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Anzeige"));
        EXPECT_FALSE(dlg->cb_AllChannels->isHidden());
        dlg->BinBtn->click();
        dlg->PrefixEdit->setText(QStringLiteral("x"));
        dlg->CancelBtn->click();
    });
    // The edits made before Cancel must not reach values. Applying them to the format afterwards
    // therefore still gives a default TFormat.
    EXPECT_FALSE(PropServices().EditFormat(QStringLiteral("Anzeige"), values));
    ApplyFormatDlgValues(values, format);
    EXPECT_EQ(format, TFormat());

    OnModal<TFormatDlg>([](TFormatDlg* dlg) {
        dlg->BinBtn->click();
        dlg->fStellen->SetValue(8);
        dlg->cb_AllChannels->setChecked(true);
        dlg->OKBtn->click();
    });
    ASSERT_TRUE(PropServices().EditFormat(QStringLiteral("Anzeige"), values));
    // The choice for all channels travels back in the values, as it concerns the other channels
    // and not this one format.
    EXPECT_TRUE(values.AllChannels);
    ApplyFormatDlgValues(values, format);
    EXPECT_EQ(format.Flags, fmBinary);
    EXPECT_EQ(format.Digits, 8);
}

TEST(FormatDialog, TextsByLanguage) {
    {
        test::ScopedLanguage lang(1);
        TFormatDlg dlg;
        EXPECT_EQ(dlg.FixedBtn->text(), QStringLiteral("&Fixed:"));
        EXPECT_EQ(dlg.cbPlus->text(), QStringLiteral("Add ´+´ to positive values"));
        EXPECT_EQ(dlg.CancelBtn->text(), QStringLiteral("&Cancel"));
    }
    {
        test::ScopedLanguage lang(2);
        TFormatDlg dlg;
        EXPECT_EQ(dlg.Zero->text(), QStringLiteral("Suppression zéro d´entête"));
        EXPECT_EQ(dlg.cb_AllChannels->text(), QStringLiteral("Assignez le format à &tous les canaux"));
        EXPECT_EQ(dlg.HexBtn->text(), QStringLiteral("&Hex:"));
    }
    // Built after both language scopes have ended, so it also shows that the former language is
    // back.
    TFormatDlg german;
    EXPECT_EQ(german.UnformBtn->text(), QStringLiteral("&Unformatiert/$String"));
    EXPECT_EQ(german.CancelBtn->text(), QStringLiteral("&Abbrechen"));
}

// ------------------------------------------------------------------------------ colours file

TEST(ColorsFile, WrittenAndReadBackByteExact) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Settings/Colors.dat"));
    TCustomColors colours;
    // Each step adds 1, 2 and 3 to the three bytes, so entry 1 is 010203 and entry 14 is 0E1C2A.
    // Swapped bytes or shifted entries would not match.
    for (int i = 0; i < 16; ++i) colours[i] = TColorValue(0x010203 * i);
    colours[15] = 0x00ABCDEF;
    ASSERT_TRUE(SaveCustomColors(path, colours));
    QByteArray expected;
    // The file is sixteen lines from ColorA to ColorP, each with six upper-case hex digits padded
    // with zeros and ended by CR LF, the last line included.
    for (int i = 0; i < 16; ++i)
        expected += "Color" + QByteArray(1, char('A' + i)) + "=" +
                    QByteArray::number(i == 15 ? 0xABCDEF : 0x010203 * i, 16).toUpper().rightJustified(6, '0') +
                    "\r\n";
    EXPECT_EQ(ReadAll(path), expected);
    EXPECT_TRUE(ReadAll(path).startsWith("ColorA=000000\r\nColorB=010203\r\n"));
    TCustomColors back;
    ASSERT_TRUE(LoadCustomColors(path, back));
    EXPECT_EQ(back, colours);
    // Saving what was just loaded must give the same bytes again.
    ASSERT_TRUE(SaveCustomColors(path, back));
    EXPECT_EQ(ReadAll(path), expected);
}

TEST(ColorsFile, ShortOrCorruptFilesReadSafely) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Colors.dat"));
    TCustomColors colours;
    EXPECT_FALSE(LoadCustomColors(path, colours));  // absent
    // A failed load still fills the array, with the marker for an unused entry.
    for (TColorValue c : colours) EXPECT_EQ(c, kNoCustomColor);

    // Mixes a lower-case key ended by LF alone, a value that is not hex, a letter past P, a line
    // without '=', an empty key, an empty value, one with too many digits, a normal line and a
    // short last line.
    WriteAll(path, "colora=12\nColorB=zz\r\nColorQ=FFFFFF\r\ngarbage\r\n=1\r\nColorC=\r\nColorD=123456789\r\nColorE=00FF"
                   "00\r\nColorF=FF");
    // Bad lines are skipped one by one, leaving their entry unused, and the load as a whole still
    // succeeds.
    ASSERT_TRUE(LoadCustomColors(path, colours));
    EXPECT_EQ(colours[0], 0x12);
    EXPECT_EQ(colours[1], kNoCustomColor);
    EXPECT_EQ(colours[2], kNoCustomColor);
    EXPECT_EQ(colours[3], kNoCustomColor);
    EXPECT_EQ(colours[4], 0x00FF00);
    EXPECT_EQ(colours[5], 0xFF);  // the last line without its line break

    QByteArray junk(200000, '\0');
    // 7919 is odd, so each run of 256 bytes holds every byte value once, line breaks, '=' and zero
    // included. The largest product, 199999 × 7919, still fits an int.
    for (int i = 0; i < junk.size(); ++i) junk[i] = char((i * 7919) & 0xFF);
    WriteAll(path, junk);
    EXPECT_TRUE(LoadCustomColors(path, colours));
}

TEST(PickColor, OkSavesTheCustomColoursCancelLeavesTheFile) {
    ScopedProgramFolder folder;
    TCustomColors seen{};
    bool accept = true;
    // Stands in for the dialog. It is declared after seen and accept, so it is uninstalled before
    // the variables it captures go away.
    ScopedRunner runner([&](TColorValue& colour, TCustomColors& custom, QWidget*) {
        seen = custom;
        if (!accept) {
            // A cancelled dialog may have changed both arguments. Neither change may come through:
            // the caller gets its own colour back and the file stays as it was.
            custom[0] = 0x111111;
            colour = 0x222222;
            return false;
        }
        EXPECT_EQ(colour, 0x0000FF);
        custom[3] = 0x123456;
        colour = 0x00FF00;
        return true;
    });
    // No file: the dialog starts without custom colours; OK creates the file.
    EXPECT_EQ(PickColor(0x0000FF), 0x00FF00);
    for (TColorValue c : seen) EXPECT_EQ(c, kNoCustomColor);
    const QByteArray written = ReadAll(folder.ColorsFile());
    // Entry 3 is written under the fourth letter, D.
    EXPECT_TRUE(written.contains("ColorD=123456\r\n"));

    accept = false;
    EXPECT_EQ(PickColor(0x0000FF), 0x0000FF);
    EXPECT_EQ(seen[3], 0x123456);  // loaded from the file
    EXPECT_EQ(ReadAll(folder.ColorsFile()), written);
}

TEST(PickColor, PlatformDialogShowsTheCustomColours) {
    // Makes QStandardPaths return test locations in place of the user's own.
    QStandardPaths::setTestModeEnabled(true);
    ScopedProgramFolder folder;
    TCustomColors colours;
    colours.fill(0xFFFFFF);
    colours[2] = 0x0080FF;
    ASSERT_TRUE(SaveCustomColors(folder.ColorsFile(), colours));
    QColor customSeen;
    OnModal<QColorDialog>([&](QColorDialog* dlg) {
        customSeen = QColorDialog::customColor(2);
        // The colour value has red in its lowest byte, so 0x102040 opens as red 0x40, green 0x20,
        // blue 0x10. On the way back (1, 2, 3) becomes 0x030201.
        EXPECT_EQ(dlg->currentColor(), QColor(0x40, 0x20, 0x10));
        dlg->setCurrentColor(QColor(1, 2, 3));
        dlg->accept();
    });
    EXPECT_EQ(PickColor(0x102040), 0x030201);
    EXPECT_EQ(customSeen, QColor(0xFF, 0x80, 0x00));
}

// ------------------------------------------------------------------------- frame dialog

TEST(PanelDialog, TransparentHidesPreviewAndDisablesTheRest) {
    TPanelDlg dlg;
    // isVisible() is true only when the parents are shown as well, so the dialog has to be shown
    // first.
    dlg.show();
    EXPECT_TRUE(dlg.VorschauPanel->isVisible());
    dlg.cb_Transparent->click();
    EXPECT_FALSE(dlg.VorschauPanel->isVisible());
    for (QWidget* w : std::initializer_list<QWidget*>{dlg.cb_Outer, dlg.cb_Inner, dlg.se_Border, dlg.se_Bevel,
                                                      dlg.ColorShape, dlg.BK_Shape, dlg.rb_Individuell,
                                                      dlg.rb_Anpassen, dlg.rb_BK_Individuell, dlg.rb_BK_Anpassen,
                                                      dlg.VorschauGroup})
        EXPECT_FALSE(w->isEnabled());
    // The box itself must stay usable, or transparency could not be switched off again.
    EXPECT_TRUE(dlg.cb_Transparent->isEnabled());
    EXPECT_TRUE(dlg.OKBtn->isEnabled());
    EXPECT_TRUE(dlg.CancelBtn->isEnabled());
    dlg.cb_Transparent->click();
    EXPECT_TRUE(dlg.VorschauPanel->isVisible());
    EXPECT_TRUE(dlg.se_Bevel->isEnabled());
}

TEST(PanelDialog, BevelListsAndLabelsByLanguage) {
    {
        test::ScopedLanguage lang(2);
        TPanelDlg dlg;
        for (QComboBox* c : {dlg.cb_Outer, dlg.cb_Inner}) {
            ASSERT_EQ(c->count(), 3);
            // The order of the entries matters as well as their wording: none, lowered, raised.
            EXPECT_EQ(c->itemText(0), QStringLiteral("Aucun"));
            EXPECT_EQ(c->itemText(1), QStringLiteral("Enfoncé"));
            EXPECT_EQ(c->itemText(2), QStringLiteral("Surélevé"));
        }
        EXPECT_EQ(dlg.lb_Outer->text(), QStringLiteral("Bordure externe:"));
        EXPECT_EQ(dlg.lb_Inner->text(), QStringLiteral("Bordure intérieur:"));
        // The buddy is the control that takes the focus when the label's shortcut is used.
        EXPECT_EQ(dlg.lb_Outer->buddy(), dlg.cb_Outer);
        EXPECT_EQ(dlg.lb_Inner->buddy(), dlg.cb_Inner);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Cadre & Fond"));
    }
    {
        test::ScopedLanguage lang(1);
        TPanelDlg dlg;
        EXPECT_EQ(dlg.lb_Outer->text(), QStringLiteral("Outer frame:"));
        EXPECT_EQ(dlg.lb_Inner->text(), QStringLiteral("Inner frame:"));
        EXPECT_EQ(dlg.cb_Transparent->text(), QStringLiteral("transparent (invisible frame)"));
        EXPECT_EQ(dlg.cb_Inner->itemText(2), QStringLiteral("Raised"));
    }
    TPanelDlg german;
    EXPECT_EQ(german.lb_Outer->text(), QStringLiteral("Äusserer Rand:"));
    EXPECT_EQ(german.cb_Outer->itemText(1), QStringLiteral("Vertiefung"));
}

TEST(PanelDialog, LookRoundTripAndPanelColour) {
    // Paired fields get different values (raised and lowered, 3 and 2, red and green), so a mix-up
    // of outer and inner, border and bevel or frame and background would be noticed.
    TPanelLook look;
    look.Transparent = false;
    look.Outer = TPanelLook::bvRaised;
    look.Inner = TPanelLook::bvLowered;
    look.BorderWidth = 3;
    look.BevelWidth = 2;
    look.FrameColor = 0x0000FF;
    look.FrameFollowsPanel = false;
    look.BackgroundColor = 0x00FF00;
    look.BackgroundFollowsPanel = false;
    TPanelDlg dlg;
    dlg.PanelColor = [] { return TColorValue(0x123456); };
    dlg.SetLook(look);
    EXPECT_EQ(dlg.Look(), look);
    // The preview has to take over the look as soon as it is set, without a click.
    EXPECT_EQ(dlg.VorschauPanel->Look, look);

    // Choosing to follow the panel replaces the shape's own colour at once with what the
    // PanelColor callback returns.
    dlg.rb_Anpassen->click();
    EXPECT_EQ(dlg.ColorShape->Brush(), 0x123456);
    dlg.rb_BK_Anpassen->click();
    EXPECT_EQ(dlg.BK_Shape->Brush(), 0x123456);
    EXPECT_TRUE(dlg.Look().FrameFollowsPanel);
    EXPECT_TRUE(dlg.Look().BackgroundFollowsPanel);
}

TEST(PanelDialog, ShapeClickPicksAColourAndChoosesIndividual) {
    // An accepted colour also saves the custom colours, so the program folder is redirected before
    // the click.
    ScopedProgramFolder folder;
    ScopedRunner runner([](TColorValue& colour, TCustomColors&, QWidget*) {
        colour = 0x345678;
        return true;
    });
    TPanelDlg dlg;
    dlg.show();
    // The background starts by following the panel, so the individual choice found below can come
    // only from the click.
    ASSERT_TRUE(dlg.rb_BK_Anpassen->isChecked());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // sendEvent delivers the press directly and returns after the handler, so the results can be
    // read at once.
    QApplication::sendEvent(dlg.BK_Shape, &press);
    EXPECT_TRUE(dlg.rb_BK_Individuell->isChecked());
    EXPECT_EQ(dlg.BK_Shape->Brush(), 0x345678);
    EXPECT_EQ(dlg.VorschauPanel->Look.BackgroundColor, 0x345678);
    EXPECT_TRUE(QFile::exists(folder.ColorsFile()));
}

TEST(PanelDialog, ServiceShowsTheDialogModally) {
    // The callback supplies the colour of the panel that the frame takes over when it follows it.
    RegisterLookDialogs([] { return TColorValue(0x0A0B0C); });
    TPanelLook look;
    look.FrameFollowsPanel = false;
    look.FrameColor = 0x111111;
    OnModal<TPanelDlg>([](TPanelDlg* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("LED1"));
        dlg->rb_Anpassen->click();
        dlg->se_Border->SetValue(4);
        dlg->OKBtn->click();
    });
    ASSERT_TRUE(EditPanelLook(QStringLiteral("LED1"), look));
    EXPECT_TRUE(look.FrameFollowsPanel);
    // The individual colour 0x111111 is gone: following the panel stores the panel's colour in the
    // look itself.
    EXPECT_EQ(look.FrameColor, 0x0A0B0C);
    EXPECT_EQ(look.BorderWidth, 4);
    const TPanelLook before = look;
    OnModal<TPanelDlg>([](TPanelDlg* dlg) {
        dlg->se_Border->SetValue(9);
        dlg->CancelBtn->click();
    });
    // On Cancel the look passed in keeps its former values, here the border width 4 and not 9.
    EXPECT_FALSE(EditPanelLook(QStringLiteral("LED1"), look));
    EXPECT_EQ(look, before);
}

// The frame and format dialogs show every text whole in the program's dialog font, in every
// language.
TEST(LookDialogs, TextsShowWholeInEveryLanguage) {
    for (int language : {0, 1, 2}) {
        test::ScopedLanguage scope(language);
        TPanelDlg panel;
        // Comparing with an empty list, and not just testing for one, makes a failure print the
        // texts that were cut off.
        EXPECT_EQ(test::ClippedTexts(panel), std::vector<std::string>{}) << language;
        TFormatDlg format;
        EXPECT_EQ(test::ClippedTexts(format), std::vector<std::string>{}) << language;
    }
}
