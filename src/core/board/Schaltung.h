#pragma once
// TPlatine: one circuit level, the main board "MAIN" or the hidden inner board of a macro.
//
// The board owns an ordered list of objects (components, wire segments, text labels, macros, macro
// pins); this order is the order of the file and the order in which the run evaluates the
// components. The pins' stub ends, where wires join them, are no objects of the list: the pins
// carry them (see core/board/Segment.h). This is the board's model: naming, numbering, the circuit
// block it reads and writes (projects, macro files, libraries, the clipboard, duplication),
// the macro record, copy and paste, the property copy to a selection, the pin stubs and the wire
// clean-up. The view (mouse, scrolling, drawing into a window) is built on it; everything the
// board asks of the main window goes through TBoardHooks.
//
// Circuit block: Integer count; per object String class name, the object's
// record and, for a component unless LibraryWriting is set, the has-element Boolean followed by
// the element data when true; then, only in file streams, the print settings.
//
// Reading is all or nothing: objects are appended as they are read, and when the reading fails
// part-way every object it appended is removed again (the main window hears of each removed
// component and deletes what it created for it: elements, pages, inner boards), the print
// settings stay untouched and the error propagates to the caller.
#include <QBuffer>
#include <QPoint>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/model/Bauteil.h"
#include "core/model/SharedHandler.h"
#include "core/board/BoardHooks.h"
#include "core/board/Segment.h"

namespace nemrix {

class TIOBauteil;
class TSegment;
class TText;
class TMakro;
class TBTPin;
class TDesignLink;
class TBauteilPin;
struct TCompactStep;
struct TColorPalette;  // the main window's colour palette (four entries)

// The settings of the print command, stored in the circuit block of file streams.
struct TPrintSettings {
    long double PrintScale = 0.5L;
    int32_t PrintSize = 120;
    bool PrintBlackWhite = true;
    bool PrintPageCentre = true;
    int32_t PrinterIndex = -1;  // -1: the default printer
    int32_t PrinterOrientation = 0;
    bool PrintBackground = false;
    int32_t PrintOriginX = 0;
    int32_t PrintOriginY = 0;
    int32_t PreviewOffsetX = 0;
    int32_t PreviewOffsetY = 0;
    std::string PrintHeadline;
    std::vector<std::string> PrintTextLines;
};

class TPlatine {
public:
    using TObjectList = std::vector<std::unique_ptr<TBauteil>>;

    static constexpr uint8_t kCurrentVersion = 45;    // version of streams in memory
    static constexpr uint8_t kPropertyCopyVersion = 255;
    static constexpr int kMaxMacroNesting = 200;       // boards inside boards, deeper files are refused
    // Edit modes.
    static constexpr uint8_t kModeZoom = 0, kModeEdit = 1, kModeWire = 2, kModePlace = 3, kModeText = 4;

    // hooks: the main window's; nullptr binds DefaultBoardHooks().
    explicit TPlatine(TBoardHooks* hooks = nullptr);
    virtual ~TPlatine();
    TPlatine(const TPlatine&) = delete;
    TPlatine& operator=(const TPlatine&) = delete;

    TBoardHooks& Hooks() const { return *hooks_; }
    void SetHooks(TBoardHooks* hooks);

    // ---- fields in declared order (the editor's are used by the view)
    int GridSize = 20;
    bool IgnoreNextClick = false;
    std::vector<TSegment*> NetSegments;  // scratch list of the net flooding
    bool Moved = false;
    int BoardHeight = 20000;
    int BoardWidth = 20000;
    double Zoom = 5.0;
    int ScrollX = 0;  // device pixels
    int ScrollY = 0;
    uint8_t SavedMode = kModeEdit;
    uint8_t EditMode = kModeEdit;
    bool Dragging = false;
    TObjectList Objects;
    QPoint DragAnchor;  // device point while moving, board point while wiring
    QPoint WireEnd;
    int AutoScrollDirection = 0;  // 0 none, 1 up, 2 down, 3 left, 4 right
    bool AutoScroll = false;
    QBuffer* ClipboardStream = nullptr;  // shared by all boards, owned by the main window
    bool FirstMove = true;
    std::vector<TSegment*> WorkSegments;  // scratch lists of the wire clean-up
    std::vector<TPinStub> WorkStubs;
    // WriteObjects writes no front-panel element data, also not in the blocks of its macros.
    bool LibraryWriting = false;
    std::vector<TBauteil*> TickObjects;
    std::vector<TIOBauteil*> Components;
    // The compact step of Components, built at the end of the run preparation (core/run's
    // CompactRun); none: every component steps through Calculate.
    std::shared_ptr<TCompactStep> CompactProgram;
    int64_t StepCounter = 0;
    std::vector<TMakro*> Macros;
    // The output driving each net of the run resolved last, by net number (entry 0: none); only
    // the main board holds one, made when the live display or the wire hint first asks for a
    // wire's driver (core/run's NetDriverTable) and dropped when pins or components go away.
    std::vector<TBauteilPin*> NetDriverTable;
    QPoint SavedScrollPosition;
    TPlatine* ParentBoard = nullptr;  // a macro's inner board: the board holding the macro
    TMakro* OwnerMacro = nullptr;     // a macro's inner board: the macro
    TPlatine* RootBoard = nullptr;    // the main board (the main board itself)
    // The front-panel page of the board: the project's root page for a main board, the macro's
    // page for a macro's inner board; not owned. Pages of macros read onto the board lie on it.
    TDesignLink* Page = nullptr;
    bool Destroying = false;
    bool DeletingMacroPin = false;
    const TColorPalette* Palette = nullptr;
    bool ShowWireLevels = false;
    bool ShowComponentStates = false;
    bool BoardGrid = false;
    bool PrintMonochrome = false;
    bool Running = false;
    // The main board: the run's nets are resolved, from the run preparation's resolution to the
    // run's stop. A component whose pins change meanwhile has the run resolve them again
    // (g_runPinsChanged), so that every wire on it works from the next step.
    bool NetsResolved = false;
    bool PlacedFromPalette = false;
    int Cursor = 0;       // cursor number the view shows (4 "HAND" while placing)
    int SavedCursor = 0;
    std::string BoardName = "MAIN";
    TPrintSettings Print;
    std::unique_ptr<std::vector<TIOBauteil*>> Jumps;  // created by CollectJumps

    // ---- the object list
    // Appends an object (Board set); returns it.
    TBauteil* AppendObject(std::unique_ptr<TBauteil> object);
    // Index in Objects, or -1.
    int IndexOf(const TBauteil* object) const;
    // Fires ComponentRemoved for a component, removes the object from Objects and frees it, repaints its area, then renumbers its class, renames the boards
    // and recreates the DDE items.
    void RemoveObject(TBauteil* object);
    // The same for several objects at once (each fires its hook in the given order).
    void RemoveObjects(const std::vector<TBauteil*>& objects);

    // ---- circuit stream
    void ReadObjects(QIODevice* stream, TReader& reader, uint8_t version);
    void WriteObjects(QIODevice* stream, TWriter& writer, bool selectedOnly);
    // True while ReadObjects reads its block's objects (not yet when they are all on the board).
    bool ReadingObjects() const { return readBlock_ != nullptr; }
    // The macro record (bound to every macro of the board as its hooks).
    void ReadMacroPanel(TMakro& macro, QIODevice* stream, TReader& reader, uint8_t version);
    void WriteMacroPanel(TMakro& macro, QIODevice* stream, TWriter& writer);
    static bool IsFileStream(const QIODevice* stream);

    // ---- clipboard
    void CopySelection();
    // Inserts the objects of a circuit block as a selection that follows the mouse.
    virtual void PasteFromStream(QIODevice* stream, uint8_t version);
    // CopySelection, then PasteFromStream(ClipboardStream, 45).
    void Duplicate();
    // The Properties command: the first selected object with a dialog edits its properties; on OK
    // with several objects selected the user may copy them to all selected objects.
    void EditSelection();
    // Writes the source's record and reads it into every later selected object of the same class
    // (positions kept), with version 255; then the selected wires are cleaned up.
    void CopyPropertiesToSelection(TBauteil& source);

    // ---- naming and numbering
    void SetBoardName(const std::string& name);
    void RenumberClass(const TClassInfo& cls);
    void CreateDdeServerItems();
    void CollectJumps();

    // ---- selection
    void SelectObject(TBauteil* object, bool select);
    void SelectAll(bool select);
    bool AnySelected() const;
    bool ClipboardFilled() const;
    int SelectedCount() const;            // selected objects that are not wire segments
    TBauteil* SingleSelected() const;     // the only one of them, or nullptr
    bool OneComponentSelected() const;
    bool OneMacroSelected() const;
    bool CanEditSelection() const;

    // ---- macro pins
    int CountMacroPins() const;
    std::string MacroPinName(int n) const;  // PinName of the macro pin numbered n, or empty
    TBTPin* FindMacroPin(int n) const;

    // ---- mapping (board units <-> device pixels)
    int PixelsPer254() const;  // Zoom x 16 to the nearest integer
    QPoint BoardToDevice(QPoint p) const;
    QPoint DeviceToBoard(QPoint p) const;

    // ---- pin stubs and wire clean-up
    // Gives every pin of the component a stub end on this board (selected, no net yet); removing
    // takes them away again.
    void AddPinStubs(TIOBauteil& component);
    void RemovePinStubs(TIOBauteil& component);
    TSegment* CreateSegment(QPoint p1, QPoint p2);
    void AddWire(QPoint p1, QPoint p2);
    void CleanUpBeforeMove();
    void CleanUpSelected();
    void CleanUpAll();
    void RemoveZeroLength();
    bool SelectDanglingSegment();
    // "Aufräumen": deselects everything and selects every wire piece that leads to a free end
    // (the result of repeating SelectDanglingSegment while it finds one).
    void TidyUp();

    // Drops the main board's table of net drivers (pins it may point to are going away).
    void DropNetDriverTable();

    // Handlers the board gives the objects it holds. Around a change of a component's pins: every
    // pin that remains (the same pin, or on a side made anew the pin of the same label) takes the
    // wire ends at its stub end along to where its stub end lies after the change (see
    // MoveWiresWithPins); a wire end on a pin that is gone stays where it was.
    void ComponentPinsChanging(TIOBauteil* component);
    void ComponentPinsChanged(TIOBauteil* component);
    // A change of the component's pins made in several steps (pins made anew and labelled after,
    // or laid out elsewhere on the way) as one change: the handlers around it once.
    void ChangePins(TIOBauteil& component, const std::function<void()>& change);
    void MacroPinNameChanged(TBTPin* pin);

    // Hooks of the board.
    void RepaintObject(TBauteil* object);

private:
    // What reading one circuit block leaves to its end, where it is done once for the whole block
    // instead of once for every object that arrives: the names of the macros' pages, of their
    // boards and of the DDE servers' items, and the stacking order of the page that holds the
    // macros' pages. The end state is the one the object-by-object work gives.
    struct TReadBlock {
        std::unordered_map<const TClassInfo*, int> ClassCounts;  // the last number given per class
        TMakro* LastMacro = nullptr;         // the macro read last
        bool Names = false;                  // a macro or a DDE server arrived
        TDesignLink* PageToPlace = nullptr;  // a macro's page whose holding page is to be ordered
    };
    void ReadOneObject(const std::string& className, QIODevice* stream, TReader& reader, uint8_t version,
                       TReadBlock& block);
    void NumberReadComponent(TIOBauteil& component, TReadBlock& block);
    void FinishReadBlock(TReadBlock& block);
    void BindObject(TBauteil& object);
    void RollBackTo(std::size_t firstNew);
    void RemoveObjectsImpl(const std::vector<TBauteil*>& objects, bool renumber);
    void ForgetObjects(const std::vector<TBauteil*>& objects);
    int NestingDepth() const;

    // Where a component's pins' stub ends lay when its pins began to change: the place its pins
    // were laid out at, and per pin its side, label and place in the side.
    struct TPinPlace {
        const TBauteilPin* Pin;
        bool Input;
        std::string Label;
        int Index;
        QPoint End;
    };
    struct TPinPlaces {
        const TIOBauteil* Component = nullptr;
        int Left = 0;
        int Top = 0;
        bool Mirrored = false;
        std::vector<TPinPlace> Places;
    };
    void NotePinPlaces(TIOBauteil& component);
    // The wire ends at the noted places of the pins that remain follow them to their new places
    // (Segment.cpp): every wire end at a pin's old place goes to its new place.
    void MoveWiresWithPins(TIOBauteil& component);
    void MoveWireEnds(const TIOBauteil& component, const std::vector<std::pair<QPoint, QPoint>>& moves);

    // Wire clean-up passes over WorkSegments (Segment.cpp).
    void RunCleanUp(bool dotsBeforeSplit, bool markAttached);
    void MergeSegments();
    void SplitSegments();
    void UpdateDots();
    void MarkPins(bool attached);
    void AddTouchingToWork(const std::vector<TSegment*>& query, const std::vector<TPinStub>& queryStubs,
                           bool includeQuery);
    // The selected wire segments and the selected stub ends, in list order.
    void CollectSelected(std::vector<TSegment*>& segments, std::vector<TPinStub>& stubs);

    TBoardHooks* hooks_;
    // The circuit block being read into this board, if any.
    TReadBlock* readBlock_ = nullptr;
    // The pin-change handlers every component on the board shares.
    TIOBauteil::TPinsChangeHandlers pinsChange_;
    // The places noted when a component's pins began to change, until the change ends.
    std::unique_ptr<TPinPlaces> pinPlaces_;
    // A road that changes a component's pins in several steps (and may lay them out elsewhere on
    // the way) takes the wires along once, at its end: until then the steps' handlers leave them.
    const TIOBauteil* pinPlacesHeld_ = nullptr;
};

}  // namespace nemrix
