/*
 * Keeps a queue of text whose content survives between runs. Calculate tests the clear input
 * first, then writes, then reads, so text appended in a step can leave in that same step. SimStart
 * doubles as the clear action.
 */
#include "components/digital/BT_String_Buffer.h"

#include "components/digital/DigitalCommon.h"
#include "core/run/RetainedStates.h"

namespace nemrix {

namespace {
const TTextMember kBTStrBufferMember = {
    "$BUF", {"$Buffer", "$Buffer", "$Buffer"}, "BUFFER", {"$", "|W", "|R", "/CLR", "N"}, {"$Buf", "$Data"}};
}  // namespace

TBTStrBuffer::TBTStrBuffer() : TTextBT(kBTStrBufferMember) {}

void TBTStrBuffer::Calculate() {
    const bool w = GetInputBool(1);
    const bool r = GetInputBool(2);
    const auto n = static_cast<std::size_t>(GetInputWord(4));
    // The clear also sets both stored levels low, so a pin that falls while "/CLR" is low causes
    // no write or read afterwards.
    if (!GetInputBool(3)) {
        SimStart();
        return;
    }
    // Falling compares with the level stored in the previous step, so it must run before Take.
    if (Write.Falling(w)) Buffer += GetInputText(0);
    Write.Take(w);
    if (Read.Falling(r)) {
        // With "abcde" and N = 2, Data becomes "ab" and "cde" stays; a shorter buffer is emptied
        // whole.
        Data = Buffer.substr(0, n);
        Buffer.erase(0, Data.size());
        SetOutputText(1, Data);
    }
    Read.Take(r);
    SetOutputText(0, Buffer);
}

void TBTStrBuffer::SimStart() {
    Buffer.clear();
    Data.clear();
    Write.Take(false);
    Read.Take(false);
    SetOutputText(0, Buffer);
    SetOutputText(1, Data);
}

void TBTStrBuffer::SaveState(TIniFile& ini, const std::string& boardName) {
    const std::string section = StateSection(*this, boardName);
    WriteStateText(ini, section, "Buffer", Buffer);
    WriteStateText(ini, section, "Data", Data);
}

bool TBTStrBuffer::LoadState(TIniFile& ini, const std::string& boardName, bool) {
    const std::string section = StateSection(*this, boardName);
    Buffer = ReadStateText(ini, section, "Buffer");
    Data = ReadStateText(ini, section, "Data");
    SetOutputText(0, Buffer);
    SetOutputText(1, Data);
    return true;
}

}  // namespace nemrix
