/*
 * Lends the single installed form, which it does not own, to a caller for one modal run; only a
 * modal result of 1 overwrites the caller's texts.
 */
#include "hardware/protocols/ByteSequences.h"

#include "core/stream/Codepage.h"

namespace nemrix {

namespace {
TByteSequenceForm* g_form = nullptr;
}  // namespace

TByteSequenceForm* ByteSequenceForm() { return g_form; }
void SetByteSequenceForm(TByteSequenceForm* form) { g_form = form; }

bool EditByteSequences(const std::string& caption, std::vector<std::string>& texts) {
    if (g_form == nullptr) return false;
    g_form->SetFormCaption(FromCp1252(caption));
    g_form->SetSequences(texts);
    if (g_form->ShowModal() != 1) return false;
    texts = g_form->Sequences();
    return true;
}

}  // namespace nemrix
