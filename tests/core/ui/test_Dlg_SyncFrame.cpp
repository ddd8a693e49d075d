// The sync and frame dialogs: captions, labels and help in the three languages, the live
// hexadecimal previews and their length limit.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "common/TestSupport.h"
#include "common/TextFit.h"
#include "core/stream/Codepage.h"
#include "core/ui/Dlg_Frame.h"
#include "core/ui/Dlg_Sync.h"

namespace nemrix {
namespace {

// Expected texts are written as Windows-1252 bytes, with umlauts and accents as hex escapes, and
// are converted here so they compare with what the widgets hold.
QString Text(const char* cp1252) { return FromCp1252(cp1252); }

// The split keeps empty parts, so blank lines in the help text count towards the expected sizes
// and shift the indices.
QStringList Lines(const QPlainTextEdit* memo) { return memo->toPlainText().split(QLatin1Char('\n')); }

TEST(SyncFrameDialogs, TextsInEachLanguage) {
    // Some literals below are split in two because a hex escape takes in every hex digit after it:
    // "\xDC" followed directly by "bert" would also swallow the b and the e.
    const struct {
        int language;
        const char* syncCaption;
        const char* syncLabel;
        const char* syncMonitor;
        const char* syncHelpLine;  // the seventh help line
        const char* frameCaption;
        const char* prefixLabel;
        const char* frameMonitor;
        const char* frameHelpFirst;
        // Both dialogs are checked against this one text.
        const char* cancel;
    } cases[] = {
        {0, "Synchronzeichen definieren", "Definition der Synchronzeichenkette::", "Synchronzeichen (HEX):",
         "  - Textkonstanten in Anf\xFChrungszeichen z.B.\"HALLO\"", "\xDC" "bertragung einrahmen",
         "Pr\xE4" "fix (wird vor dem Wert gesendet)", "\xDC" "bertragungsvorschau (HEX):",
         "F\xFCr Pre-/Suffix k\xF6nnen Sie verwenden:", "&Abbrechen"},
        {1, "Define sync. bytes", "Sync. bytes definition:", "Preview sync. bytes [HEX]",
         "- Text constants in quotation marks: \"Hello\"", "Frame parameters", "Prefix (send before data)",
         "Preview [HEX]", "Enter Prefix and Suffix in the following format:", "&Cancel"},
        {2, "Definir octets sync.", "D\xE9" "finition octets sync.:", "Vue-pr\xE9liminaire octets sync. [HEX]",
         "- Texte entre parenth\xE8ses: \"Hello\"", "Param\xE8tres trame", "Pr\xE4" "fix (wird vor dem Wert gesendet)",
         "Vue-p\xE9liminaire [HEX]", "Saisissez le Pr\xE9" "fixe et le Suffixe aux formats suivants:", "&Annuler"},
    };
    for (const auto& c : cases) {
        // Set before the dialogs are built: their texts are read without showing them, so they
        // must already be in this language after construction.
        test::ScopedLanguage language(c.language);
        TSync_Dlg sync;
        EXPECT_EQ(sync.windowTitle(), Text(c.syncCaption)) << c.language;
        EXPECT_EQ(sync.Label1->text(), Text(c.syncLabel)) << c.language;
        EXPECT_EQ(sync.Monitor->text(), Text(c.syncMonitor)) << c.language;
        EXPECT_EQ(sync.Button1->text(), Text(c.cancel)) << c.language;
        // An assertion rather than an expectation, because the next line indexes the seventh
        // entry; a shorter help text ends the test here instead of reading past the list.
        ASSERT_EQ(Lines(sync.Memo1).size(), 11) << c.language;
        EXPECT_EQ(Lines(sync.Memo1)[6], Text(c.syncHelpLine)) << c.language;

        TFrame_Dlg frame;
        EXPECT_EQ(frame.windowTitle(), Text(c.frameCaption)) << c.language;
        EXPECT_EQ(frame.Label1->text(), Text(c.prefixLabel)) << c.language;
        EXPECT_EQ(frame.Monitor->text(), Text(c.frameMonitor)) << c.language;
        EXPECT_EQ(frame.Button1->text(), Text(c.cancel)) << c.language;
        ASSERT_EQ(Lines(frame.Memo1).size(), 7) << c.language;
        EXPECT_EQ(Lines(frame.Memo1)[0], Text(c.frameHelpFirst)) << c.language;
    }
}

TEST(SyncFrameDialogs, FramePreviewPlacesTheValueBetweenPrefixAndSuffix) {
    const struct {
        int language;
        // Only the placeholder between the bytes depends on the language.
        const char* line;
    } cases[] = {{0, " 41 <Wert> 0D 0A"}, {1, " 41 <Data> 0D 0A"}, {2, " 41 <Donn\xE9" "e> 0D 0A"}};
    for (const auto& c : cases) {
        test::ScopedLanguage language(c.language);
        TFrame_Dlg frame;
        // One hexadecimal and one decimal notation: $41 shows as 41 before the placeholder, 13 10
        // as 0D 0A after it.
        frame.SetTexts("$41", "13 10");
        frame.show();
        EXPECT_EQ(frame.MonitorMemo->toPlainText(), Text(c.line)) << c.language;
        frame.SuffixEdit->setText(QStringLiteral("\"A\""));  // typing updates the preview
        // The prefix also shows as 41, so only the end of the line is compared. It was " 0A"
        // before the edit, so a stale preview fails.
        EXPECT_EQ(frame.MonitorMemo->toPlainText().right(3), QStringLiteral(" 41")) << c.language;
        frame.hide();
    }
}

TEST(SyncFrameDialogs, SyncPreviewIsCutAt255Characters) {
    TSync_Dlg sync;
    // Each byte takes three characters, a space and two digits: 86 bytes would need 258, while the
    // 255 allowed hold exactly 85 whole groups.
    sync.SetText("\"" + std::string(86, 'A') + "\"");
    sync.show();
    const QString line = sync.MonitorMemo->toPlainText();
    EXPECT_EQ(line.size(), 255);
    EXPECT_EQ(line.count(QStringLiteral(" 41")), 85);
    // Replacing the long text also shows that the preview is rebuilt, and that lower-case hex
    // input comes out in capitals.
    sync.SynchronEdit->setText(QStringLiteral("13 $0a"));
    EXPECT_EQ(sync.MonitorMemo->toPlainText(), QStringLiteral(" 0D 0A"));
    sync.hide();
}

// The two fixed dialogs show every text whole in the program's dialog font, in every language.
TEST(SyncFrameDialogs, TextsShowWholeInEveryLanguage) {
    for (int language : {0, 1, 2}) {
        test::ScopedLanguage scope(language);
        TSync_Dlg sync;
        // Comparing with an empty list, rather than testing for emptiness, makes a failure print
        // the clipped texts themselves.
        EXPECT_EQ(test::ClippedTexts(sync), std::vector<std::string>{}) << language;
        TFrame_Dlg frame;
        EXPECT_EQ(test::ClippedTexts(frame), std::vector<std::string>{}) << language;
    }
}

}  // namespace
}  // namespace nemrix
