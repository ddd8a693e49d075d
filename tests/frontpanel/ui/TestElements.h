#pragma once
// Element classes for the front-panel tests: an operable element with ten hotkeys and a settings
// key "Value" and one with five hotkeys, registered only by the tests, with the program's
// decorations.
#include <QBuffer>
#include <QByteArray>
#include <QPainter>
#include <memory>
#include <string>

#include "core/model/ClassRegistry.h"
#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "frontpanel/elements/ui/FP_Label.h"
#include "frontpanel/elements/ui/RegisterElementClasses.h"
#include "frontpanel/ui/FP_Designer.h"
#include "frontpanel/ui/FP_Element.h"

namespace nemrix::fptest {

template <int N>
class THotkeyElement : public TFP_Element {
public:
    THotkeyElement() {
        resize(40, 30);
        HotkeyActions = {" ---", "= MIN", "= MAX"};
        for (int i = 0; i < N; ++i) {
            Hotkeys.push_back(std::make_unique<THotkey>());
            Hotkeys.back()->OnKeyDown = [this](THotkey* sender) { Fired += sender->Action; };
        }
    }
    int Fired = 0;
    double Value = 0;
    int ResetCount = 0;

    void ResetToDefault() override { ++ResetCount; }
    void SaveSettings(TIniFile& ini, const std::string& prefix) override {
        ini.WriteFloat(prefix + "." + ElementName, "Value", Value);
    }
    bool LoadSettings(TIniFile& ini, const std::string& prefix, bool checkOnly) override {
        const std::string section = prefix + "." + ElementName;
        if (checkOnly) return ini.ValueExists(section, "Value");
        Value = ini.ReadFloat(section, "Value", Value);
        return true;
    }
};

class TTenKeys : public THotkeyElement<10> {
    NEMRIX_CLASS(TTenKeys, TFP_Element)
};

class TFiveKeys : public THotkeyElement<5> {
    NEMRIX_CLASS(TFiveKeys, TFP_Element)
};

// A label without text that fills its place in one colour.
inline TBeschriftung* MakeFilled(TBeschriftung* label, int32_t colour) {
    label->SetText("");
    label->BackgroundFollowsPanel = false;
    label->SetHintergrundFarbe(colour);
    return label;
}

inline void RegisterTestElements() {
    RegisterFrontPanelBase();
    RegisterClass<TTenKeys>();
    RegisterClass<TFiveKeys>();
    RegisterDecorations();
}

// The bytes an element's record takes.
inline QByteArray RecordBytes(TFP_Element& element) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        TWriter writer(&buffer);
        element.WriteToStream(&buffer, writer);
    }
    return buffer.data();
}

// Reads the record; true when it took every byte.
inline bool ReadRecord(TFP_Element& element, const QByteArray& bytes, int version) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TReader reader(&buffer);
    element.ReadFromStream(&buffer, reader, version);
    return reader.BytesLeft() == 0;
}

}  // namespace nemrix::fptest
