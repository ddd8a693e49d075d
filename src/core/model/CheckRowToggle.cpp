/*
 * Keeps one shared list of handlers keyed by editor: a guard appends its entry when built and
 * takes one out when destroyed, and a toggle sets the box, then runs the newest entry for that
 * editor.
 */
#include "core/model/CheckRowToggle.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/model/Props.h"

namespace nemrix {

namespace {

struct TBinding {
    // Only compared by address, never dereferenced here.
    const TCheckPropEditor* editor;
    std::function<void()> handler;
};

// GUI thread only, like the rows themselves.
std::vector<TBinding>& Bindings() {
    static std::vector<TBinding> bindings;
    return bindings;
}

}  // namespace

TCheckToggleHandler::TCheckToggleHandler(const TCheckPropEditor& editor, std::function<void()> handler)
    : editor_(&editor) {
    Bindings().push_back({editor_, std::move(handler)});
}

TCheckToggleHandler::~TCheckToggleHandler() {
    auto& bindings = Bindings();
    const auto last = std::find_if(bindings.rbegin(), bindings.rend(),
                                   [this](const TBinding& b) { return b.editor == editor_; });
    // A reverse iterator's base() lies one element further on, hence the std::next: with the match
    // at index 1 of 2, last.base() is end(), while std::next(last).base() is index 1.
    if (last != bindings.rend()) bindings.erase(std::next(last).base());
}

void UserToggleCheck(TCheckPropEditor& editor, bool on) {
    editor.SetChecked(on);
    const auto& bindings = Bindings();
    const auto last = std::find_if(bindings.rbegin(), bindings.rend(),
                                   [&editor](const TBinding& b) { return b.editor == &editor; });
    if (last == bindings.rend()) return;
    // A copy: the handler may bind or release handlers itself.
    const std::function<void()> handler = last->handler;
    // An empty std::function would throw std::bad_function_call when called.
    if (handler) handler();
}

}  // namespace nemrix
