#pragma once
// What a board asks of the main window. The main window implements this interface once and binds
// it to every board it creates; the board calls nothing else of the window. The base class is the
// behaviour of a board without any window: notifications do nothing, and the three stream hooks
// do what the main window's handlers do minus the front panel (see each operation). Tests derive
// from it to record the calls.
//
// The hooks object must outlive every board bound to it (boards call it while they are destroyed).
#include <cstdint>
#include <functional>
#include <string>

class QIODevice;

namespace nemrix {

class TPlatine;
class TBauteil;
class TIOBauteil;
class TMakro;
class TWriter;
class TReader;
class TDesignLink;
struct TRect;

// Which window a close request raised by the circuit is addressed to.
enum class TCloseTarget {
    PanelWindow,  // the front-panel window (editor): it stays open and stops the run
    MainWindow,   // the main window (runtime mode): it stops the run and closes the program
};

class TBoardHooks {
public:
    virtual ~TBoardHooks() = default;

    // ---- notifications of the board (OnChange, OnPopupRequest, OnModeChange, OnAktTools)
    virtual void Changed(TPlatine& board);
    virtual void PopupRequest(TPlatine& board);
    virtual void ModeChanged(TPlatine& board);
    virtual void AktTools(TPlatine& board);

    // ---- the circuit stream (OnNeuesBauteil, OnEntferneBauteil, OnWriteFPDaten, OnNeuesMakro)

    // A component arrived on the board (read from a file or pasted). The main window creates its
    // front-panel element and reads the has-element Boolean and the element data that follow the
    // component's record. Nothing is read while a library is loaded (such blocks carry no
    // Booleans). Without a front panel: the Boolean is read; true (element data that only a front
    // panel can read) is a format error. In both cases a macro pin on a macro's inner board sets
    // the macro's pin total and pin labels anew.
    virtual void ComponentAdded(TPlatine& board, TIOBauteil& component, QIODevice* stream, TReader& reader,
                                uint8_t version);
    // A component is about to be removed from the board (and freed). A macro's inner board is
    // owned by the macro and freed with it: the window only forgets the board and deletes the
    // macro's page. While the board's DeletingMacroPin is set, a removed macro pin lowers the pin
    // total of the board's macro.
    virtual void ComponentRemoved(TPlatine& board, TIOBauteil& component);
    // Writes the element data of a component whose FrontElement is set: Integer Left, Integer Top
    // and the element record. Without a front panel there is no element to write.
    virtual void WriteElementData(TPlatine& board, TIOBauteil& component, QIODevice* stream, TWriter& writer);
    // A macro's record is being read: creates the macro's page and inner board and reads the inner
    // circuit block and the page's design block (with the file version when the stream is a file,
    // else 45). The base creates a TDesignModel page owned by the macro and an inner board with
    // these hooks, rebuilds the inner board's wire links and sets the macro's pins from its macro
    // pin components. A macro that already has an inner board (a property copy) gets a new one.
    virtual void MacroRead(TMakro& macro, QIODevice* stream, TReader& reader, TPlatine& board, uint8_t version);

    // ---- the front panel's side of components
    // The component's number changed: its element takes the name type tag + number (the logic
    // analyser relabels its element).
    virtual void ComponentNumbered(TPlatine& board, TIOBauteil& component);
    // The component's selection changed: its element (or a macro's page) follows on its page.
    virtual void SelectionFollows(TPlatine& board, TIOBauteil& component, bool selected);
    // A hardware component is about to receive another component's record: its driver is freed
    // so that the record creates a new one.
    virtual void ReleaseHardwareDriver(TBauteil& component);

    // ---- the window
    // Message 1025: the displayed board redraws the object's area.
    virtual void RepaintObject(TPlatine& board, TBauteil& object);
    // An area of the board (board units) needs repainting (a removed object).
    virtual void InvalidateArea(TPlatine& board, const TRect& area);
    // Message 1039: the hint box shows the text; an empty text hides it.
    virtual void ShowHint(TPlatine& board, const std::string& text);
    // The project was changed.
    virtual void SetModified();
    // Message box with the question icon and Yes/No; true for Yes. Without a window: No.
    virtual bool AskYesNo(const std::string& caption, const std::string& text);
    // A picture of the board's selection goes to the system clipboard (after a copy).
    virtual void CopySelectionPicture(TPlatine& board);
    // The circuit asks, during a step, for the window to close (the simulation stop component).
    // The window handles it as its own close request during a run; the base does nothing.
    virtual void CloseRequest(TPlatine& board, TCloseTarget target);
    // Pasted objects now follow the mouse: the view shows the hand cursor, confines the mouse to
    // the scroll box and moves it to the scroll box's centre.
    virtual void PlacingStarted(TPlatine& board);
    // The circuit asks the front-panel window to show a panel (bits 0..11: the tab counted from
    // 1) or, with bit 12 set, to print it. The base does nothing.
    virtual void PanelCommand(TPlatine& board, int32_t command);
    // What the circuit reads of the front-panel window: its caption, the root page's active
    // panel (from 0) and whether the web-server companion runs as the window knows it. The base,
    // without a window: empty, 0, false.
    virtual std::string PanelCaption(TPlatine& board);
    virtual int32_t ActivePanel(TPlatine& board);
    virtual bool WebServerRunning(TPlatine& board);
    // A key press or release the circuit hands to the front-panel window's key handlers, which
    // act only during a run (the elements' hotkeys and the receive-hotkey components). The base
    // does nothing.
    virtual void PanelKeyDown(TPlatine& board, uint16_t key, uint8_t shift);
    virtual void PanelKeyUp(TPlatine& board, uint16_t key, uint8_t shift);

    // ---- progress window
    virtual void ProgressCaption(const std::string& caption);
    virtual void ProgressPosition(int percent);
    virtual void ProgressShow();
    virtual void ProgressClose();
};

// The part of reading a macro record that follows the page: the macro's inner board (created with
// the holding board's hooks, replacing an inner board the macro had), its circuit block, the
// design block of the macro's page (MacroPage, which must be set), the wire links and the macro's
// pins from its macro pin components. version is the stream's: the file version for a file, else
// the current version is used.
void ReadMacroBoard(TMakro& macro, QIODevice* stream, TReader& reader, TPlatine& board, uint8_t version);

// Reading a macro record onto a real front-panel page: the macro's page is made on the holding
// page (which owns it), then ReadMacroBoard; the page takes the extent of its elements plus 12,
// orders its elements and is visible exactly when it holds an element other than pages. A macro
// that had a page of that kind (a property copy) loses it. A read that fails removes the new page
// again. False (and nothing done) when the holding page cannot hold pages.
bool ReadMacroOnPage(TMakro& macro, QIODevice* stream, TReader& reader, TPlatine& board, uint8_t version,
                     TDesignLink* holding);
// A macro leaves its board: its page (with everything on it, the pages of inner macros included)
// is deleted from the holding page. Nothing for a page the macro keeps itself.
void RemoveMacroPage(TMakro& macro);

// The hooks of boards created without any (one shared instance of the base behaviour).
TBoardHooks& DefaultBoardHooks();

// What the coupling of components to their front-panel elements needs of the front panel. The
// front-panel framework fills it when it registers its classes; while it is unset (no front
// panel) components get no elements.
struct TElementCouplingHooks {
    // Creates the element of the component's ElementClassName on the page (the class looked up
    // without regard to case): named type tag + number, OwnerDesign the page, linked both ways
    // (SetFrontElement, LinkedComponent), then completed by the component's class. Throws
    // EClassNotFound or "is no front-panel element" for a class that cannot be one.
    std::function<void(TDesignLink& page, TIOBauteil& component)> CreateElement;
    // The element's data from the circuit stream: the page first takes the active panel of its
    // root page as its own number, then reads Integer Left, Integer Top and the element record.
    std::function<void(TDesignLink& page, TIOBauteil& component, QIODevice* stream, TReader& reader,
                       uint8_t version)>
        ReadElement;
    // Integer Left, Integer Top and the element record through the element's page.
    std::function<void(TIOBauteil& component, QIODevice* stream, TWriter& writer)> WriteElement;
    // The element is deleted from its page (the component forgets it).
    std::function<void(TIOBauteil& component)> DeleteElement;
    // The element takes the name type tag + number.
    std::function<void(TIOBauteil& component)> NameElement;
    // The element follows the component's selection on its page.
    std::function<void(TIOBauteil& component, bool selected)> SelectElement;
    // A macro's page follows the macro's selection on the page holding it.
    std::function<void(TDesignLink& page, bool selected)> SelectPage;
    // The element's hint text (empty without one).
    std::function<std::string(const TIOBauteil& component)> ElementHint;
};
TElementCouplingHooks& ElementCouplingHooks();

// The board hooks of a program with a front panel: components get, keep and lose their elements
// on the pages of their boards, and macros their pages. The main window derives from it; tests
// use it as it stands.
class TPanelBoardHooks : public TBoardHooks {
public:
    // The page elements of a component on the board go to: the board's own page, else the page
    // of its macro.
    virtual TDesignLink* CurrentPage(TPlatine& board);
    // Elements arrived on the page: the front-panel window adds tabs up to every element's panel.
    // The base does nothing.
    virtual void CheckPanelNumbers(TDesignLink& page);

    // Nothing during a library load. A component with an element class gets its element on the
    // current page and reads the has-element Boolean: true reads the element's data, false
    // leaves its defaults; then the macro pages up to the main board are visible exactly when
    // they hold more than pages, and the window checks its tabs. Without an element class the
    // Boolean is read and ignored. A macro pin updates its macro's pins (the base's rule).
    void ComponentAdded(TPlatine& board, TIOBauteil& component, QIODevice* stream, TReader& reader,
                        uint8_t version) override;
    // A macro takes its page from the holding page; a component its element from its page.
    void ComponentRemoved(TPlatine& board, TIOBauteil& component) override;
    void WriteElementData(TPlatine& board, TIOBauteil& component, QIODevice* stream, TWriter& writer) override;
    // The macro's page is made on the current page (ReadMacroOnPage); without one, the base.
    void MacroRead(TMakro& macro, QIODevice* stream, TReader& reader, TPlatine& board, uint8_t version) override;
    void ComponentNumbered(TPlatine& board, TIOBauteil& component) override;
    void SelectionFollows(TPlatine& board, TIOBauteil& component, bool selected) override;

    // The macro pages from the board up to the main board are visible exactly when they hold
    // more than pages.
    static void UpdateMacroPageVisibility(TPlatine& board);
};

}  // namespace nemrix
