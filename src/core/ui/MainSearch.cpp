// The main window's quick search: the index of the libraries' component names, the search panel
// of the palette and adding the chosen component to the board shown.
#include <QBoxLayout>
#include <QLineEdit>
#include <exception>

#include "core/board/DesignBlock.h"
#include "core/board/Schaltung.h"
#include "core/model/Bauteil.h"
#include "core/model/ClassRegistry.h"
#include "core/stream/Codepage.h"
#include "core/text/Translator.h"
#include "uikit/KitStartup.h"
#include "core/palette/SearchIndex.h"
#include "core/ui/BoardView.h"
#include "core/ui/Main.h"
#include "core/ui/MainText.h"
#include "core/ui/SearchPanel.h"
#include "core/ui/ToolGlyphs.h"
#include "uikit/ui/KitSpeedButton.h"
#include "platform/LibraryApproval.h"
#include "uikit/ui/KitMessageBox.h"

namespace nemrix {

void TForm1::CreateSearchControls(QWidget* biboBar, QBoxLayout* barLayout, QBoxLayout* panelLayout) {
    searchIndex_ = std::make_unique<TSearchIndex>();
    // A flat toggle of a group of its own, latched while the panel shows.
    searchBtn_ = new TKitSpeedButton(biboBar);
    searchBtn_->setObjectName(QStringLiteral("SearchBtn"));
    searchBtn_->SetGlyph(ToolGlyphImage("SEARCH", 16));
    searchBtn_->SetUseCaption(false);
    searchBtn_->SetButtonStyle(TKitUserButtonStyle::ubsFlat);
    searchBtn_->SetColor(clBtnFace);
    searchBtn_->SetGroupIndex(2);
    searchBtn_->SetAllowAllUp(true);
    searchBtn_->setFixedSize(23, 22);
    searchBtn_->setToolTip(mainui::FormGerman("SearchBtn", UiTextKind::Hint));
    searchBtn_->OnClick = [this](QObject*) { SearchBtnClick(); };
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
    SayUnreadLibraries(searchIndex_->Unread(), false);
}

void TForm1::SayUnreadLibraries(const std::vector<TUnreadLibrary>& unread, bool partsList) {
    std::set<std::string>& said = unreadSaid_[partsList ? 1 : 0];
    QStringList lines;
    for (const TUnreadLibrary& library : unread) {
        if (said.insert(library.FileName).second) lines << library.Message;
    }
    if (lines.isEmpty()) return;
    const char* heading =
        partsList ? ByLanguage("Die St\xFC" "ckliste konnte diese Bibliotheken nicht lesen:",
                               "The components list could not read these libraries:",
                               "La liste de composants n'a pas pu lire ces biblioth\xE8ques :")
                  : ByLanguage("Die Schnellsuche konnte diese Bibliotheken nicht lesen:",
                               "The quick search could not read these libraries:",
                               "La recherche rapide n'a pas pu lire ces biblioth\xE8ques :");
    KitMessageBox(this, QMessageBox::Warning, QStringLiteral("Tessoran"),
                  FromCp1252(heading) + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n')));
}

void TForm1::SearchBtnClick() {
    const bool show = !searchPanel_->isVisible();
    searchPanel_->setVisible(show);
    searchBtn_->SetPressed(show);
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
    platform::LibraryApprovals().TakeRefusedLibraries();
    board->PasteFromStream(board->ClipboardStream, TPlatine::kCurrentVersion);
    SayRefusedLibraries();
    if (TDesignLink* page = CurrentPage()) page->BringSelectedToFront();
    boardView_->InvalidateAll();
    UpdateEditTools();
}

}  // namespace nemrix
