/*
 * Checks the German-keyed translation table, the choice of text by language, the reading of the
 * language index from a file, and the main window's texts. The language index and the table are
 * program-wide, so a lookup depends on whichever index was set last and on the table existing at
 * that moment. The fixture therefore builds the table before each test and puts both back
 * afterwards. Index 0 is German, 1 English and 2 French; other indices are handled differently by
 * table lookup and by direct choice.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <set>
#include <string>
#include <vector>

#include "core/text/Translator.h"

using namespace nemrix;

namespace {

// Builds the table and restores language and table afterwards (both are program-wide).
class TranslatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedIndex_ = LanguageIndex();
        // Must be read before the table is built below, or TearDown could not tell whether there
        // was one before the test.
        hadTable_ = TranslationTableExists();
        BuildTranslationTable();
    }
    void TearDown() override {
        SetLanguageIndex(savedIndex_);
        // A test may have freed the table or replaced it with its own entries, so it is built anew
        // when one existed before. Otherwise it is freed, to leave the program without a table as
        // it was.
        if (hadTable_) BuildTranslationTable();
        else FreeTranslationTable();
    }
    // The language stays set after the call, so a later plain Translate in the same test uses it
    // too.
    std::string In(int language, const std::string& german) {
        SetLanguageIndex(language);
        return Translate(german);
    }

private:
    int savedIndex_ = 0;
    bool hadTable_ = false;
};

// Returns the folder, not the file, because that is what ReadLanguageIndex takes. Opening with
// WriteOnly empties an existing file, so each call replaces the previous content, and the QFile
// destructor closes it before the caller reads. The check is EXPECT_TRUE because ASSERT_TRUE
// cannot be used in a function that returns a value.
std::string WriteLanguageFile(const QTemporaryDir& dir, const QByteArray& content) {
    QFile f(dir.filePath("SPRACHE.INI"));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    return dir.path().toStdString();
}

// Gives the first entry that matches object, kind and item, or nullptr if there is none. The
// pointer leads into the given vector and is valid only as long as that vector is alive and
// unchanged. Callers that read ->text directly need the entry to be there.
const TUiText* Find(const std::vector<TUiText>& texts, const std::string& object, UiTextKind kind, int item = 0) {
    for (const TUiText& t : texts) {
        if (t.object == object && t.kind == kind && t.item == item) return &t;
    }
    return nullptr;
}

}  // namespace

TEST_F(TranslatorTest, TableHoldsAllEntriesInOrderWithSixRepeatedKeys) {
    const std::vector<TTranslation> entries = TranslationEntries();
    ASSERT_EQ(entries.size(), 296u);
    std::set<std::string> keys;
    for (const TTranslation& t : entries) keys.insert(t.german);
    // 296 entries with 290 different keys leave the six repeats listed below. An entry added to or
    // removed from the table changes these counts and shifts the positions after it.
    EXPECT_EQ(keys.size(), 290u);
    EXPECT_EQ(entries.front().german, "Abfolgen");
    EXPECT_EQ(entries.back().german, "Ebene");
    // 1-based positions of the repeated keys.
    const std::pair<int, int> repeats[] = {{11, 142}, {21, 140}, {35, 40}, {119, 164}, {124, 241}, {257, 269}};
    for (auto [first, second] : repeats) {
        EXPECT_EQ(entries[first - 1].german, entries[second - 1].german) << first;
    }
    // Entries 35 and 40 share their German key but differ in French, so their order decides which
    // text a lookup returns. The indices here count from 0, hence 34 and 39.
    EXPECT_EQ(entries[34].french, "R\xE9-\xE9" "criture fichier");
    EXPECT_EQ(entries[39].french, "Fichier recouvrir");
    EXPECT_EQ(entries[240].english, "Button");
}

TEST_F(TranslatorTest, TranslateGivesTheFirstEntryInEachLanguage) {
    // Accented letters are single bytes written as hexadecimal escapes. An escape takes in every
    // hexadecimal digit that follows, so a literal is split where the next letter is one of a to
    // f: "\xE9" "cimaux" keeps the c out of the escape.
    struct Row { const char* german; const char* english; const char* french; };
    const Row rows[] = {
        {"Farbe", "Colour", "Couleur"},
        {"Fest", "Fixed", "Fixe"},
        {"Fliesskomma", "Float", "Flottante"},
        {"Hexadezimal", "Hexadecimal", "Hexad\xE9" "cimaux"},
        {"Bin\xE4r", "Binary", "Binairement"},
        {"Exponentiell", "Exponential", "Exponentiel"},
        {"Unformatiert", "Unformated", "Unformated"},
        {"Zur Laufzeit einstellbar", "Configurable at run-time", "Configurable en mode-RUN"},
        {"S\xE4mtliche Eigenschaften f\xFCr gew\xE4hlte Objekte \xFC" "bernehmen?",
         "Assign all properties to selected objects?", "Assignez toutes les propri\xE9t\xE9s aux objets choisis?"},
        {"Hinweistexte ein-/ausschaltbar", "Hints o&n/off", "Commentaires on/off"},
        {"Anzahl der Messwerte zur Bildung des Mittelwertes", "Number of samples for mean value",
         "Nombre d\xB4\xE9" "chantillons pour valeur moyenne"},
        {"Im Kompilat unsichtbar", "Invisble in compilation", "Invisible en compilation"},
        {"Knopf", "Knob", "Bouton"},
        {"Digital", "Digital", "Digitale"},
        {"Normal", "Normal", "Normal"},
        {"Datei \xFC" "berschreiben", "Overwrite file", "R\xE9-\xE9" "criture fichier"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(In(0, r.german), r.german);
        EXPECT_EQ(In(1, r.german), r.english) << r.german;
        EXPECT_EQ(In(2, r.german), r.french) << r.german;
    }
}

// The words the dialogs' rows, the type names and the port names take from the table.
TEST_F(TranslatorTest, WordsOfRowsAndNamesInEachLanguage) {
    struct Row { const char* german; const char* english; const char* french; };
    const Row rows[] = {
        {"Bereich", "Range", "Gamme"},
        {"Verz\xF6gerung", "Delay", "D\xE9lais"},
        {"Abtastrate", "Sample rate", "Taux d\xB4" "echantillonage"},
        {"Dateipr\xE4" "fix", "File prefix", "Fichier pr\xE9" "fixe"},
        {"Zeit aufzeichnen", "Record time", "Enregistre heure"},
        {"Datum aufzeichnen", "Record date", "Enregistre date"},
        {"Wiedergabeschleife", "Loop playback", "Lecture en boucle"},
        {"Aufzeichnung in Datei", "Record to file", "Enregistrement dans fichier"},
        {"Aktivieren", "Enable", "Activer"},
        {"Sprung", "Jump", "Report"},
        {"Ziel", "Destination", "Destination"},
        {"Seriennummer", "Serial number", "No. de s\xE9rie"},
        {"Relais", "Relay", "Relais"},
        {"Datei", "File", "Fichier"},
        {"Intervall", "Interval", "Intervalle"},
        {"Kan\xE4le", "Channels", "Canaux"},
        {"Ausgang", "Output", "Sortie"},
        {"Eingang", "Input", "Entr\xE9" "e"},
        {"Ger\xE4t", "Device", "Appareil"},
        {"Kein", "None", "Aucun"},
        {"Funktion", "Function", "Fonction"},
        {"Name", "Name", "Nom"},
        {"Wert", "Value", "Valeur"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(In(0, r.german), r.german);
        EXPECT_EQ(In(1, r.german), r.english) << r.german;
        EXPECT_EQ(In(2, r.german), r.french) << r.german;
    }
}

TEST_F(TranslatorTest, UnknownTextsAndLanguagesGiveQuestionMarks) {
    // The key must match exactly: case, a trailing blank and a menu "&" all count, in German as in
    // the other languages.
    for (int language : {0, 1, 2}) {
        EXPECT_EQ(In(language, "farbe"), "???");
        EXPECT_EQ(In(language, "Farbe "), "???");
        EXPECT_EQ(In(language, ""), "???");
        EXPECT_EQ(In(language, "&Farbe"), "???");
    }
    // The key exists, but index 3 has no column in the table.
    EXPECT_EQ(In(3, "Farbe"), "???");
    // Only the low byte is kept: 257 = 256 + 1 becomes 1, English. The rest of this test relies on
    // that index.
    SetLanguageIndex(257);
    EXPECT_EQ(LanguageIndex(), 1);
    EXPECT_EQ(Translate("Farbe"), "Colour");
    FreeTranslationTable();
    EXPECT_FALSE(TranslationTableExists());
    EXPECT_EQ(Translate("Farbe"), "???");
    AddTranslation("Farbe", "Color", "Teinte");  // a table of one entry
    EXPECT_EQ(Translate("Farbe"), "Color");
}

TEST_F(TranslatorTest, ByLanguageTakesTheThirdOfTheLanguageAndGermanOtherwise) {
    using Texts = std::vector<std::string>;
    const struct {
        int language;
        int chosen;  // 0 German, 1 English, 2 French
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {255, 0}, {-1, 0}};
    const char* const texts[] = {"Farbe", "Colour", "Couleur"};
    const std::string strings[] = {"gr\xFCn", "green", "vert"};
    const QString qstrings[] = {QStringLiteral("Drucken"), QStringLiteral("Print"), QStringLiteral("Imprimer")};
    const Texts lists[] = {{"rot", "blau"}, {"red", "blue"}, {"rouge", "bleu"}};
    for (const auto& c : cases) {
        // The given language, whatever the current one is.
        SetLanguageIndex(c.language == 1 ? 2 : 1);
        // The current index is 2 when the given language is 1, and 1 in the other cases, so the
        // two always differ. If the current language were used by mistake, the row for 3 would
        // give "Colour" instead of "Farbe".
        EXPECT_EQ(ByLanguage(c.language, texts[0], texts[1], texts[2]), texts[c.chosen]) << c.language;
        EXPECT_EQ(ByLanguage(c.language, 10, 11, 12), 10 + c.chosen) << c.language;
        if (c.language < 0) continue;  // the current language keeps only the index's low byte
        // The current language, for each kind of value.
        SetLanguageIndex(c.language);
        EXPECT_EQ(ByLanguage(texts[0], texts[1], texts[2]), texts[c.chosen]) << c.language;
        EXPECT_EQ(ByLanguage(strings[0], strings[1], strings[2]), strings[c.chosen]) << c.language;
        EXPECT_EQ(ByLanguage(qstrings[0], qstrings[1], qstrings[2]), qstrings[c.chosen]) << c.language;
        // The type is named because it cannot be deduced from braced lists.
        EXPECT_EQ(ByLanguage<Texts>({"rot", "blau"}, {"red", "blue"}, {"rouge", "bleu"}), lists[c.chosen])
            << c.language;
    }
}

TEST_F(TranslatorTest, LanguageFileGivesTheIndex) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Has to run before the first file is written into the folder.
    EXPECT_EQ(ReadLanguageIndex(dir.path().toStdString()), 0);  // no file
    struct Case { const char* content; int expected; };
    // Section and key are found in any case, with blanks around "=" and with either line ending,
    // but a key in another section does not count. A "$" marks hexadecimal, so "$10" is 16. Text
    // that is no number, or a number too large, gives 0.
    const Case cases[] = {
        {"[Sprache]\r\nSprache=2\r\n", 2},
        {"[sprache]\nSPRACHE = 1\n", 1},
        {"[Andere]\nSprache=2\n[Sprache]\nX=1\n", 0},
        {"[Sprache]\nSprache=zwei\n", 0},
        {"[Sprache]\nSprache=257\n", 257},
        {"[Sprache]\nSprache=$10\n", 16},
        {"[Sprache]\nSprache=99999999999\n", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        const std::string folder = WriteLanguageFile(dir, c.content);
        EXPECT_EQ(ReadLanguageIndex(folder), c.expected) << c.content;
        // A folder with a closing slash must lead to the same file.
        EXPECT_EQ(ReadLanguageIndex(folder + "/"), c.expected);
    }
    // Reading returns the number in full, 257, while loading stores it as the current index, which
    // keeps the low byte: 1.
    WriteLanguageFile(dir, "[Sprache]\nSprache=257\n");
    LoadLanguageIndex(dir.path().toStdString());
    EXPECT_EQ(LanguageIndex(), 1);
}

// Each list is built for the language current at the call, so the index is set before every
// MainWindowLocalization. The three lists stay alive side by side, which lets the last check
// compare the sizes of two of them.
TEST_F(TranslatorTest, MainWindowTextsFollowTheLanguage) {
    SetLanguageIndex(0);
    std::vector<TUiText> german = MainWindowLocalization();
    ASSERT_EQ(german.size(), 5u);  // only the composed texts
    EXPECT_EQ(Find(german, "tb_Config", UiTextKind::Hint)->text, "Konfiguration: Anwendung...");
    EXPECT_EQ(Find(german, "Hardware2", UiTextKind::Caption)->text, "&Hardware...");

    SetLanguageIndex(1);
    std::vector<TUiText> english = MainWindowLocalization();
    EXPECT_EQ(Find(english, "tb_ConfigHW", UiTextKind::Hint)->text, "Configuration: Hardware...");
    EXPECT_EQ(Find(english, "tb_Frontplatte", UiTextKind::Hint)->text, "Configuration: Front panel...");
    EXPECT_EQ(Find(english, "Datei1", UiTextKind::Caption)->text, "&File");
    EXPECT_EQ(Find(english, "Speichernals1", UiTextKind::Caption)->text, "Save &as...");
    EXPECT_EQ(Find(english, "Tauschen", UiTextKind::Caption)->text, "Flip");
    // The blank at the end belongs to the text, as do those around the tab title below.
    EXPECT_EQ(Find(english, "Del1", UiTextKind::Hint)->text, "Delete macro: ");
    EXPECT_EQ(Find(english, "SB_Start", UiTextKind::Hint)->text, "Start (F9)");
    EXPECT_EQ(Find(english, "TabSet", UiTextKind::Tab)->text, " Main circuit ");
    // Descriptions and file patterns alternate between the bars; the descriptions are in the
    // current language.
    EXPECT_EQ(Find(english, "OpenDialog1", UiTextKind::Filter)->text, "Project|*.prj|Macro|*.mak");
    EXPECT_EQ(Find(english, "SaveMakroDialog", UiTextKind::Title)->text, "Save macro");
    EXPECT_EQ(Find(english, "CloseBibo", UiTextKind::Hint)->text, "Hide/show library");
    // This caption has no English entry, though the French list below has one.
    EXPECT_EQ(Find(english, "InternetUpdate1", UiTextKind::Caption), nullptr);
    EXPECT_EQ(Find(english, "cbSpeed", UiTextKind::Item, 0), nullptr);

    SetLanguageIndex(2);
    std::vector<TUiText> french = MainWindowLocalization();
    EXPECT_EQ(Find(french, "Anwendung1", UiTextKind::Caption)->text, "&Application...");
    EXPECT_EQ(Find(french, "SB_Stop", UiTextKind::Hint)->text, "Fin (ESC)");
    EXPECT_EQ(Find(french, "SB_HILO", UiTextKind::Hint)->text, "Montrer \xE9tat du fil");
    EXPECT_EQ(Find(french, "SaveDialog1", UiTextKind::Title)->text, "Sauvegarder projet");
    EXPECT_EQ(Find(french, "InternetUpdate1", UiTextKind::Caption)->text, "&Mise \xE0 jour Internet...");
    // Item 1 is one entry of the list in cbSpeed; the item number tells apart texts that share
    // object and kind.
    EXPECT_EQ(Find(french, "cbSpeed", UiTextKind::Item, 1)->text, "Lente");
    // The French list is three entries longer, the InternetUpdate1 caption being one of them. A
    // text added for one of the two languages alone changes this difference.
    EXPECT_EQ(french.size(), english.size() + 3);
}
