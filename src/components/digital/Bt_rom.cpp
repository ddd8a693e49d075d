/*
 * Shows the addressed byte in every step and stores its content with the project; there is no
 * clock or write path.
 */
#include "components/digital/Bt_rom.h"

#include "core/stream/ObjectStream.h"

namespace nemrix {

TBTROM::TBTROM() : TMemoryBT("ROM", 18390, 0, 10) {}

void TBTROM::Calculate() { Show(Content[static_cast<std::size_t>(ReadAddress())]); }

void TBTROM::WriteToStream(QIODevice* stream, TWriter& writer) {
    TMemoryBT::WriteToStream(stream, writer);
    // Content comes before the auto-load fields, the reverse of the RAM, so a version 1 record is
    // simply one that ends after the content.
    WriteContent(writer);
    writer.WriteBoolean(AutoLoad);
    writer.WritePath(FileName);
}

void TBTROM::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TMemoryBT::ReadFromStream(stream, reader, version);
    CheckStoredSize();
    ReadContent(reader);
    if (version >= 2) {
        AutoLoad = reader.ReadBoolean();
        FileName = reader.ReadPath();
    }
}

}  // namespace nemrix
