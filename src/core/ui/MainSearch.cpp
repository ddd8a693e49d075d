// The main window's quick search: the index of the libraries' component names, the search panel
// of the palette and adding the chosen component to the board shown.
#include <QBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <exception>

#include "core/board/DesignBlock.h"
#include "core/board/Schaltung.h"
#include "core/model/Bauteil.h"
#include "core/model/ClassRegistry.h"
#include "uikit/KitStartup.h"
#include "core/palette/SearchIndex.h"
#include "core/ui/BoardView.h"
#include "core/ui/Main.h"
#include "core/ui/MainText.h"
#include "core/ui/SearchPanel.h"
#include "core/ui/ToolGlyphs.h"

namespace nemrix {

void TForm1::CreateSearchControls(QWidget* biboBar, QBoxLayout* barLayout, QBoxLayout* panelLayout) {
    searchIndex_ = std::make_unique<TSearchIndex>();
    searchBtn_ = new QToolButton(biboBar);
    searchBtn_->setObjectName(QStringLiteral("SearchBtn"));
    searchBtn_->setIcon(ToolGlyphIcon("SEARCH"));
    searchBtn_->setCheckable(true);
    searchBtn_->setToolTip(mainui::FormGerman("SearchBtn", UiTextKind::Hint));
    connect(searchBtn_, &QToolButton::clicked, this, [this] { SearchBtnClick(); });
    barLayout->addWidget(searchBtn_);

    searchPanel_ = new TSearchPanel(biboPanel_);
    searchPanel_->setMinimumHeight(120);
    searchPanel_->hide();
    searchPanel_->OnAdd = [this](const std::string& name) { AddSearchResult(name); };
    panelLayout->addWidget(searchPanel_);
}

void TForm1::BuildSearchIndex() {
    // Without the service that keys hardware entries the search stays off (its button disabled).
    if (!services_.Commands.QuickSearch) return;
    searchIndex_->Build(groups_, LibraryFolderPath(), services_.Commands.QuickSearch);
    searchPanel_->SetIndex(searchIndex_.get());
}

void TForm1::SearchBtnClick() {
    const bool show = !searchPanel_->isVisible();
    searchPanel_->setVisible(show);
    searchBtn_->setChecked(show);
    if (show) searchPanel_->Edit()->setFocus(Qt::OtherFocusReason);
}

void TForm1::AddSearchResult(const std::string& name) {
    const std::string* key = searchIndex_->KeyOf(name);
    if (key == nullptr) return;
    try {
        AddComponentByKey(*key);
    } catch (...) {
        HandleApplicationException(std::current_exception());
    }
}

void TForm1::AddComponentByKey(const std::string& key) {
    TPlatine* board = ShownBoard();
    if (board == nullptr || uiLocked_) return;
    board->SelectAll(false);
    // A hardware key names the driver: it comes hosted in a new hardware component.
    const std::string className =
        TSearchIndex::IsHardwareKey(key) ? TSearchIndex::DriverClassOfKey(key) : key;
    std::unique_ptr<TBauteil> created = CreateComponentByName(className);
    // On the board, numbered and selected, it goes through the board clipboard and comes back as a
    // paste, so that it follows the mouse as a palette entry does.
    TBauteil* object = board->AppendObject(std::move(created));
    board->RenumberClass(object->ClassType());
    board->SelectObject(object, true);
    board->CopySelection();
    board->RemoveObject(object);
    board->PasteFromStream(board->ClipboardStream, TPlatine::kCurrentVersion);
    if (TDesignLink* page = CurrentPage()) page->BringSelectedToFront();
    boardView_->InvalidateAll();
    UpdateEditTools();
}

}  // namespace nemrix
