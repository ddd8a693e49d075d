#pragma once
// Texts of the main window's form, shared by the window's source files.
#include <QString>
#include <string>

#include "core/stream/Codepage.h"
#include "core/text/Translator.h"

namespace nemrix::mainui {

inline QString Q(const std::string& text) { return FromCp1252(text); }

// The German text of a form object as the form holds it (the English and French ones replace it
// at start-up).
inline QString FormGerman(const char* object, UiTextKind kind, int item = 0) {
    for (const TMainWindowText& t : MainWindowTexts()) {
        if (t.kind == kind && t.item == item && std::string(t.object) == object) return Q(t.german);
    }
    return {};
}

}  // namespace nemrix::mainui
