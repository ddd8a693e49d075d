/*
 * Filters a component index by the typed text and hands the chosen name to the owner. A change of
 * the text or of the index refills the list with what Find answers. The menu item and the double
 * click both end in SearchAddClick, which passes the selected name to OnAdd.
 */
#include "core/ui/SearchPanel.h"

#include <QAction>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "core/palette/SearchIndex.h"
#include "core/ui/MainText.h"
#include "uikit/KitColors.h"
#include "uikit/KitGlyphTextLayout.h"
#include "uikit/ui/KitImageListBox.h"

namespace nemrix {

using mainui::FormGerman;
using mainui::Q;

TSearchPanel::TSearchPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SearchPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(1);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("SearchEdit"));
    edit_->setClearButtonEnabled(false);
    layout->addWidget(edit_);

    list_ = new TKitImageListBox(this);
    list_->setObjectName(QStringLiteral("SearchResultListbox"));
    list_->SetCtlXP(false);
    list_->SetVerticalScrollBar(false);
    list_->SetColor(clInfoBk);
    list_->SetExtendedSelect(false);
    list_->SetItemHeight(16);
    list_->SetSorted(true);
    list_->Layout()->SetAlignment(TKitAlignment::agTopLeft);
    list_->SetEditOptions(lboNo3DFrame);
    layout->addWidget(list_, 1);

    popup_ = new QMenu(list_);
    popup_->setObjectName(QStringLiteral("SearchPopup"));
    add_ = popup_->addAction(FormGerman("SearchAdd", UiTextKind::Caption));
    add_->setObjectName(QStringLiteral("SearchAdd"));
    connect(add_, &QAction::triggered, this, [this] { SearchAddClick(); });
    connect(popup_, &QMenu::aboutToShow, this, [this] { SearchPopupPopup(); });
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popup_->popup(list_->viewport()->mapToGlobal(at)); });

    connect(edit_, &QLineEdit::textChanged, this, [this] { SearchEditChange(); });
    // A double click is acted on once its button is up again: what it adds then follows the
    // mouse instead of taking the release as the click that places it.
    list_->OnDblClick = [this](TKitCustomListBox*) { doubleClicked_ = true; };
    list_->viewport()->installEventFilter(this);
}

TSearchPanel::~TSearchPanel() = default;

// Refills directly, since a new index leaves the edit's text as it is and so raises no
// textChanged. The pointer is kept for later searches, so the index has to outlive its use here.
void TSearchPanel::SetIndex(const TSearchIndex* index) {
    index_ = index;
    SearchEditChange();
}

void TSearchPanel::SearchEditChange() {
    QStringList shown;
    if (index_ != nullptr) {
        // Empty text is passed to Find as well, so the index decides what an empty edit lists.
        // Without an index the list is emptied.
        for (const std::string& name : index_->Find(ToCp1252(edit_->text()))) shown.append(Q(name));
    }
    list_->SetItems(shown);
}

void TSearchPanel::SearchPopupPopup() { add_->setEnabled(list_->ItemIndex() >= 0); }

std::string TSearchPanel::SelectedName() const {
    const int index = list_->ItemIndex();
    // The empty string stands for no selection, and SearchAddClick drops it.
    if (index < 0 || index >= list_->Count()) return {};
    return ToCp1252(list_->Item(index));
}

void TSearchPanel::SearchAddClick() {
    const std::string name = SelectedName();
    if (!name.empty() && OnAdd) OnAdd(name);
}

bool TSearchPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport() && event->type() == QEvent::MouseButtonRelease && doubleClicked_) {
        // Cleared before the add, so that a release arriving while OnAdd runs cannot add the name
        // a second time. The release still goes on to the list.
        doubleClicked_ = false;
        SearchAddClick();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace nemrix
