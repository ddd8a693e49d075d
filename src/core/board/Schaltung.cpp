#include "core/board/Schaltung.h"

#include <QFileDevice>
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "core/board/BT_Makro.h"
#include "core/board/BT_Textlabel.h"
#include "core/board/Bt_pin.h"
#include "core/model/ClassRegistry.h"
#include "core/board/DesignBlock.h"
#include "core/model/Iobt.h"
#include "core/model/PinNeeds.h"
#include "core/model/ValueScope.h"
#include "core/board/JumpDdeLinks.h"
#include "core/board/RunPinValues.h"
#include "core/stream/ObjectStream.h"
#include "core/board/Segment.h"
#include "core/text/Translator.h"
#include "uikit/KitStartup.h"

namespace nemrix {

namespace {

template <class T>
T* As(TBauteil* object) {
    return dynamic_cast<T*>(object);
}

// Every input of the board and the boards inside it that reads one of the outputs becomes an
// open input, and no macro shows one of them as the driver of a pin any more.
void OpenInputsReadingOn(TPlatine& board, const std::unordered_set<const TBauteilPin*>& outputs) {
    const auto gone = [&outputs](const TBauteilPin* pin) { return pin != nullptr && outputs.count(pin) != 0; };
    for (const auto& object : board.Objects) {
        auto* component = dynamic_cast<TIOBauteil*>(object.get());
        if (component == nullptr) continue;
        for (const auto& pin : component->Inputs) {
            if (gone(pin->Source)) pin->Source = nullptr;
        }
        if (auto* macroPin = dynamic_cast<TBTPin*>(component)) {
            std::replace_if(macroPin->StubDrivers.begin(), macroPin->StubDrivers.end(), gone, nullptr);
        }
        if (auto* macro = dynamic_cast<TMakro*>(component)) {
            std::replace_if(macro->InputDrivers.begin(), macro->InputDrivers.end(), gone, nullptr);
            std::replace_if(macro->OutputDrivers.begin(), macro->OutputDrivers.end(), gone, nullptr);
            if (TPlatine* inner = macro->InnerBoard()) OpenInputsReadingOn(*inner, outputs);
        }
    }
}

// The outputs of the component, and of every component inside it when it is a macro.
void CollectOutputs(const TIOBauteil& component, std::unordered_set<const TBauteilPin*>& outputs) {
    for (const auto& pin : component.Outputs) outputs.insert(pin.get());
    if (const auto* macro = dynamic_cast<const TMakro*>(&component); macro != nullptr && macro->InnerBoard() != nullptr) {
        for (const auto& object : macro->InnerBoard()->Objects) {
            if (const auto* inner = dynamic_cast<const TIOBauteil*>(object.get())) CollectOutputs(*inner, outputs);
        }
    }
}

// The components are about to be freed (removed from the board, during a run as well): no input
// of the circuit may go on reading their outputs.
void OpenInputsReading(TPlatine& board, const std::vector<TIOBauteil*>& components) {
    std::unordered_set<const TBauteilPin*> outputs;
    for (const TIOBauteil* component : components) CollectOutputs(*component, outputs);
    if (outputs.empty()) return;
    OpenInputsReadingOn(board.RootBoard != nullptr ? *board.RootBoard : board, outputs);
}

bool IsWireSegment(const TBauteil* object) { return dynamic_cast<const TSegment*>(object) != nullptr; }

// Boards nest no deeper than the reader follows them: a paste, a palette entry or a file that
// would go deeper is refused, and a circuit built deeper in code is not written.
EReadError NestedTooDeeply() {
    return EReadError(ByLanguage("Makros sind zu tief verschachtelt (h\xF6" "chstens 200 Ebenen).",
                                 "Macros are nested too deeply (200 levels at most).",
                                 "Les macros sont imbriqu\xE9" "es trop profond\xE9" "ment (200 niveaux au plus)."));
}

std::string ReadingCaption() {
    return ByLanguage("\xD6" "ffnen... ", "Reading... ", "Lecture... ");
}

void WritePrintSettings(TWriter& writer, const TPrintSettings& p) {
    writer.WriteInteger(p.PrintOriginX);
    writer.WriteInteger(p.PrintOriginY);
    writer.WriteInteger(p.PreviewOffsetX);
    writer.WriteInteger(p.PreviewOffsetY);
    writer.WriteInteger(p.PrintSize);
    writer.WriteFloat(p.PrintScale);
    writer.WriteString(p.PrintHeadline);
    writer.WriteBoolean(p.PrintBlackWhite);
    writer.WriteBoolean(p.PrintPageCentre);
    writer.WriteBoolean(p.PrintBackground);
    writer.WriteInteger(p.PrinterIndex);
    writer.WriteInteger(p.PrinterOrientation);
    writer.WriteInteger(static_cast<int32_t>(p.PrintTextLines.size()));
    for (const std::string& line : p.PrintTextLines) writer.WriteString(line);
}

void ReadPrintSettings(TReader& reader, TPrintSettings& p) {
    p.PrintOriginX = reader.ReadInteger();
    p.PrintOriginY = reader.ReadInteger();
    p.PreviewOffsetX = reader.ReadInteger();
    p.PreviewOffsetY = reader.ReadInteger();
    p.PrintSize = reader.ReadInteger();
    p.PrintScale = reader.ReadFloat();
    p.PrintHeadline = reader.ReadString();
    p.PrintBlackWhite = reader.ReadBoolean();
    p.PrintPageCentre = reader.ReadBoolean();
    p.PrintBackground = reader.ReadBoolean();
    p.PrinterIndex = reader.ReadInteger();
    p.PrinterOrientation = reader.ReadInteger();
    const int32_t n = reader.ReadInteger();
    // Every string takes at least two bytes.
    if (n > 0 && !reader.HasBytesLeft(static_cast<int64_t>(n) * 2)) throw StreamReadError();
    p.PrintTextLines.clear();
    for (int32_t i = 0; i < n; ++i) p.PrintTextLines.push_back(reader.ReadString());
}

// Restores a flag when the scope ends (also on an exception).
class TFlagScope {
public:
    TFlagScope(bool& flag, bool value) : flag_(flag), previous_(flag) { flag_ = value; }
    ~TFlagScope() { flag_ = previous_; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    bool& flag_;
    bool previous_;
};

}  // namespace

// =============================================================================== life cycle

TPlatine::TPlatine(TBoardHooks* hooks)
    : hooks_(hooks != nullptr ? hooks : &DefaultBoardHooks()),
      pinsChange_([this](TIOBauteil* c) { ComponentPinsChanging(c); },
                  [this](TIOBauteil* c) { ComponentPinsChanged(c); }) {
    RootBoard = this;
}

TPlatine::~TPlatine() {
    Destroying = true;
    NetSegments.clear();
    TickObjects.clear();
    Components.clear();
    Macros.clear();
    NetDriverTable.clear();
    WorkSegments.clear();
    Jumps.reset();
    // Every object from the last to the first; the main window hears of every removed component.
    for (auto it = Objects.rbegin(); it != Objects.rend(); ++it) {
        if (auto* component = As<TIOBauteil>(it->get())) hooks_->ComponentRemoved(*this, *component);
    }
    while (!Objects.empty()) Objects.pop_back();
}

void TPlatine::SetHooks(TBoardHooks* hooks) { hooks_ = hooks != nullptr ? hooks : &DefaultBoardHooks(); }

// =============================================================================== object list

TBauteil* TPlatine::AppendObject(std::unique_ptr<TBauteil> object) {
    TBauteil* raw = object.get();
    auto* macro = As<TMakro>(raw);
    if (macro == nullptr || macro->InnerBoard() == nullptr) raw->Board = this;
    if (macro != nullptr) {
        macro->ReadHook = [this](TMakro& m, QIODevice* s, TReader& r, uint8_t v) { ReadMacroPanel(m, s, r, v); };
        macro->WriteHook = [this](TMakro& m, QIODevice* s, TWriter& w) { WriteMacroPanel(m, s, w); };
    }
    Objects.push_back(std::move(object));
    BindObject(*raw);
    return raw;
}

void TPlatine::BindObject(TBauteil& object) {
    if (auto* component = As<TIOBauteil>(&object)) {
        component->OnPinsChange = pinsChange_;
        if (auto* pin = As<TBTPin>(&object)) pin->OnPinNameChanged = [this](TBTPin* p) { MacroPinNameChanged(p); };
    } else if (auto* text = As<TText>(&object)) {
        // Where the label was drawn last is drawn again too: a shorter text leaves no piece of
        // the old frame.
        text->OnNeuZeichnen = [this](TText* t) {
            if (!Destroying && !t->PaintedArea().IsEmpty()) hooks_->InvalidateArea(*this, t->PaintedArea());
            RepaintObject(t);
        };
    }
}

int TPlatine::IndexOf(const TBauteil* object) const {
    for (std::size_t i = 0; i < Objects.size(); ++i) {
        if (Objects[i].get() == object) return static_cast<int>(i);
    }
    return -1;
}

void TPlatine::RemoveObject(TBauteil* object) { RemoveObjectsImpl({object}, true); }

void TPlatine::RemoveObjects(const std::vector<TBauteil*>& objects) { RemoveObjectsImpl(objects, true); }

void TPlatine::ForgetObjects(const std::vector<TBauteil*>& objects) {
    if (g_bringRunPinsUpToDate != nullptr && !Destroying) g_bringRunPinsUpToDate(RootBoard != nullptr ? *RootBoard : *this);
    const std::unordered_set<const TBauteil*> gone(objects.begin(), objects.end());
    auto purge = [&gone](auto& list) {
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&gone](const auto* p) { return gone.count(static_cast<const TBauteil*>(p)) != 0; }),
                   list.end());
    };
    purge(NetSegments);
    purge(TickObjects);
    purge(Components);
    purge(Macros);
    purge(WorkSegments);
    // The pins of the objects go with them.
    DropNetDriverTable();
    WorkStubs.erase(std::remove_if(WorkStubs.begin(), WorkStubs.end(),
                                   [&gone](const TPinStub& stub) { return gone.count(stub.Component) != 0; }),
                    WorkStubs.end());
    if (Jumps) purge(*Jumps);
}

void TPlatine::RemoveObjectsImpl(const std::vector<TBauteil*>& objects, bool renumber) {
    // The objects on this board, in the given order.
    std::unordered_set<const TBauteil*> onBoard;
    onBoard.reserve(Objects.size());
    for (const auto& o : Objects) onBoard.insert(o.get());
    std::vector<TBauteil*> victims;
    std::unordered_set<const TBauteil*> chosen;
    for (TBauteil* o : objects) {
        if (o != nullptr && onBoard.count(o) != 0 && chosen.insert(o).second) victims.push_back(o);
    }
    if (victims.empty()) return;

    std::vector<const TClassInfo*> classes;
    std::vector<TIOBauteil*> components;
    for (TBauteil* o : victims) {
        if (auto* component = As<TIOBauteil>(o)) {
            components.push_back(component);
            if (pinPlaces_ && pinPlaces_->Component == component) pinPlaces_.reset();
            hooks_->ComponentRemoved(*this, *component);
            if (std::find(classes.begin(), classes.end(), &o->ClassType()) == classes.end()) {
                classes.push_back(&o->ClassType());
            }
        }
    }
    // The area of each object, a component's followed by its stub ends'.
    std::vector<TRect> areas;
    areas.reserve(victims.size());
    for (TBauteil* o : victims) {
        TRect r;
        o->GetOuterRect(r);
        areas.push_back(r);
        if (auto* component = As<TIOBauteil>(o)) {
            ForEachPinStub(*component, [&](const TPinStub& stub) { areas.push_back(StubRect(*stub.Pin)); });
        }
    }
    ForgetObjects(victims);
    if (!Destroying) OpenInputsReading(*this, components);

    // Take the objects out of the list in one pass, then free them in the given order.
    std::unordered_map<const TBauteil*, std::unique_ptr<TBauteil>> taken;
    taken.reserve(victims.size());
    TObjectList kept;
    kept.reserve(Objects.size() - victims.size());
    for (auto& o : Objects) {
        if (chosen.count(o.get()) != 0) {
            const TBauteil* key = o.get();
            taken.emplace(key, std::move(o));
        } else {
            kept.push_back(std::move(o));
        }
    }
    Objects = std::move(kept);
    for (TBauteil* o : victims) taken.erase(o);

    for (const TRect& r : areas) hooks_->InvalidateArea(*this, r);
    if (renumber && !classes.empty() && !Destroying) {
        for (const TClassInfo* cls : classes) RenumberClass(*cls);
        SetBoardName(BoardName);
        CreateDdeServerItems();
    }
}

void TPlatine::RollBackTo(std::size_t firstNew) {
    std::vector<TBauteil*> victims;
    bool macroPins = false;
    for (std::size_t i = Objects.size(); i > firstNew; --i) {
        victims.push_back(Objects[i - 1].get());
        if (As<TBTPin>(Objects[i - 1].get()) != nullptr) macroPins = true;
    }
    // Macro pins leave the board as if the user deleted them: the macro's pin total follows.
    TFlagScope deletingPins(DeletingMacroPin, DeletingMacroPin || macroPins);
    RemoveObjectsImpl(victims, true);
}

int TPlatine::NestingDepth() const {
    int depth = 0;
    for (const TPlatine* b = ParentBoard; b != nullptr && depth <= kMaxMacroNesting; b = b->ParentBoard) ++depth;
    return depth;
}

// =============================================================================== circuit stream

bool TPlatine::IsFileStream(const QIODevice* stream) { return qobject_cast<const QFileDevice*>(stream) != nullptr; }

void TPlatine::WriteObjects(QIODevice* stream, TWriter& writer, bool selectedOnly) {
    if (NestingDepth() > kMaxMacroNesting) throw NestedTooDeeply();
    auto written = [selectedOnly](const TBauteil* o) { return !selectedOnly || o->Selected; };
    int32_t count = 0;
    for (const auto& o : Objects) {
        if (written(o.get())) ++count;
    }
    writer.WriteInteger(count);
    for (const auto& o : Objects) {
        if (!written(o.get())) continue;
        writer.WriteString(o->ClassName());
        o->WriteToStream(stream, writer);
        auto* component = As<TIOBauteil>(o.get());
        if (component != nullptr && !LibraryWriting) {
            const bool hasElement = component->FrontElement != nullptr;
            writer.WriteBoolean(hasElement);
            if (hasElement) hooks_->WriteElementData(*this, *component, stream, writer);
        }
    }
    if (IsFileStream(stream)) WritePrintSettings(writer, Print);
}

void TPlatine::ReadObjects(QIODevice* stream, TReader& reader, uint8_t version) {
    if (NestingDepth() > kMaxMacroNesting) throw NestedTooDeeply();
    const bool file = IsFileStream(stream);
    if (OwnerMacro != nullptr) {
        hooks_->ProgressCaption(ReadingCaption() + OwnerMacro->MacroName);
    } else {
        hooks_->ProgressCaption(ReadingCaption());
        hooks_->ProgressPosition(0);
        if (file) hooks_->ProgressShow();
    }

    const std::size_t firstNew = Objects.size();
    TPrintSettings print = Print;
    TReadBlock block;
    TValueScope<TReadBlock*> reading(readBlock_, &block);
    try {
        if (stream->size() > 1) {
            const int32_t count = reader.ReadInteger();
            for (int32_t k = 1; k <= count; ++k) {
                if (OwnerMacro == nullptr) {
                    hooks_->ProgressPosition(static_cast<int>(std::lround(100.0 * k / count)));
                }
                const std::string className = reader.ReadString();
                ReadOneObject(className, stream, reader, version, block);
            }
        }
        readBlock_ = nullptr;
        FinishReadBlock(block);
        // The whole block is on the board, its wires too: a component's pin change moves them (and
        // its clean-up may merge the block's wires, so the components are gathered first).
        std::vector<TIOBauteil*> read;
        for (std::size_t i = firstNew; i < Objects.size(); ++i) {
            if (auto* component = As<TIOBauteil>(Objects[i].get())) read.push_back(component);
        }
        for (TIOBauteil* component : read) component->ReadOnBoard();
        if (file && version > 39) ReadPrintSettings(reader, print);
    } catch (...) {
        readBlock_ = nullptr;
        RollBackTo(firstNew);
        throw;
    }
    Print = std::move(print);
    if (OwnerMacro == nullptr) hooks_->ProgressClose();
}

void TPlatine::ReadOneObject(const std::string& className, QIODevice* stream, TReader& reader, uint8_t version,
                             TReadBlock& block) {
    std::unique_ptr<TBauteil> object = CreateBoardObject(className);
    TBauteil* raw = object.get();
    raw->Board = this;
    auto* macro = As<TMakro>(raw);
    if (macro != nullptr) {
        macro->ReadHook = [this](TMakro& m, QIODevice* s, TReader& r, uint8_t v) { ReadMacroPanel(m, s, r, v); };
        macro->WriteHook = [this](TMakro& m, QIODevice* s, TWriter& w) { WriteMacroPanel(m, s, w); };
    }
    try {
        raw->ReadFromStream(stream, reader, version);
        if (auto* read = As<TIOBauteil>(raw)) CheckReadPins(*read);
    } catch (...) {
        // The window may already have created the macro's page and board.
        if (macro != nullptr && (macro->InnerBoard() != nullptr || macro->MacroPage != nullptr)) {
            hooks_->ComponentRemoved(*this, *macro);
        }
        throw;
    }
    Objects.push_back(std::move(object));

    if (auto* component = As<TIOBauteil>(raw)) {
        AddPinStubs(*component);
        NumberReadComponent(*component, block);
        // The names only change where a macro or a DDE server arrived (named at the block's end).
        if (macro != nullptr || As<TDdeServerLink>(raw) != nullptr) block.Names = true;
        hooks_->ComponentAdded(*this, *component, stream, reader, version);
        BindObject(*raw);
        if (macro != nullptr) {
            block.LastMacro = macro;
            if (macro->MacroPage != nullptr) {
                macro->MacroPage->SetElementName("Makro " + std::to_string(macro->Number) + ": " + macro->MacroName);
            }
        }
    } else {
        BindObject(*raw);
    }
    raw->SetSelected(true);
}

// Numbers a component that was just appended. The first component of a class in one block
// renumbers the whole class; later ones of the same class are the last of it and take the next
// number (the pages of a block's macros are named again at its end).
void TPlatine::NumberReadComponent(TIOBauteil& component, TReadBlock& block) {
    const TClassInfo* cls = &component.ClassType();
    const auto it = block.ClassCounts.find(cls);
    if (it == block.ClassCounts.end()) {
        RenumberClass(*cls);
        block.ClassCounts[cls] = component.Number;
        return;
    }
    component.SetNumber(++it->second);
    RepaintObject(&component);
    if (component.FrontElement != nullptr) hooks_->ComponentNumbered(*this, component);
}

// The end of a block read: what renumbering the macros' class, naming the boards and making the
// DDE items after every macro or DDE server would have left, done once. Every macro's page is
// named after its class's type name, the last macro's as "Makro <number>: <name>"; the holding
// page orders its elements, the macros' pages among them, by their numbers.
void TPlatine::FinishReadBlock(TReadBlock& block) {
    if (TMakro* last = block.LastMacro) {
        RenumberClass(last->ClassType());
        if (last->MacroPage != nullptr) {
            last->MacroPage->SetElementName("Makro " + std::to_string(last->Number) + ": " + last->MacroName);
        }
    }
    if (block.Names) {
        SetBoardName(BoardName);
        CreateDdeServerItems();
    }
    if (block.PageToPlace != nullptr) block.PageToPlace->SortHoldingPageByZOrder();
}

// ---- macro record -----------------------------------------------------------------------------

void TPlatine::WriteMacroPanel(TMakro& macro, QIODevice* stream, TWriter& writer) {
    TDesignLink* page = macro.MacroPage;
    if (page != nullptr) page->PrepareForWriting();
    writer.WriteInteger(int32_t{-2});
    if (page != nullptr) {
        writer.WriteInteger(page->GetElementNumber());
        writer.WriteBoolean(page->GetTransparent());
        writer.WriteInteger(page->GetLeft());
        writer.WriteInteger(page->GetTop());
        writer.WriteInteger(page->GetWidth());
        writer.WriteInteger(page->GetHeight());
        writer.WriteInteger(page->GetFrontplattenNR());
    } else {
        // A macro without a page writes the values of a new page, so the record stays complete.
        const TDesignModel blank;
        writer.WriteInteger(blank.ElementNumber);
        writer.WriteBoolean(blank.Transparent);
        writer.WriteInteger(blank.Left);
        writer.WriteInteger(blank.Top);
        writer.WriteInteger(blank.Width);
        writer.WriteInteger(blank.Height);
        writer.WriteInteger(blank.FrontplattenNR);
    }
    if (TPlatine* inner = macro.InnerBoard()) {
        // A library carries no element data at any depth: the inner board writes as this one does.
        TFlagScope library(inner->LibraryWriting, inner->LibraryWriting || LibraryWriting);
        inner->WriteObjects(stream, writer, false);
    } else {
        writer.WriteInteger(int32_t{0});
        if (IsFileStream(stream)) WritePrintSettings(writer, TPrintSettings{});
    }
    if (page != nullptr) {
        page->WriteDesignBlock(stream, writer);
    } else {
        TDesignModel blank;
        blank.WriteDesignBlock(stream, writer);
    }
}

void TPlatine::ReadMacroPanel(TMakro& macro, QIODevice* stream, TReader& reader, uint8_t version) {
    int32_t elementNumber = 0;
    bool transparent = false;
    int32_t panel = 0;
    int32_t left = 0, top = 0, width = 0, height = 0;
    bool oldest = false;
    const int32_t m = reader.ReadInteger();
    if (m == -2 || m == -1) {
        elementNumber = reader.ReadInteger();
        transparent = reader.ReadBoolean();
        left = reader.ReadInteger();
        top = reader.ReadInteger();
        width = reader.ReadInteger();
        height = reader.ReadInteger();
        if (m == -2) panel = reader.ReadInteger();
    } else {
        // The oldest records start with the page's Left; the page keeps the element number it got
        // on creation and is not transparent.
        oldest = true;
        left = m;
        top = reader.ReadInteger();
        width = reader.ReadInteger();
        height = reader.ReadInteger();
    }

    hooks_->MacroRead(macro, stream, reader, *this, version);

    TDesignLink* page = macro.MacroPage;
    if (page == nullptr) return;
    if (!oldest) {
        page->SetElementNumber(elementNumber);
        // Inside a block the holding page is ordered once, at the block's end.
        if (readBlock_ != nullptr) {
            readBlock_->PageToPlace = page;
        } else {
            page->SortHoldingPageByZOrder();
        }
        page->SetTransparent(transparent);
        if (IsFileStream(stream)) page->SetFrontplattenNR(panel);
    }
    page->SetBounds(left, top, width, height);
    page->UpdateTransparentElements();
}

// =============================================================================== clipboard

void TPlatine::CopySelection() {
    if (ClipboardStream == nullptr) return;
    ClipboardStream->close();
    ClipboardStream->setData(QByteArray());
    ClipboardStream->open(QIODevice::ReadWrite);
    {
        TWriter writer(ClipboardStream, kStreamBufferSize);
        WriteObjects(ClipboardStream, writer, true);
        writer.FlushBuffer();
    }
    ClipboardStream->seek(0);
    hooks_->CopySelectionPicture(*this);
    hooks_->AktTools(*this);
}

void TPlatine::PasteFromStream(QIODevice* stream, uint8_t version) {
    if (EditMode == kModePlace || stream == nullptr || stream->size() < 3) return;

    std::vector<TBauteil*> previouslySelected;
    for (const auto& o : Objects) {
        if (o->Selected) previouslySelected.push_back(o.get());
    }
    const uint8_t previousSavedMode = SavedMode;
    const int previousSavedCursor = SavedCursor;

    hooks_->SetModified();
    SavedMode = EditMode;
    EditMode = kModePlace;
    SavedCursor = Cursor;
    Cursor = 4;  // "HAND"
    for (TBauteil* o : previouslySelected) SelectObject(o, false);

    try {
        {
            TReader reader(stream, kStreamBufferSize);
            ReadObjects(stream, reader, version);
        }
        stream->seek(0);
    } catch (...) {
        stream->seek(0);
        EditMode = SavedMode;
        SavedMode = previousSavedMode;
        Cursor = SavedCursor;
        SavedCursor = previousSavedCursor;
        for (TBauteil* o : previouslySelected) SelectObject(o, true);
        throw;
    }

    // The pasted objects (and their stub ends) are the selected ones.
    std::vector<TBauteil*> placed;
    bool any = false;
    TRect bounds;
    auto grow = [&](const TRect& r) {
        if (!any) {
            bounds = r;
            any = true;
        } else {
            bounds.Left = std::min(bounds.Left, r.Left);
            bounds.Top = std::min(bounds.Top, r.Top);
            bounds.Right = std::max(bounds.Right, r.Right);
            bounds.Bottom = std::max(bounds.Bottom, r.Bottom);
        }
    };
    for (const auto& o : Objects) {
        if (o->Selected) {
            TRect r;
            o->GetOuterRect(r);
            grow(r);
            placed.push_back(o.get());
        }
        if (auto* component = As<TIOBauteil>(o.get())) {
            ForEachPinStub(*component, [&](const TPinStub& stub) {
                if (stub.Pin->StubSelected) grow(StubRect(*stub.Pin));
            });
        }
    }
    DragAnchor = BoardToDevice(QPoint((bounds.Left + bounds.Right) / 2, (bounds.Top + bounds.Bottom) / 2));
    Dragging = true;
    AutoScroll = !PlacedFromPalette;
    hooks_->PlacingStarted(*this);
    for (TBauteil* o : placed) {
        SelectObject(o, false);
        SelectObject(o, true);
    }
}

void TPlatine::Duplicate() {
    CopySelection();
    if (ClipboardStream != nullptr) PasteFromStream(ClipboardStream, kCurrentVersion);
}

void TPlatine::EditSelection() {
    TBauteil* source = nullptr;
    for (const auto& o : Objects) {
        if (o->Selected && o->HasDialog) {
            source = o.get();
            break;
        }
    }
    if (source == nullptr) return;
    // A value the dialog refuses (a port out of range, a number that is none) arrives as an
    // exception after OK; it is reported, and what the dialog already took counts as a change.
    int answer = 0;
    try {
        answer = source->EditProperties();
    } catch (...) {
        HandleApplicationException(std::current_exception());
        hooks_->SetModified();
        return;
    }
    if (answer != 1) return;
    // What the dialog changed shows at once (a body text, a caption), not first when the object
    // is drawn again for another reason.
    RepaintObject(source);
    if (SelectedCount() > 1 &&
        hooks_->AskYesNo(Translate("Eigenschaften"),
                         Translate("S\xE4mtliche Eigenschaften f\xFCr gew\xE4hlte Objekte \xFC" "bernehmen?"))) {
        CopyPropertiesToSelection(*source);
        return;
    }
    CleanUpSelected();
    hooks_->SetModified();
}

void TPlatine::CopyPropertiesToSelection(TBauteil& source) {
    const int index = IndexOf(&source);
    if (index < 0) return;
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        TWriter writer(&buffer, kStreamBufferSize);
        source.WriteToStream(&buffer, writer);
        writer.FlushBuffer();
    }
    // Only objects of the source's class can take its record.
    std::vector<TBauteil*> targets;
    for (std::size_t i = static_cast<std::size_t>(index) + 1; i < Objects.size(); ++i) {
        TBauteil* o = Objects[i].get();
        if (o->Selected && !IsWireSegment(o) && &o->ClassType() == &source.ClassType()) targets.push_back(o);
    }
    for (TBauteil* target : targets) {
        const int x = target->X;
        const int y = target->Y;
        hooks_->ReleaseHardwareDriver(*target);
        // The area the object took so far is drawn again too (a label's text may get shorter).
        RepaintObject(target);
        buffer.seek(0);
        const auto read = [&] {
            TReader reader(&buffer, kStreamBufferSize);
            target->ReadFromStream(&buffer, reader, kPropertyCopyVersion);
            target->X = x;
            target->Y = y;
        };
        // The record lays the pins out at the source's place on the way: the wires follow the
        // pins once they are back at the target's.
        if (auto* component = As<TIOBauteil>(target)) {
            ChangePins(*component, [&] {
                read();
                component->LayoutPins();
            });
        } else {
            read();
            RepaintObject(target);
        }
    }
    CleanUpSelected();
    hooks_->SetModified();
}

// =============================================================================== naming

void TPlatine::SetBoardName(const std::string& name) {
    BoardName = name;
    for (const auto& o : Objects) {
        if (auto* macro = As<TMakro>(o.get())) {
            if (TPlatine* inner = macro->InnerBoard()) {
                inner->SetBoardName(name + "_" + macro->TypeTag + std::to_string(macro->Number));
            }
        } else if (auto* dde = As<TDdeServerLink>(o.get())) {
            dde->SetDdeBoardName(name);
        }
    }
}

void TPlatine::RenumberClass(const TClassInfo& cls) {
    int n = 0;
    for (const auto& o : Objects) {
        if (&o->ClassType() != &cls) continue;
        auto* component = As<TIOBauteil>(o.get());
        if (component == nullptr) continue;
        component->SetNumber(++n);
        RepaintObject(component);
        if (auto* macro = As<TMakro>(component); macro != nullptr && macro->MacroPage != nullptr) {
            macro->MacroPage->SetElementName(macro->GetTypeName() + " " + std::to_string(n) + ": " + macro->MacroName);
        }
        if (component->FrontElement != nullptr) hooks_->ComponentNumbered(*this, *component);
    }
}

void TPlatine::CreateDdeServerItems() {
    // A macro's board that is still being loaded is named "MAIN": its items would get wrong names.
    if (OwnerMacro != nullptr && BoardName == "MAIN") return;
    for (const auto& o : Objects) {
        if (auto* dde = As<TDdeServerLink>(o.get())) dde->CreateItems();
    }
    for (const auto& o : Objects) {
        if (auto* macro = As<TMakro>(o.get()); macro != nullptr && macro->InnerBoard() != nullptr) {
            macro->InnerBoard()->CreateDdeServerItems();
        }
    }
}

void TPlatine::CollectJumps() {
    if (!Jumps) Jumps = std::make_unique<std::vector<TIOBauteil*>>();
    Jumps->clear();
    for (const auto& o : Objects) {
        if (As<TJumpLink>(o.get()) != nullptr) {
            if (auto* component = As<TIOBauteil>(o.get())) Jumps->push_back(component);
        }
    }
}

// =============================================================================== selection

void TPlatine::SelectObject(TBauteil* object, bool select) {
    if (object == nullptr || object->GetSelected() == select) return;
    object->SetSelected(select);
    if (auto* component = As<TIOBauteil>(object)) {
        const auto* macro = As<TMakro>(object);
        if (component->FrontElement != nullptr || (macro != nullptr && macro->MacroPage != nullptr)) {
            hooks_->SelectionFollows(*this, *component, select);
        }
    }
    RepaintObject(object);
}

void TPlatine::SelectAll(bool select) {
    std::vector<TBauteil*> list;
    for (const auto& o : Objects) list.push_back(o.get());
    for (TBauteil* o : list) SelectObject(o, select);
    // The stub ends follow their components; so does every stub end still selected on its own.
    for (TBauteil* o : list) {
        if (auto* component = As<TIOBauteil>(o)) {
            ForEachPinStub(*component, [select](const TPinStub& stub) { stub.Pin->StubSelected = select; });
        }
    }
}

bool TPlatine::AnySelected() const {
    for (const auto& o : Objects) {
        if (o->Selected) return true;
        auto* component = As<TIOBauteil>(o.get());
        if (component == nullptr) continue;
        bool stubSelected = false;
        ForEachPinStub(*component, [&](const TPinStub& stub) { stubSelected = stubSelected || stub.Pin->StubSelected; });
        if (stubSelected) return true;
    }
    return false;
}

bool TPlatine::ClipboardFilled() const { return ClipboardStream != nullptr && ClipboardStream->size() > 0; }

int TPlatine::SelectedCount() const {
    return static_cast<int>(std::count_if(Objects.begin(), Objects.end(), [](const auto& o) {
        return o->Selected && !IsWireSegment(o.get());
    }));
}

TBauteil* TPlatine::SingleSelected() const {
    TBauteil* found = nullptr;
    for (const auto& o : Objects) {
        if (!o->Selected || IsWireSegment(o.get())) continue;
        if (found != nullptr) return nullptr;
        found = o.get();
    }
    return found;
}

bool TPlatine::OneComponentSelected() const {
    int n = 0;
    for (const auto& o : Objects) {
        if (o->Selected && As<TIOBauteil>(o.get()) != nullptr) ++n;
    }
    return n == 1;
}

bool TPlatine::OneMacroSelected() const {
    const TBauteil* found = nullptr;
    int n = 0;
    for (const auto& o : Objects) {
        if (o->Selected && As<TIOBauteil>(o.get()) != nullptr) {
            ++n;
            found = o.get();
        }
    }
    return n == 1 && dynamic_cast<const TMakro*>(found) != nullptr;
}

bool TPlatine::CanEditSelection() const {
    const int n = SelectedCount();
    if (n == 0) return false;
    const TBauteil* lastWithDialog = nullptr;
    for (const auto& o : Objects) {
        if (o->Selected && o->HasDialog) lastWithDialog = o.get();
    }
    if (lastWithDialog == nullptr) return false;
    if (n == 1) return true;
    for (const auto& o : Objects) {
        if (o->Selected && !IsWireSegment(o.get()) && &o->ClassType() != &lastWithDialog->ClassType()) return false;
    }
    return true;
}

// =============================================================================== macro pins

int TPlatine::CountMacroPins() const {
    return static_cast<int>(std::count_if(Objects.begin(), Objects.end(),
                                          [](const auto& o) { return As<TBTPin>(o.get()) != nullptr; }));
}

TBTPin* TPlatine::FindMacroPin(int n) const {
    for (const auto& o : Objects) {
        if (auto* pin = As<TBTPin>(o.get()); pin != nullptr && pin->Number == n) return pin;
    }
    return nullptr;
}

std::string TPlatine::MacroPinName(int n) const {
    const TBTPin* pin = FindMacroPin(n);
    return pin != nullptr ? pin->PinName : std::string();
}

// =============================================================================== mapping

int TPlatine::PixelsPer254() const { return static_cast<int>(std::nearbyint(Zoom * 16.0)); }

QPoint TPlatine::BoardToDevice(QPoint p) const {
    const double s = PixelsPer254();
    return {static_cast<int>(std::lround(p.x() * s / 254.0)) + ScrollX,
            static_cast<int>(std::lround(p.y() * s / 254.0)) + ScrollY};
}

QPoint TPlatine::DeviceToBoard(QPoint p) const {
    const double s = std::max(1, PixelsPer254());
    return {static_cast<int>(std::lround((p.x() - ScrollX) * 254.0 / s)),
            static_cast<int>(std::lround((p.y() - ScrollY) * 254.0 / s))};
}

// =============================================================================== handlers

void (*g_bringRunPinsUpToDate)(TPlatine& root) = nullptr;
void (*g_runPinsChanged)(TPlatine& root, TIOBauteil& component) = nullptr;

void TPlatine::DropNetDriverTable() {
    TPlatine& root = RootBoard != nullptr ? *RootBoard : *this;
    std::vector<TBauteilPin*>().swap(root.NetDriverTable);
}

void TPlatine::ComponentPinsChanging(TIOBauteil* component) {
    if (g_bringRunPinsUpToDate != nullptr && !Destroying) g_bringRunPinsUpToDate(RootBoard != nullptr ? *RootBoard : *this);
    // Pins of the component may go away.
    DropNetDriverTable();
    // A component may shrink or lose pins (a property dialog that changes its channels): what it
    // and its stubs cover now is painted again, or the board keeps showing the old picture there.
    if (component != nullptr && !Destroying) {
        TRect area;
        component->GetOuterRect(area);
        hooks_->InvalidateArea(*this, area);
        ForEachPinStub(*component, [&](const TPinStub& stub) { hooks_->InvalidateArea(*this, StubRect(*stub.Pin)); });
        if (component != pinPlacesHeld_) NotePinPlaces(*component);
    }
    CleanUpSelected();
}

void TPlatine::ChangePins(TIOBauteil& component, const std::function<void()>& change) {
    // Not (yet) on this board: no wire of it to take along.
    if (IndexOf(&component) < 0) {
        change();
        return;
    }
    ComponentPinsChanging(&component);
    {
        const TValueScope<const TIOBauteil*> held(pinPlacesHeld_, &component);
        change();
    }
    ComponentPinsChanged(&component);
}

void TPlatine::NotePinPlaces(TIOBauteil& component) {
    if (!pinPlaces_) pinPlaces_ = std::make_unique<TPinPlaces>();
    TPinPlaces& noted = *pinPlaces_;
    noted.Component = &component;
    noted.Left = component.BodyRect.Left;
    noted.Top = component.BodyRect.Top;
    noted.Mirrored = component.Mirrored;
    noted.Places.clear();
    for (const bool input : {true, false}) {
        const auto& pins = input ? component.Inputs : component.Outputs;
        for (std::size_t i = 0; i < pins.size(); ++i) {
            const TBauteilPin& pin = *pins[i];
            noted.Places.push_back({&pin, input, pin.PinLabel.str(), static_cast<int>(i), QPoint(pin.StubX, pin.StubY)});
        }
    }
}

void TPlatine::ComponentPinsChanged(TIOBauteil* component) {
    if (component == nullptr) return;
    if (component != pinPlacesHeld_ && !Destroying) MoveWiresWithPins(*component);
    RemovePinStubs(*component);
    AddPinStubs(*component);
    CleanUpSelected();
    // New stubs are created selected for the clean-up; afterwards they follow their component.
    ForEachPinStub(*component, [component](const TPinStub& stub) { stub.Pin->StubSelected = component->Selected; });
    RepaintObject(component);
    // During a run the wires on the component take its new pins from the next step on.
    TPlatine& root = RootBoard != nullptr ? *RootBoard : *this;
    if (root.NetsResolved && g_runPinsChanged != nullptr && !Destroying) g_runPinsChanged(root, *component);
}

void TPlatine::MacroPinNameChanged(TBTPin* pin) {
    if (pin == nullptr) return;
    RepaintObject(pin);
    if (OwnerMacro != nullptr) {
        OwnerMacro->SetMacroPinLabel(pin->Number, pin->PinName);
        if (ParentBoard != nullptr) ParentBoard->RepaintObject(OwnerMacro);
    }
}

void TPlatine::RepaintObject(TBauteil* object) {
    if (object != nullptr && !Destroying) hooks_->RepaintObject(*this, *object);
}

}  // namespace nemrix
