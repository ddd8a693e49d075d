/*
 * Offers lines of a string list while the user types in an edit: inline, as the first matching
 * line with its untyped rest selected, and in a popup list below the edit. Complete starts both
 * and remembers the typed text, which Escape or a loss of focus brings back. While the popup is
 * open this object filters the edit's events and turns arrows, Escape and Enter into moving,
 * cancelling and taking a row. completing_ is set while the component itself changes the edit, so
 * that a change notice cannot start another completion.
 */
#include "uikit/ui/KitEditAutoComplete.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QScreen>

#include <algorithm>
#include <array>

#include "uikit/ui/KitCustomEdit.h"

namespace nemrix {

namespace {

// The string list's lines are Windows-1252 bytes: its upper half block (0x80-0x9F) differs from
// Latin-1; the five open bytes stand for the C1 controls of the same number.
constexpr std::array<char16_t, 32> kHighBlock = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Each byte gives exactly one character: 0x80 becomes U+20AC, the euro sign, while 0xE9 stays
// U+00E9.
QString LineText(const std::string& bytes) {
    QString out;
    out.reserve(qsizetype(bytes.size()));
    for (const unsigned char b : bytes) out += QChar(b >= 0x80 && b <= 0x9F ? kHighBlock[b - 0x80] : char16_t(b));
    return out;
}

// The reverse of LineText: U+20AC is found at index 0 of the block and becomes 0x80. A character
// without a byte becomes '?', and one outside the basic plane gives two of them, one for each
// surrogate.
std::string LineBytes(const QString& text) {
    std::string out;
    out.reserve(std::size_t(text.size()));
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out += char(u);
            continue;
        }
        const auto at = std::find(kHighBlock.begin(), kHighBlock.end(), u);
        out += at == kHighBlock.end() ? '?' : char(0x80 + (at - kHighBlock.begin()));
    }
    return out;
}

}  // namespace

TKitEditAutoComplete::TKitEditAutoComplete(QObject* owner) : TKitCustomComponent(owner) {}

TKitEditAutoComplete::~TKitEditAutoComplete() {
    // Comes first because ClosePopup asks IsDestroying() and then deletes the list at once instead
    // of leaving it to the event loop.
    Destroying();
    ClosePopup();
}

void TKitEditAutoComplete::SetStringListIndex(int index) {
    if (stringList_ == nullptr) return;
    const int count = stringList_->Count();
    // With 3 items an index of 7 becomes 2, and in an empty list it becomes 0. A negative index is
    // kept and makes Source() answer null.
    stringListIndex_ = index >= count ? std::max(0, count - 1) : index;
}

TKitStringListItem* TKitEditAutoComplete::Source() const {
    // The range is checked at each use, since the list may have shrunk after the index was set.
    if (stringList_ == nullptr || stringListIndex_ < 0 || stringListIndex_ >= stringList_->Count()) return nullptr;
    return stringList_->Item(stringListIndex_);
}

QStringList TKitEditAutoComplete::Lines() const {
    QStringList lines;
    if (const TKitStringListItem* item = Source())
        for (const std::string& line : item->Items()) lines.append(LineText(line));
    return lines;
}

bool TKitEditAutoComplete::Same(const QString& a, const QString& b) const {
    return CaseSensitive ? a == b : a.toUpper() == b.toUpper();
}

bool TKitEditAutoComplete::Matches(const QString& line, const QString& typed) const {
    return CaseSensitive ? line.startsWith(typed) : line.toUpper().startsWith(typed.toUpper());
}

QListWidget* TKitEditAutoComplete::PopupList() const { return list_; }

void TKitEditAutoComplete::Complete(TKitCustomEdit* edit, const QString& text, bool inlineAllowed) {
    if (!Enabled || completing_ || edit == nullptr || Source() == nullptr) return;
    typed_ = text;
    const QStringList lines = Lines();
    QString proposal = text;
    if ((Mode & amText) && inlineAllowed && !text.isEmpty()) {
        // The inline proposal is the first match in the list's own order, while the popup is
        // sorted, so the two can begin with different lines.
        for (const QString& line : lines) {
            if (Matches(line, text)) {
                proposal = line;
                break;
            }
        }
    }
    if (Mode & amPopup) {
        if (text.isEmpty()) {
            ClosePopup();
        } else {
            QStringList sorted = lines;
            sorted.sort(CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
            QStringList candidates;
            for (const QString& line : sorted) {
                if (Matches(line, text)) candidates.append(line);
                else if (!candidates.isEmpty()) break;
            }
            ShowPopup(edit, candidates);
        }
    }
    // When case does not count, a line that differs from the text in case alone is not put in.
    // Typing "be" with "Berlin" in the list gives "Berlin" with positions 2 to 6 selected, so the
    // next key typed replaces the proposed rest.
    if (!Same(proposal, text)) {
        completing_ = true;
        edit->SetText(proposal);
        edit->SetSel(int(text.size()), int(proposal.size()));
        completing_ = false;
    }
}

void TKitEditAutoComplete::ShowPopup(TKitCustomEdit* edit, const QStringList& candidates) {
    // A text no line begins with leaves nothing to offer.
    if (candidates.isEmpty() || (candidates.size() == 1 && Same(candidates.first(), edit->GetText()))) {
        // A single line that the edit already holds in full offers nothing new either.
        ClosePopup();
        return;
    }
    // The popup serves one edit at a time; for another one the old filter is removed and a new
    // list is made.
    if (watched_ != nullptr && watched_ != edit) ClosePopup();
    if (list_ == nullptr) {
        list_ = new QListWidget;
        list_->setObjectName(QStringLiteral("KitAutoCompleteList"));
        // The list must not take the focus: the edit would lose it, and eventFilter answers that
        // by restoring the typed text and closing the list before a click could count.
        list_->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                              Qt::WindowDoesNotAcceptFocus);
        list_->setAttribute(Qt::WA_ShowWithoutActivating);
        list_->setFocusPolicy(Qt::NoFocus);
        list_->setFrameShape(QFrame::Box);
        list_->setUniformItemSizes(true);
        list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QObject::connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
            // Must come before ClosePopup, which clears the edit that this writes to.
            PutAllSelected(item->text());
            ClosePopup();
        });
        watched_ = edit;
        edit->installEventFilter(this);
    }
    list_->setFont(edit->font());
    list_->clear();
    const int rowHeight = QFontMetrics(list_->font()).boundingRect(candidates.first()).height();
    for (const QString& line : candidates) {
        auto* item = new QListWidgetItem(line, list_);
        item->setSizeHint(QSize(0, rowHeight));
    }
    // No row is chosen at first, so Down goes to row 0 and Up does nothing.
    list_->setCurrentRow(-1);
    const int rows = std::min<int>(int(candidates.size()), kListRows);
    // Three rows of 16 pixels give a height of 3 * 16 + 5 = 53; more than kListRows candidates are
    // reached by scrolling.
    list_->setGeometry(QRect(edit->mapToGlobal(QPoint(0, edit->height())), QSize(edit->width(), rowHeight * rows + 5)));
    list_->show();
}

void TKitEditAutoComplete::ClosePopup() {
    // The edit is let go before the list goes.
    if (watched_ != nullptr) watched_->removeEventFilter(this);
    watched_ = nullptr;
    QListWidget* list = list_;
    // Cleared before hide(), so that an event set off by hiding finds no list in eventFilter.
    list_ = nullptr;
    if (list == nullptr) return;
    list->hide();
    if (IsDestroying()) delete list;
    else list->deleteLater();  // a click on the list may be closing it
}

void TKitEditAutoComplete::PutAllSelected(const QString& text) {
    if (watched_ == nullptr) return;
    completing_ = true;
    watched_->SetText(text);
    watched_->SetSel(int(text.size()), 0);  // caret to the end
    watched_->SetSel(0, -1);                // all selected
    completing_ = false;
}

void TKitEditAutoComplete::MoveSelection(int step) {
    if (list_ == nullptr || list_->count() == 0) return;
    const int row = list_->currentRow();
    if (row < 0 && step < 0) return;
    // The selection stops at both ends instead of wrapping: in a list of 4 rows, Down on row 3
    // stays there.
    list_->setCurrentRow(std::clamp(row + step, 0, list_->count() - 1));
    PutAllSelected(list_->currentItem()->text());
}

void TKitEditAutoComplete::RestoreTyped() { PutAllSelected(typed_); }

bool TKitEditAutoComplete::eventFilter(QObject* watched, QEvent* event) {
    if (watched != watched_ || list_ == nullptr) return TKitCustomComponent::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::FocusOut:
        case QEvent::WindowDeactivate:
            // Needs the watched edit, so it runs before ClosePopup. An inline proposal or a row
            // reached with the arrows is dropped in favour of the typed text, and the edit still
            // gets the event.
            RestoreTyped();
            ClosePopup();
            return false;
        case QEvent::KeyRelease: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Up && key != Qt::Key_Down) break;
            // event() is called directly because sendEvent would run this filter again for the
            // same key.
            watched->event(event);  // the edit's own handling first
            MoveSelection(key == Qt::Key_Up ? -1 : 1);
            return true;
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape) {
                watched->event(event);
                RestoreTyped();
                ClosePopup();
                return true;  // the list took it: the dialog does not close
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // The selected row first, so the edit offers it for adding on Enter.
                if (QListWidgetItem* item = list_->currentItem()) PutAllSelected(item->text());
                else if (watched_ != nullptr) watched_->SetSel(0, -1);
                // This removes the filter, yet the key still reaches the edit, because false lets
                // Qt go on delivering it.
                ClosePopup();
                return false;
            }
            break;
        }
        default: break;
    }
    return TKitCustomComponent::eventFilter(watched, event);
}

void TKitEditAutoComplete::AddNewText(TKitCustomEdit* edit, const QString& text) {
    TKitStringListItem* item = Source();
    if (!Enabled || item == nullptr || text.isEmpty()) return;
    // A line that is already there is not added again; CaseSensitive decides whether "berlin"
    // counts as "Berlin".
    for (const QString& line : Lines())
        if (Same(line, text)) return;
    QString addText = text;
    bool add = true;
    TKitAutoCompleteSource addTo = TKitAutoCompleteSource::asStringList;
    // The handler can change the text, refuse it through add, or set another target in addTo, in
    // which case nothing is stored here.
    if (OnAdd) OnAdd(this, edit, addText, add, addTo);
    // The handler may have freed the list.
    item = Source();
    if (!add || addTo != TKitAutoCompleteSource::asStringList || item == nullptr) return;
    // The lines are read only after the handler has run, so that changes it made to the item are
    // kept when SetItems writes them back.
    TKitStrings lines = item->Items();
    lines.push_back(LineBytes(addText));
    item->SetItems(lines);
}

}  // namespace nemrix
