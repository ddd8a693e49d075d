/*
 * Arranges front panel elements on a page: it owns them, stacks them, lets the user select, move,
 * align and copy them, streams the decorations and the look, and answers web requests. The list
 * order is the drawing order, last on top, and a side table notes where each element stands in it.
 * Selecting an element puts it inside a sizing frame six pixels wider on each side, so code that
 * needs page coordinates deselects first or reckons from the frame. Elements of panels not shown
 * stay in the list but are parked under another parent. Pages nest, and many operations pass on to
 * the pages inside.
 */
#include "frontpanel/ui/FP_Designer.h"

#include <QBuffer>
#include <QChildEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTabBar>
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "core/stream/Codepage.h"
#include "core/model/GrundBT.h"
#include "core/stream/ObjectStream.h"
#include "core/files/ProjectFile.h"
#include "core/board/Schaltung.h"
#include "core/text/Translator.h"
#include "frontpanel/BT_FrontplatteAktivieren.h"
#include "frontpanel/Bt_Front.h"
#include "frontpanel/ui/Sizer.h"
#include "frontpanel/ui/FrontCoupling.h"
#include "uikit/ui/KitMessageBox.h"

namespace nemrix {

namespace {

// The class names that count as decorations. IsDecorElement goes by this list, so it settles which
// elements the design block carries and which the menu lets the user delete or duplicate.
constexpr const char* kDecorationClasses[] = {"TBeschriftung", "TFlaeche", "TRahmen", "TLogo", "TSkale"};

// Puts the value in place of the first "%s" only; a pattern without one comes back unchanged.
// "Class %s is" with "TFoo" gives "Class TFoo is".
std::string Format1(const char* pattern, const std::string& value) {
    std::string text = pattern;
    const std::size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, value);
    return text;
}

}  // namespace

ENotAnElement::ENotAnElement(const std::string& className)
    : EReadError(Format1(ByLanguage("Klasse %s ist kein Frontplattenelement", "Class %s is no front panel element",
                                    "La classe %s n'est pas un \xE9l\xE9ment du panneau de contr\xF4le"),
                         className)) {}

// =============================================================================== life cycle

// Draws the rubber band and the sizing rectangle over the page and its elements.
class TEditOverlay : public QWidget {
public:
    // The overlay lies above the elements, so it must let the mouse through to the page and must
    // not paint a background over them.
    explicit TEditOverlay(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    QRect Band;       // page coordinates, empty: none
    QRect SizingArea;  // page coordinates, empty: none

protected:
    void paintEvent(QPaintEvent*) override {
        if (TFP_Element::PaintingSnapshot()) return;  // no part of a picture of the panel
        QPainter p(this);
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        // Drawn one pixel outside the band on each side. The page gives a null rectangle when
        // there is no band.
        if (!Band.isNull()) p.drawRect(Band.adjusted(-1, -1, 1, 1));
        if (!SizingArea.isNull()) p.drawRect(SizingArea);
    }
};

// Mouse tracking makes moves arrive without a button held, which mouseMoveEvent needs to show the
// hint of the element under the pointer.
TDesign::TDesign(QWidget* parent) : TFP_Element(parent) {
    setGeometry(0, 0, 60, 90);
    BackgroundFollowsPanel = true;
    setMouseTracking(true);
}

TDesign::~TDesign() {
    // The page owns its elements wherever they are parked, and those released while its project
    // was freed. A widget leaves its parent's list of children by a search from the front: the
    // elements lying on the page go in the order of that list (each then found first), so that a
    // page of many elements goes in time proportional to their number; the parked ones after.
    std::vector<TFP_Element*> owned;
    // The pointers are gathered first because the cells, the noted places and the released list
    // are emptied before the first element is deleted.
    owned.reserve(Elements.size() + released_.size());
    for (const auto& cell : Elements) owned.push_back(cell->Element);
    owned.insert(owned.end(), released_.begin(), released_.end());
    Elements.clear();
    places_.clear();
    released_.clear();
    // Who lies directly on the page is settled before anything is deleted, since a deleted element
    // can no longer be asked for its parent. A selected element has its frame as parent, so it
    // goes with the second loop.
    std::unordered_set<const QObject*> here;
    for (TFP_Element* element : owned) {
        if (element->parent() == this) here.insert(element);
    }
    // A copy of the list, because each deletion takes a child out of the page's own list while the
    // loop runs.
    const QObjectList children = this->children();
    for (QObject* child : children) {
        if (here.count(child) != 0) delete child;
    }
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
        if (here.count(*it) == 0) delete *it;
    }
}

// The smallest size that shows the right and bottom edges of the children not hidden, measured
// from the page's corner. One child at (10, 20) of 50 x 30 ends at 59 and 49, which gives 60 x 50;
// without children the result is 0 x 0. The overlay is left out because it is as large as the page
// and would keep the hint from shrinking.
QSize TDesign::minimumSizeHint() const {
    QRect used;
    for (QObject* child : children()) {
        if (!child->isWidgetType()) continue;
        const auto* widget = static_cast<const QWidget*>(child);
        if (widget->isWindow() || widget == overlay_ || widget->isHidden()) continue;
        used |= widget->geometry();
    }
    return QSize(std::max(0, used.right() + 1), std::max(0, used.bottom() + 1));
}

// Each widget that becomes a child is watched through eventFilter, so that its later moves and
// size changes reach the layout too. The filter goes again when the child leaves, for instance
// into a selection frame or to the parking place.
void TDesign::childEvent(QChildEvent* event) {
    TFP_Element::childEvent(event);
    QObject* child = event->child();
    if (!child->isWidgetType()) return;
    if (event->type() == QEvent::ChildAdded) {
        child->installEventFilter(this);
    } else if (event->type() == QEvent::ChildRemoved) {
        child->removeEventFilter(this);
    } else {
        return;
    }
    updateGeometry();
}

// Only listens: a change of a direct child's place, size or visibility makes the size hint out of
// date. The event itself goes on to the base class and is not swallowed here.
bool TDesign::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            if (watched->parent() == this && watched != overlay_) updateGeometry();
            break;
        default:
            break;
    }
    return TFP_Element::eventFilter(watched, event);
}

// While the page is away from its holder the new place is only noted, and ReturnToHolder applies
// it. Negative sizes become 0.
void TDesign::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
    const QRect place(left, top, std::max(0, width), std::max(0, height));
    if (awayFromHolder_) {
        placeOnHolder_ = place;
    } else {
        setGeometry(place);
    }
}

// Has to run before the page gets its other parent, since it notes the parent and place the page
// has now. A root page has nowhere to return to and is left alone, and a second call keeps the
// first note.
void TDesign::LeaveHolder() {
    if (awayFromHolder_ || HolderPage() == nullptr) return;
    placeOnHolder_ = geometry();
    parentOnHolder_ = parentWidget();
    awayFromHolder_ = true;
}

// Undoes LeaveHolder and tells whether the page is back. If the noted parent is gone, the holder
// page itself takes it. The flag falls even when no parent is found, so SetBounds acts on the
// widget directly from then on.
bool TDesign::ReturnToHolder() {
    if (!awayFromHolder_) return false;
    awayFromHolder_ = false;
    QWidget* parent = parentOnHolder_ != nullptr ? parentOnHolder_.data() : HolderPage();
    if (parent == nullptr) return false;
    // The place is set after the parent because it is in that parent's coordinates, and visibility
    // comes last because setParent hides a widget.
    setParent(parent);
    setGeometry(placeOnHolder_);
    // One of the holder's elements again: while the holder edits, the holder takes the mouse.
    if (HolderPage() != nullptr) ApplyEditing(*this, HolderPage()->isEditing());
    // Shown as any page placed on a page is (elements added meanwhile may have made it visible).
    setVisible(ShownOnPage(this));
    return true;
}

// =============================================================================== elements

TFP_Element* TDesign::AddElement(const std::string& className) {
    // The class is tested before an object is made, so a name that is no element class throws with
    // the page unchanged.
    const TClassInfo& cls = FindClass(className);
    if (!cls.InheritsFrom(TFP_Element::ClassInfo()) || !cls.CanCreate()) throw ENotAnElement(className);
    std::unique_ptr<TPersistent> object = cls.Create();
    auto* element = dynamic_cast<TFP_Element*>(object.get());
    if (element == nullptr) throw ENotAnElement(className);
    // Given up by the first pointer only after the cast has succeeded; until then a throw still
    // frees the object.
    object.release();
    return AddElement(std::unique_ptr<TFP_Element>(element));
}

// Takes the element over: from here on the page deletes it, in DeleteElement or in its destructor.
// The cell only points to it. It joins the end of the list, which is the top of the stack, and
// gets the panel now active.
TFP_Element* TDesign::AddElement(std::unique_ptr<TFP_Element> owned) {
    auto cell = std::make_unique<TElementCell>();
    TFP_Element* element = owned.release();
    cell->Element = element;
    Elements.push_back(std::move(cell));
    places_[element] = Elements.size() - 1;
    element->holder_ = this;
    // A widget that gets the page as its parent lies on top of the page's children already; one
    // that was on the page is brought there.
    const bool onTop = element->parentWidget() != this;
    // setParent hides the element, which is why it is shown explicitly further down, after its
    // editing state and panel number are set.
    element->setParent(this);
    ApplyEditing(*element, isEditing_);
    element->userEdit = true;
    element->SetFrontplattenNR(aktiveFrontplatte_);
    // Numbers count from 1 in list order, so the newest element gets the list's length: the third
    // element gets 3. SortByZOrder orders by these numbers.
    element->ElementNumber = static_cast<int32_t>(Elements.size());
    if (IsDecorElement(element)) element->ShowHint = false;
    element->setVisible(ShownOnPage(element));
    if (!onTop) element->raise();
    return element;
}

// Takes the element out of the list and deletes it, or, while the root page is being freed, keeps
// it for the destructor. An element that is not on this page is ignored. It is deselected first
// because its frame refers to the cell that is about to go.
void TDesign::DeleteElement(TFP_Element* element) {
    const int index = IndexOfElement(element);
    if (index < 0) return;
    DeselectElement(Elements[std::size_t(index)].get());
    places_.erase(element);
    if (RootDesign()->freeing_) {
        // The page goes with its project: the order of its list no longer counts, and the last
        // element takes the place of the one that leaves (the others keep their places, so that
        // each is found at its noted place).
        if (std::size_t(index) + 1 != Elements.size()) {
            // With A B C D in the list and B leaving, D moves into B's place, giving A D C, and D
            // is noted at place 1. Nothing else shifts, so the cost does not grow with the number
            // of elements.
            Elements[std::size_t(index)] = std::move(Elements.back());
            places_[Elements[std::size_t(index)]->Element] = std::size_t(index);
        }
        Elements.pop_back();
        released_.push_back(element);
        return;
    }
    // Everything above moves down by one without its noted place being changed; IndexOfElement
    // corrects a note when it next looks that element up.
    Elements.erase(Elements.begin() + index);
    delete element;
}

// DeleteElement asks the root page for this flag, so it has to be set there to count for nested
// pages as well. From then on deleted elements are only set aside until their page is destroyed.
void TDesign::BeginFreeing() {
    freeing_ = true;
    hide();
}

void TDesign::DeleteDecorElements() {
    // Walking from the back keeps the places still to be visited valid, whether later elements
    // move down or, while freeing, the last one, already looked at, fills the gap. The bound is
    // tested again because the list shrinks on the way.
    for (int i = static_cast<int>(Elements.size()) - 1; i >= 0; --i) {
        if (i < static_cast<int>(Elements.size()) && IsDecorElement(Elements[std::size_t(i)]->Element)) {
            DeleteElement(Elements[std::size_t(i)]->Element);
        }
    }
}

// Gives the place in the list, or -1. The noted place is tried first and is only a hint. The
// pointer is compared and never followed, so it may be asked about an element that has since been
// deleted; ApplyWebItem relies on that.
int TDesign::IndexOfElement(const TFP_Element* element) const {
    const std::size_t count = Elements.size();
    // The list's length stands for "no note": the downward search then covers the whole list and
    // the upward one has nothing left to do.
    std::size_t hint = count;
    if (const auto it = places_.find(element); it != places_.end()) {
        hint = std::min(it->second, count);
        if (hint < count && Elements[hint]->Element == element) return static_cast<int>(hint);
    }
    // Elements removed below it moved it down: it is looked for there first, then above.
    const auto found = [&](std::size_t i) {
        places_[element] = i;
        return static_cast<int>(i);
    };
    // An element noted at 7 with two elements below it removed now stands at 5: places 6 and 5 are
    // tried and the note becomes 5.
    for (std::size_t i = hint; i-- > 0;) {
        if (Elements[i]->Element == element) return found(i);
    }
    for (std::size_t i = hint; i < count; ++i) {
        if (Elements[i]->Element == element) return found(i);
    }
    return -1;
}

// Needed after a reordering, when the old notes may be wrong in both directions and each lookup
// would have to search.
void TDesign::NotePlaces() const {
    for (std::size_t i = 0; i < Elements.size(); ++i) places_[Elements[i]->Element] = i;
}

// Compares the exact class name, so a class derived from a decoration does not count. Null gives
// false.
bool TDesign::IsDecorElement(const TFP_Element* element) {
    if (element == nullptr) return false;
    const std::string name = element->ClassName();
    return std::any_of(std::begin(kDecorationClasses), std::end(kDecorationClasses),
                       [&name](const char* decoration) { return name == decoration; });
}

// Closes the gaps that deletions leave in the numbers and makes them follow the list, so a later
// SortByZOrder keeps the present order.
void TDesign::RenumberElements() {
    for (std::size_t i = 0; i < Elements.size(); ++i) Elements[i]->Element->ElementNumber = static_cast<int32_t>(i + 1);
}

void TDesign::SortByZOrder() {
    // Raising an element only marks its own place on the screen for the next paint (nothing is
    // painted in between): updates stay on, since turning them on again would mark every
    // element of the page one by one, and a window paints, and lets go of, a widget so marked
    // after a search through all the others so marked.
    const auto byNumber = [](const auto& a, const auto& b) { return a->Element->ElementNumber < b->Element->ElementNumber; };
    // The sort is stable, so elements with equal numbers keep their order in the list. The places
    // are noted anew only if something could have moved.
    if (!std::is_sorted(Elements.begin(), Elements.end(), byNumber)) {
        std::stable_sort(Elements.begin(), Elements.end(), byNumber);
        NotePlaces();
    }
    StackInListOrder();
}

void TDesign::StackInListOrder() {
    // Raising every element in list order leaves, on each parent, its other children below in
    // their order and the elements above in list order. An element whose list predecessors on
    // the same parent all lie below it, above every other child, is where that leaves it: only
    // the elements from the first one out of place on are raised (raising is a search through
    // the parent's children). Elements not on the page (parked with a panel not shown) are left
    // where they are: their panel's elements are stacked when it is shown.
    struct TParentStack {
        std::vector<TFP_Element*> elements;  // in list order
    };
    std::unordered_map<QObject*, TParentStack> stacks;
    std::vector<QObject*> parents;
    // Elements are grouped by parent because stacking only has a meaning among the children of one
    // parent. A selected element sits in its frame and so falls into a group apart from the
    // unselected ones.
    for (const auto& cell : Elements) {
        if (!LiesOnPage(cell->Element)) continue;
        QObject* parent = cell->Element->parent();
        auto [it, added] = stacks.try_emplace(parent);
        if (added) parents.push_back(parent);
        it->second.elements.push_back(cell->Element);
    }
    std::unordered_map<const QObject*, std::size_t> firstToRaise;
    for (QObject* parent : parents) {
        std::vector<TFP_Element*>& elements = stacks[parent].elements;
        std::size_t keep = 0;
        if (parent != nullptr) {
            std::unordered_map<const QObject*, std::size_t> position;
            const QObjectList& children = parent->children();
            position.reserve(static_cast<std::size_t>(children.size()));
            for (qsizetype i = 0; i < children.size(); ++i) position[children[i]] = static_cast<std::size_t>(i);
            std::unordered_map<const QObject*, bool> isElement;
            for (TFP_Element* e : elements) isElement[e] = true;
            // The highest child that is no element of the list: the kept elements lie above it.
            std::size_t floor = 0;
            bool anyOther = false;
            for (qsizetype i = 0; i < children.size(); ++i) {
                if (isElement.count(children[i]) == 0) {
                    floor = static_cast<std::size_t>(i);
                    anyOther = true;
                }
            }
            std::size_t last = 0;
            // Counts how many elements at the start of the group already stand right. With the
            // list A B C D and the children x A C B D, the floor is 0, A at 1 and B at 3 are kept,
            // and C at 2 lies below B, so the count stops at 2. Raising C and then D gives x A B C
            // D.
            for (; keep < elements.size(); ++keep) {
                const std::size_t at = position.at(elements[keep]);
                if ((anyOther && at < floor) || (keep > 0 && at < last)) break;
                last = at;
            }
        }
        firstToRaise[parent] = keep;
    }
    // The second pass counts through each group again in list order and raises from the first
    // misplaced element on. Each one raised lands on top of the one before.
    std::unordered_map<const QObject*, std::size_t> seen;
    for (const auto& cell : Elements) {
        TFP_Element* element = cell->Element;
        if (!LiesOnPage(element)) continue;
        const QObject* parent = element->parent();
        if (seen[parent]++ >= firstToRaise[parent]) element->raise();
    }
}

// Deselects first, because a framed element's geometry is relative to its frame and would be wrong
// here. Parked elements count with the place they have. An empty page gives an empty rectangle at
// the origin.
QRect TDesign::GetElementsBounds() {
    Deselect(-1);
    QRect bounds(0, 0, 0, 0);
    bool first = true;
    for (const auto& cell : Elements) {
        const QRect r = cell->Element->geometry();
        bounds = first ? r : bounds.united(r);
        first = false;
    }
    return bounds;
}

// Makes a copy by writing the element into a buffer and reading it into a new one of the same
// class. Returns null if the element is not on this page. The source is deselected first, so its
// position is in page coordinates when the copy is placed 4 pixels right of and below it.
TFP_Element* TDesign::DuplicateElement(TFP_Element* element) {
    const int index = IndexOfElement(element);
    if (index < 0) return nullptr;
    DeselectElement(Elements[std::size_t(index)].get());
    TFP_Element* copy = AddElement(element->ClassName());
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        // The writer lives in its own block so that it is finished before the buffer is rewound
        // and read.
        TWriter writer(&buffer);
        element->WriteToStream(&buffer, writer);
    }
    buffer.seek(0);
    {
        TReader reader(&buffer);
        copy->ReadFromStream(&buffer, reader, 255);
    }
    copy->move(element->pos() + QPoint(4, 4));
    // Elements still selected go to the end of the list, above the new copy, and the numbers are
    // made to follow the list again.
    BringSelectedToFront();
    return copy;
}

// =============================================================================== panels and visibility

bool TDesign::ShownOnPage(const TFP_Element* element) {
    // An ordinary element is always to be shown; a nested page goes by its own visibility flag.
    const auto* page = dynamic_cast<const TDesign*>(element);
    return page == nullptr || page->isVisible_;
}

// The number passes down through nested pages to each element inside them.
void TDesign::SetFrontplattenNR(int32_t number) {
    FrontplattenNR = number;
    for (auto it = Elements.rbegin(); it != Elements.rend(); ++it) (*it)->Element->SetFrontplattenNR(number);
}

// Nested pages only note the number. The root page alone parks and fetches elements; what lies on
// a nested page travels with it.
void TDesign::SetAktiveFrontplatte(int32_t number) {
    aktiveFrontplatte_ = number;
    for (const auto& cell : Elements) {
        if (auto* page = dynamic_cast<TDesign*>(cell->Element)) page->SetAktiveFrontplatte(number);
    }
    if (HolderPage() == nullptr) ShowPanel(number);
}

void TDesign::ShowPanel(int32_t number) {
    // Must come first: after it no element sits in a frame, so comparing the parent tells whether
    // it is parked or on the page.
    Deselect(-1);
    QWidget* parking = HiddenPanel();
    for (const auto& cell : Elements) {
        TFP_Element* element = cell->Element;
        if (element->FrontplattenNR != number) {
            // An element already parked is left alone, which spares needless changes of parent. An
            // element coming back was hidden by setParent and is shown according to its flag.
            if (element->parentWidget() != parking) element->setParent(parking);
        } else if (element->parentWidget() != this) {
            element->setParent(this);
            element->setVisible(ShownOnPage(element));
        }
    }
    // Elements fetched back land on top of the page's children, so the stacking has to be brought
    // in line with the numbers again.
    SortByZOrder();
}

void TDesign::ApplyEditing(TFP_Element& element, bool editing) {
    // While the page edits, its mouse handlers arrange the elements, which keep their look; out of
    // editing every element is enabled.
    element.SetEditedOnPage(editing);
    if (!editing) element.setEnabled(true);
}

// Leaving the editing mode drops the selection first, so that the elements lie directly on the
// page again when they are switched over. Nested pages follow.
void TDesign::SetisEditing(bool on) {
    isEditing_ = on;
    if (!on) Deselect(-1);
    for (const auto& cell : Elements) {
        TFP_Element* element = cell->Element;
        ApplyEditing(*element, on);
        element->userEdit = on;
        if (auto* page = dynamic_cast<TDesign*>(element)) page->SetisEditing(on);
    }
}

void TDesign::SetisVisible(bool on) {
    isVisible_ = on;
    // A root page is shown by its window, never as a window of its own.
    if (parentWidget() != nullptr) setVisible(on);
    for (const auto& cell : Elements) {
        // A nested page that holds nothing but pages stays hidden even when this page is shown,
        // since it has nothing of its own to display.
        if (auto* page = dynamic_cast<TDesign*>(cell->Element)) page->SetisVisible(on && !ContainsOnlyDesigns(page));
    }
}

// True also for an empty page, because there is no element to contradict it. A page holding one
// empty page gives true; add a label to the inner page and both give false.
bool TDesign::ContainsOnlyDesigns(const TDesign* page) {
    return std::all_of(page->Elements.begin(), page->Elements.end(), [](const auto& cell) {
        const auto* nested = dynamic_cast<const TDesign*>(cell->Element);
        return nested != nullptr && ContainsOnlyDesigns(nested);
    });
}

TDesign* TDesign::RootDesign() {
    // A page without a holder is its own root.
    TDesign* page = this;
    while (page->HolderPage() != nullptr) page = page->HolderPage();
    return page;
}

// =============================================================================== transparency

namespace {

// The part of the widget (in its own coordinates) that its parents up to its window leave in sight.
QRect AreaInSight(const QWidget& widget) {
    // Clips the widget's rectangle by each parent in turn, carrying that parent's rectangle over
    // into the widget's coordinates. A 100 x 100 widget at (10, 10) in a 60 x 60 parent leaves 50
    // x 50 in sight. An invisible widget gives an empty area.
    if (!widget.isVisible()) return QRect();
    QRect area = widget.rect();
    QPoint offset;
    const QWidget* current = &widget;
    while (!current->isWindow() && current->parentWidget() != nullptr) {
        offset += current->pos();
        current = current->parentWidget();
        area &= current->rect().translated(-offset);
    }
    return area;
}

}  // namespace

// Takes the background of each transparent element on the page anew, then does the same in the
// nested pages. It first sorts the elements into squares of a grid, so that RenderBelow need not
// try the whole list for each transparent element.
void TDesign::UpdateTransparentElements() {
    ResizePending = false;
    // A background is what the page and the elements below draw (RenderBelow): the transparent
    // elements above, and the element itself, never take part in it, so none is hidden while the
    // backgrounds are taken; each is shown as the refresh leaves it and drawn again.
    update();
    // The elements' places do not change while the backgrounds are taken.
    TPlaceIndex index;
    // Each element is entered by its place in the list under each square its rectangle touches.
    // mapTo gives page coordinates for framed elements too.
    for (std::size_t i = 0; i < Elements.size(); ++i) {
        TFP_Element* element = Elements[i]->Element;
        if (!LiesOnPage(element)) continue;
        const QRect r(element->mapTo(this, QPoint(0, 0)), element->size());
        if (r.isEmpty()) continue;
        // Rounds down rather than towards zero, so that coordinates just left of or above the page
        // fall into square -1 and not into square 0 with those just inside. TPlaceIndex::Near must
        // use the same rule.
        const auto square = [](int v) { return static_cast<int64_t>(std::floor(v / double(TPlaceIndex::kSquare))); };
        const int64_t x0 = square(r.left()), x1 = square(r.right()), y0 = square(r.top()), y1 = square(r.bottom());
        // An element that would fill too many squares is kept in a separate list that Near tests
        // on each query.
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > TPlaceIndex::kMaxSquares) {
            index.large.push_back(i);
            continue;
        }
        for (int64_t y = y0; y <= y1; ++y) {
            for (int64_t x = x0; x <= x1; ++x) {
                // The column goes into the upper 32 bits of the key and the row into the lower.
                // Going through uint32_t keeps a negative row from spreading its sign bits over
                // the column.
                index.squares[(static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y)].push_back(i);
            }
        }
    }
    // Only an element in sight is drawn again now: one out of sight is drawn when it comes into
    // sight (the window marks only what it is told is to be painted, and lets go of each widget so
    // marked after a search through all the others so marked).
    const QRect inSight = AreaInSight(*this);
    // The index is a local variable, so the member must not point to it after this call. The guard
    // puts back the earlier value even if taking a background throws.
    const TPlaceIndex* previousIndex = placeIndex_;
    placeIndex_ = &index;
    struct TRestore {
        const TPlaceIndex*& slot;
        const TPlaceIndex* previous;
        ~TRestore() { slot = previous; }
    } restore{placeIndex_, previousIndex};
    for (const auto& cell : Elements) {
        TFP_Element* element = cell->Element;
        // An element of a panel not shown takes its background when its panel comes onto the page
        // (and a nested page parked with it is taken care of then, too).
        if (!LiesOnPage(element)) continue;
        if (element->GetBisteTransparent()) {
            element->CaptureBackground();
            // A selected element is shown through its frame. Any other must belong to the active
            // panel to be shown.
            if (TSizer* frame = FrameOfCell(cell.get())) {
                frame->show();
            } else {
                element->setVisible(ShownOnPage(element) && element->FrontplattenNR == aktiveFrontplatte_);
            }
            if (inSight.intersects(QRect(element->mapTo(this, QPoint(0, 0)), element->size()))) {
                element->update();
                update();
            }
        }
        // A nested page is handled after its own background has been taken on this page.
        if (auto* page = dynamic_cast<TDesign*>(element)) page->UpdateTransparentElements();
    }
}

// Paints what lies beneath the element into an image of its size: the panel colour, then the page
// itself, then the shown elements that come before it in the list, lowest first. The image is at
// least 1 x 1 pixel, even for an element without size.
QImage TDesign::RenderBelow(const TFP_Element& element) {
    if (!LiesOnPage(&element)) {
        // Nothing of the page lies under an element that is not on it.
        QImage image(std::max(1, element.width()), std::max(1, element.height()), QImage::Format_RGB32);
        image.fill(ColorFromBGR(static_cast<uint32_t>(PanelColor())));
        return image;
    }
    const QRect area(element.mapTo(this, QPoint(0, 0)), element.size());
    QImage image(std::max(1, area.width()), std::max(1, area.height()), QImage::Format_RGB32);
    image.fill(ColorFromBGR(static_cast<uint32_t>(PanelColor())));
    {
        QPainter p(&image);
        // Moves the page so that the element's upper left corner falls on the image's origin.
        p.translate(-area.topLeft());
        Paint(p);
    }
    const auto renderIfBelow = [&](TFP_Element* below) {
        // Elements of this page (framed ones included) that are shown.
        if (!LiesOnPage(below) || below->isHidden() || (below->parentWidget() != this && below->parentWidget()->isHidden())) {
            return;
        }
        const QRect where(below->mapTo(this, QPoint(0, 0)), below->size());
        if (!where.intersects(area)) return;
        // The offset is relative to the image: an element at (30, 10) beneath one at (20, 5) is
        // drawn at (10, 5). Parts outside the image are cut off.
        below->render(&image, where.topLeft() - area.topLeft(), QRegion(), QWidget::DrawChildren);
    };
    const int place = IndexOfElement(&element);
    // The grid is there only during UpdateTransparentElements. Otherwise the list is walked up to
    // the element itself, since what comes after it lies above it.
    if (placeIndex_ != nullptr && place >= 0) {
        // Only the elements near it, in list order.
        for (const std::size_t i : placeIndex_->Near(area, static_cast<std::size_t>(place))) renderIfBelow(Elements[i]->Element);
        return image;
    }
    for (const auto& cell : Elements) {
        TFP_Element* below = cell->Element;
        if (below == &element) break;
        renderIfBelow(below);
    }
    return image;
}

// Gives the list places smaller than the given one whose elements may touch the area. Sharing a
// square does not mean that two rectangles meet, so the caller still has to test that.
std::vector<std::size_t> TDesign::TPlaceIndex::Near(const QRect& area, std::size_t below) const {
    std::vector<std::size_t> found;
    for (const std::size_t i : large) {
        if (i < below) found.push_back(i);
    }
    if (!area.isEmpty()) {
        const auto square = [](int v) { return static_cast<int64_t>(std::floor(v / double(kSquare))); };
        const int64_t x0 = square(area.left()), x1 = square(area.right()), y0 = square(area.top()), y1 = square(area.bottom());
        for (int64_t y = y0; y <= y1; ++y) {
            for (int64_t x = x0; x <= x1; ++x) {
                const auto it = squares.find((static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y));
                if (it == squares.end()) continue;
                for (const std::size_t i : it->second) {
                    if (i < below) found.push_back(i);
                }
            }
        }
    }
    // An element that spans several squares is found once for each. Sorting removes the repeats
    // and gives the list order that painting from bottom to top needs.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

// =============================================================================== circuit stream

void TDesign::WriteElementData(TFP_Element* element, QIODevice* stream, TWriter& writer) {
    // An element that is not on this page writes nothing at all, not even its position.
    const int index = IndexOfElement(element);
    if (index < 0) return;
    // A selected element is written at its place on the page and goes back into its frame.
    TSizer* frame = FrameOfCell(Elements[std::size_t(index)].get());
    // Undoes the shift SelectElement makes: an element at (40, 30) has its frame at (34, 24), and
    // 40 and 30 are written. Position comes first and data after it, the order in which
    // ReadElementData takes them.
    const QPoint at = frame != nullptr ? frame->pos() + QPoint(6, 6) : element->pos();
    writer.WriteInteger(int32_t{at.x()});
    writer.WriteInteger(int32_t{at.y()});
    element->WriteToStream(stream, writer);
}

void TDesign::ReadElementData(TFP_Element* element, QIODevice* stream, int version, TReader& reader) {
    // A framed element would take the position read as relative to its frame, so it leaves the
    // frame first. The loop must end right after that, because DeselectFrames has changed the list
    // being walked.
    for (TSizer* frame : Selection) {
        if (frame->Element() == element) {
            DeselectFrames({frame});
            break;
        }
    }
    const int32_t left = reader.ReadInteger();
    const int32_t top = reader.ReadInteger();
    element->move(left, top);
    // Size and inset are noted before reading to tell whether the frame alone changed; a changed
    // size does not need the extra layout step below.
    const QSize size = element->size();
    const int inset = element->FrameInset();
    element->ReadFromStream(stream, reader, version);
    // A frame read into an element that keeps its size: what lies inside is laid out anew in it,
    // as a change of size lays it out.
    if (element->size() == size && element->FrameInset() != inset) element->LayOutInsideFrame();
    // From a stream that is no file stream the element takes this page's panel number, whatever
    // number it had before.
    if (!TPlatine::IsFileStream(stream)) element->SetFrontplattenNR(FrontplattenNR);
}

// Gathers the page's look in one value. It is what WriteDesignBlock writes, and ReadDesignBlock
// starts from it, so that whatever a block does not set keeps its present value.
TDesignLook TDesign::Look() const {
    TDesignLook look;
    look.BorderWidth = BorderWidth();
    look.BevelWidth = BevelWidth();
    look.BevelInner = BevelInner();
    look.BevelOuter = BevelOuter();
    look.HintergrundFarbe = HintergrundFarbe;
    look.Color = Color();
    look.ColorFollowsPanel = ColorFollowsPanel;
    look.BackgroundFollowsPanel = BackgroundFollowsPanel;
    look.WebSortOrder = WebSortOrder;
    look.PublishOnWeb = PublishOnWeb;
    look.WebTitle = WebTitle;
    look.HtmlHead = HtmlHead;
    look.HtmlFoot = HtmlFoot;
    return look;
}

void TDesign::WriteDesignBlock(QIODevice* stream, TWriter& writer) {
    // The decorations are collected beforehand because their number has to be known before the
    // first is written. For each the class name precedes the position and data, since the reader
    // must create the element before it can fill it.
    std::vector<TFP_Element*> decorations;
    for (const auto& cell : Elements) {
        if (IsDecorElement(cell->Element)) decorations.push_back(cell->Element);
    }
    nemrix::WriteDesignBlock(
        writer, static_cast<int>(decorations.size()),
        [&](int i) {
            TFP_Element* decoration = decorations[std::size_t(i)];
            writer.WriteString(decoration->ClassName());
            WriteElementData(decoration, stream, writer);
        },
        Look(), IsPublished());
}

// Decorations are added to the page while the block is read, but the look is collected in a local
// value and applied only once the whole block has been read.
void TDesign::ReadDesignBlock(QIODevice* stream, TReader& reader, uint8_t version) {
    TDesignLook look = Look();
    const std::size_t before = Elements.size();
    TDesignBlockContent content;
    try {
        content = nemrix::ReadDesignBlock(
            reader, version,
            [&](const std::string& className) {
                TFP_Element* element = AddElement(className);
                ReadElementData(element, stream, version, reader);
            },
            look, ElementNumber);
    } catch (...) {
        // A block that fails part-way leaves the page as it was.
        while (Elements.size() > before) DeleteElement(Elements.back()->Element);
        throw;
    }
    // The content decides how much is taken over: decorations alone leave the look untouched, a
    // look brings frame, colours and web order, and only a block with web data also replaces the
    // publishing flag, title, head and foot.
    if (content == TDesignBlockContent::DecorationsOnly) return;
    SetBorderWidth(look.BorderWidth);
    SetBevelWidth(look.BevelWidth);
    SetBevelInner(look.BevelInner);
    SetBevelOuter(look.BevelOuter);
    HintergrundFarbe = look.HintergrundFarbe;
    SetColor(look.Color);
    ColorFollowsPanel = look.ColorFollowsPanel;
    BackgroundFollowsPanel = look.BackgroundFollowsPanel;
    WebSortOrder = look.WebSortOrder;
    if (content != TDesignBlockContent::LookAndWeb) return;
    PublishOnWeb = look.PublishOnWeb;
    WebTitle = look.WebTitle;
    HtmlHead = std::move(look.HtmlHead);
    HtmlFoot = std::move(look.HtmlFoot);
}

void TDesign::PrepareForWriting() { RenumberElements(); }

void TDesign::SortHoldingPageByZOrder() {
    if (HolderPage() != nullptr) HolderPage()->SortByZOrder();
}

TDesignLink* TDesign::AddNestedPage() {
    auto page = NewObject<TDesign>();
    // The new page gets the root's active panel before it is added, so elements added to it later
    // are given the right number. The page returned belongs to this one; the caller must not
    // delete it.
    page->aktiveFrontplatte_ = RootDesign()->aktiveFrontplatte_;
    return static_cast<TDesign*>(AddElement(std::move(page)));
}

// Does nothing for null, or for a page that is not in this page's own list.
void TDesign::DeleteNestedPage(TDesignLink* page) {
    if (auto* nested = dynamic_cast<TDesign*>(page)) DeleteElement(nested);
}

// Sizes the page to the elements' common rectangle plus 12 pixels each way: elements spanning 100
// x 50 give 112 x 62. Only the extent counts, not where the rectangle begins.
void TDesign::FitToElements() {
    const QRect bounds = GetElementsBounds();
    resize(bounds.width() + 12, bounds.height() + 12);
    SortByZOrder();
}

void TDesign::ShowWhenHoldingElements() { SetisVisible(!ContainsOnlyDesigns(this)); }

// =============================================================================== texts

std::string TDesign::GetPanelCaption(int tabCount) {
    // The caption counts from 1, so with two tabs present the next one is number 3. The text is in
    // code page 1252, and callers convert it for display.
    return std::string(ByLanguage("Frontplatte ", "Front panel ", "Panneau de contr\xF4le ")) +
           std::to_string(tabCount + 1);
}

std::string TDesign::GetPanelCaption() const { return GetPanelCaption(TabControl != nullptr ? TabControl->count() : 0); }

// Cuts the extension off by its length, so a name without one stays whole.
std::string TDesign::FileTitleUpper(const std::string& fileName) {
    std::string name = projectfile::FileName(fileName);
    const std::string ext = projectfile::FileExt(name);
    name.resize(name.size() - ext.size());
    return projectfile::NameUpper(name);
}

// =============================================================================== element operations

bool TDesign::ShowsGrid() const {
    // The step test also protects Paint, which divides by the step. Nested pages never draw a
    // grid; only a page without a holder does, and not while the panel runs or a picture is taken.
    const TFrontPanelState& state = FrontPanelState();
    return state.GridVisible && state.GridStep >= 2 && HolderPage() == nullptr && !state.RuntimeMode &&
           !RunningFlag() && !PaintingSnapshot();
}

void TDesign::Paint(QPainter& canvas) {
    TFP_Element::Paint(canvas);
    if (!ShowsGrid()) return;
    const int step = FrontPanelState().GridStep;
    canvas.save();
    canvas.setPen(QPen(ColorFromBGR(static_cast<uint32_t>(FrontPanelState().GridColor)), 1, Qt::SolidLine));
    // Shifts the lines so that they fall on multiples of the step in the parent's coordinates.
    // With the page at x = 13 and a step of 10 the first line is at -3 and the next at 7, which is
    // 20 in the parent.
    const int ox = -(x() % step);
    const int oy = -(y() % step);
    // One line more than fits, because the shift can move the first one out of the page on the
    // left.
    for (int i = 0; i <= width() / step + 1; ++i) {
        const int gx = i * step + ox;
        canvas.drawLine(gx, 0, gx, height());
    }
    for (int i = 0; i <= height() / step + 1; ++i) {
        const int gy = i * step + oy;
        canvas.drawLine(0, gy, width(), gy);
    }
    canvas.restore();
}

void TDesign::ResetToDefault() {
    for (const auto& cell : Elements) cell->Element->ResetToDefault();
}

void TDesign::ClearContent() {
    for (const auto& cell : Elements) cell->Element->ClearContent();
}

void TDesign::SaveSettings(TIniFile& ini, const std::string& prefix) {
    // The page's name is added to the prefix with a dot, and an unnamed page adds nothing: "A"
    // with the name "B" gives "A.B". LoadSettings and MatchesSection build the same path; if they
    // differed, saved settings would not be found.
    const std::string p = prefix + (ElementName.empty() ? "" : ".") + ElementName;
    for (auto it = Elements.rbegin(); it != Elements.rend(); ++it) (*it)->Element->SaveSettings(ini, p);
}

bool TDesign::LoadSettings(TIniFile& ini, const std::string& prefix, bool checkOnly) {
    const std::string p = prefix + (ElementName.empty() ? "" : ".") + ElementName;
    bool result = true;
    for (auto it = Elements.rbegin(); it != Elements.rend(); ++it) {
        // Goes on after a failure, so the remaining elements are still loaded or checked. An empty
        // page succeeds.
        if (!(*it)->Element->LoadSettings(ini, p, checkOnly)) result = false;
    }
    return result;
}

// Besides answering, this notes the full path in FullName. It therefore asks all elements instead
// of stopping at the first match, so that nested pages get their paths as well.
bool TDesign::MatchesSection(const std::string& prefix, const std::string& section) {
    const std::string p = prefix + (ElementName.empty() ? "" : ".") + ElementName;
    FullName = p;
    bool found = false;
    for (auto it = Elements.rbegin(); it != Elements.rend(); ++it) {
        if ((*it)->Element->MatchesSection(p, section)) found = true;
    }
    return found;
}

void TDesign::HotkeyDown(uint16_t key, uint8_t shift) {
    for (auto it = Elements.rbegin(); it != Elements.rend(); ++it) (*it)->Element->HotkeyDown(key, shift);
}

void TDesign::HotkeyUp(uint16_t key, uint8_t shift) {
    for (auto it = Elements.rbegin(); it != Elements.rend(); ++it) (*it)->Element->HotkeyUp(key, shift);
}

// A page with settings of its own counts as published; otherwise one published element is enough,
// also deep inside nested pages.
bool TDesign::IsPublished() const {
    if (SettingsEvent) return true;
    return std::any_of(Elements.begin(), Elements.end(), [](const auto& cell) { return cell->Element->IsPublished(); });
}

// =============================================================================== selection

void TDesign::Modified() {
    if (FrontPanelState().SetModified) FrontPanelState().SetModified();
}

void TDesign::SelectElement(int index) {
    if (index < 0 || index >= static_cast<int>(Elements.size())) return;
    TElementCell* cell = Elements[std::size_t(index)].get();
    TFP_Element* element = cell->Element;
    // Skips an element already framed, parked with another panel or hidden. Only one lying
    // directly on the page has the page coordinates used below.
    if (IsSelected(cell) || element->parentWidget() != this || element->isHidden()) return;
    auto* frame = new TSizer(*this, cell);
    frame->Colour = HintergrundFarbe;
    frame->MachTransparent = [this](TSizer*) { UpdateTransparentElements(); };
    frame->OnChange = [this](TSizer* sender) { FramesChanged(sender); };
    frame->OnSetMoving = [this](TSizer* sender) { BeginMove(sender); };
    frame->OnResetMoving = [this](TSizer* sender) { EndMove(sender); };
    // Six pixels of frame on each side: an element at (20, 30) of 100 x 40 gets a frame at (14,
    // 24) of 112 x 52. This has to be worked out before the element moves into the frame.
    frame->setGeometry(element->x() - 6, element->y() - 6, element->width() + 12, element->height() + 12);
    // The frame is put just beneath the element while both are on the page, so it holds the
    // element's place in the stack once the element is inside it.
    frame->stackUnder(element);
    element->setParent(frame);
    element->move(6, 6);
    element->show();
    frame->show();
    Selection.push_back(frame);
    // Only a single selected element can be sized; with a second one the handles go away on all
    // frames.
    for (TSizer* f : Selection) f->SetSizeable(Selection.size() == 1);
    update();
}

void TDesign::Deselect(int index) {
    std::vector<TSizer*> frames;
    if (index < 0) {
        // A copy, because DeselectFrames takes the frames out of Selection one by one. A negative
        // index means the whole selection; one past the end does nothing.
        frames = Selection;
    } else if (index < static_cast<int>(Elements.size())) {
        if (TSizer* frame = FrameOfCell(Elements[std::size_t(index)].get())) frames.push_back(frame);
    }
    DeselectFrames(frames);
}

// Reverses SelectElement for each frame: the element returns to the page at the same spot and
// stacking place. Each frame must be in Selection, and the list passed must not be Selection
// itself, which shrinks here.
void TDesign::DeselectFrames(const std::vector<TSizer*>& frames) {
    if (frames.empty()) return;
    for (TSizer* frame : frames) {
        // The page must not keep pointing to a frame that is about to be deleted, neither as the
        // target of a drag nor as the one being sized.
        if (forwardTo_ == frame) forwardTo_ = nullptr;
        if (sizingFrame_ == frame) ShowSizingRect(nullptr);
        TFP_Element* element = frame->Element();
        // The element has to leave the frame before the frame is deleted, or it would be destroyed
        // with it as its child.
        element->setParent(this);
        element->move(frame->pos() + QPoint(6, 6));
        element->stackUnder(frame);
        element->show();
        Selection.erase(std::find(Selection.begin(), Selection.end(), frame));
        delete frame;
    }
    for (TSizer* f : Selection) f->SetSizeable(Selection.size() == 1);
    update();
}

void TDesign::DeselectElement(const TElementCell* cell) {
    if (TSizer* frame = FrameOfCell(cell)) DeselectFrames({frame});
}

bool TDesign::IsSelected(const TElementCell* cell) const { return FrameOfCell(cell) != nullptr; }

TSizer* TDesign::FrameOfCell(const TElementCell* cell) const {
    for (TSizer* frame : Selection) {
        if (frame->ElementCell == cell) return frame;
    }
    return nullptr;
}

int TDesign::ElementAtPoint(QPoint point) const {
    // Right and bottom edges count as inside, one pixel further than QRect::contains: a rectangle
    // at 10 with width 20 is hit from 10 to 30.
    const auto holds = [&point](const QRect& r) {
        return point.x() >= r.left() && point.x() <= r.x() + r.width() && point.y() >= r.top() &&
               point.y() <= r.y() + r.height();
    };
    // From the end of the list, so the topmost element wins. A selected element is hit on its
    // whole frame, including the six-pixel border.
    for (int i = static_cast<int>(Elements.size()) - 1; i >= 0; --i) {
        const TElementCell* cell = Elements[std::size_t(i)].get();
        if (const TSizer* frame = FrameOfCell(cell)) {
            if (holds(frame->geometry())) return i;
        } else if (cell->Element->parentWidget() == this && !cell->Element->isHidden() &&
                   holds(cell->Element->geometry())) {
            return i;
        }
    }
    return -1;
}

// If an unselected element lies at the point, it takes over the selection from the given cell and
// the result is 1; otherwise nothing changes and the result is 0. The index stays valid because
// deselecting leaves the list alone.
int TDesign::Message1038(TElementCell* cell, QPoint point) {
    const int index = ElementAtPoint(point);
    if (index < 0 || IsSelected(Elements[std::size_t(index)].get())) return 0;
    DeselectElement(cell);
    SelectElement(index);
    return 1;
}

// Starts a drag on the frame, or ends the forwarding when given null. The point is in page
// coordinates and is converted to the frame's own.
void TDesign::TakeDrag(TSizer* frame, QPoint point) {
    forwardTo_ = frame;
    if (frame == nullptr) return;
    frame->PressedAt(point - frame->pos());
    // The moves with the button held, and its release, go to the frame (moves sent to the page
    // itself are handed on to it below).
    frame->grabMouse();
}

void TDesign::Message1037(TElementCell* cell) { DeselectElement(cell); }

void TDesign::ShowHintAt(QPoint point) {
    const auto& hint = FrontPanelState().ShowElementHint;
    if (!hint) return;
    // While a frame is being moved or sized, or the pointer is over a handle, an empty hint is
    // sent in place of an element's.
    const bool busy = std::any_of(Selection.begin(), Selection.end(),
                                  [](const TSizer* f) { return f->Moving || f->SizingHandle != 0 || f->OverHandle; });
    const int index = busy ? -1 : ElementAtPoint(point);
    if (index < 0) {
        hint(std::string());
        return;
    }
    const TFP_Element* element = Elements[std::size_t(index)]->Element;
    const std::string text = element->isHidden() ? std::string() : element->Hint + " " + element->ElementName;
    // An element with neither hint nor name gives a single space; then nothing is sent and the
    // last hint stays.
    if (!text.empty() && text != " ") hint(text);
}

// Normalized because the user can drag to the left or upwards, which puts the end point before the
// anchor.
QRect TDesign::RubberBand() const { return QRect(anchor_, bandEnd_).normalized(); }

void TDesign::UpdateOverlay() {
    const bool band = bandDrawn_;
    const bool sizing = sizingFrame_ != nullptr;
    if (!band && !sizing) {
        if (overlay_ != nullptr) overlay_->hide();
        return;
    }
    // Made on first use and afterwards only shown and hidden. It takes the page's size each time,
    // since the page may have been resized in between.
    if (overlay_ == nullptr) overlay_ = new TEditOverlay(this);
    auto* overlay = static_cast<TEditOverlay*>(overlay_);
    overlay->setGeometry(rect());
    overlay->Band = band ? RubberBand() : QRect();
    if (sizing) {
        const TEdges& e = sizingFrame_->SizingRect;
        const QPoint o = sizingFrame_->pos();
        // The sizing edges are relative to the frame and may have crossed while dragging, hence
        // the minimum and maximum. Edges 0 and 50 with the frame at x = 20 give a rectangle from
        // 21 to 69.
        overlay->SizingArea = QRect(QPoint(std::min(e.Left, e.Right) + 1, std::min(e.Top, e.Bottom) + 1) + o,
                                    QPoint(std::max(e.Left, e.Right) - 1, std::max(e.Top, e.Bottom) - 1) + o);
    } else {
        overlay->SizingArea = QRect();
    }
    overlay->raise();
    overlay->show();
    overlay->update();
}

void TDesign::ShowSizingRect(TSizer* frame) {
    sizingFrame_ = frame;
    UpdateOverlay();
}

// =============================================================================== moving

void TDesign::BeginMove(TSizer*) {
    // Tells EndMove whether anything really moved, so that a mere click does not take the
    // backgrounds again. All selected frames are marked, since they move together.
    moved_ = false;
    for (TSizer* f : Selection) {
        f->Moving = true;
        f->update();
    }
    DefaultPositionCascade() = QPoint(32, 32);
}

void TDesign::EndMove(TSizer*) {
    for (TSizer* f : Selection) {
        f->Moving = false;
        f->update();
    }
    if (moved_) {
        UpdateTransparentElements();
        moved_ = false;
    }
}

// Moves the whole selection by the step of the frame being dragged. One common step is used for
// all frames, so they keep their distances, and the frame that reaches an edge first limits the
// rest.
void TDesign::FramesChanged(TSizer* sender) {
    if (sender == nullptr || !sender->Moving) return;
    int dx = sender->MoveStep.x(), dy = sender->MoveStep.y();
    for (const TSizer* f : Selection) {
        // The frame may stand 6 pixels outside, which puts its element exactly at the edge. A
        // frame at 2 with a step of -20 moves by -8 to -6, and the element comes to 0. At the
        // right and bottom the step is dropped instead of shortened.
        if (f->x() + dx < -6) dx = -f->x() - 6;
        if (f->y() + dy < -6) dy = -f->y() - 6;
        if (f->x() + f->width() + dx > width() + 6) dx = 0;
        if (f->y() + f->height() + dy > height() + 6) dy = 0;
    }
    if (dx == 0 && dy == 0) return;
    // The next press on the page sees this flag and saves an undo step.
    FrontPanelState().EditPending = true;
    moved_ = true;
    Modified();
    const int g = FrontPanelState().GridStep;
    for (TSizer* f : Selection) {
        f->move(f->pos() + QPoint(dx, dy));
        TFP_Element* element = f->Element();
        // A transparent element shows a stored picture of what is beneath it, which no longer fits
        // after a move. It is retaken at once unless the step in each direction is 0 or exactly
        // one grid step; EndMove takes all of them again after a drag.
        if (element->GetBisteTransparent() && ((dx != 0 && dx != g) || (dy != 0 && dy != g))) {
            element->hide();
            f->update();
            element->CaptureBackground();
            element->show();
        }
    }
    for (const auto& cell : Elements) {
        if (LiesOnPage(cell->Element)) cell->Element->update();
    }
}

void TDesign::Nudge(int dx, int dy) {
    if (Selection.empty()) return;
    TSizer* frame = Selection.front();
    frame->MoveStep = QPoint(dx, dy);
    // FramesChanged ignores a frame that is not marked as moving, so the mark is set just for this
    // call. The step applies to the whole selection.
    frame->Moving = true;
    FramesChanged(frame);
    frame->Moving = false;
}

// With one element selected, aligns it to the grid; with several, aligns the others to the one
// selected last. Kinds 0 to 5 are left, right, top, bottom, horizontal centre and vertical centre.
void TDesign::AlignSelection(int kind) {
    if (Selection.empty()) return;
    // With the usual rounding mode, halves go to the even neighbour: on a grid of 10, 25 goes to
    // 20 and 35 goes to 40.
    const auto round = [](double v) { return static_cast<int>(std::nearbyint(v)); };
    if (Selection.size() == 1) {
        const int g = FrontPanelState().GridStep;
        if (g < 2) return;
        TFP_Element* element = Selection.front()->Element();
        // The place in the list is kept so that the element can be selected again afterwards. It
        // must be deselected for the calculation, as inside a frame its position is always (6, 6).
        const int index = IndexOfElement(element);
        Deselect(-1);
        const int l = element->x(), t = element->y(), w = element->width(), h = element->height();
        int nl = l, nt = t;
        switch (kind) {
            case 0: nl = round(double(l) / g) * g; break;
            // Here the right edge is rounded and the width taken off again: left 23 and width 34
            // end at 57, which goes to 60, so the new left is 26.
            case 1: nl = round(double(l + w) / g) * g - w; break;
            case 2: nt = round(double(t) / g) * g; break;
            case 3: nt = round(double(t + h) / g) * g - h; break;
            case 4: nl = round((l + w / 2.0) / g) * g - round(w / 2.0); break;
            case 5: nt = round((t + h / 2.0) / g) * g - round(h / 2.0); break;
            default: break;
        }
        element->move(nl, nt);
        UpdateTransparentElements();
        SelectElement(index);
        Modified();
        return;
    }
    TFP_Element* reference = Selection.back()->Element();
    std::vector<TFP_Element*> others;
    // The others are collected before anything is deselected, because that changes Selection.
    for (std::size_t i = 0; i + 1 < Selection.size(); ++i) others.push_back(Selection[i]->Element());
    DeselectElement(Selection.back()->ElementCell);
    const int l = reference->x(), t = reference->y(), w = reference->width(), h = reference->height();
    // One target value for each kind. For the centre, a reference at 10 with width 40 gives 30,
    // and an element 20 wide is then placed at 20.
    const int values[6] = {l, l + w, t, t + h, l + w / 2, t + h / 2};
    if (kind < 0 || kind > 5) return;
    const int v = values[kind];
    for (TFP_Element* e : others) {
        // Each element leaves its frame before it is moved, since move works in the coordinates of
        // its parent.
        DeselectElement(Elements[std::size_t(IndexOfElement(e))].get());
        switch (kind) {
            case 0: e->move(v, e->y()); break;
            case 1: e->move(v - e->width(), e->y()); break;
            case 2: e->move(e->x(), v); break;
            case 3: e->move(e->x(), v - e->height()); break;
            case 4: e->move(v - e->width() / 2, e->y()); break;
            case 5: e->move(e->x(), v - e->height() / 2); break;
            default: break;
        }
    }
    UpdateTransparentElements();
    Modified();
}

// =============================================================================== z-order and panels

void TDesign::BringSelectedToFront() {
    // Splits the list into two parts that each keep their order: A B C D with B and D selected
    // becomes A C B D. Only the owning pointers move, not the cells, so the frames' pointers to
    // their cells stay valid.
    std::vector<std::unique_ptr<TElementCell>> kept, moved;
    for (auto& cell : Elements) (IsSelected(cell.get()) ? moved : kept).push_back(std::move(cell));
    Elements = std::move(kept);
    for (auto& cell : moved) {
        FrameOfCell(cell.get())->raise();
        Elements.push_back(std::move(cell));
    }
    // Both follow-ups are needed: the places so that lookups are right at once, the numbers so
    // that the next SortByZOrder does not undo the change.
    NotePlaces();
    RenumberElements();
}

void TDesign::SendSelectedToBack() {
    std::vector<std::unique_ptr<TElementCell>> kept, moved;
    for (auto& cell : Elements) (IsSelected(cell.get()) ? moved : kept).push_back(std::move(cell));
    // Lowered from the last to the first, so that the first selected element ends up at the very
    // bottom and the screen agrees with the list.
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) FrameOfCell(it->get())->lower();
    Elements = std::move(moved);
    for (auto& cell : kept) Elements.push_back(std::move(cell));
    NotePlaces();
    RenumberElements();
}

// Only changes the numbers; the elements stay on the page until ShowPanel next sorts them by
// panel. The numbers are set before deselecting, which empties the list walked here.
void TDesign::MoveSelectedToPanel(int32_t number) {
    for (TSizer* frame : Selection) frame->Element()->SetFrontplattenNR(number);
    Deselect(-1);
    Modified();
}

// =============================================================================== menu actions

bool TDesign::AskCopyToSelection() {
    const std::string caption = Translate("Eigenschaften");
    // The literal is split after \xFC because the letters b and e that follow are hexadecimal
    // digits and would be read as part of the escape.
    const std::string text = Translate("S\xE4mtliche Eigenschaften f\xFCr gew\xE4hlte Objekte \xFC" "bernehmen?");
    if (FrontPanelState().AskYesNo) return FrontPanelState().AskYesNo(caption, text);
    return KitMessageBox(this, QMessageBox::Question, FromCp1252(caption), FromCp1252(text),
                         QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// Needs at least one selected element. The first one's data is written once and read into each of
// the others. No class name is in the buffer, so all of them must be of one class, which
// PreparePopup sees to for the properties item.
void TDesign::CopyFirstToSelection() {
    TFP_Element* first = Selection.front()->Element();
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        TWriter writer(&buffer);
        first->WriteToStream(&buffer, writer);
    }
    for (std::size_t i = 1; i < Selection.size(); ++i) {
        TFP_Element* other = Selection[i]->Element();
        buffer.seek(0);
        {
            TReader reader(&buffer);
            other->ReadFromStream(&buffer, reader, 255);
        }
        other->ApplyAspectRatio();
        // Reading may have changed the element's size, so its frame is fitted to it again.
        Selection[i]->resize(other->width() + 12, other->height() + 12);
        other->update();
    }
}

// With nothing selected, the page's own settings are opened if it has any. Otherwise the first
// selected element is edited, and after a result of 1 the user is asked whether the other selected
// ones should take the same properties.
void TDesign::ApplyPropertiesToSelection() {
    if (Selection.empty()) {
        if (SettingsEvent) SettingsEvent();
        return;
    }
    // The dialog and the copy of its properties onto the selection: one change of the settings.
    const TDialogSettingsScope keep;
    TFP_Element* first = Selection.front()->Element();
    first->ApplyAspectRatio();
    first->update();
    const int result = first->EditProperties();
    Selection.front()->resize(first->width() + 12, first->height() + 12);
    if (result == 1 && Selection.size() > 1 && AskCopyToSelection()) CopyFirstToSelection();
    Deselect(-1);
    Modified();
}

// With nothing selected, the page's own frame and background are edited. Otherwise only the first
// selected element is, and it stays selected.
void TDesign::FrameAndBackgroundOfSelection() {
    if (Selection.empty()) {
        EditFrameAndBackground();
        Modified();
        return;
    }
    TSizer* frame = Selection.front();
    TFP_Element* first = frame->Element();
    first->EditFrameAndBackground();
    first->ApplyAspectRatio();
    frame->resize(first->width() + 12, first->height() + 12);
    UpdateTransparentElements();
    first->update();
    Modified();
}

void TDesign::WebOfSelection() {
    if (Selection.empty()) return;
    TFP_Element* first = Selection.front()->Element();
    first->ApplyAspectRatio();
    first->update();
    first->AddWebPage();
    if (first->ShowWebDialog() == 1) {
        for (const auto& cell : Elements) {
            // Makes room for the number the dialog set: elements at that number or above move up
            // by one. With A 1, B 2 and C changed from 3 to 2, B becomes 3, and the order is A, C,
            // B.
            if (cell->Element != first && cell->Element->WebSortOrder >= first->WebSortOrder) ++cell->Element->WebSortOrder;
        }
        std::vector<TFP_Element*> order;
        for (const auto& cell : Elements) order.push_back(cell->Element);
        std::stable_sort(order.begin(), order.end(),
                         [](const TFP_Element* a, const TFP_Element* b) { return a->WebSortOrder < b->WebSortOrder; });
        int n = 0;
        for (TFP_Element* e : order) {
            // Published elements are numbered 1, 2, 3 without gaps; the others keep the number
            // they have.
            if (e->IsPublished()) e->WebSortOrder = ++n;
        }
        if (Selection.size() > 1 && AskCopyToSelection()) CopyFirstToSelection();
    }
    Deselect(-1);
    Modified();
}

void TDesign::DeleteSelected() {
    // The undo step is saved before anything is deleted. The loop then ends because DeleteElement
    // deselects its element, which shortens Selection each time.
    if (FrontPanelState().SaveUndoStep) FrontPanelState().SaveUndoStep();
    while (!Selection.empty()) DeleteElement(Selection.front()->Element());
    Modified();
}

void TDesign::DuplicateSelected() {
    // DuplicateElement deselects its source and does not select the copy, so this loop ends after
    // one copy of each selected element.
    if (FrontPanelState().SaveUndoStep) FrontPanelState().SaveUndoStep();
    while (!Selection.empty()) DuplicateElement(Selection.front()->Element());
    Modified();
}

// =============================================================================== context menu

namespace {

// Places in items_. The numbers missing here, 3, 6, 12, 14 and 16, are the separators, which makes
// 17 entries in all.
enum TMenuItem {
    miProperties = 0, miFrame = 1, miWeb = 2, miFront = 4, miBack = 5, miLabel = 7, miShape = 8, miBorder = 9,
    miBitmap = 10, miScale = 11, miDelete = 13, miDuplicate = 15, kMenuItems = 17
};

// In the order of the menu items from miLabel to miScale; BuildPopup and PreparePopup both reach
// the class by adding the index to miLabel.
const char* const kDecorationOfItem[5] = {"TBeschriftung", "TFlaeche", "TRahmen", "TLogo", "TSkale"};

QString MenuText(const char* german, const char* english, const char* french) {
    return FromCp1252(ByLanguage(german, english, french));
}

}  // namespace

void TDesign::BuildPopup() {
    menu_ = new QMenu(this);
    items_.assign(kMenuItems, nullptr);
    const auto add = [this](int index, QString text, std::function<void()> action) {
        QAction* a = menu_->addAction(text);
        // The page is the connection's context, so the action can no longer call it once the page
        // is gone.
        QObject::connect(a, &QAction::triggered, this, std::move(action));
        items_[std::size_t(index)] = a;
    };
    const auto separator = [this](int index) { items_[std::size_t(index)] = menu_->addSeparator(); };
    add(miProperties, MenuText("Eigenschaften...", "Properties...", "Propri\xE9t\xE9s..."),
        [this] { ApplyPropertiesToSelection(); });
    // The doubled ampersand shows as one; a single one would mark the next letter as a shortcut.
    add(miFrame, MenuText("Rahmen && Hintergrund...", "Frame && Background...", "Cadre && Fond..."),
        [this] { FrameAndBackgroundOfSelection(); });
    add(miWeb, QStringLiteral("Web..."), [this] { WebOfSelection(); });
    separator(3);
    add(miFront, MenuText("Nach vorne holen", "To front", "Vers l\xB4" "avant"), [this] {
        BringSelectedToFront();
        Modified();
    });
    add(miBack, MenuText("Nach hinten setzen", "To back", "Vers l\xB4" "arri\xE8re"), [this] {
        SendSelectedToBack();
        Modified();
    });
    separator(6);
    const char* const texts[5][3] = {{"Neuer Text", "Add label", "Ajouter texte"},
                                     {"Neue Fl\xE4" "che", "Add shape", "Ajouter forme"},
                                     {"Neuer Rahmen", "Add frame", "Ajouter cadre"},
                                     {"Neue Bitmap", "Add bitmap", "Ajouter image"},
                                     {"Neue Skale", "Add scale", "Ajouter \xE9" "chelle"}};
    for (int i = 0; i < 5; ++i) {
        // Each action keeps its own copy of the class name, since it runs long after this loop has
        // ended.
        const std::string cls = kDecorationOfItem[i];
        add(miLabel + i, MenuText(texts[i][0], texts[i][1], texts[i][2]), [this, cls] {
            AddElement(cls);
            Modified();
        });
    }
    separator(12);
    add(miDelete, MenuText("L\xF6schen", "Delete", "Effacer"), [this] { DeleteSelected(); });
    separator(14);
    add(miDuplicate, MenuText("Duplizieren", "Dublicate", "Dupliquer"), [this] { DuplicateSelected(); });
    separator(16);
}

QMenu* TDesign::PopupMenu() {
    PreparePopup();
    return menu_;
}

// Builds the menu once, then sets which items are enabled from the selection at each opening and
// renews the entries that depend on the tabs.
void TDesign::PreparePopup() {
    if (menu_ == nullptr) BuildPopup();
    std::vector<TFP_Element*> selected;
    for (TSizer* frame : Selection) selected.push_back(frame->Element());
    const bool any = !selected.empty();
    // Classes are compared by the address of their class information, so a derived class counts as
    // a different one.
    const bool oneClass = any && std::all_of(selected.begin(), selected.end(), [&](const TFP_Element* e) {
                              return &e->ClassType() == &selected.front()->ClassType();
                          });
    const bool allDecorations =
        any && std::all_of(selected.begin(), selected.end(), [](const TFP_Element* e) { return IsDecorElement(e); });
    // Stays enabled with nothing selected, because the item then opens the page's own settings. A
    // nested page has no properties item.
    items_[miProperties]->setEnabled(!any || (oneClass && dynamic_cast<TDesign*>(selected.front()) == nullptr));
    items_[miFrame]->setEnabled(selected.size() < 2);
    items_[miWeb]->setEnabled(selected.size() == 1 && CanPublishOnWeb(*selected.front()));
    items_[miFront]->setEnabled(any);
    items_[miBack]->setEnabled(any);
    for (int i = 0; i < 5; ++i) {
        const TClassInfo* cls = GetClass(kDecorationOfItem[i]);
        // An item whose decoration class is not registered is disabled, because AddElement could
        // not create it.
        items_[std::size_t(miLabel + i)]->setEnabled(cls != nullptr && cls->InheritsFrom(TFP_Element::ClassInfo()));
    }
    items_[miDelete]->setEnabled(allDecorations);
    items_[miDuplicate]->setEnabled(allDecorations);

    // The root page's tab items, made anew at every opening.
    for (QAction* a : menu_->actions()) {
        // The object names mark the entries that belong to the tabs. actions() returns a list of
        // its own, so entries can be removed from the menu while it is walked.
        if (a->objectName() == QLatin1String("NEUEFP") || a->objectName() == QLatin1String("FPLSUB")) {
            menu_->removeAction(a);
            if (QMenu* sub = a->menu()) sub->deleteLater();
            a->deleteLater();
        }
    }
    if (TabControl == nullptr) return;
    const QString addText = MenuText("Neue Frontplatte hinzuf\xFCgen", "Add new front panel",
                                     "Ajouter nouveau panneau de contr\xF4le");
    QAction* addPanel = menu_->addAction(addText);
    addPanel->setObjectName(QStringLiteral("NEUEFP"));
    QObject::connect(addPanel, &QAction::triggered, this, [this] { AddPanelFromMenu(false); });
    auto* sub = new QMenu(MenuText("Auf andere Frontplatte setzen...", "Move to front panel...",
                                   "D\xE9placer vers panneau de contr\xF4le..."),
                          menu_);
    QAction* subAction = menu_->addMenu(sub);
    subAction->setObjectName(QStringLiteral("FPLSUB"));
    subAction->setEnabled(any && CanMoveToPanel);
    QObject::connect(sub->addAction(addText), &QAction::triggered, this, [this] { AddPanelFromMenu(true); });
    sub->addSeparator();
    for (int tab = 0; tab < TabControl->count(); ++tab) {
        // The action holds the tab's index as it is now; that holds good because these entries are
        // made again at each opening.
        QObject::connect(sub->addAction(TabControl->tabText(tab)), &QAction::triggered, this,
                         [this, tab] { MoveSelectionToTab(tab); });
    }
}

void TDesign::AddPanelFromMenu(bool moveSelection) {
    if (TabControl == nullptr) return;
    // The number of tabs before the new one is added is the new tab's index: with tabs 0 and 1 the
    // selection goes to panel 2, and the tab added next is tab 2. Adding the tab first would give
    // 3.
    if (moveSelection) MoveSelectedToPanel(TabControl->count());
    TabControl->addTab(FromCp1252(GetPanelCaption()));
    TabControl->setCurrentIndex(TabControl->count() - 1);
    Modified();
}

void TDesign::MoveSelectionToTab(int tab) {
    // The panel numbers are changed before the tab, so that they already hold when the other panel
    // is shown.
    MoveSelectedToPanel(tab);
    if (TabControl != nullptr) TabControl->setCurrentIndex(tab);
}

void TDesign::contextMenuEvent(QContextMenuEvent* event) {
    if (!isEditing_) return;
    PreparePopup();
    menu_->exec(event->globalPos());
}

// =============================================================================== page mouse

void TDesign::mousePressEvent(QMouseEvent* event) {
    if (!isEditing_) return;
    TFrontPanelState& state = FrontPanelState();
    // A pending change from an earlier move gets its undo step here, at the next press, rather
    // than at each step of the move.
    if (state.EditPending && state.SaveUndoStep) state.SaveUndoStep();
    state.EditPending = false;
    const QPoint point = event->position().toPoint();
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    anchor_ = point;
    bandEnd_ = point;
    forwardTo_ = nullptr;
    const int index = ElementAtPoint(point);
    if (index >= 0) {
        TElementCell* cell = Elements[std::size_t(index)].get();
        // A press on an element already selected leaves the selection alone, so that a group can
        // be dragged by one of its members. Shift adds to the selection instead of replacing it.
        if (!IsSelected(cell)) {
            if (!shift) Deselect(-1);
            SelectElement(index);
        }
        // A drag that starts on the element moves it with its frame.
        if (event->button() == Qt::LeftButton) TakeDrag(FrameOfCell(cell), point);
        return;
    }
    if (!Selection.empty() && !shift) {
        Deselect(-1);
        UpdateTransparentElements();
    }
    // A press on the empty page may begin a rubber band, but it is drawn only once the mouse
    // moves; a plain click therefore selects nothing on release.
    bandActive_ = event->button() == Qt::LeftButton;
    bandDrawn_ = false;
}

void TDesign::mouseMoveEvent(QMouseEvent* event) {
    if (!isEditing_) return;
    // Makes up for a refresh of the backgrounds that was put off, at the next mouse move over the
    // page.
    if (ResizePending) UpdateTransparentElements();
    const QPoint point = event->position().toPoint();
    if (forwardTo_ != nullptr && (event->buttons() & Qt::LeftButton)) {
        // The frame expects positions relative to itself, so the event is built anew with the page
        // position converted.
        QMouseEvent forwarded(QEvent::MouseMove, QPointF(point - forwardTo_->pos()), event->globalPosition(),
                              Qt::NoButton, event->buttons(), event->modifiers());
        QCoreApplication::sendEvent(forwardTo_, &forwarded);
        return;
    }
    if (bandActive_ && (event->buttons() & Qt::LeftButton)) {
        // The band stays inside the page.
        bandEnd_ = QPoint(std::clamp(point.x(), 2, std::max(2, width() - 4)), std::clamp(point.y(), 2, std::max(2, height() - 4)));
        bandDrawn_ = true;
        UpdateOverlay();
        return;
    }
    ShowHintAt(point);
}

void TDesign::mouseReleaseEvent(QMouseEvent* event) {
    if (!isEditing_ || event->button() == Qt::RightButton) return;
    if (forwardTo_ != nullptr) {
        TSizer* frame = forwardTo_;
        // Cleared before the event is sent, so that the page is no longer in forwarding mode while
        // the frame handles the release.
        forwardTo_ = nullptr;
        QMouseEvent forwarded(QEvent::MouseButtonRelease, event->position() - QPointF(frame->pos()),
                              event->globalPosition(), event->button(), event->buttons(), event->modifiers());
        QCoreApplication::sendEvent(frame, &forwarded);
    }
    if (bandDrawn_) {
        // The band is read before it is taken off the screen. Touching it is enough to be
        // selected, and what Shift kept selected stays so.
        const QRect band = RubberBand();
        bandDrawn_ = false;
        UpdateOverlay();
        for (std::size_t i = 0; i < Elements.size(); ++i) {
            const TFP_Element* element = Elements[i]->Element;
            // Elements parked or already in a frame have another parent and are passed over.
            // Selecting does not reorder the list, so the index stays good.
            if (element->parentWidget() == this && !element->isHidden() && element->geometry().intersects(band)) {
                SelectElement(static_cast<int>(i));
            }
        }
    }
    bandActive_ = false;
    TFrontPanelState& state = FrontPanelState();
    if (state.RepaintAfterEdit) {
        state.RepaintAfterEdit = false;
        update();
    }
}

// =============================================================================== web

void TDesign::WriteWebTitle(TWebPage& page) {
    if (WebTitle) page.push_back("</BR></BR>");
    page.push_back(
        "<table border=\"0\" width=\"100%\" bgcolor=#666666><colgroup><col width=\"40\"><col width=\"100\">"
        "<col width=\"150\"></colgroup><tr>");
    const auto cell = [](const std::string& text) {
        return "<th><div align=\"left\"><FONT SIZE=\"2\"><FONT COLOR=#FFFFFF>" + HtmlEscape(text) + "</div></th>";
    };
    page.push_back(cell(""));
    // While the program runs the web name is left out and its cell stays empty, so the columns
    // keep their places.
    if (RunningFlag()) {
        page.push_back(cell(""));
        page.push_back(cell(ElementName));
    } else {
        page.push_back(cell(GetWebName()));
        page.push_back(cell(ElementName));
    }
    page.push_back("</tr></table>");
}

void TDesign::WriteWebDetails(TWebPage& page) {
    TFP_Element::WriteWebDetails(page);
    // A panel of -1 and an empty name mean the published elements of all panels.
    WritePageElements(-1, std::string(), page);
}

// Writes the published elements in web order, equal numbers in list order. A negative panel takes
// all panels. With a name given, only the elements bearing it are written, with their details, and
// nested pages are searched too; without one each gets its block.
void TDesign::WritePageElements(int32_t panel, const std::string& webName, TWebPage& page) {
    std::vector<TFP_Element*> order;
    for (const auto& cell : Elements) order.push_back(cell->Element);
    std::stable_sort(order.begin(), order.end(),
                     [](const TFP_Element* a, const TFP_Element* b) { return a->WebSortOrder < b->WebSortOrder; });
    for (TFP_Element* element : order) {
        if ((element->FrontplattenNR != panel && panel >= 0) || !element->IsPublished()) continue;
        auto* nested = dynamic_cast<TDesign*>(element);
        if (!webName.empty()) {
            if (element->GetWebName() == webName) element->WriteWebDetails(page);
            if (nested != nullptr) nested->WritePageElements(panel, webName, page);
        } else if (nested != nullptr) {
            // A nested page is written in a fixed order: title, its own head lines, its elements,
            // its foot lines, and a rule if it has a title. The panel filter is dropped inside it,
            // since it was already applied to the page as a whole.
            if (nested->WebTitle) nested->WriteWebTitle(page);
            page.insert(page.end(), nested->HtmlHead.begin(), nested->HtmlHead.end());
            nested->WritePageElements(-1, std::string(), page);
            page.insert(page.end(), nested->HtmlFoot.begin(), nested->HtmlFoot.end());
            if (nested->WebTitle) page.push_back("<HR>");
        } else {
            if (element->WebTitle) page.push_back("</BR>");
            element->WriteWebBlock(page);
        }
    }
}

// Items and values are taken whole (a time switch's list can be long): the link bounds the form.
void TDesign::ApplyWebForm(const std::string& form, int code) {
    std::size_t start = 0;
    // "a=1&b=2" is applied as "a=1" and then "b=2". A start equal to the length is allowed, so a
    // form ending in "&" gives one last empty item.
    while (start <= form.size()) {
        const std::size_t amp = form.find('&', start);
        std::string item = form.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
        ApplyWebFormItem(std::move(item), code);
        if (amp == std::string::npos) break;
        start = amp + 1;
    }
}

void TDesign::ApplyWebFormItem(std::string item, int code) {
    // Anything before the first "MainModul" is dropped, so that the key begins with it as the
    // comparison expects; an item without it is left whole.
    if (const std::size_t at = item.find("MainModul"); at != std::string::npos) item.erase(0, at);
    const std::size_t eq = item.find('=');
    // Only the first "=" separates: "k=a=b" gives the key "k" and the value "a=b". Without one,
    // the whole item is the key and the value is empty.
    const std::string key = item.substr(0, eq);
    const std::string value = eq == std::string::npos ? std::string() : item.substr(eq + 1);
    ApplyWebItem(key, value, code);
}

void TDesign::ApplyWebItem(const std::string& key, const std::string& value, int code) {
    // The list may change under a web action: walk a copy and skip what went.
    std::vector<TFP_Element*> elements;
    for (const auto& cell : Elements) elements.push_back(cell->Element);
    for (TFP_Element* element : elements) {
        if (IndexOfElement(element) < 0) continue;
        if (element->GetWebName() == key && element->IsPublished()) {
            // Only code 12 hands on the value; with other codes the element gets just the code.
            if (code == 12) {
                element->SetWebValue(value);
            } else {
                element->WebAction(code);
            }
        }
        if (auto* nested = dynamic_cast<TDesign*>(element)) nested->ApplyWebItem(key, value, code);
    }
}

// =============================================================================== registration

void RegisterFrontPanelBase() {
    // AddElement finds a class by its registered name, so this has to run before pages or elements
    // are created by name or read from a stream.
    RegisterClass<TFP_Element>();
    RegisterClass<TDesign>();
    // The circuit side: the components' base and the panel activation.
    RegisterClass<TBTFront>();
    RegisterClass<TBTFPActivate>();
    InstallElementCoupling();
}

// The root page has neither holder nor parent, so the caller owns it and decides its lifetime.
// Nested pages come from AddNestedPage instead.
std::unique_ptr<TDesignLink> CreateRootPage() {
    std::unique_ptr<TDesign> page = NewObject<TDesign>();
    page->setObjectName(QStringLiteral("RootPage"));
    return std::unique_ptr<TDesignLink>(page.release());
}

}  // namespace nemrix
