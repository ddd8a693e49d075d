/*
 * Holds the fixed list of palette groups and derives from it the group table in the current
 * language and the menu with its next and previous navigation. A group is known everywhere by its
 * record number, which is also its menu tag, so the list, the menu order and the constants naming
 * a record have to stay in step. TLibraryMenu sorts the numbers into headings once; navigation
 * then works on those lists alone, passing over separators and wrapping around at the ends.
 */
#include "core/palette/LibraryGroups.h"

#include "core/files/Startup.h"
#include "core/text/Translator.h"

namespace nemrix {

namespace {

// Strings hold Windows-1252 bytes. A literal is split where the letter after a hex escape is
// itself a hex digit, as in "D\xE9" "codeur"; joined, the c would be read as part of the escape.
struct TGroupRecord {
    const char* german;
    const char* english;  // nullptr: the German caption in every language
    const char* french;
    const char* file;
    uint8_t heading;
};

// Record number = index.
const TGroupRecord kGroups[kLibraryGroupCount] = {
    /* 0 */ {"Bedienung digital", "Digital controls", "Commandes digitales", "bedien_d.bib", 0},
    /* 1 */ {"Bedienung analog", "Analogue controls", "Commandes analogiques", "bedien_a.bib", 0},
    /* 2 */ {"Gatter", "Gates", "Portes", "gatter.bib", 1},
    /* 3 */ {"Flipflops", "Flip-flops", "Flip-flops", "flipflop.bib", 1},
    /* 4 */ {"Z\xE4hler", "Counter", "Compteurs", "zaehler.bib", 1},
    /* 5 */ {"Register", "Register", "Registres", "register.bib", 1},
    /* 6 */ {"Schieberegister", "Shift register", "Reg. \xE0 d\xE9" "calage", "schieber.bib", 1},
    /* 7 */ {"Multiplexer", "Multiplexer", "Multiplexeurs", "mux.bib", 1},
    /* 8 */ {"Arithmetik", "Arithmetic", "Arithm\xE9tique", "arithm.bib", 1},
    /* 9 */ {"Ram && Rom", "RAM && ROM", "RAM && ROM", "ramrom.bib", 1},
    /* 10 */ {"Zeitgeber", "Timer", "Timers", "timer.bib", 1},
    /* 11 */ {"Diverses", "Miscellaneous", "Divers", "diverses.bib", 3},
    /* 12 */ {"Allgemein, PC", "Miscellaneous", "PC g\xE9n\xE9ral", "hardware.bib", 4},
    /* 13 */ {"Berechnung", "Calculation", "Calcul", "Math.bib", 2},
    /* 14 */ {"AD/DA-Wandler", "AD/DA", "AN/NA", "wandler.bib", 1},
    /* 15 */ {"Sonstige", "Miscellaneous", "Divers", "analog.bib", 2},
    /* 16 */ {"Anzeigen", "Displays", "Afficheurs", "anzeigen.bib", 0},
    /* 17 */ {"Digitales", "Logic", "Logique", "digital.bib", 1},
    /* 18 */ {"Kolter", nullptr, nullptr, "kolter.bib", 4},
    /* 19 */ {"ELV", nullptr, nullptr, "elv.bib", 4},
    /* 20 */ {"ModulBus", nullptr, nullptr, "modulbus.bib", 4},
    /* 21 */ {"RS-232", "RS-232", "RS-232", "com.bib", 4},
    /* 22 */ {"Uhren", "Clocks", "Horloges", "uhren.bib", 0},
    /* 23 */ {"Dekoder", "Decoder", "D\xE9" "codeur", "dekoder.bib", 1},
    /* 24 */ {"Multimeter", "Multimeter", "Multim\xE8tres", "dmm.bib", 4},
    /* 25 */ {"Relaiskarten", "Relay cards", "Cartes Relais", "relais.bib", 4},
    /* 26 */ {"Portzugriffe", "Port access", "Port d\xB4" "acc\xE8s", "ports.bib", 4},
    /* 27 */ {"Digitales", "Logic", "Logique", "digital.bib", 1},
    /* 28 */ {"BMC", "BMC", "BMC", "bmc.bib", 4},
    /* 29 */ {"Meilhaus", nullptr, nullptr, "meilhaus.bib", 4},
    /* 30 */ {"Phidgets", nullptr, nullptr, "phidgets.bib", 4},
    /* 31 */ {"LabJack", nullptr, nullptr, "labjack.bib", 4},
    /* 32 */ {"Hygrosens", nullptr, nullptr, "Hygrosens.bib", 4},
    /* 33 */ {"fischertechnik", nullptr, nullptr, "fischertechnik.bib", 4},
    /* 34 */ {"Regler", "Controllers", "Controlleurs", "Regler.bib", 2},
    /* 35 */ {"Strings", "Strings", "Cha\xEEne", "Strings.bib", 3},
    /* 36 */ {"Schreiber", "Plots", "Plots", "Schreiber.bib", 0},
    /* 37 */ {"Dateizugriff", "File access", "Fichers", "Files.bib", 3},
    /* 38 */ {"DDE", "DDE", "DDE", "DDE.bib", 3},
    /* 39 */ {"Hotkeys", nullptr, nullptr, "Hotkeys.bib", 3},  // caption from the text lookup
    /* 40 */ {"Conrad", nullptr, nullptr, "Conrad.bib", 4},
    /* 41 */ {"Velleman", nullptr, nullptr, "Velleman.bib", 4},
    /* 42 */ {"OPC", "OPC", "OPC", "OPC.bib", 4},
    /* 43 */ {"MIDI", "MIDI", "MIDI", "MIDI.bib", 4},
    /* 44 */ {"Vergleicher", "Comparators", "Comparateurs", "Vergleicher.bib", 2},
    /* 45 */ {"Verst\xE4rker", "Amplifiers", "Amplificateurs", "Verstaerker.bib", 2},
    /* 46 */ {"Multiplexer", "Multiplexer", "Multiplexeurs", "AMUX.bib", 2},
    /* 47 */ {"Quellen", "Sources", "Sources", "Quellen.bib", 2},
    /* 48 */ {"Plus,Masse,Test", "Vcc,Ground,Test", "Vcc,Ground,Test", "Masse.bib", 3},
    /* 49 */ {"Andere Hersteller", "Other manufacturers", "Autres fabricants", "HW_Andere.bib", 4},
    /* 50 */ {"Data Translation", nullptr, nullptr, "DataTranslation.bib", 4},
    /* 51 */ {"Modbus/TCP", "Modbus/TCP", "Modbus/TCP", "ModbusTCP.bib", 4},
    /* 52 */ {"Modbus/RTU", "Modbus/RTU", "Modbus/RTU", "ModbusRTU.bib", 4},
    /* 53 */ {"Volqur", "Volqur", "Volqur", "Volqur.bib", 4},
    /* 54 */ {"Code Mercenaries", nullptr, nullptr, "CodeMercs.bib", 4},
    /* 55 */ {"Toradex", nullptr, nullptr, "Toradex.bib", 4},
    /* 56 */ {"H-TRONIC", nullptr, nullptr, "Htronic.bib", 4},
    /* 57 */ {"Quancom", nullptr, nullptr, "Quancom.bib", 4},
    /* 58 */ {"Deditec", nullptr, nullptr, "Deditec.bib", 4},
    /* 59 */ {"Teracom", nullptr, nullptr, "Teracom.bib", 4},
};

// Must stay the index of the Hotkeys record in kGroups, whose caption is replaced after the table
// is filled.
constexpr int kHotkeysRecord = 39;

// Only the order within one heading matters, since AddItem sorts the numbers into their headings.
// Heading 0 cannot get a separator, because -0 is record 0. Records 17 and 27 are not listed, so
// the menu does not hold them.
const std::vector<int> kMenuOrder = {
    16, 1, 0, 36, 22,                                       // Frontplattenelemente
    14, 8, 23, 3, 2, 7, 9, 5, 6, 10, 4,                     // Logikbauteile
    48, 37, 38, 39, 35, -3, 11,                             // Diverses
    13, 46, 47, 34, 44, 45, -2, 15,                         // Analoges
    12, 43, 52, 51, 24, 42, 26, 25, 21, -4,                 // Hardware: general
    53, 28, 54, 40, 50, 58, 19, 33, 56, 32, 18, 31, 29, 20, // Hardware: manufacturers
    30, 57, 59, 55, 41, -4,
    49,
};

}  // namespace

// The captions are a snapshot of the language at the time of the call; a language change needs a
// new table.
TLibraryGroupTable BuildLibraryGroupTable() {
    TLibraryGroupTable table;
    for (int i = 0; i < kLibraryGroupCount; ++i) {
        const TGroupRecord& r = kGroups[i];
        // A group without an English or French caption keeps the German one.
        const char* caption = ByLanguage(r.german, r.english, r.french);
        table[i].Caption = caption != nullptr ? caption : r.german;
        table[i].FileName = r.file;
        table[i].Heading = r.heading;
    }
    table[kHotkeysRecord].Caption = Translate("Hotkeys");
    return table;
}

const std::array<const char*, kLibraryHeadingCount>& LibraryHeadingCaptions() {
    static const std::array<const char*, kLibraryHeadingCount> captions = {
        "Frontplattenelemente", "Logikbauteile", "Analoges", "Diverses", "Hardware"};
    return captions;
}

const std::array<const char*, kLibraryHeadingCount>& LibraryHeadingGlyphs() {
    static const std::array<const char*, kLibraryHeadingCount> glyphs = {"LED", "GATTER", "ANALOG", "DIVERSES",
                                                                         "HARDWARE"};
    return glyphs;
}

const std::vector<int>& LibraryMenuOrder() { return kMenuOrder; }

TLibraryMenu::TLibraryMenu(const TLibraryGroupTable& table) {
    for (int index : kMenuOrder) AddItem(table, index);
}

// Numbers out of range are ignored: 60 and above, and -5 and below. Index 39 lands under heading
// 3, the Heading of its record; -3 puts a separator there.
void TLibraryMenu::AddItem(const TLibraryGroupTable& table, int index) {
    if (index >= 0) {
        if (index >= kLibraryGroupCount) return;
        const int heading = table[index].Heading;
        if (heading < kLibraryHeadingCount) headings_[heading].push_back(index);
    } else if (-index < kLibraryHeadingCount) {
        headings_[-index].push_back(kSeparatorTag);
    }
}

// Searches heading by heading; kSeparatorTag finds the first separator, as separators share one
// tag.
std::pair<int, int> TLibraryMenu::FindPosition(int tag) const {
    for (int h = 0; h < kLibraryHeadingCount; ++h) {
        for (int i = 0; i < int(headings_[h].size()); ++i) {
            if (headings_[h][i] == tag) return {h, i};
        }
    }
    return {-1, -1};
}

// A heading may hold nothing but separators, so its size does not tell whether it has a group to
// show.
int TLibraryMenu::CountRealItems(int heading) const {
    int n = 0;
    for (int tag : headings_[heading]) n += tag != kSeparatorTag;
    return n;
}

int TLibraryMenu::FirstItem(int heading) const {
    for (int tag : headings_[heading]) {
        if (tag != kSeparatorTag) return tag;
    }
    return -1;
}

int TLibraryMenu::LastItem(int heading) const {
    for (auto it = headings_[heading].rbegin(); it != headings_[heading].rend(); ++it) {
        if (*it != kSeparatorTag) return *it;
    }
    return -1;
}

// Looks within the heading first, then through the following ones. With the built menu, 35 is
// followed by a separator and gives 11; 11 ends heading 3 and gives 12, the first of heading 4; 49
// ends heading 4 and wraps to 16.
int TLibraryMenu::NextGroup(int tag) const {
    auto [heading, item] = FindPosition(tag);
    // FindPosition gave item -1 as well, so an unknown tag moves on to item 0 of heading 0.
    if (heading < 0) heading = 0;
    const THeading& items = headings_[heading];
    if (item + 1 < int(items.size())) {
        int next = item + 1;
        if (items[next] == kSeparatorTag) ++next;
        if (next < int(items.size()) && items[next] != kSeparatorTag) return items[next];
    }
    // The last step comes back to the starting heading, so a menu with one filled heading wraps to
    // its own first group. If no heading has a group, the tag is returned unchanged.
    for (int step = 1; step <= kLibraryHeadingCount; ++step) {
        const int h = (heading + step) % kLibraryHeadingCount;
        if (CountRealItems(h) > 0) return FirstItem(h);
    }
    return tag;
}

// Mirror of NextGroup: 11 steps over the separator to 35, and 16, the first item of heading 0,
// goes back to 49, the last of heading 4. An unknown tag has item -1 and takes the same way to 49.
int TLibraryMenu::PreviousGroup(int tag) const {
    auto [heading, item] = FindPosition(tag);
    if (heading < 0) heading = 0;
    const THeading& items = headings_[heading];
    if (item > 0) {
        int previous = item - 1;
        if (items[previous] == kSeparatorTag) --previous;
        if (previous >= 0 && items[previous] != kSeparatorTag) return items[previous];
    }
    for (int step = 1; step <= kLibraryHeadingCount; ++step) {
        // The added count keeps the left operand of % from going negative: heading 0, step 1 gives
        // (0 - 1 + 5) % 5 = 4.
        const int h = (heading - step + kLibraryHeadingCount) % kLibraryHeadingCount;
        if (CountRealItems(h) > 0) return LastItem(h);
    }
    return tag;
}

// Adds a slash only if one is lacking, so "/a" and "/a/" give the same result; an empty program
// folder gives the bare relative name.
std::string LibraryFolder(const std::string& programFolder) {
    std::string folder = programFolder;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + kLibraryFolderName;
}

}  // namespace nemrix
