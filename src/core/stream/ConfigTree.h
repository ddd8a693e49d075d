#pragma once
// The configuration tree as data: the board lists its configurable components and elements into
// it, and the configuration window shows it. No widgets here, so boards fill it without a display.
#include <QString>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/stream/Codepage.h"

namespace nemrix {

// One node: its text and, when it stands for a component or an element, what the tree asks of
// that object. The functions may capture the object; the tree is cleared before the objects go.
struct TConfigNode {
    std::string Text;  // Windows-1252
    // The object's "Zur Laufzeit einstellbar" flag; empty for nodes that stand for no such object.
    std::function<bool()> RuntimeAdjustable;
    // Opens the object's property dialog (a component that is not a macro, or an element); empty
    // when a double click does nothing.
    std::function<void()> EditProperties;
    TConfigNode* Parent = nullptr;
    std::vector<std::unique_ptr<TConfigNode>> Children;

    TConfigNode* Add(std::string text) {
        auto node = std::make_unique<TConfigNode>();
        node->Text = std::move(text);
        node->Parent = this;
        Children.push_back(std::move(node));
        return Children.back().get();
    }

    // Removes and frees one child (a macro node that received no children).
    void Remove(const TConfigNode* child) {
        auto it = std::find_if(Children.begin(), Children.end(),
                               [child](const std::unique_ptr<TConfigNode>& n) { return n.get() == child; });
        if (it != Children.end()) Children.erase(it);
    }

    // The children in alphabetical order, without regard to case.
    void SortChildren() {
        std::stable_sort(Children.begin(), Children.end(),
                         [](const std::unique_ptr<TConfigNode>& a, const std::unique_ptr<TConfigNode>& b) {
                             return FromCp1252(a->Text).compare(FromCp1252(b->Text), Qt::CaseInsensitive) < 0;
                         });
    }
};

struct TConfigTree {
    TConfigNode Root;  // its children are the top-level nodes
    void Clear() { Root.Children.clear(); }
};

// What the configuration window needs of a board.
class TConfigTreeSource {
public:
    virtual ~TConfigTreeSource() = default;
    // Lists the board's configurable objects (recursively through its macros) under tree.Root.
    virtual void BuildConfigTree(TConfigTree& tree) = 0;
    // Whether a run is going (nodes are then drawn plain).
    virtual bool Running() const = 0;
};

}  // namespace nemrix
