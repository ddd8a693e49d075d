#pragma once
// TKitEditAutoComplete: a non-visual component a kit edit names in its AutoComplete. It completes
// what the user types from the lines of one item of a string list (the item at StringListIndex):
// inline (amText: the rest of the first matching line is appended and selected) and/or with a
// drop-down list of all matching lines (amPopup), and it can add a new text to the lines when the
// user leaves the field (aaControlExit) or presses Enter (aaControlReturn).
//
// A line matches when it begins with the typed text (both upper-cased unless CaseSensitive). The
// drop-down list is a frameless tool window below the edit, as wide as it, at most eight rows
// high, that never takes the focus; while it is open the component watches the edit's events:
// Up and Down (on release) move the list's selection and put its line into the edit, all
// selected; Enter takes the selected line; Escape, leaving the edit and cancelled modes give back
// what was typed. Deleting text completes nothing inline (the drop-down list still follows).
//
// The string list is watched: when it is freed the component forgets it. The edit forgets the
// component when it is freed.
#include <QPointer>
#include <QString>

#include <functional>

#include "uikit/KitCustomComponent.h"
#include "uikit/KitStringList.h"

class QListWidget;

namespace nemrix {

class TKitBaseEdit;
class TKitCustomEdit;

enum TKitAutoCompleteMode : unsigned { amText = 1u << 0, amPopup = 1u << 1 };
using TKitAutoCompleteModes = unsigned;
enum TKitAutoCompleteAddOn : unsigned { aaControlExit = 1u << 0, aaControlReturn = 1u << 1 };
using TKitAutoCompleteAddOns = unsigned;
enum class TKitAutoCompleteSource { asStringList };

// Before a new text is added: the handler may change it, refuse it (add = false) or send it
// elsewhere (addTo).
using TKitAutoCompleteAddEvent = std::function<void(QObject* sender, TKitBaseEdit* editControl, QString& addText,
                                                    bool& add, TKitAutoCompleteSource& addTo)>;

class TKitEditAutoComplete : public TKitCustomComponent {
    Q_OBJECT
public:
    static constexpr int kListRows = 8;

    explicit TKitEditAutoComplete(QObject* owner = nullptr);
    ~TKitEditAutoComplete() override;

    TKitStringList* StringList() const { return stringList_; }
    void SetStringList(TKitStringList* list) { stringList_ = list; }
    int StringListIndex() const { return stringListIndex_; }
    // Ignored without a string list; an index past the last item becomes the last one.
    void SetStringListIndex(int index);

    TKitAutoCompleteModes Mode = 0;
    TKitAutoCompleteAddOns AddUnknownOn = 0;
    bool CaseSensitive = true;
    bool Enabled = true;
    TKitAutoCompleteAddEvent OnAdd;

    // Called by the edit after every change of its text; inlineAllowed is false for deletions.
    void Complete(TKitCustomEdit* edit, const QString& text, bool inlineAllowed = true);
    // Called by the edit on Enter and on leaving it: adds an unknown text to the lines.
    void AddNewText(TKitCustomEdit* edit, const QString& text);
    // Closes the drop-down list and stops watching the edit.
    void ClosePopup();

    // The drop-down list while it is open (else none).
    QListWidget* PopupList() const;
    // The candidate lines (the string list item's) in the program's text form; empty without a
    // valid item.
    QStringList Lines() const;
    // What the user typed before the last completion.
    const QString& TypedText() const { return typed_; }
    // Whether a completion is being put into the edit (the edit does not complete that change).
    bool Completing() const { return completing_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TKitStringListItem* Source() const;
    bool Same(const QString& a, const QString& b) const;
    bool Matches(const QString& line, const QString& typed) const;
    void ShowPopup(TKitCustomEdit* edit, const QStringList& candidates);
    // Text into the edit with the caret at its end, all selected.
    void PutAllSelected(const QString& text);
    void MoveSelection(int step);
    void RestoreTyped();

    QPointer<TKitStringList> stringList_;
    int stringListIndex_ = 0;
    QString typed_;
    bool completing_ = false;
    QPointer<QListWidget> list_;
    QPointer<TKitCustomEdit> watched_;
};

}  // namespace nemrix
