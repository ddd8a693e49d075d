/*
 * Shows a tree of configuration nodes and opens the properties of the one that is double-clicked.
 * SetBoard lets the source build tree_, and AddItems mirrors it in widget items that hold plain
 * pointers to the nodes, so the items have to go before the nodes do. An item works out its font
 * and colour from its node and the board's state whenever the view asks, which is why a repaint is
 * enough to bring the look up to date.
 */
#include "core/ui/Dlg_Tree.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/stream/Codepage.h"
#include "core/text/Translator.h"
#include "core/text/formats.h"
#include "core/ui/DialogHelp.h"
#include "core/ui/ScreenFit.h"

namespace nemrix {

namespace {

constexpr int kHelpContext = 17550;

// An item that asks its node for its look each time it is drawn, so the look follows the run.
class TConfigItem : public QTreeWidgetItem {
public:
    // The item owns neither pointer, so the node and the window must stay alive as long as it is
    // drawn. The text is copied once, here, whereas the look is asked for again each time.
    TConfigItem(const TConfigNode* node, const TObjektliste* owner)
        : QTreeWidgetItem(UserType), node_(node), owner_(owner) {
        setText(0, FromCp1252(node->Text));
        setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
    const TConfigNode* Node() const { return node_; }

    QVariant data(int column, int role) const override {
        if (role == Qt::FontRole || role == Qt::ForegroundRole) {
            // Without a board nothing counts as running, and the look depends on the node alone.
            const bool running = owner_->Board() != nullptr && owner_->Board()->Running();
            const bool highlighted = TObjektliste::IsHighlighted(*node_, running);
            if (role == Qt::FontRole) {
                QFont f = treeWidget() ? treeWidget()->font() : QFont();
                f.setBold(highlighted);
                return f;
            }
            return QBrush(highlighted ? QColor(0x00, 0x80, 0x00) : QColor(Qt::black));
        }
        return QTreeWidgetItem::data(column, role);
    }

private:
    const TConfigNode* node_;
    const TObjektliste* owner_;
};

}  // namespace

TObjektliste::TObjektliste(QWidget* parent, bool runtimeMode) : QDialog(parent), runtimeMode_(runtimeMode) {
    setObjectName(QStringLiteral("Objektliste"));
    SetWindowPlace(*this, TWindowPlace::ScreenCentre);
    resize(317, 297);
    vTree_ = new QTreeWidget(this);
    vTree_->setHeaderHidden(true);
    vTree_->setIndentation(19);
    vTree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The double click opens the properties, so it must not fold or unfold the branch as well.
    vTree_->setExpandsOnDoubleClick(false);
    // The one column is as wide as its longest name (at least the view's width), so no name is cut:
    // a wider one scrolls sideways.
    vTree_->header()->setStretchLastSection(false);
    vTree_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    vTree_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* bottom = new QWidget(this);
    bottom->setFixedHeight(37);
    button1_ = new QPushButton(bottom);
    auto* bl = new QHBoxLayout(bottom);
    bl->setContentsMargins(6, 4, 6, 4);
    bl->addStretch();
    bl->addWidget(button1_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(vTree_);
    layout->addWidget(bottom);
    connect(button1_, &QPushButton::clicked, this, [this] { done(1); });
    // VTreeDblClick works on the current item, so the clicked one is made current first.
    connect(vTree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        vTree_->setCurrentItem(item);
        VTreeDblClick();
    });

    // FormCreate
    setWindowTitle(QString::fromUtf8(ByLanguage("Konfiguration", "Configuration", "Configuration")));
    button1_->setText(QString::fromUtf8(ByLanguage("&Schliessen", "&Close", "&Fermer")));
    setWindowFlag(Qt::WindowContextHelpButtonHint, !runtimeMode_);
}

TObjektliste::~TObjektliste() = default;

// The order of the tests matters: during a run the node is not asked at all, and a node without
// the callback is plain instead of calling an empty function.
bool TObjektliste::IsHighlighted(const TConfigNode& node, bool running) {
    return !running && node.RuntimeAdjustable && node.RuntimeAdjustable();
}

// Items go first because they point into tree_; board_ is kept.
void TObjektliste::ClearTree() {
    vTree_->clear();
    tree_.Clear();
}

// The board is remembered but not owned, and drawing reads it through Board(). It must therefore
// outlive its use here or be replaced by SetBoard(nullptr), which leaves an empty tree.
void TObjektliste::SetBoard(TConfigTreeSource* board) {
    ClearTree();
    board_ = board;
    if (board_ == nullptr) return;
    board_->BuildConfigTree(tree_);
    // The root itself gets no item: its children become the top level.
    AddItems(nullptr, tree_.Root);
    vTree_->expandAll();  // auto-expand
}

// Goes depth first. Each item is attached before its own children are added, and from then on the
// tree widget owns it.
void TObjektliste::AddItems(QTreeWidgetItem* parentItem, const TConfigNode& node) {
    for (const auto& child : node.Children) {
        auto* item = new TConfigItem(child.get(), this);
        if (parentItem) parentItem->addChild(item);
        else vTree_->addTopLevelItem(item);
        AddItems(item, *child);
    }
}

// With no current item the cast gives null, and so does this method.
TConfigNode* TObjektliste::SelectedNode() const {
    auto* item = dynamic_cast<TConfigItem*>(vTree_->currentItem());
    return item ? const_cast<TConfigNode*>(item->Node()) : nullptr;
}

void TObjektliste::VTreeDblClick() {
    TConfigNode* node = SelectedNode();
    if (node != nullptr && node->EditProperties) node->EditProperties();
    // Editing may change what RuntimeAdjustable answers, so the visible items are drawn again.
    vTree_->viewport()->update();
}

bool TObjektliste::event(QEvent* event) {
    if (HandleHelpEvent(event, kHelpContext)) return true;
    return QDialog::event(event);
}

}  // namespace nemrix
