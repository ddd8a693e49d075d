/*
 * Walks a board's object list and turns it into tree nodes whose functions open the matching
 * dialogs later. Fill does the work for one board and calls itself for the inner boards of macros;
 * BuildConfigTree starts it at depth 0, and TBoardConfigSource passes its own board and the
 * TIOBauteil class. The nodes keep plain pointers to components and elements, so a tree must not
 * be used after one of them is destroyed. Both hook objects are shared by the whole program.
 */
#include "core/board/BoardConfigTree.h"

#include "core/board/BT_Makro.h"
#include "core/board/Bt_pin.h"
#include "core/model/Iobt.h"
#include "core/board/Schaltung.h"
#include "uikit/KitStartup.h"

namespace nemrix {

namespace {

std::string Label(const TIOBauteil& c) { return " (" + c.TypeTag + std::to_string(c.Number) + ")"; }

// An inner board answers with the state of its root board; a board without one answers for itself.
bool RootRunning(const TPlatine& board) {
    return board.RootBoard != nullptr ? board.RootBoard->Running : board.Running;
}

void Fill(TPlatine& board, TConfigNode& parent, const TClassInfo& cls, int depth) {
    // Beyond the nesting limit nothing is added, so the macro's node stays empty and the caller
    // removes it.
    if (depth > TPlatine::kMaxMacroNesting) return;
    const bool running = RootRunning(board);
    const TConfigTreeElementHooks& hooks = ConfigTreeElementHooks();
    for (auto it = board.Objects.rbegin(); it != board.Objects.rend(); ++it) {
        TBauteil* object = it->get();
        if (auto* macro = dynamic_cast<TMakro*>(object)) {
            TConfigNode* node = parent.Add(macro->MacroName + Label(*macro));
            if (macro->InnerBoard() != nullptr) Fill(*macro->InnerBoard(), *node, cls, depth + 1);
            // This runs after the recursion, so a chain of macros with nothing to show disappears
            // from the inside out.
            if (node->Children.empty()) parent.Remove(node);
            continue;
        }
        auto* component = dynamic_cast<TIOBauteil*>(object);
        if (component == nullptr || !object->ClassType().InheritsFrom(cls)) continue;
        if (object->HasDialog && (!running || component->RuntimeAdjustable)) {
            std::string text;
            if (auto* pin = dynamic_cast<TBTPin*>(component)) {
                text = "Pin " + pin->PinName + Label(*component);
            } else {
                text = component->GetCaption() + Label(*component);
            }
            TConfigNode* node = parent.Add(std::move(text));
            // The flag is read when the node is asked, not when the tree is built.
            node->RuntimeAdjustable = [component] { return component->RuntimeAdjustable; };
            // A value the dialog refuses arrives as an exception after OK: it is reported here,
            // as on the board, and what the dialog already took stays.
            node->EditProperties = [component] {
                // The exception is caught inside this function, so a hook wrapped around the
                // dialog sees a normal return and can finish its own work.
                const auto dialog = [component] {
                    try {
                        component->EditProperties();
                    } catch (...) {
                        HandleApplicationException(std::current_exception());
                    }
                };
                if (const TComponentDialogHook& hook = ConfigTreeComponentDialogHook()) {
                    hook(*component, dialog);
                } else {
                    dialog();
                }
            };
        }
        // This does not depend on HasDialog: one component can give two nodes, one for itself and
        // one for its element.
        if (TFP_Element* element = component->FrontElement) {
            const bool editable = hooks.EditableAtRuntime && hooks.EditableAtRuntime(*element);
            if (!running || editable) {
                const std::string tab = hooks.TabCaption ? hooks.TabCaption(*element) : std::string();
                const std::string hint = hooks.HintText ? hooks.HintText(*element) : std::string();
                TConfigNode* node = parent.Add(component->GetCaption() + Label(*component) + " (" + tab + "->" + hint + ")");
                node->RuntimeAdjustable = [element] {
                    // The hooks are fetched again at each call, so functions set after the tree
                    // was built take effect.
                    const TConfigTreeElementHooks& h = ConfigTreeElementHooks();
                    return h.EditableAtRuntime && h.EditableAtRuntime(*element);
                };
                node->EditProperties = [element] {
                    const TConfigTreeElementHooks& h = ConfigTreeElementHooks();
                    if (h.EditProperties) h.EditProperties(*element);
                };
            }
        }
    }
    parent.SortChildren();
}

}  // namespace

TConfigTreeElementHooks& ConfigTreeElementHooks() {
    static TConfigTreeElementHooks hooks;
    return hooks;
}

TComponentDialogHook& ConfigTreeComponentDialogHook() {
    static TComponentDialogHook hook;
    return hook;
}

void BuildConfigTree(TPlatine& board, TConfigNode& parent, const TClassInfo& cls) { Fill(board, parent, cls, 0); }

void TBoardConfigSource::BuildConfigTree(TConfigTree& tree) {
    nemrix::BuildConfigTree(board_, tree.Root, TIOBauteil::ClassInfo());
}

bool TBoardConfigSource::Running() const { return RootRunning(board_); }

}  // namespace nemrix
