/*
 * Connects components on the board to their elements on front-panel pages by filling two hook
 * tables, one for coupling and one for the configuration tree. CreateElement links component and
 * element in both directions and records the page in OwnerDesign; writing, deleting and selecting
 * later find the page through that field. Per-class extras sit in two maps keyed by the
 * component's class name and are looked up at each call, so they may be registered before or after
 * InstallElementCoupling.
 */
#include "frontpanel/ui/FrontCoupling.h"

#include <QTabBar>
#include <map>

#include "core/board/BoardConfigTree.h"
#include "core/board/BoardHooks.h"
#include "core/stream/Codepage.h"
#include "core/model/Iobt.h"
#include "core/stream/ObjectStream.h"
#include "frontpanel/ui/FP_Designer.h"
#include "frontpanel/ui/FP_Element.h"

namespace nemrix {

namespace {

// A static inside the function is constructed at the first call, so a registration made during
// another source file's static initialisation already finds a usable map.
std::map<std::string, TElementCompletion>& Completions() {
    static std::map<std::string, TElementCompletion> completions;
    return completions;
}

std::map<std::string, TElementCompletion>& Renamings() {
    static std::map<std::string, TElementCompletion> renamings;
    return renamings;
}

// Needs a coupled element. The lookup takes the exact class name, so a derived component class
// does not pick up what was registered for its base.
void NameElement(TIOBauteil& component) {
    component.FrontElement->ElementName = component.Label();
    const auto it = Renamings().find(component.ClassName());
    if (it != Renamings().end() && it->second) it->second(component, *component.FrontElement);
}

void CreateElement(TDesignLink& link, TIOBauteil& component) {
    auto* page = dynamic_cast<TDesign*>(&link);
    if (page == nullptr) return;  // a page that holds no elements
    TFP_Element* element = page->AddElement(component.ElementClassName);
    element->ElementName = component.Label();
    element->OwnerDesign = page;
    component.SetFrontElement(element);
    element->LinkedComponent = &component;
    // Runs last, so the completion sees the name, the page and both links already set. The
    // renaming map is not consulted here.
    const auto it = Completions().find(component.ClassName());
    if (it != Completions().end() && it->second) it->second(component, *element);
}

void ReadElement(TDesignLink& link, TIOBauteil& component, QIODevice* stream, TReader& reader, uint8_t version) {
    auto* page = dynamic_cast<TDesign*>(&link);
    if (page == nullptr || component.FrontElement == nullptr) throw InvalidPropertyValue();
    // An element from the clipboard lands on the active panel; one from a file keeps its own.
    page->FrontplattenNR = page->RootDesign()->AktiveFrontplatte();
    page->ReadElementData(component.FrontElement, stream, version, reader);
}

void WriteElement(TIOBauteil& component, QIODevice* stream, TWriter& writer) {
    TFP_Element* element = component.FrontElement;
    TDesign* page = element->OwnerDesign;
    if (page != nullptr && page->IndexOfElement(element) >= 0) {
        page->WriteElementData(element, stream, writer);
        return;
    }
    // The has-element Boolean is already written: the data must follow.
    writer.WriteInteger(int32_t{element->x()});
    // Left, then Top, then the element's own record: the order in which a page stores an element.
    writer.WriteInteger(int32_t{element->y()});
    element->WriteToStream(stream, writer);
}

// The pointer is taken first because the component's link is cleared next. Both links are cut
// before the page deletes the element, so neither side refers to the other during the deletion. An
// element that is in no page's list is only uncoupled here.
void DeleteElement(TIOBauteil& component) {
    TFP_Element* element = component.FrontElement;
    component.SetFrontElement(nullptr);
    element->LinkedComponent = nullptr;
    TDesign* page = element->OwnerDesign;
    if (page != nullptr && page->IndexOfElement(element) >= 0) page->DeleteElement(element);
}

// The element (or page) follows the selection on the page holding it.
void FollowSelection(TDesign* page, TFP_Element* element, bool selected) {
    if (page == nullptr || element == nullptr) return;
    const int index = page->IndexOfElement(element);
    if (selected) {
        page->SelectElement(index);
    } else if (index < 0) {
        page->Deselect(-1);
    } else {
        const TElementCell* cell = page->Elements[std::size_t(index)].get();
        // Deselecting an element that is not selected leaves the page's selection untouched.
        if (page->IsSelected(cell)) page->DeselectElement(cell);
    }
}

std::string TabCaption(TFP_Element& element) {
    TDesign* page = element.OwnerDesign != nullptr ? element.OwnerDesign : element.HolderPage();
    TDesign* root = page != nullptr ? page->RootDesign() : nullptr;
    const int number = element.FrontplattenNR;
    // With three tabs, numbers 0 to 2 take the tab's text; 3 or -1 falls through to the general
    // panel caption, as does a page without a tab control.
    if (root != nullptr && root->TabControl != nullptr && number >= 0 && number < root->TabControl->count()) {
        return ToCp1252(root->TabControl->tabText(number));
    }
    return TDesign::GetPanelCaption(number);
}

}  // namespace

void RegisterElementCompletion(const std::string& componentClass, TElementCompletion completion) {
    // A second registration for the same class replaces the first; an empty function is skipped at
    // the call.
    Completions()[componentClass] = std::move(completion);
}

void RegisterElementRenaming(const std::string& componentClass, TElementCompletion renaming) {
    Renamings()[componentClass] = std::move(renaming);
}

void InstallElementCoupling() {
    TElementCouplingHooks& coupling = ElementCouplingHooks();
    coupling.CreateElement = CreateElement;
    coupling.ReadElement = ReadElement;
    coupling.WriteElement = WriteElement;
    coupling.DeleteElement = DeleteElement;
    coupling.NameElement = NameElement;
    coupling.SelectElement = [](TIOBauteil& component, bool selected) {
        FollowSelection(component.FrontElement->OwnerDesign, component.FrontElement, selected);
    };
    coupling.SelectPage = [](TDesignLink& link, bool selected) {
        // A page is itself an element of the page that holds it. A root page has no holder, so
        // FollowSelection returns at once.
        if (auto* page = dynamic_cast<TDesign*>(&link)) FollowSelection(page->HolderPage(), page, selected);
    };
    coupling.ElementHint = [](const TIOBauteil& component) { return component.FrontElement->Hint; };

    TConfigTreeElementHooks& tree = ConfigTreeElementHooks();
    tree.EditableAtRuntime = [](TFP_Element& element) { return element.RuntimeEditable; };
    tree.TabCaption = TabCaption;
    tree.HintText = [](TFP_Element& element) { return element.Hint; };
    // EditByUser rather than EditProperties, so that settings confirmed between runs are kept for
    // the next start.
    tree.EditProperties = [](TFP_Element& element) { element.EditByUser(); };
}

}  // namespace nemrix
