/*
 * Compares the number on the address pins with an inclusive range and drives the answer on one
 * output. The size has no field of its own: Type derives it from InputCount, and construction, the
 * dialog and loading all go through SetType, which keeps pin count, names and layout in step. The
 * range is held as 32-bit integers but shown and edited as hexadecimal words.
 */
#include "components/digital/BT_Adressdekoder.h"

#include "components/digital/BT_Bustreiber.h"
#include "components/digital/DigitalCommon.h"
#include "core/text/Hex_Fkt.h"
#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"

namespace nemrix {

namespace {
// Only the low 16 bits are shown, so 65541 appears like 5.
std::string Hex4(int32_t value) { return WordToHex4(static_cast<uint16_t>(value)); }

void WriteRaw32(TWriter& writer, int32_t value) {
    const auto u = static_cast<uint32_t>(value);
    // Shifting fixes the byte order whatever the host uses: 0x1234 is written as 34 12 00 00.
    const uint8_t bytes[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
                              static_cast<uint8_t>(u >> 24)};
    writer.Write(bytes, sizeof bytes);
}

int32_t ReadRaw32(TReader& reader) {
    uint8_t bytes[4];
    reader.Read(bytes, sizeof bytes);
    // Each byte is widened to unsigned before its shift, because moving a high top byte up by 24
    // would overflow a signed int.
    return static_cast<int32_t>(uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
                                uint32_t{bytes[3]} << 24);
}
}  // namespace

TBTAdressdekoder::TBTAdressdekoder() {
    ElementClassName.clear();
    TypeTag = "ADEC";
    HasDialog = true;
    HelpContext = kHelpContext;
    SetOutputCount(1);
    Outputs[0]->PinLabel = "CS";
    SetType(TBTBustreiber::kDefaultType);
}

int TBTAdressdekoder::Type() const { return TypeOfSize(InputCount); }

void TBTAdressdekoder::SetType(int type) {
    if (type < 0 || type > 3) type = TBTBustreiber::kDefaultType;
    SetInputCount(SizeOfType(type));
    NameInputPins();
    LayoutPins();
}

void TBTAdressdekoder::Calculate() {
    const int value = ReadBits(*this, 0, static_cast<int>(Inputs.size()));
    // Both ends belong to the range, so Low = High selects a single address; with Low above High
    // no address matches and the output stays low.
    SetOutputBool(0, Low <= value && value <= High);
}

void TBTAdressdekoder::NameInputPins() { NameNumberedPins(Inputs, 0, static_cast<int>(Inputs.size()), "A", false); }

void TBTAdressdekoder::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    DrawBodyText(canvas, "ADEC", 0);
}

std::string TBTAdressdekoder::GetTypeName() const {
    return ByLanguage("Adressdekoder", "Address decoder", "D\xE9" "codeur\rd\xB4" "adresses");
}

std::string TBTAdressdekoder::GetHintText() {
    return TGrundBT::GetHintText() + "\rh" + Hex4(Low) + " - h" + Hex4(High);
}

int TBTAdressdekoder::EditProperties() {
    TPropDialog& dialog = ComponentDialog(*this);
    TPropScrollbox& page = dialog.Page();
    int type = Type();
    const bool structure = StructureRowsAllowed();
    if (structure) page.AddComboRow(Translate("Eing\xE4nge"), type, SizeItems(), 64);
    std::string low = Hex4(Low);
    std::string high = Hex4(High);
    page.AddRangeRow(Translate("Adressbereich") + " [hex]", low, high);
    TOptionRows options(page, *this);
    const int result = dialog.ShowModal();
    if (result == 1) {
        // SetType would turn an index outside 0..3 into the default size; the test here keeps the
        // present size instead.
        if (structure && type >= 0 && type <= 3) SetType(type);
        Low = HexToWord(low);
        High = HexToWord(high);
        options.Apply();
    }
    return result;
}

void TBTAdressdekoder::WriteToStream(QIODevice* stream, TWriter& writer) {
    TGrundBT::WriteToStream(stream, writer);
    WriteRaw32(writer, Low);
    WriteRaw32(writer, High);
}

void TBTAdressdekoder::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TGrundBT::ReadFromStream(stream, reader, version);
    // Low comes before High, as WriteToStream puts them.
    const int32_t low = ReadRaw32(reader);
    const int32_t high = ReadRaw32(reader);
    Low = low;
    High = high;
    // A count of 2, 4, 8 or 16 is kept; any other ends as the default 8 inputs.
    SetType(TypeOfSize(InputCount));
}

}  // namespace nemrix
