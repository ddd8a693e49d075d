#pragma once
// TDesign: a front-panel page. It owns the elements on one front panel in its list of cells (the
// list order is the stacking order, first = bottom) and is itself an element, so pages nest: the
// root page belongs to the front-panel window and carries its tabs (every element has a panel
// number; the root page shows the elements of the active panel and parks the others on the
// parking widget), and every macro has a page of its own on the page of the board holding it.
//
// The page writes its decorations and its own look as the design block (core/DesignBlock.h);
// elements coupled to components are written by their components through WriteElementData and
// read through ReadElementData (Integer Left, Integer Top, the element record).
#include <QPointer>
#include <QRect>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "frontpanel/ui/FP_Element.h"

class QAction;
class QMenu;
class QTabBar;

namespace nemrix {

// One entry of a page's element list. Selection frames refer to the cell, not to the element.
class TSizer;

struct TElementCell {
    TFP_Element* Element = nullptr;  // owned by the page
};

// "Klasse %s ist kein Frontplattenelement": a registered class that is no front-panel element.
class ENotAnElement : public EReadError {
public:
    explicit ENotAnElement(const std::string& className);
};

class TDesign : public TFP_Element, public TDesignLink {
    Q_OBJECT
    NEMRIX_CLASS(TDesign, TFP_Element)

public:
    explicit TDesign(QWidget* parent = nullptr);
    ~TDesign() override;

    // ---- state
    bool isEditing() const { return isEditing_; }
    void SetisEditing(bool on);
    bool GetisVisible() const { return isVisible_; }
    void SetisVisible(bool on);
    int32_t AktiveFrontplatte() const { return aktiveFrontplatte_; }
    void SetAktiveFrontplatte(int32_t number);

    std::vector<std::unique_ptr<TElementCell>> Elements;  // stacking order, first = bottom
    bool CanMoveToPanel = false;        // the root page: elements may move to another tab
    QTabBar* TabControl = nullptr;      // the root page: the window's tabs
    bool ResizePending = false;         // the window was resized: refresh the transparent elements
    std::function<void()> SettingsEvent;  // the root page: opens the window's settings dialog

    // ---- elements
    // A new element of the registered class on top of the page. Throws EClassNotFound for an
    // unknown name and ENotAnElement for a class that is no front-panel element.
    TFP_Element* AddElement(const std::string& className);
    // Places a new element on top of the page (the page takes it over).
    TFP_Element* AddElement(std::unique_ptr<TFP_Element> element);
    // Removes the element from the page and destroys it (while the project is freed: with the page).
    void DeleteElement(TFP_Element* element);
    void BeginFreeing() override;
    void DeleteDecorElements();
    int IndexOfElement(const TFP_Element* element) const;
    // Whether the element lies on this page, in a selection frame or not: the elements of a panel
    // not shown are parked on the window's hidden widget, and a macro's page shown alone lies in
    // the window, so neither is mapped, painted, captured or stacked as part of the page.
    bool LiesOnPage(const TFP_Element* element) const { return element != nullptr && isAncestorOf(element); }
    static bool IsDecorElement(const TFP_Element* element);
    void RenumberElements();
    void SortByZOrder() override;
    // Union of the bounds of all elements; an empty rectangle at (0,0) without elements.
    QRect GetElementsBounds();
    // A copy on top at +4/+4 (record copied with version 255), renumbered at once; nullptr when
    // the element is not on the page.
    TFP_Element* DuplicateElement(TFP_Element* element);
    void ShowPanel(int32_t number);
    // A macro's page shown alone in the window keeps the place it has on its holding page while
    // it is away: that place is what the circuit stores, and the page goes back to it (same
    // parent and place, shown by its visibility flag) when the window shows another page.
    void LeaveHolder();
    // True when the page went back onto its holding page.
    bool ReturnToHolder();
    QRect PlaceOnHolder() const { return awayFromHolder_ ? placeOnHolder_ : geometry(); }
    // A page without elements, or whose elements are all pages holding only pages.
    static bool ContainsOnlyDesigns(const TDesign* page);
    // The page that is not placed on another page.
    TDesign* RootDesign();
    // Captures the background of every transparent element again, bottom to top, nested pages
    // included.
    void UpdateTransparentElements() override;
    // What the page and its visible elements below the element draw under it.
    QImage RenderBelow(const TFP_Element& element);
    // The room the elements shown on the page take, from its top left corner to the furthest
    // right and bottom edge: a window that shows the page in a scroll box smaller than that
    // scrolls, so that every element can be reached. It follows the elements as they are added,
    // removed, moved, sized, shown and hidden.
    QSize minimumSizeHint() const override;

    // ---- selection and editing (while the page edits)
    std::vector<TSizer*> Selection;  // the frames, in the order they were made
    void SelectElement(int index);
    // The frame of the selected element at the index is removed (-1: every frame).
    void Deselect(int index);
    void DeselectElement(const TElementCell* cell);
    bool IsSelected(const TElementCell* cell) const;
    TSizer* FrameOfCell(const TElementCell* cell) const;
    // The topmost element whose rectangle (its frame's when selected) holds the point, edges
    // included; -1 when none. Parked elements are never hit.
    int ElementAtPoint(QPoint point) const;
    // A frame was clicked: when the element under the point is not selected, the frame is
    // removed and that element selected (1); otherwise 0.
    int Message1038(TElementCell* cell, QPoint point);
    // A press with the left button selected the element of the frame: the frame takes the drag
    // that follows, whichever widget of the element the press reached (the press's widget was
    // moved into the frame, which ends the toolkit's hold of the pointer for it).
    // The press was at the page point: the drag starts there.
    void TakeDrag(TSizer* frame, QPoint point);
    // The frame of the cell is removed.
    void Message1037(TElementCell* cell);
    // The hint of the element under the point goes to the window (empty: the hint is hidden).
    void ShowHintAt(QPoint point);
    // The overlay shows the frame's sizing rectangle (nullptr: hides it).
    void ShowSizingRect(TSizer* frame);
    // Frame events: the selection moves by the sender's step (kept within 6 pixels of the page).
    void FramesChanged(TSizer* sender);
    void BeginMove(TSizer* sender);
    void EndMove(TSizer* sender);
    // The window's nudge buttons: the selection moves by the step.
    void Nudge(int dx, int dy);
    // 0 left, 1 right, 2 top, 3 bottom edges, 4 horizontal, 5 vertical centres.
    void AlignSelection(int kind);
    void BringSelectedToFront() override;
    void SendSelectedToBack();
    void MoveSelectedToPanel(int32_t number);
    void ApplyPropertiesToSelection();
    void FrameAndBackgroundOfSelection();
    void WebOfSelection();
    void DeleteSelected();
    void DuplicateSelected();
    // The rubber band in page coordinates while it is drawn.
    bool RubberBandShown() const { return bandDrawn_; }
    QRect RubberBand() const;

    // The context menu, prepared as for opening (items enabled, the root page's tab items made).
    QMenu* PopupMenu();
    void PreparePopup();

    // ---- circuit stream
    // Integer Left, Integer Top, the element record; nothing for an element not on the page.
    void WriteElementData(TFP_Element* element, QIODevice* stream, TWriter& writer);
    // Left, Top and the record; from a stream that is no file the element takes the page's own
    // panel number.
    void ReadElementData(TFP_Element* element, QIODevice* stream, int version, TReader& reader);

    // ---- texts
    // "Frontplatte " and the number of existing tabs + 1 (in the program's language).
    static std::string GetPanelCaption(int tabCount);
    std::string GetPanelCaption() const;
    // The file name (the system's bytes) without folder and extension, in upper case.
    static std::string FileTitleUpper(const std::string& fileName);

    // ---- element operations
    // Whether the page and its selection frames draw the grid: while the page edits on its own
    // (not placed on another page), outside a run, and not in a picture of the panel.
    bool ShowsGrid() const;
    void Paint(QPainter& canvas) override;
    void ResetToDefault() override;
    void ClearContent() override;
    void SetFrontplattenNR(int32_t number) override;
    void SaveSettings(TIniFile& ini, const std::string& prefix) override;
    bool LoadSettings(TIniFile& ini, const std::string& prefix, bool checkOnly) override;
    bool MatchesSection(const std::string& prefix, const std::string& section) override;
    void HotkeyDown(uint16_t key, uint8_t shift) override;
    void HotkeyUp(uint16_t key, uint8_t shift) override;
    bool IsPublished() const override;
    void WriteWebTitle(TWebPage& page) override;
    void WriteWebDetails(TWebPage& page) override;

    // ---- web
    // The published elements of a panel (all panels when the number is negative) in ascending
    // WebSortOrder: with a web name the details of that element (nested pages searched too),
    // without one the overview blocks.
    void WritePageElements(int32_t panel, const std::string& webName, TWebPage& page);
    // A web form's values ("Client1.FPL0.MainModul.PT1=5&..."): code 12 gives the value to the
    // published element of that web name, any other code is its web action.
    void ApplyWebForm(const std::string& form, int code);
    // One item of a web form ("Client1.FPL0.MainModul.PT1=5"), as ApplyWebForm applies each.
    void ApplyWebFormItem(std::string item, int code);

    // ---- the circuit side's view of the page
    int32_t GetElementNumber() const override { return ElementNumber; }
    void SetElementNumber(int32_t number) override { ElementNumber = number; }
    bool GetTransparent() const override { return GetBisteTransparent(); }
    void SetTransparent(bool on) override { SetBisteTransparent(on); }
    int32_t GetLeft() const override { return PlaceOnHolder().x(); }
    int32_t GetTop() const override { return PlaceOnHolder().y(); }
    int32_t GetWidth() const override { return PlaceOnHolder().width(); }
    int32_t GetHeight() const override { return PlaceOnHolder().height(); }
    void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;
    int32_t GetFrontplattenNR() const override { return FrontplattenNR; }
    std::string GetElementName() const override { return ElementName; }
    void SetElementName(const std::string& name) override { ElementName = name; }
    void PrepareForWriting() override;
    void SortHoldingPageByZOrder() override;
    void WriteDesignBlock(QIODevice* stream, TWriter& writer) override;
    void ReadDesignBlock(QIODevice* stream, TReader& reader, uint8_t version) override;
    TDesignLink* AddNestedPage() override;
    void DeleteNestedPage(TDesignLink* page) override;
    void FitToElements() override;
    void ShowWhenHoldingElements() override;

protected:
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // An element of the page takes the page's editing state.
    static void ApplyEditing(TFP_Element& element, bool editing);
    void BuildPopup();
    void AddPanelFromMenu(bool moveSelection);
    void MoveSelectionToTab(int tab);
    bool AskCopyToSelection();
    void CopyFirstToSelection();
    void Modified();
    void UpdateOverlay();
    void ApplyWebItem(const std::string& key, const std::string& value, int code);
    TDesignLook Look() const;
    // Whether an element brought back onto the page is shown (a page by its own visibility).
    static bool ShownOnPage(const TFP_Element* element);
    // The frames of selected elements are removed.
    void DeselectFrames(const std::vector<TSizer*>& frames);
    // The elements are stacked on their widgets' parents as the list orders them: each raised in
    // list order, those already stacked so left where they are.
    void StackInListOrder();
    // Every element's place in the list noted again (after the list was reordered).
    void NotePlaces() const;

    // Where the elements on the page lie (page coordinates), by squares of the page, while the
    // transparent elements take their backgrounds: each looks only at the elements near it.
    struct TPlaceIndex {
        static constexpr int kSquare = 128;
        static constexpr int kMaxSquares = 1024;  // a larger element is looked at by every query
        std::unordered_map<uint64_t, std::vector<std::size_t>> squares;
        std::vector<std::size_t> large;
        // The list places of the elements below `below` whose squares meet the area, ascending.
        std::vector<std::size_t> Near(const QRect& area, std::size_t below) const;
    };
    const TPlaceIndex* placeIndex_ = nullptr;

    // Where each element was last found in the list: tried first, checked before it is used (a
    // stale or reused entry only costs a search), so that finding an element does not walk the
    // list of a page with many elements.
    mutable std::unordered_map<const TFP_Element*, std::size_t> places_;
    // The project is freed (set on the root page): elements deleted meanwhile wait in released_ of
    // their page for the page's end.
    bool freeing_ = false;
    std::vector<TFP_Element*> released_;

    bool isEditing_ = true;
    QPoint anchor_;
    QPoint bandEnd_;
    bool bandActive_ = false;
    bool bandDrawn_ = false;
    bool moved_ = false;
    TSizer* forwardTo_ = nullptr;  // the frame of the element just clicked follows the drag
    TSizer* sizingFrame_ = nullptr;
    QWidget* overlay_ = nullptr;
    QMenu* menu_ = nullptr;
    std::vector<QAction*> items_;
    bool isVisible_ = true;
    int32_t aktiveFrontplatte_ = 0;
    bool awayFromHolder_ = false;
    QRect placeOnHolder_;
    QPointer<QWidget> parentOnHolder_;
};

// Registers the element base, the page class, the components' base and the panel activation, and
// installs the coupling of components to their elements.
void RegisterFrontPanelBase();

// A hidden root page for a new project.
std::unique_ptr<TDesignLink> CreateRootPage();

}  // namespace nemrix
