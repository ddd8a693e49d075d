#pragma once
// The quick search of the palette panel ("SearchPanel"): the edit "SearchEdit", whose words filter
// the component names of a search index into the sorted list "SearchResultListbox", and the list's
// menu "SearchPopup" with "Zum Projekt hinzufügen" ("SearchAdd"). The menu item, or a double click
// (acted on when the mouse button is released), hands the chosen name on.
#include <QWidget>
#include <functional>
#include <string>

class QAction;
class QLineEdit;
class QMenu;

namespace nemrix {

class TKitImageListBox;
class TSearchIndex;

class TSearchPanel : public QWidget {
    Q_OBJECT
public:
    explicit TSearchPanel(QWidget* parent = nullptr);
    ~TSearchPanel() override;

    // The index whose names the list shows (not owned; nullptr: none). The list is filled again.
    void SetIndex(const TSearchIndex* index);
    const TSearchIndex* Index() const { return index_; }

    // "SearchEditChange": the list shows the names that match the edit's text.
    void SearchEditChange();
    // "SearchPopupPopup": "Zum Projekt hinzufügen" is enabled only while an item is selected.
    void SearchPopupPopup();
    // "SearchAddClick": the selected name is handed to OnAdd.
    void SearchAddClick();
    // The name selected in the list (Windows-1252), empty when none.
    std::string SelectedName() const;

    QLineEdit* Edit() const { return edit_; }
    TKitImageListBox* List() const { return list_; }
    QMenu* Popup() const { return popup_; }
    QAction* AddAction() const { return add_; }

    // A name chosen to be added to the project (Windows-1252).
    std::function<void(const std::string& name)> OnAdd;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const TSearchIndex* index_ = nullptr;
    QLineEdit* edit_ = nullptr;        // "SearchEdit"
    TKitImageListBox* list_ = nullptr;  // "SearchResultListbox"
    QMenu* popup_ = nullptr;           // "SearchPopup"
    QAction* add_ = nullptr;           // "SearchAdd"
    bool doubleClicked_ = false;       // a double click waits for the button's release
};

}  // namespace nemrix
