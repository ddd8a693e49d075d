#pragma once
// The configuration tree window: every component and element of the project that has settings,
// with a double click opening its property dialog.
#include <QDialog>

#include "core/stream/ConfigTree.h"

class QTreeWidget;
class QTreeWidgetItem;
class QPushButton;

namespace nemrix {

class TObjektliste : public QDialog {
    Q_OBJECT
public:
    // In runtime mode the window offers no help.
    explicit TObjektliste(QWidget* parent = nullptr, bool runtimeMode = false);
    ~TObjektliste() override;

    // Remembers the board and fills the tree from it (the tree is cleared first).
    void SetBoard(TConfigTreeSource* board);
    TConfigTreeSource* Board() const { return board_; }
    void ClearTree();

    // The property dialog of the selected node's object.
    void VTreeDblClick();

    QTreeWidget* VTree() const { return vTree_; }
    QPushButton* Button1() const { return button1_; }
    const TConfigTree& Tree() const { return tree_; }

    // The look of a node's item: bold and green while no run is going and the object may be set
    // at run time; plain and black otherwise (selection colours take over when selected).
    static bool IsHighlighted(const TConfigNode& node, bool running);

protected:
    bool event(QEvent* event) override;

private:
    void AddItems(QTreeWidgetItem* parentItem, const TConfigNode& node);
    TConfigNode* SelectedNode() const;

    QTreeWidget* vTree_ = nullptr;
    QPushButton* button1_ = nullptr;
    TConfigTreeSource* board_ = nullptr;
    TConfigTree tree_;
    bool runtimeMode_ = false;
};

}  // namespace nemrix
