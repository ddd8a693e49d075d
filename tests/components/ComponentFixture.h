#pragma once
// Wiring components without a board: a test source drives output pins whose values the test sets,
// and a component's input reads a source output through the pin's Source link, as after net
// building. A scripted presenter confirms or cancels the shared property dialog.
#include <QBuffer>
#include <QByteArray>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/model/Iobt.h"
#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"

namespace nemrix::test {

// A component with outputs only; the test sets their values.
class TPinSource : public TIOBauteil {
    NEMRIX_CLASS(TPinSource, TIOBauteil)

public:
    TPinSource() : TPinSource(1) {}
    explicit TPinSource(int outputs) { SetOutputCount(outputs); }

    void Set(int i, long double value) { Outputs[static_cast<std::size_t>(i)]->Value = value; }
    TBauteilPin* Pin(int i) { return Outputs[static_cast<std::size_t>(i)].get(); }
};

// Input `input` of the component reads the driver pin (nullptr: unconnected).
inline void Connect(TIOBauteil& component, int input, TBauteilPin* driver) {
    component.Inputs[static_cast<std::size_t>(input)]->Source = driver;
}

// A source with one output per value, wired to inputs 0.. of the component.
inline std::unique_ptr<TPinSource> Drive(TIOBauteil& component, std::initializer_list<long double> values) {
    auto source = std::make_unique<TPinSource>(static_cast<int>(values.size()));
    int i = 0;
    for (long double v : values) {
        source->Set(i, v);
        Connect(component, i, source->Pin(i));
        ++i;
    }
    return source;
}

inline long double Out(const TIOBauteil& component, int output = 0) {
    return component.Outputs[static_cast<std::size_t>(output)]->Value;
}

// Presenter of the shared property dialog for tests: Edit sees the filled dialog (rows included),
// then Result is returned (1 OK, 2 Cancel).
class TScriptedPresenter : public TPropDialogPresenter {
public:
    TScriptedPresenter() { SetPropDialogPresenter(this); }
    ~TScriptedPresenter() override { SetPropDialogPresenter(nullptr); }
    TScriptedPresenter(const TScriptedPresenter&) = delete;
    TScriptedPresenter& operator=(const TScriptedPresenter&) = delete;

    int Execute(TPropDialog& dialog) override {
        ++Calls;
        Caption = dialog.Caption;
        HelpContext = dialog.HelpContext;
        RowCaptions.clear();
        for (const TProp* row : dialog.Page().Rows()) RowCaptions.push_back(row->Caption());
        if (Edit) Edit(dialog);
        return Result;
    }

    // The first row with the caption, or nullptr.
    template <class T>
    static T* Row(TPropDialog& dialog, const std::string& caption) {
        for (TProp* row : dialog.Page().Rows()) {
            if (row->Caption() == caption) return dynamic_cast<T*>(row);
        }
        return nullptr;
    }

    std::function<void(TPropDialog& dialog)> Edit;
    int Result = 1;
    int Calls = 0;
    QString Caption;
    int HelpContext = 0;
    std::vector<std::string> RowCaptions;
};

// The record a component writes into an object stream.
inline QByteArray RecordOf(TBauteil& object, bool baseOnly = false) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        TWriter writer(&buffer);
        if (baseOnly) {
            static_cast<TIOBauteil&>(object).TIOBauteil::WriteToStream(&buffer, writer);
        } else {
            object.WriteToStream(&buffer, writer);
        }
    }
    return buffer.data();
}

// Reads a record into the object (file version 40 unless given).
inline void ReadRecord(TBauteil& object, const QByteArray& bytes, uint8_t version = 40) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    TReader reader(&buffer);
    object.ReadFromStream(&buffer, reader, version);
}

inline QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values) out.append(static_cast<char>(v));
    return out;
}

}  // namespace nemrix::test
