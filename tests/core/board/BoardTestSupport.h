#pragma once
// Shared pieces of the board tests: two component classes registered only here, hooks that record
// what the board asks of the main window, and helpers for streams and boards.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/board/BT_Makro.h"
#include "core/board/BT_Textlabel.h"
#include "core/board/BoardHooks.h"
#include "core/board/Bt_pin.h"
#include "core/model/ClassRegistry.h"
#include "core/board/DesignBlock.h"
#include "core/model/GrundBT.h"
#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "core/board/Schaltung.h"
#include "core/board/Segment.h"
#include "uikit/KitRect.h"

namespace nemrix::test {

// A gate: two inputs, one output.
class TBoardTestGate : public TGrundBT {
    NEMRIX_CLASS(TBoardTestGate, TGrundBT)

public:
    TBoardTestGate() {
        TypeTag = "TG";
        SetInputCount(2);
        SetOutputCount(1);
    }
    std::string GetTypeName() const override { return "Testgatter"; }
};

// A lamp with one input, a dialog and a field of its own after the base record.
class TBoardTestLamp : public TGrundBT {
    NEMRIX_CLASS(TBoardTestLamp, TGrundBT)

public:
    TBoardTestLamp() {
        TypeTag = "TL";
        HasDialog = true;
        SetInputCount(1);
    }
    int Brightness = 3;
    std::string GetTypeName() const override { return "Testlampe"; }
    int EditProperties() override {
        TPropDialog& dialog = Default_Dlg();
        dialog.Caption = "Testlampe";
        dialog.Page().AddSpinRow("Helligkeit", Brightness, 0, 100, 64);
        return dialog.ShowModal();
    }
    void WriteToStream(QIODevice* stream, TWriter& writer) override {
        TGrundBT::WriteToStream(stream, writer);
        writer.WriteInteger(int32_t{Brightness});
    }
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override {
        TGrundBT::ReadFromStream(stream, reader, version);
        Brightness = reader.ReadInteger();
    }
};

inline void RegisterBoardTestClasses() {
    RegisterClass<TSegment>();
    RegisterClass<TText>();
    RegisterClass<TMakro>();
    RegisterClass<TBTPin>();
    RegisterClass<TBoardTestGate>();
    RegisterClass<TBoardTestLamp>();
}

// Records the calls the board makes and otherwise behaves like a board without a window.
class TRecordingHooks : public TBoardHooks {
public:
    std::vector<std::string> events;
    std::vector<TIOBauteil*> added;
    std::vector<TIOBauteil*> removed;
    int repaints = 0;
    std::vector<TBauteil*> repainted;
    std::vector<TRect> invalidated;
    bool answerYes = false;
    int modified = 0;
    int placing = 0;
    int macrosRead = 0;
    // Throws from ComponentAdded for the component with this label ("" = never).
    std::string failOnAdd;

    static std::string Name(const TIOBauteil& c) { return c.TypeTag + std::to_string(c.Number); }

    void ComponentAdded(TPlatine& board, TIOBauteil& c, QIODevice* s, TReader& r, uint8_t v) override {
        added.push_back(&c);
        events.push_back("added " + board.BoardName + ":" + Name(c));
        TBoardHooks::ComponentAdded(board, c, s, r, v);
        if (!failOnAdd.empty() && Name(c) == failOnAdd) throw EReadError("element failed");
    }
    void ComponentRemoved(TPlatine& board, TIOBauteil& c) override {
        removed.push_back(&c);
        events.push_back("removed " + board.BoardName + ":" + Name(c));
        TBoardHooks::ComponentRemoved(board, c);
    }
    void MacroRead(TMakro& m, QIODevice* s, TReader& r, TPlatine& board, uint8_t v) override {
        ++macrosRead;
        events.push_back("macro " + board.BoardName);
        TBoardHooks::MacroRead(m, s, r, board, v);
    }
    void RepaintObject(TPlatine&, TBauteil& object) override {
        ++repaints;
        repainted.push_back(&object);
    }
    void InvalidateArea(TPlatine&, const TRect& area) override { invalidated.push_back(area); }
    bool AskYesNo(const std::string& caption, const std::string& text) override {
        events.push_back("ask " + caption + "|" + text);
        return answerYes;
    }
    void SetModified() override { ++modified; }
    void PlacingStarted(TPlatine&) override { ++placing; }
};

// Dialogs confirmed or cancelled by a script instead of a user.
class TScriptPresenter : public TPropDialogPresenter {
public:
    std::function<int(TPropDialog&)> script;
    int Execute(TPropDialog& dialog) override { return script ? script(dialog) : 1; }
};

struct TPresenterScope {
    explicit TPresenterScope(TPropDialogPresenter& p) : previous(PropDialogPresenter()) { SetPropDialogPresenter(&p); }
    ~TPresenterScope() { SetPropDialogPresenter(previous); }
    TPropDialogPresenter* previous;
};

// ---- streams

// What one object writes into a project: its record as the board writer streams it.
template <class T>
QByteArray RecordOf(T& object) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TWriter writer(&buffer);
    object.WriteToStream(&buffer, writer);
    writer.FlushBuffer();
    return bytes;
}

inline QByteArray WriteBlockToMemory(TPlatine& board, bool selectedOnly = false) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TWriter writer(&buffer);
    board.WriteObjects(&buffer, writer, selectedOnly);
    writer.FlushBuffer();
    return bytes;
}

inline QByteArray WriteBlockToFile(TPlatine& board, const QString& path) {
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        TWriter writer(&file);
        board.WriteObjects(&file, writer, false);
        writer.FlushBuffer();
    }
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

inline void ReadBlockFromMemory(TPlatine& board, const QByteArray& bytes, uint8_t version = 45) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    TReader reader(&buffer);
    board.ReadObjects(&buffer, reader, version);
}

inline void ReadBlockFromFile(TPlatine& board, const QString& path, const QByteArray& bytes, uint8_t version) {
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    TReader reader(&file);
    board.ReadObjects(&file, reader, version);
}

// Hand-built stream items.
struct TBytes {
    QByteArray data;
    TBytes& Int(int v) {
        if (v >= -128 && v <= 127) {
            data.append(char(2)).append(char(v & 0xFF));
        } else if (v >= -32768 && v <= 32767) {
            data.append(char(3)).append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
        } else {
            data.append(char(4));
            for (int i = 0; i < 4; ++i) data.append(char((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
        }
        return *this;
    }
    TBytes& Bool(bool b) {
        data.append(char(b ? 9 : 8));
        return *this;
    }
    TBytes& Str(const std::string& s) {
        data.append(char(6)).append(char(s.size()));
        data.append(s.data(), static_cast<qsizetype>(s.size()));
        return *this;
    }
    TBytes& Raw(const QByteArray& raw) {
        data.append(raw);
        return *this;
    }
    TBytes& Hex(const char* hex) {
        data.append(QByteArray::fromHex(hex));
        return *this;
    }
};

// ---- boards

// Puts a component on the board as a read would: appended, pin stubs, numbered, names.
template <class T>
T* PlaceComponent(TPlatine& board, int x, int y) {
    auto object = NewObject<T>();
    object->X = x;
    object->Y = y;
    object->LayoutPins();
    T* raw = object.get();
    board.AppendObject(std::move(object));
    board.AddPinStubs(*raw);
    for (const TIOBauteil::TPinList* pins : {&raw->Inputs, &raw->Outputs}) {
        for (const auto& pin : *pins) pin->StubSelected = false;
    }
    board.RenumberClass(raw->ClassType());
    board.SetBoardName(board.BoardName);
    return raw;
}

// A macro on the board with the given macro pins on its inner board (created as the window does).
inline TMakro* PlaceMacro(TPlatine& board, const std::string& name, const std::vector<std::string>& pinNames,
                          int x = 1000, int y = 1000) {
    auto macro = NewObject<TMakro>();
    macro->MacroName = name;
    macro->X = x;
    macro->Y = y;
    auto page = std::make_unique<TDesignModel>();
    macro->MacroPage = page.get();
    macro->OwnedPage = std::move(page);
    auto inner = std::make_unique<TPlatine>(&board.Hooks());
    inner->ParentBoard = &board;
    inner->OwnerMacro = macro.get();
    inner->RootBoard = board.RootBoard;
    inner->ClipboardStream = board.ClipboardStream;
    TMakro* raw = macro.get();
    macro->SetInnerBoard(std::move(inner));
    int y0 = 200;
    for (const std::string& pinName : pinNames) {
        TBTPin* pin = PlaceComponent<TBTPin>(*raw->InnerBoard(), 200, y0);
        pin->PinName = pinName;
        y0 += 200;
    }
    raw->SetPinTotal(raw->InnerBoard()->CountMacroPins());
    for (int a = 1; a <= raw->PinTotal; ++a) raw->SetMacroPinLabel(a, raw->InnerBoard()->MacroPinName(a));
    board.AppendObject(std::move(macro));
    board.AddPinStubs(*raw);
    for (const TIOBauteil::TPinList* pins : {&raw->Inputs, &raw->Outputs}) {
        for (const auto& pin : *pins) pin->StubSelected = false;
    }
    board.RenumberClass(raw->ClassType());
    board.SetBoardName(board.BoardName);
    return raw;
}

// A macro without pins whose page is nested in the board's page (on a front panel, the components
// inside it get their elements there).
inline TMakro& PlaceMacroOnPage(TPlatine& board, const std::string& name) {
    auto macro = NewObject<TMakro>();
    macro->MacroName = name;
    TDesignLink* page = board.Page->AddNestedPage();
    macro->MacroPage = page;
    macro->HoldingPage = board.Page;
    auto inner = std::make_unique<TPlatine>(&board.Hooks());
    inner->ParentBoard = &board;
    inner->OwnerMacro = macro.get();
    inner->RootBoard = board.RootBoard;
    inner->Page = page;
    macro->SetInnerBoard(std::move(inner));
    macro->SetPinTotal(0);
    TMakro& m = *macro;
    board.AppendObject(std::move(macro));
    board.RenumberClass(TMakro::ClassInfo());
    return m;
}

template <class T>
std::vector<T*> ObjectsOf(const TPlatine& board) {
    std::vector<T*> list;
    for (const auto& o : board.Objects) {
        if (auto* t = dynamic_cast<T*>(o.get())) list.push_back(t);
    }
    return list;
}

// A new component as the palette brings it: its one-object block read onto the board at (x, y),
// where the board's hooks give it what a read gives (its front-panel element, for one); the last
// component of the class on the board.
template <class T>
T* PasteFromPalette(TPlatine& board, int x, int y) {
    TPlatine source;
    auto component = NewObject<T>();
    component->MoveBy(x - component->X, y - component->Y);
    source.AppendObject(std::move(component));
    ReadBlockFromMemory(board, WriteBlockToMemory(source));
    const std::vector<T*> all = ObjectsOf<T>(board);
    return all.empty() ? nullptr : all.back();
}

// The wire segments.
inline std::vector<TSegment*> Wires(const TPlatine& board) { return ObjectsOf<TSegment>(board); }

}  // namespace nemrix::test
