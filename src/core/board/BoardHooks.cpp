/*
 * Keeps macros, their pages and pins, and the front-panel elements in step while components are
 * read, pasted or removed. TPanelBoardHooks works through the functions in ElementCouplingHooks
 * and hands over to TBoardHooks when there is no page or no element can be made. Both read a macro
 * through ReadMacroBoard, which needs MacroPage set beforehand and takes the circuit block before
 * the design block. Each path has to consume exactly its part of the stream, or the next record is
 * read from the wrong place.
 */
#include "core/board/BoardHooks.h"

#include <QIODevice>
#include <memory>
#include <vector>

#include "core/board/BT_Makro.h"
#include "core/board/Bt_pin.h"
#include "core/board/DesignBlock.h"
#include "core/model/Globals.h"
#include "core/stream/ObjectStream.h"
#include "core/board/Schaltung.h"

namespace nemrix {

namespace {

// The macro of a macro's inner board takes its pin total and pin labels from the macro pin
// components on the board (in list order, which is their numbering), leaving one out.
void SetMacroPinsFromBoard(TPlatine& board, const TBTPin* leaving) {
    TMakro* macro = board.OwnerMacro;
    // A board without an owner macro, such as the main board, has no pins to update.
    if (macro == nullptr) return;
    std::vector<const TBTPin*> pins;
    for (const auto& object : board.Objects) {
        const auto* pin = dynamic_cast<const TBTPin*>(object.get());
        // The pin that is leaving can still be in the list at this point, so it is left out by
        // comparing pointers.
        if (pin != nullptr && pin != leaving) pins.push_back(pin);
    }
    // The pins are made anew and labelled after: the wires on the macro follow the pins that
    // remain by their labels once both are done.
    const auto change = [&] {
        macro->SetPinTotal(static_cast<int>(pins.size()));
        // The loop follows the macro's own PinTotal, not the number of pin components. If there
        // are 3 components and PinTotal is 4, pins 1 to 3 take their names and pin 4 gets an empty
        // label.
        for (int a = 1; a <= macro->PinTotal; ++a) {
            macro->SetMacroPinLabel(a, a <= static_cast<int>(pins.size()) ? pins[static_cast<std::size_t>(a - 1)]->PinName
                                                                        : std::string());
        }
    };
    // The parent board holds the wires on the macro, so the change runs inside its ChangePins;
    // without a parent it runs directly.
    if (board.ParentBoard != nullptr) {
        board.ParentBoard->ChangePins(*macro, change);
    } else {
        change();
    }
}

}  // namespace

void TBoardHooks::Changed(TPlatine&) {}
void TBoardHooks::PopupRequest(TPlatine&) {}
void TBoardHooks::ModeChanged(TPlatine&) {}
void TBoardHooks::AktTools(TPlatine&) {}

void TBoardHooks::ComponentAdded(TPlatine& board, TIOBauteil& component, QIODevice*, TReader& reader, uint8_t) {
    // Element data can only be read by a front panel.
    if (!LibraryLoading() && reader.ReadBoolean()) throw InvalidPropertyValue();
    if (dynamic_cast<TBTPin*>(&component) != nullptr) SetMacroPinsFromBoard(board, nullptr);
}

void TBoardHooks::ComponentRemoved(TPlatine& board, TIOBauteil& component) {
    const auto* pin = dynamic_cast<const TBTPin*>(&component);
    // When DeletingMacroPin is not set, the macro keeps its pins although the component goes.
    if (pin != nullptr && board.DeletingMacroPin) SetMacroPinsFromBoard(board, pin);
}

void TBoardHooks::WriteElementData(TPlatine&, TIOBauteil&, QIODevice*, TWriter&) {}

void ReadMacroBoard(TMakro& macro, QIODevice* stream, TReader& reader, TPlatine& board, uint8_t version) {
    // Any stream that is not a file is read as the current version, whatever version was passed
    // in.
    const uint8_t innerVersion = TPlatine::IsFileStream(stream) ? version : TPlatine::kCurrentVersion;
    auto inner = std::make_unique<TPlatine>(&board.Hooks());
    // These links are set before ReadObjects because macros nested in the circuit block are read
    // during that call and take their page, root board and hooks from this board.
    inner->ParentBoard = &board;
    inner->OwnerMacro = &macro;
    inner->RootBoard = board.RootBoard;
    inner->ClipboardStream = board.ClipboardStream;
    inner->Palette = board.Palette;
    inner->Page = macro.MacroPage;
    macro.SetInnerBoard(std::move(inner));
    // The unique_ptr was moved into the macro and is empty now, so the board is reached through
    // the macro.
    TPlatine& innerBoard = *macro.InnerBoard();

    innerBoard.ReadObjects(stream, reader, innerVersion);
    macro.MacroPage->ReadDesignBlock(stream, reader, innerVersion);

    innerBoard.CleanUpAll();
    // The pins come last because they are counted from the components just read.
    macro.SetPinTotal(innerBoard.CountMacroPins());
    for (int a = 1; a <= macro.PinTotal; ++a) macro.SetMacroPinLabel(a, innerBoard.MacroPinName(a));
}

namespace {

// The pages of the macros inside a macro go with its page: their macros forget them.
void ForgetInnerPages(TMakro& macro) {
    TPlatine* inner = macro.InnerBoard();
    if (inner == nullptr) return;
    for (const auto& object : inner->Objects) {
        auto* nested = dynamic_cast<TMakro*>(object.get());
        // A page the nested macro owns does not lie on the page that is going, so it and
        // everything below it keep their pointers.
        if (nested == nullptr || nested->OwnedPage) continue;
        ForgetInnerPages(*nested);
        nested->MacroPage = nullptr;
        nested->HoldingPage = nullptr;
    }
    inner->Page = nullptr;
}

}  // namespace

bool ReadMacroOnPage(TMakro& macro, QIODevice* stream, TReader& reader, TPlatine& board, uint8_t version,
                     TDesignLink* holding) {
    TDesignLink* page = holding != nullptr ? holding->AddNestedPage() : nullptr;
    // This returns before the macro or the stream is touched, so the caller can still read the
    // same record in another way.
    if (page == nullptr) return false;
    // Only a page held by another page is remembered here; a page the macro owns is freed by the
    // reset of OwnedPage below.
    TDesignLink* previousHolding = macro.OwnedPage ? nullptr : macro.HoldingPage;
    TDesignLink* previousPage = macro.OwnedPage ? nullptr : macro.MacroPage;
    // The old inner macros must forget their pages before ReadMacroBoard replaces the inner board
    // they belong to.
    if (previousPage != nullptr) ForgetInnerPages(macro);
    macro.OwnedPage.reset();
    macro.HoldingPage = holding;
    macro.MacroPage = page;
    try {
        ReadMacroBoard(macro, stream, reader, board, version);
    } catch (...) {
        // Macros read before the failure can already have pages on the new page. Their pointers
        // are cleared before it is deleted, and the exception then goes on to the caller.
        ForgetInnerPages(macro);
        holding->DeleteNestedPage(page);
        macro.MacroPage = nullptr;
        macro.HoldingPage = nullptr;
        throw;
    }
    if (previousPage != nullptr && previousHolding != nullptr) previousHolding->DeleteNestedPage(previousPage);
    // The size can only be taken now, when the circuit block and the design block have both put
    // their content on the page.
    page->FitToElements();
    page->ShowWhenHoldingElements();
    return true;
}

void RemoveMacroPage(TMakro& macro) {
    // After a removal both pointers are null, so a second call does nothing.
    if (macro.OwnedPage || macro.MacroPage == nullptr || macro.HoldingPage == nullptr) return;
    ForgetInnerPages(macro);
    macro.HoldingPage->DeleteNestedPage(macro.MacroPage);
    macro.MacroPage = nullptr;
    macro.HoldingPage = nullptr;
}

void TBoardHooks::MacroRead(TMakro& macro, QIODevice* stream, TReader& reader, TPlatine& board, uint8_t version) {
    // The page: on the page of the holding board (the root page is not modelled here).
    auto page = std::make_unique<TDesignModel>();
    int pagesHeld = 0;
    for (const auto& object : board.Objects) {
        const auto* other = dynamic_cast<const TMakro*>(object.get());
        // The macro itself is not counted, since it may already be in the list with a page from an
        // earlier read. With two other macros holding pages, the new page gets number 3.
        if (other != nullptr && other != &macro && other->MacroPage != nullptr) ++pagesHeld;
    }
    page->ElementNumber = pagesHeld + 1;
    macro.HoldingPage = board.OwnerMacro != nullptr ? board.OwnerMacro->MacroPage : nullptr;
    // The plain pointer is taken before the move, which leaves page empty. Assigning OwnedPage
    // also frees a page the macro owned before.
    macro.MacroPage = page.get();
    macro.OwnedPage = std::move(page);

    ReadMacroBoard(macro, stream, reader, board, version);
    // The page's size is the extent of its elements plus 12 (it holds none here).
    macro.MacroPage->SetBounds(0, 0, 12, 12);
}

void TBoardHooks::ComponentNumbered(TPlatine&, TIOBauteil&) {}
void TBoardHooks::SelectionFollows(TPlatine&, TIOBauteil&, bool) {}
void TBoardHooks::ReleaseHardwareDriver(TBauteil&) {}
void TBoardHooks::RepaintObject(TPlatine&, TBauteil&) {}
void TBoardHooks::InvalidateArea(TPlatine&, const TRect&) {}
void TBoardHooks::ShowHint(TPlatine&, const std::string&) {}
void TBoardHooks::SetModified() {}
bool TBoardHooks::AskYesNo(const std::string&, const std::string&) { return false; }
void TBoardHooks::CopySelectionPicture(TPlatine&) {}
void TBoardHooks::PlacingStarted(TPlatine&) {}
void TBoardHooks::PanelCommand(TPlatine&, int32_t) {}
std::string TBoardHooks::PanelCaption(TPlatine&) { return std::string(); }
int32_t TBoardHooks::ActivePanel(TPlatine&) { return 0; }
bool TBoardHooks::WebServerRunning(TPlatine&) { return false; }
void TBoardHooks::PanelKeyDown(TPlatine&, uint16_t, uint8_t) {}
void TBoardHooks::PanelKeyUp(TPlatine&, uint16_t, uint8_t) {}
void TBoardHooks::CloseRequest(TPlatine&, TCloseTarget) {}
void TBoardHooks::ProgressCaption(const std::string&) {}
void TBoardHooks::ProgressPosition(int) {}
void TBoardHooks::ProgressShow() {}
void TBoardHooks::ProgressClose() {}

TBoardHooks& DefaultBoardHooks() {
    static TBoardHooks hooks;
    return hooks;
}

// =============================================================================== TPanelBoardHooks

TElementCouplingHooks& ElementCouplingHooks() {
    static TElementCouplingHooks hooks;
    return hooks;
}

TDesignLink* TPanelBoardHooks::CurrentPage(TPlatine& board) {
    if (board.Page != nullptr) return board.Page;
    return board.OwnerMacro != nullptr ? board.OwnerMacro->MacroPage : nullptr;
}

void TPanelBoardHooks::CheckPanelNumbers(TDesignLink&) {}

void TPanelBoardHooks::UpdateMacroPageVisibility(TPlatine& board) {
    int depth = 0;
    // The walk goes outwards and ends at the first board without an owner macro. The depth test
    // bounds it even if the chain of parent boards is longer than the nesting limit.
    for (TPlatine* b = &board; b != nullptr && b->OwnerMacro != nullptr && depth <= TPlatine::kMaxMacroNesting;
         b = b->ParentBoard, ++depth) {
        if (b->OwnerMacro->MacroPage != nullptr) b->OwnerMacro->MacroPage->ShowWhenHoldingElements();
    }
}

void TPanelBoardHooks::ComponentAdded(TPlatine& board, TIOBauteil& component, QIODevice* stream, TReader& reader,
                                      uint8_t version) {
    const TElementCouplingHooks& coupling = ElementCouplingHooks();
    TDesignLink* page = CurrentPage(board);
    const bool pin = dynamic_cast<TBTPin*>(&component) != nullptr;
    if (LibraryLoading() || component.ElementClassName.empty()) {
        // The Boolean is in the stream even for a component without an element class; left unread,
        // it would be taken as the start of the next item.
        if (!LibraryLoading()) reader.ReadBoolean();  // read and ignored
        if (pin) SetMacroPinsFromBoard(board, nullptr);
        return;
    }
    if (page == nullptr || !coupling.CreateElement) {
        // No front panel to hold the element: its data cannot be read.
        TBoardHooks::ComponentAdded(board, component, stream, reader, version);
        return;
    }
    coupling.CreateElement(*page, component);
    // CreateElement returns nothing; whether it made an element shows only in FrontElement. The
    // Boolean has not been read yet, so the base can still take it.
    if (component.FrontElement == nullptr) {
        // A page that holds no elements: the element's data cannot be read.
        TBoardHooks::ComponentAdded(board, component, stream, reader, version);
        return;
    }
    // The Boolean stands first in the condition so that it is always consumed here. When it is
    // false, the element stays as CreateElement made it.
    if (reader.ReadBoolean() && coupling.ReadElement) coupling.ReadElement(*page, component, stream, reader, version);
    UpdateMacroPageVisibility(board);
    CheckPanelNumbers(*page);
    if (pin) SetMacroPinsFromBoard(board, nullptr);
}

void TPanelBoardHooks::ComponentRemoved(TPlatine& board, TIOBauteil& component) {
    // The macro's page is deleted while the macro and its inner board still exist, because the
    // nested macros are reached through that board.
    if (auto* macro = dynamic_cast<TMakro*>(&component)) RemoveMacroPage(*macro);
    TBoardHooks::ComponentRemoved(board, component);
    const TElementCouplingHooks& coupling = ElementCouplingHooks();
    if (component.FrontElement != nullptr && coupling.DeleteElement) coupling.DeleteElement(component);
}

void TPanelBoardHooks::WriteElementData(TPlatine&, TIOBauteil& component, QIODevice* stream, TWriter& writer) {
    const TElementCouplingHooks& coupling = ElementCouplingHooks();
    if (component.FrontElement != nullptr && coupling.WriteElement) coupling.WriteElement(component, stream, writer);
}

void TPanelBoardHooks::MacroRead(TMakro& macro, QIODevice* stream, TReader& reader, TPlatine& board,
                                 uint8_t version) {
    // A false result means nothing was read, so the base starts at the same place in the stream
    // and gives the macro a page of its own.
    if (!ReadMacroOnPage(macro, stream, reader, board, version, CurrentPage(board))) {
        TBoardHooks::MacroRead(macro, stream, reader, board, version);
    }
}

void TPanelBoardHooks::ComponentNumbered(TPlatine&, TIOBauteil& component) {
    const TElementCouplingHooks& coupling = ElementCouplingHooks();
    if (component.FrontElement != nullptr && coupling.NameElement) coupling.NameElement(component);
}

void TPanelBoardHooks::SelectionFollows(TPlatine&, TIOBauteil& component, bool selected) {
    const TElementCouplingHooks& coupling = ElementCouplingHooks();
    // An element takes precedence: a macro's page is selected only when the component has no
    // element.
    if (component.FrontElement != nullptr) {
        if (coupling.SelectElement) coupling.SelectElement(component, selected);
        return;
    }
    auto* macro = dynamic_cast<TMakro*>(&component);
    if (macro != nullptr && macro->MacroPage != nullptr && coupling.SelectPage) {
        coupling.SelectPage(*macro->MacroPage, selected);
    }
}

}  // namespace nemrix
