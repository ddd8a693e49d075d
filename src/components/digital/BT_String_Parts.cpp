/*
 * Splits a text at a delimiter and spreads the parts over a variable number of outputs. Calculate
 * takes the part count from the present outputs, lets SplitParts do the cutting and assigns the
 * parts in reverse pin order. EditProperties changes the delimiter and output count, but only the
 * delimiter is written here in addition to the base data.
 */
#include "components/digital/BT_String_Parts.h"

#include <algorithm>

#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"

namespace nemrix {

namespace {
const TTextMember kBTStrPartsMember = {"$Part", {"$Part", "$Part", "$Part"}, "PART", {"$"}, {"$4", "$3", "$2", "$1"}};

// Item 0 stands for kMinOutputs, hence the offset in EditProperties.
std::vector<std::string> OutputCountItems() {
    std::vector<std::string> items;
    for (int n = TBTStrParts::kMinOutputs; n <= TBTStrParts::kMaxOutputs; ++n) items.push_back(std::to_string(n));
    return items;
}
}  // namespace

// "a;b;c;d" with n = 3 gives "a", "b", "c;d", while "a;b" with n = 4 gives "a", "b" and two empty
// parts. A negative n counts as 0 and returns no parts.
std::vector<std::string> SplitParts(const std::string& text, char delimiter, int n) {
    std::vector<std::string> parts(static_cast<std::size_t>(std::max(n, 0)));
    std::string rest = text;
    for (auto& part : parts) {
        const std::size_t at = rest.find(delimiter);
        if (at == std::string::npos) {
            part = rest;
            rest.clear();
        } else {
            part = rest.substr(0, at);
            rest.erase(0, at + 1);
        }
    }
    // The loop removed the delimiter before the remainder, so it is put back here.
    if (!rest.empty() && !parts.empty()) parts.back() += delimiter + rest;
    return parts;
}

std::vector<std::string> DelimiterItems() {
    static const char kHex[] = "0123456789ABCDEF";
    std::vector<std::string> items;
    items.reserve(256);
    for (int c = 0; c < 256; ++c) {
        // The item's index equals its character code, as EditProperties relies on: 59 gives "$3B -
        // ;".
        std::string item = {'$', kHex[c >> 4], kHex[c & 15], ' ', '-', ' '};
        if (c != 0) item += static_cast<char>(c);
        items.push_back(item);
    }
    return items;
}

TBTStrParts::TBTStrParts() : TTextBT(kBTStrPartsMember) { HasDialog = true; }

void TBTStrParts::Calculate() {
    const int n = static_cast<int>(Outputs.size());
    const std::vector<std::string> parts = SplitParts(GetInputText(0), static_cast<char>(Delimiter & 0xFF), n);
    // Part 0 goes to the highest output: with n = 4 it lands on output 3, which NameOutputPins
    // labels "$1".
    for (int k = 0; k < n; ++k) SetOutputText(n - 1 - k, parts[static_cast<std::size_t>(k)]);
}

void TBTStrParts::NameOutputPins() {
    const std::size_t n = Outputs.size();
    for (std::size_t k = 0; k < n; ++k) Outputs[k]->PinLabel = "$" + std::to_string(n - k);
}

int TBTStrParts::EditProperties() {
    TPropDialog& dialog = ComponentDialog(*this);
    TPropScrollbox& page = dialog.Page();
    // The rows edit local copies, so a cancelled dialog changes neither the delimiter nor the
    // output count.
    int delimiter = Delimiter;
    page.AddComboRow(Translate("Trennzeichen"), delimiter, DelimiterItems(), 64);
    int outputs = OutputCount - kMinOutputs;
    // Without this row the local index keeps its value, and confirming sets the present count
    // again.
    if (StructureRowsAllowed()) page.AddComboRow(Translate("Ausg\xE4nge"), outputs, OutputCountItems(), 64);
    TOptionRows options(page, *this);
    const int result = dialog.ShowModal();
    if (result == 1) {
        if (outputs >= 0 && outputs <= kMaxOutputs - kMinOutputs) SetOutputCount(outputs + kMinOutputs);
        if (delimiter >= 0 && delimiter <= 255) Delimiter = delimiter;
        options.Apply();
    }
    return result;
}

void TBTStrParts::WriteToStream(QIODevice* stream, TWriter& writer) {
    TTextBT::WriteToStream(stream, writer);
    writer.WriteInteger(static_cast<int32_t>(Delimiter));
}

void TBTStrParts::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TTextBT::ReadFromStream(stream, reader, version);
    // Read after the base data, matching WriteToStream.
    Delimiter = reader.ReadInteger();
}

}  // namespace nemrix
