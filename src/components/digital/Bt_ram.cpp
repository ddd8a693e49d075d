/*
 * Models a byte-wide RAM on top of TMemoryBT: each step either reads the addressed byte or, on a
 * falling "|R/W", stores the data inputs. Content, address and display come from the base;
 * ReadWrite adds the previous level needed to detect the edge.
 */
#include "components/digital/Bt_ram.h"

#include <algorithm>

#include "components/digital/DigitalCommon.h"
#include "core/run/RunServices.h"
#include "core/stream/ObjectStream.h"

namespace nemrix {

namespace {
constexpr int kDataInputs = 8;
constexpr int kExtraInputs = kDataInputs + 1;  // data inputs and "|R/W"
}  // namespace

// Pins are named here because a virtual call inside the base constructor would not reach this
// override.
TBTRAM::TBTRAM() : TMemoryBT("RAM", 18385, kExtraInputs, 8) { NameInputPins(); }

void TBTRAM::Calculate() {
    const bool rw = GetInputBool(InputCount - 1);
    int value = LastValue;
    if (rw) {
        value = Content[static_cast<std::size_t>(ReadAddress())];
    } else if (ReadWrite.Falling(rw)) {
        // Data pins follow the address pins: with 8 address bits they are inputs 8 to 15.
        Content[static_cast<std::size_t>(ReadAddress())] = static_cast<uint8_t>(ReadBits(*this, AddressBits(), kDataInputs));
    }
    Show(value);
    ReadWrite.Take(rw);
}

void TBTRAM::SimStart() {
    TMemoryBT::SimStart();
    // A high level left from the last run would make a low first step count as a falling edge and
    // write.
    ReadWrite.Take(false);
}

void TBTRAM::NameInputPins() {
    TMemoryBT::NameInputPins();
    const int bits = AddressBits();
    NameNumberedPins(Inputs, bits, kDataInputs, "Di", false);
    if (!Inputs.empty() && bits >= 0) Inputs.back()->PinLabel = "|R/W";
}

void TBTRAM::WriteToStream(QIODevice* stream, TWriter& writer) {
    TMemoryBT::WriteToStream(stream, writer);
    writer.WriteBoolean(AutoLoad);
    writer.WritePath(FileName);
    WriteContent(writer);
}

void TBTRAM::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TMemoryBT::ReadFromStream(stream, reader, version);
    CheckStoredSize();
    // Older records end after the base part, so the content is cleared and nothing more may be
    // read.
    if (version < 2) {
        std::fill(Content.begin(), Content.end(), uint8_t{0});
        return;
    }
    AutoLoad = reader.ReadBoolean();
    FileName = reader.ReadPath();
    ReadContent(reader);
}

}  // namespace nemrix
