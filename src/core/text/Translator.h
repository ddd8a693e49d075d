#pragma once
// The program's language and the shared German -> English/French text table. All texts are
// Windows-1252 byte strings.
#include <string>
#include <utility>
#include <vector>

namespace nemrix {

// 0 German, 1 English, 2 French; any other value makes Translate yield "???".
int LanguageIndex();
// Keeps the low byte of the index (257 becomes 1).
void SetLanguageIndex(int index);
// The text of the current language out of the three given (German, English, French, in that
// order). Any language index other than 1 or 2 gives the German text: German is the program's own
// language and what every file and setting falls back to.
const char* ByLanguage(const char* german, const char* english, const char* french);
std::string ByLanguage(const std::string& german, const std::string& english, const std::string& french);

// The same choice for the given language index in place of the current one (the language being
// set up, a stored one), for texts and values of any type.
template <class T>
T ByLanguage(int language, T german, T english, T french) {
    switch (language) {
        case 1: return english;
        case 2: return french;
        default: return german;
    }
}

// The same choice for values of other types: QStrings, lists of texts, numbers. A list built from
// braces names its type: ByLanguage<std::vector<std::string>>({...}, {...}, {...}).
template <class T>
T ByLanguage(T german, T english, T french) {
    return ByLanguage<T>(LanguageIndex(), std::move(german), std::move(english), std::move(french));
}

// Reads section "Sprache", key "Sprache" of "SPRACHE.INI" in the given folder; 0 when the file,
// the section or the key is missing or the value is no integer.
int ReadLanguageIndex(const std::string& programFolder);
// ReadLanguageIndex, then SetLanguageIndex with its result.
void LoadLanguageIndex(const std::string& programFolder);

// One table entry.
struct TTranslation {
    std::string german;
    std::string english;
    std::string french;
};

// Creates the table with its fixed entries (replacing an existing one).
void BuildTranslationTable();
// Appends an entry to the table (creating an empty table first when there is none).
void AddTranslation(const std::string& german, const std::string& english, const std::string& french);
// Frees every entry and the table.
void FreeTranslationTable();
bool TranslationTableExists();
// The entries in table order (empty when there is no table).
std::vector<TTranslation> TranslationEntries();

// The first entry whose German text equals the given one exactly, in the current language;
// "???" when none matches, the table is missing or the language index is not 0, 1 or 2.
std::string Translate(const std::string& german);

// Language-dependent texts of the main window's menus, toolbar and dialogs.
enum class UiTextKind {
    Caption,  // menu item caption
    Hint,     // hint of a tool button, speed button or menu item
    Tab,      // tab `item` of a tab bar
    Filter,   // file dialog filter
    Title,    // file dialog title
    Item,     // item `item` of a list or combo box
};

struct TMainWindowText {
    const char* object;   // object name in the main window
    UiTextKind kind;
    int item;
    const char* german;   // as the form holds it
    const char* english;  // nullptr: English keeps the form's text
    const char* french;
};

// The fixed English and French assignments, in the order they are made.
const std::vector<TMainWindowText>& MainWindowTexts();

struct TUiText {
    std::string object;
    UiTextKind kind;
    int item;
    std::string text;
};

// What the main window sets at start-up for the current language: the five texts composed from
// the table in every language, then (English and French only) the fixed assignments.
std::vector<TUiText> MainWindowLocalization();

}  // namespace nemrix
