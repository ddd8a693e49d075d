#pragma once
// The byte-sequence dialog as the drivers see it: one form for the program's life (the widget
// layer installs it at start-up), holding 256 sequence texts in the byte-string notation. Its
// owner copies its texts in before showing it and takes them back after OK.
#include <string>
#include <vector>

#include "core/model/Props.h"

namespace nemrix {

class TByteSequenceForm : public TPropForm {
public:
    static constexpr int kSequences = 256;

    // Exactly 256 texts in and out; missing ones are empty, extra ones ignored.
    virtual void SetSequences(const std::vector<std::string>& texts) = 0;
    virtual std::vector<std::string> Sequences() const = 0;
};

// The installed form, or nullptr (no widget layer, as in engine tests).
TByteSequenceForm* ByteSequenceForm();
void SetByteSequenceForm(TByteSequenceForm* form);

// Shows the form with the texts; on OK the edited texts replace them. False (texts unchanged)
// on Cancel or without a form.
bool EditByteSequences(const std::string& caption, std::vector<std::string>& texts);

}  // namespace nemrix
