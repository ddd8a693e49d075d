#pragma once
// The ROM: the byte at the address of its 8..16 address inputs on "D7".."D0".
#include "components/digital/MemoryCommon.h"

namespace nemrix {

class TBTROM : public TMemoryBT {
    NEMRIX_CLASS(TBTROM, TMemoryBT)

public:
    TBTROM();
    void Calculate() override;
    // Size raw bytes of content; from file version 2 Boolean auto-load and String file name.
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;
};

}  // namespace nemrix
