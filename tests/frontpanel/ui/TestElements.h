#pragma once
// Element classes for the front-panel tests: an operable element with ten hotkeys and a settings
// key "Value", one with five hotkeys, and a filled decoration under the name of the label
// decoration. Registered only by the tests.
#include <QBuffer>
#include <QByteArray>
#include <QPainter>
#include <memory>
#include <string>

#include "core/ClassRegistry.h"
#include "core/IniFile.h"
#include "core/ObjectStream.h"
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

// A filled rectangle in one colour, no frame, under the label decoration's class name.
class TBeschriftung : public TFP_Element {
    NEMRIX_CLASS(TBeschriftung, TFP_Element)
public:
    TBeschriftung() { resize(50, 20); }
    int32_t Fill = 0x0000FF;  // red
    void Paint(QPainter& canvas) override {
        TFP_Element::Paint(canvas);
        if (!GetBisteTransparent() || IsParked()) canvas.fillRect(rect(), QColor(0xFF, 0, 0));
    }
    bool IsPublished() const override { return false; }
};

inline void RegisterTestElements() {
    RegisterFrontPanelBase();
    RegisterClass<TTenKeys>();
    RegisterClass<TFiveKeys>();
    RegisterClass<TBeschriftung>();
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

inline void ReadRecord(TFP_Element& element, const QByteArray& bytes, int version) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TReader reader(&buffer);
    element.ReadFromStream(&buffer, reader, version);
}

}  // namespace nemrix::fptest
