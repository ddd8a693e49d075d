#pragma once
// What the two hotkey components share: their hotkey (key and Shift, Ctrl and Alt; the action is
// kept but not used), the body text "Key", the dialog (the hotkey row without actions and the
// options block) and the record (the component record, then the hotkey record).
#include "core/model/GrundBT.h"
#include "frontpanel/Hotkeys.h"

namespace nemrix {

class THotkeyBT : public TGrundBT {
    NEMRIX_CLASS(THotkeyBT, TGrundBT)

public:
    THotkey Hotkey;

    void Paint(QPainter* canvas) override;
    int EditProperties() override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;

protected:
    THotkeyBT(const char* tag, int helpContext);
};

}  // namespace nemrix
