/*
 * Shows and edits the rows of a property list, with one view class per kind of property editor.
 * Build creates a view's controls and connects them to the editor; Refresh copies the editor's
 * values into those controls and therefore needs Build first. Handlers that write back ask
 * row.Refreshing() first, so that values set by a refresh do not return as edits of the user.
 * CreatePropRowView finds the view for an editor in a registry searched from its newest entry,
 * which lets RegisterPropRowView override the built-in kinds.
 */
#include "core/ui/PropRowViews.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QToolButton>
#include <vector>

#include "core/stream/Codepage.h"
#include "core/model/CheckRowToggle.h"
#include "core/model/Props.h"
#include "core/ui/Dlg_Default.h"
#include "core/ui/QMXButton.h"
#include "platform/Fonts.h"
#include "uikit/KitBitmapList.h"
#include "platform/FileName.h"
#include "uikit/ui/KitFileOpenEdit.h"
#include "uikit/ui/KitFileSaveEdit.h"
#include "uikit/ui/KitFontComboBox.h"
#include "uikit/ui/KitImageComboBox.h"
#include "uikit/ui/KitLengthValidator.h"
#include "uikit/ui/KitSpinEdit.h"

namespace nemrix {

namespace {

QStringList ToQStrings(const std::vector<std::string>& items) {
    QStringList list;
    for (const std::string& s : items) list.append(FromCp1252(s));
    return list;
}

// Memo lines as the text of a multi-line edit, and back: a trailing line break adds no line.
QString JoinLines(const std::vector<std::string>& lines) {
    return ToQStrings(lines).join(QLatin1Char('\n'));
}
std::vector<std::string> SplitLines(const QString& text) {
    std::vector<std::string> lines;
    // Splitting an empty text would give one empty line instead of none.
    if (text.isEmpty()) return lines;
    QStringList parts = text.split(QLatin1Char('\n'));
    // "a\nb\n" splits into a, b and an empty part, and the empty part goes. Only one is dropped:
    // "a\n\n" keeps a and one empty line.
    if (parts.size() > 1 && parts.last().isEmpty()) parts.removeLast();
    for (const QString& p : parts) lines.push_back(ToCp1252(p));
    return lines;
}

// Refills the list only when its texts differ, so that a refresh with unchanged items leaves the
// combo alone. After a refill the caller must set the index again; only the text of an editable
// combo is carried over.
void SetComboItems(QComboBox* combo, const std::vector<std::string>& items) {
    const QStringList wanted = ToQStrings(items);
    QStringList shown;
    for (int i = 0; i < combo->count(); ++i) shown.append(combo->itemText(i));
    if (shown == wanted) return;
    // Taken before clear(), which empties the edit field too.
    const QString text = combo->currentText();
    combo->clear();
    combo->addItems(wanted);
    if (combo->isEditable()) combo->setEditText(text);
}

void SetComboIndex(QComboBox* combo, int index) {
    // An index past the end selects nothing: 5 in a list of 3 becomes -1. The items must therefore
    // be set before the index.
    if (combo->currentIndex() != index) combo->setCurrentIndex(index < combo->count() ? index : -1);
}

void SetLineText(QLineEdit* edit, const QString& text) {
    // While the user types, the editor's text normally equals the edit's, and leaving it alone
    // keeps the cursor in place. Setting a text puts the cursor at the end, so it is moved to the
    // start to show the beginning of a long value.
    if (edit->text() != text) {
        edit->setText(text);
        edit->setCursorPosition(0);
    }
}

// The row's editor as the kind's editor class (the registry chose the view by it).
template <class E>
E& EditorOf(TPropRowWidget& row) {
    // The cast is unchecked: the entry in the registry must let through only editors of class E.
    return static_cast<E&>(row.Row().Editor());
}

// ================================================================================ the kinds

class TColorRowView : public TPropRowView {
public:
    void Build(TPropRowWidget& row) override {
        // The swatch: a raised button whose face is the colour; a click opens the colour dialog.
        swatch_ = row.Add(new TQMXButton, 4, 3, 16, 16);
        swatch_->setObjectName(QStringLiteral("Swatch"));
        swatch_->SetButtonStyle(TQMXCustomButton::stRaised);
        swatch_->SetShowFocused(true);
        swatch_->setFocusPolicy(Qt::StrongFocus);
        TProp& prop = row.Row();
        // The view writes no colour itself; it passes the click to the property, and Refresh reads
        // the colour from the editor.
        swatch_->OnClick = [&prop](TQMXCustomButton*) { prop.Edit(); };
    }
    void Refresh(TPropRowWidget& row) override {
        const QColor colour = PropColor(EditorOf<TColorPropEditor>(row).Color());
        // Compared after PropColor, so a negative value is compared as the palette's button
        // colour.
        if (swatch_->Color() != colour) swatch_->SetColor(colour);
    }

private:
    TQMXButton* swatch_ = nullptr;
};

class TFontNameRowView : public TPropRowView {
public:
    void Build(TPropRowWidget& row) override {
        auto& e = EditorOf<TFontNamePropEditor>(row);
        fonts_ = row.Add(new TKitFontComboBox, 4, 1, TFontNamePropEditor::kFontComboWidth, 20);
        fonts_->ShowExample = true;
        fonts_->ExampleFontSize = 20;
        // Takes out one flag and leaves the combo's other options as they are.
        fonts_->SetOptions(fonts_->Options() & ~foDisplaySymbol);
        // Starts 5 pixels to the right of the font combo, whose left edge is at 4.
        sizes_ = row.Add(new TKitFontSizeComboBox, 4 + TFontNamePropEditor::kFontComboWidth + 5, 1,
                         TFontNamePropEditor::kSizeComboWidth, 20);
        sizes_->SetFontCombo(fonts_);
        // The handlers hold the editor by reference, so the editor must live as long as the
        // controls can report changes.
        fonts_->OnChange = [&e, &row](TKitFontComboBox* c) {
            if (!row.Refreshing()) e.SetFontName(c->GetFontName());
        };
        sizes_->OnChange = [&e, &row](TKitFontSizeComboBox* c) {
            if (!row.Refreshing()) e.SetFontSize(c->GetFontSize());
        };
    }
    void Refresh(TPropRowWidget& row) override {
        auto& e = EditorOf<TFontNamePropEditor>(row);
        if (!refreshed_) {
            // The first showing fills both lists afresh.
            refreshed_ = true;
            fonts_->RefreshFonts();
            sizes_->RefreshSizes();
        }
        // The name goes in before the size, since the size combo was tied to the font combo in
        // Build.
        fonts_->SetFontName(e.FontName());
        if (e.FontSize() != sizes_->GetFontSize()) sizes_->SetFontSize(e.FontSize());
    }

private:
    TKitFontComboBox* fonts_ = nullptr;
    TKitFontSizeComboBox* sizes_ = nullptr;
    bool refreshed_ = false;
};

class TFontStyleRowView : public TPropRowView {
public:
    void Build(TPropRowWidget& row) override {
        auto& e = EditorOf<TFontStylePropEditor>(row);
        // The position in this array is also the index given to the editor's Down and SetDown, so
        // the order must match the editor's.
        static const char* const kTexts[4] = {"BOLD", "ITALIC", "STRIKE", "UNDER"};
        for (int i = 0; i < 4; ++i) {
            // One pixel is left between neighbours: each button starts its width plus 1 after the
            // one before.
            auto* b = row.Add(new QToolButton, 4 + i * (TFontStylePropEditor::kButtonWidth + 1), 2,
                              TFontStylePropEditor::kButtonWidth, 20);
            b->setObjectName(QString::fromLatin1(kTexts[i]));
            b->setText(QString::fromLatin1(kTexts[i]));
            b->setCheckable(true);
            b->setAutoRaise(true);
            // Flat toggles: neither a click nor Tab takes the focus, so that Return presses OK.
            b->setFocusPolicy(Qt::NoFocus);
            // toggled is sent for setChecked as well as for clicks, which is why the handler asks
            // Refreshing().
            QObject::connect(b, &QToolButton::toggled, &row, [&e, &row, i](bool on) {
                if (!row.Refreshing()) e.SetDown(i, on);
            });
            buttons_[i] = b;
        }
    }
    void Refresh(TPropRowWidget& row) override {
        for (int i = 0; i < 4; ++i) buttons_[i]->setChecked(EditorOf<TFontStylePropEditor>(row).Down(i));
    }

private:
    QToolButton* buttons_[4] = {};
};

class THotkeyRowView : public TPropRowView {
public:
    void Build(TPropRowWidget& row) override {
        auto& e = EditorOf<THotkeyPropEditor>(row);
        keys_ = row.Add(new QComboBox, 4, 2, 60, 20);
        keys_->setMaxVisibleItems(20);
        // currentIndexChanged is also sent when the list is refilled or the index is set by code,
        // so without the guard a refresh would store passing values.
        QObject::connect(keys_, &QComboBox::currentIndexChanged, &row, [&e, &row](int i) {
            if (!row.Refreshing()) e.SetKeyIndex(i);
        });
        static const char* const kTexts[3] = {"Ctrl", "Alt", "Shift"};
        for (int i = 0; i < 3; ++i) {
            // The buttons start at 65, 91 and 117: 25 pixels wide with 1 between them, right after
            // the key list, which ends at 64.
            auto* b = row.Add(new QToolButton, 64 + 1 + i * 26, 2, 25, 20);
            b->setObjectName(QString::fromLatin1(kTexts[i]));
            b->setText(QString::fromLatin1(kTexts[i]));
            b->setCheckable(true);
            b->setAutoRaise(true);
            b->setFocusPolicy(Qt::NoFocus);  // a flat toggle, as the style row's
            QObject::connect(b, &QToolButton::toggled, &row, [&e, &row, i](bool on) {
                if (row.Refreshing()) return;
                // The index follows kTexts: Ctrl, Alt, Shift. Refresh uses the same order.
                if (i == 0) e.SetCtrl(on);
                if (i == 1) e.SetAlt(on);
                if (i == 2) e.SetShift(on);
            });
            shift_[i] = b;
        }
        // Comes to 143, one pixel after the last button ends at 142.
        actions_ = row.Add(new QComboBox, 64 + 3 * 26 + 1, 2, 60, 20);
        actions_->setMaxVisibleItems(20);
        QObject::connect(actions_, &QComboBox::currentIndexChanged, &row, [&e, &row](int i) {
            if (!row.Refreshing()) e.SetActionIndex(i);
        });
    }
    void Refresh(TPropRowWidget& row) override {
        auto& e = EditorOf<THotkeyPropEditor>(row);
        // Items before index, because SetComboIndex checks the index against the number of entries
        // present.
        SetComboItems(keys_, e.KeyNames());
        SetComboIndex(keys_, e.KeyIndex());
        shift_[0]->setChecked(e.Ctrl());
        shift_[1]->setChecked(e.Alt());
        shift_[2]->setChecked(e.Shift());
        // The list is still filled while hidden, so it is up to date when the editor wants it
        // shown.
        actions_->setVisible(e.ActionsVisible());
        SetComboItems(actions_, e.Actions());
        SetComboIndex(actions_, e.ActionIndex());
    }

private:
    QComboBox* keys_ = nullptr;
    QToolButton* shift_[3] = {};
    QComboBox* actions_ = nullptr;
};

class TComboRowView : public TPropRowView {
public:
    void Build(TPropRowWidget& row) override {
        auto& e = EditorOf<TComboPropEditor>(row);
        combo_ = row.Add(new QComboBox, 4, 1, e.ComboWidth(), 20);
        combo_->setMaxVisibleItems(20);
        // activated is sent only for a choice by the user, and also when the entry already shown
        // is picked again, so UserSelect sees that case too.
        QObject::connect(combo_, &QComboBox::activated, &row, [&e, &row](int i) {
            if (!row.Refreshing()) e.UserSelect(i);
        });
    }
    void Refresh(TPropRowWidget& row) override {
        auto& e = EditorOf<TComboPropEditor>(row);
        // The editor's width can differ from the one at Build, so it is applied on each refresh;
        // the height stays.
        combo_->resize(e.ComboWidth(), combo_->height());
        SetComboItems(combo_, e.Items());
        SetComboIndex(combo_, e.ShownIndex());
    }

private:
    QComboBox* combo_ = nullptr;
};

class TImageComboRowView : public TPropRowView {
public:
    void Build(TPropRowWidget& row) override {
        auto& e = EditorOf<TImageComboPropEditor>(row);
        combo_ = row.Add(new TKitImageComboBox, 4, 1, e.ComboWidth(), 20);
        combo_->SetDropDownCount(20);
        // Reports the position in the shown list, which the editor takes through SelectShown.
        combo_->OnChange = [&e, &row](TKitCustomImageComboBox* c) {
            if (!row.Refreshing()) e.SelectShown(c->ItemIndex());
        };
    }
    void Refresh(TPropRowWidget& row) override {
        auto& e = EditorOf<TImageComboPropEditor>(row);
        combo_->resize(e.ComboWidth(), combo_->height());
        if (combo_->ItemHeight() != e.ItemHeight()) combo_->SetItemHeight(e.ItemHeight());
        if (combo_->ImageList() != e.Images()) combo_->SetImageList(e.Images());
        // The texts are read back from the combo to compare them, so that the items are replaced
        // only when they changed.
        QStringList shown;
        for (int i = 0; i < combo_->count(); ++i) shown.append(combo_->itemText(i));
        if (shown != ToQStrings(e.Items())) combo_->SetItems(ToQStrings(e.Items()));
        // Comes after the items, because the index refers to the new list.
        if (combo_->ItemIndex() != e.ShownIndex()) combo_->SetItemIndex(e.ShownIndex());
    }

private:
    TKitImageComboBox* combo_ = nullptr;
};

class TEditComboRowView : public TPropRowView {
public:
    void Build(TPropRowWidget& row) override {
        auto& e = EditorOf<TEditComboPropEditor>(row);
        combo_ = row.Add(new QComboBox, 4, 1, e.ComboWidth(), 20);
        combo_->setEditable(true);
        // Return in the field must not add the typed text to the list, whose entries come from the
        // editor.
        combo_->setInsertPolicy(QComboBox::NoInsert);
        combo_->setMaxVisibleItems(20);
        // Sent both for typing and for picking an entry, so one handler covers the two ways of
        // changing the text.
        QObject::connect(combo_, &QComboBox::editTextChanged, &row, [&e, &row](const QString& t) {
            if (!row.Refreshing()) e.SetText(ToCp1252(t));
        });
    }
    void Refresh(TPropRowWidget& row) override {
        auto& e = EditorOf<TEditComboPropEditor>(row);
        combo_->resize(e.ComboWidth(), combo_->height());
        SetComboItems(combo_, e.Items());
        // Writing the same text again would move the cursor while the user types, hence the
        // comparison.
        if (combo_->currentText() != FromCp1252(e.Text())) combo_->setEditText(FromCp1252(e.Text()));
    }

private:
    QComboBox* combo_ = nullptr;
};

// A section heading: white bold text on a dark bar over the whole row.
class THeadingRowView : public TPropRowView {
public:
    void Build(TPropRowWidget& row) override {
        // The heading takes the whole row, so the caption column is not wanted.
        row.NamePanel->hide();
        // Without it the panel would not paint its own background, and the Window colour set below
        // would not show.
        row.PropPanel->setAutoFillBackground(true);
        QPalette pal = row.PropPanel->palette();
        pal.setColor(QPalette::Window, pal.color(QPalette::Dark));
        row.PropPanel->setPalette(pal);
        // The size is provisional: Refresh fits the label to its caption.
        text_ = row.Add(new QLabel, 4, 1, 10, 14);
        text_->setObjectName(QStringLiteral("HeadingLabel"));
        text_->setFont(TPropScrollbox::HeadingFont());
        QPalette tp = text_->palette();
        tp.setColor(QPalette::WindowText, Qt::white);
        text_->setPalette(tp);
        // The label covers part of the row, so the row must see the events that go to the label.
        text_->installEventFilter(&row);
    }
    void Refresh(TPropRowWidget& row) override {
        text_->setText(FromCp1252(row.Row().Caption()));
        text_->adjustSize();
    }
    bool Heading() const override { return true; }

private:
    QLabel* text_ = nullptr;
};

// The style of a masked edit: the application's, with the edit's own mask character.
class TMaskStyle : public QProxyStyle {
public:
    explicit TMaskStyle(QChar mask) : mask_(mask) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        // The hint's result is the character's code: for a mask of * it is 42. All other hints go
        // on to the base style.
        if (hint == SH_LineEdit_PasswordCharacter) return mask_.unicode();
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    QChar mask_;
};

// One-line edit; its link button sits at the right edge of the caption column.
class TEditRowView : public TPropRowView {
public:
    void Build(TPropRowWidget& row) override {
        auto& e = EditorOf<TEditPropEditor>(row);
        edit_ = row.Add(new QLineEdit, 4, 1, e.EditWidth(), 20);
        QFont f = platform::MakeFont(QStringLiteral("Arial"));
        // In pixels, so that the text fits the edit's fixed height of 20 whatever the screen's
        // resolution.
        f.setPixelSize(12);
        edit_->setFont(f);
        QObject::connect(edit_, &QLineEdit::textChanged, &row, [&e, &row](const QString& t) {
            if (!row.Refreshing()) e.SetText(t);
        });
        // Moves the button into the caption column; PlaceChangeBtn below measures from that panel.
        // Qt hides a widget when its parent changes, so the button appears only once it is shown
        // again.
        row.ChangeBtn->setParent(row.NamePanel);
        row.ChangeBtn->setText(QStringLiteral("@"));
        row.ChangeBtn->setToolTip(QStringLiteral("Link"));
    }
    void Refresh(TPropRowWidget& row) override {
        auto& e = EditorOf<TEditPropEditor>(row);
        edit_->resize(e.EditWidth(), edit_->height());
        // Before the text is set below, so that the limit in force is the editor's current one.
        TKitLengthValidator::Install(edit_, e.MaxLength());
        // mask_ starts as a null character, so an edit without a mask never gets a style of its
        // own.
        if (e.PasswordChar() != mask_) {
            mask_ = e.PasswordChar();
            // An edit without a style of its own reports the application's, which must not be
            // freed; old is then null.
            QStyle* old = edit_->style() != QApplication::style() ? edit_->style() : nullptr;
            if (mask_.isNull()) {
                edit_->setEchoMode(QLineEdit::Normal);
                // Gives the edit back the application's style.
                edit_->setStyle(nullptr);
            } else {
                // The edit owns its style, so the style lives exactly as long as the edit.
                auto* style = new TMaskStyle(mask_);
                style->setParent(edit_);
                edit_->setStyle(style);
                edit_->setEchoMode(QLineEdit::Password);
            }
            // Frees the mask style used before, once the edit has left it. The check of the parent
            // spares a style that was not made here. Going from * to no mask, old is the style for
            // *, and it goes after the switch to the application's.
            if (old != nullptr && old->parent() == edit_) old->deleteLater();
        }
        SetLineText(edit_, e.Text());
    }
    // For these rows the button follows the link instead of opening the property's own editing, as
    // the base class does.
    void ChangeClicked(TProp& row) override { static_cast<TEditPropEditor&>(row.Editor()).LinkClick(); }
    void PlaceChangeBtn(TPropRowWidget& row) override {
        row.ChangeBtn->setGeometry(row.NamePanel->width() - TPropEditor::kChangeBtnWidth, 0,
                                   TPropEditor::kChangeBtnWidth, row.height());
    }

private:
    QLineEdit* edit_ = nullptr;
    QChar mask_;
};

class TMemoRowView : public TPropRowView {
public:
    void Build(TPropRowWidget& row) override {
        auto& e = EditorOf<TMemoPropEditor>(row);
        memo_ = row.Add(new QPlainTextEdit, 4, 1, e.MemoWidth(), e.MemoHeight());
        // With wrapping off, one line on the screen is one line of the property.
        memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
        memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Tab leaves the memo as it leaves the other rows, so it cannot be typed into the text.
        memo_->setTabChangesFocus(true);
        QPlainTextEdit* memo = memo_;
        QObject::connect(memo_, &QPlainTextEdit::textChanged, &row, [&e, &row, memo] {
            // The whole text is split and handed over at each change, not just the line edited.
            if (!row.Refreshing()) e.SetLines(SplitLines(memo->toPlainText()));
        });
    }
    void Refresh(TPropRowWidget& row) override {
        auto& e = EditorOf<TMemoPropEditor>(row);
        memo_->resize(e.MemoWidth(), e.MemoHeight());
        // Compares lines, not texts: after typing "a" and Return the memo holds "a\n", which still
        // reads as the single line a. Comparing the texts would rewrite the memo and take away the
        // line just begun.
        if (SplitLines(memo_->toPlainText()) != e.Lines()) memo_->setPlainText(JoinLines(e.Lines()));
    }

private:
    QPlainTextEdit* memo_ = nullptr;
};

class TCheckRowView : public TPropRowView {
public:
    void Build(TPropRowWidget& row) override {
        auto& e = EditorOf<TCheckPropEditor>(row);
        check_ = row.Add(new QCheckBox(QStringLiteral(" ")), 4, 2, TCheckPropEditor::kCheckWidth, 17);
        QObject::connect(check_, &QCheckBox::toggled, &row, [&e, &row](bool on) {
            // A user's click goes through UserToggleCheck rather than straight to the editor; a
            // refresh must not take that path.
            if (!row.Refreshing()) UserToggleCheck(e, on);
        });
    }
    void Refresh(TPropRowWidget& row) override { check_->setChecked(EditorOf<TCheckPropEditor>(row).Checked()); }

private:
    QCheckBox* check_ = nullptr;
};

// The file-open and file-save rows.
class TFileRowView : public TPropRowView {
public:
    void Build(TPropRowWidget& row) override {
        auto& e = EditorOf<TFilePropEditor>(row);
        // Open or save is settled once, when the row is built. Both classes are handled through
        // their common base, and the casts give the two branches the same type.
        edit_ = e.Save() ? static_cast<TKitCustomFileEdit*>(new TKitFileSaveEdit)
                         : static_cast<TKitCustomFileEdit*>(new TKitFileOpenEdit);
        row.Add(edit_, 4, 1, e.EditWidth(), 20);
        edit_->SetCtlXP(false);
        edit_->OnChange = [this, &e, &row](QObject*) {
            // File names go through the path conversions PathFromQ and PathToQ, not through
            // Windows-1252 as the other texts do.
            if (!row.Refreshing()) e.SetText(PathFromQ(edit_->GetText()));
        };
    }
    void Refresh(TPropRowWidget& row) override {
        auto& e = EditorOf<TFilePropEditor>(row);
        edit_->resize(e.EditWidth(), edit_->height());
        edit_->DefaultExt = FromCp1252(e.DefaultExt());
        edit_->Filter = FromCp1252(e.Filter());
        // The same conversion on both sides, so an unchanged path leaves the field and its cursor
        // alone.
        if (edit_->GetText() != PathToQ(e.Text())) edit_->SetText(PathToQ(e.Text()));
        edit_->SetIntProp(0, e.MaxLength());
    }

private:
    TKitCustomFileEdit* edit_ = nullptr;
};

class TSpinRowView : public TPropRowView {
public:
    void Build(TPropRowWidget& row) override {
        auto& e = EditorOf<TSpinPropEditor>(row);
        spin_ = row.Add(new TKitSpinEdit, 4, 1, e.SpinWidth(), 20);
        spin_->SetCtlXP(false);
        spin_->OnChange = [this, &e, &row](QObject*) {
            if (row.Refreshing()) return;
            // Marks the time of the call, in case SetValue leads to a refresh of this row before
            // it returns.
            fromSpin_ = true;
            e.SetValue(spin_->Value());
            fromSpin_ = false;
        };
    }
    void Refresh(TPropRowWidget& row) override {
        auto& e = EditorOf<TSpinPropEditor>(row);
        spin_->resize(e.SpinWidth(), spin_->height());
        // The bounds come before the value, so that a new value is not held against old bounds.
        spin_->SetIntProp(TKitCustomSpinEdit::ipMinValue, e.MinValue());
        spin_->SetIntProp(TKitCustomSpinEdit::ipMaxValue, e.MaxValue());
        // A number typed beyond the bounds already reads as the bound: it stays as typed until
        // the field is left.
        if (!fromSpin_) spin_->SetIntProp(TKitCustomSpinEdit::ipValue, e.Value());
    }

private:
    TKitSpinEdit* spin_ = nullptr;
    bool fromSpin_ = false;
};

class TRangeRowView : public TPropRowView {
public:
    void Build(TPropRowWidget& row) override {
        auto& e = EditorOf<TRangePropEditor>(row);
        low_ = row.Add(new QLineEdit, 4, 1, 64, 20);
        high_ = row.Add(new QLineEdit, 80, 1, 64, 20);
        // Each end goes to its own setter as text, exactly as typed; this view does not parse or
        // order the two.
        QObject::connect(low_, &QLineEdit::textChanged, &row, [&e, &row](const QString& t) {
            if (!row.Refreshing()) e.SetLow(ToCp1252(t));
        });
        QObject::connect(high_, &QLineEdit::textChanged, &row, [&e, &row](const QString& t) {
            if (!row.Refreshing()) e.SetHigh(ToCp1252(t));
        });
    }
    void Refresh(TPropRowWidget& row) override {
        auto& e = EditorOf<TRangePropEditor>(row);
        SetLineText(low_, FromCp1252(e.Low()));
        SetLineText(high_, FromCp1252(e.High()));
    }

private:
    QLineEdit* low_ = nullptr;
    QLineEdit* high_ = nullptr;
};

class TDayTimeRowView : public TPropRowView {
public:
    void Build(TPropRowWidget& row) override {
        auto& e = EditorOf<TDayTimePropEditor>(row);
        static const char* const kHints[3] = {"H", "M", "S"};
        // One upper bound per field, in the order hour, minute, second; the lower bound is 0 for
        // all three.
        const int maxima[3] = {23, 59, 59};
        for (int i = 0; i < 3; ++i) {
            // The fields start at 4, 44 and 84 and touch each other.
            auto* spin = row.Add(new TKitSpinEdit, 4 + i * 40, 1, 40, 20);
            spin->SetCtlXP(false);
            spin->SetIntProp(TKitCustomSpinEdit::ipMinValue, 0);
            spin->SetIntProp(TKitCustomSpinEdit::ipMaxValue, maxima[i]);
            spin->setToolTip(QString::fromLatin1(kHints[i]));
            // i and spin are captured by value, since both end with the loop's pass while the
            // handler lives on.
            spin->OnChange = [this, &e, &row, i, spin](QObject*) {
                if (row.Refreshing()) return;
                fromSpin_ = true;
                if (i == 0) e.SetHour(spin->Value());
                if (i == 1) e.SetMinute(spin->Value());
                if (i == 2) e.SetSecond(spin->Value());
                fromSpin_ = false;
            };
            spins_[i] = spin;
        }
    }
    void Refresh(TPropRowWidget& row) override {
        auto& e = EditorOf<TDayTimePropEditor>(row);
        // Skips all three fields, not just the one being typed in, so a refresh during SetHour,
        // SetMinute or SetSecond leaves the typed digits as they are.
        if (fromSpin_) return;
        spins_[0]->SetIntProp(TKitCustomSpinEdit::ipValue, e.Hour());
        spins_[1]->SetIntProp(TKitCustomSpinEdit::ipValue, e.Minute());
        spins_[2]->SetIntProp(TKitCustomSpinEdit::ipValue, e.Second());
    }

private:
    TKitSpinEdit* spins_[3] = {};
    bool fromSpin_ = false;
};

// The format, sync and frame rows: a label with the value and the button "...".
class TLabelRowView : public TPropRowView {
public:
    void Build(TPropRowWidget& row) override {
        label_ = row.Add(new QLabel, 4, 4, 64, 20);
        label_->setObjectName(QStringLiteral("ValueLabel"));
        label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label_->setFont(TPropScrollbox::CaptionFont());
        // Clicks on the label reach the row through this filter; EditsOnClick then tells the row
        // that the label is a place to edit from.
        label_->installEventFilter(&row);
    }
    void Refresh(TPropRowWidget& row) override {
        auto& e = EditorOf<TLabelPropEditor>(row);
        label_->setText(FromCp1252(e.LabelText()));
        label_->resize(e.LabelWidth(), label_->height());
    }
    bool EditsOnClick(const QWidget* control) const override { return control == label_; }

protected:
    QLabel* label_ = nullptr;
};

// The dialog row: the label as an underlined blue link.
class TDialogRowView : public TLabelRowView {
public:
    void Build(TPropRowWidget& row) override {
        // First, because it creates label_, which the lines below change. Refresh and EditsOnClick
        // are inherited unchanged.
        TLabelRowView::Build(row);
        QFont f = label_->font();
        f.setUnderline(true);
        label_->setFont(f);
        QPalette pal = label_->palette();
        pal.setColor(QPalette::WindowText, QColor(0, 0, 255));
        label_->setPalette(pal);
        label_->setCursor(Qt::PointingHandCursor);
    }
};

// ================================================================================ the registry

struct TViewEntry {
    // Decides whether the entry serves an editor. It must accept only classes the view can cast
    // to, as EditorOf does not check.
    std::function<bool(const TPropEditor&)> matches;
    TPropRowViewFactory factory;
};

// Built at the first call, so a registration made while other static objects are being set up
// still finds the built-in entries in place.
std::vector<TViewEntry>& Views() {
    static std::vector<TViewEntry> views = [] {
        std::vector<TViewEntry> v;
        auto add = [&v]<class TEditor, class TView>() {
            // dynamic_cast also accepts classes derived from TEditor, so an entry serves its
            // subclasses unless a later entry matches them.
            v.push_back({[](const TPropEditor& e) { return dynamic_cast<const TEditor*>(&e) != nullptr; },
                         [] { return std::make_unique<TView>(); }});
        };
        // The order matters, as the search runs backwards: a class derived from another listed one
        // must come after it.
        add.operator()<TColorPropEditor, TColorRowView>();
        add.operator()<TFontNamePropEditor, TFontNameRowView>();
        add.operator()<TFontStylePropEditor, TFontStyleRowView>();
        add.operator()<THotkeyPropEditor, THotkeyRowView>();
        add.operator()<TComboPropEditor, TComboRowView>();
        add.operator()<TImageComboPropEditor, TImageComboRowView>();
        add.operator()<TEditComboPropEditor, TEditComboRowView>();
        add.operator()<TCaptionPropEditor, THeadingRowView>();
        add.operator()<TEditPropEditor, TEditRowView>();
        add.operator()<TMemoPropEditor, TMemoRowView>();
        add.operator()<TCheckPropEditor, TCheckRowView>();
        add.operator()<TFilePropEditor, TFileRowView>();
        add.operator()<TSpinPropEditor, TSpinRowView>();
        add.operator()<TRangePropEditor, TRangeRowView>();
        add.operator()<TDayTimePropEditor, TDayTimeRowView>();
        add.operator()<TLabelPropEditor, TLabelRowView>();
        // Must follow the label entry: the dialog view reads its editor as a TLabelPropEditor, so
        // such an editor matches both, and the backward search has to meet this one first.
        add.operator()<TDialogPropEditor, TDialogRowView>();
        return v;
    }();
    return views;
}

}  // namespace

QColor PropColor(int colour) {
    // A negative number holds no colour of its own; the palette's button colour stands in for it.
    if (colour < 0) return QApplication::palette().color(QPalette::Button);
    // Red is in the lowest byte: 255 is pure red, and 0xFF8000 gives red 0, green 128, blue 255.
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// A property without editing of its own ignores the click. TEditRowView replaces this with its
// link.
void TPropRowView::ChangeClicked(TProp& row) {
    if (row.HasEdit()) row.Edit();
}

// Puts the button at the right end of the value column over the full height of the row; the
// position depends on the panel's width, so it must be placed again when that changes.
void TPropRowView::PlaceChangeBtn(TPropRowWidget& row) {
    row.ChangeBtn->setGeometry(row.PropPanel->width() - TPropEditor::kChangeBtnWidth, 0, TPropEditor::kChangeBtnWidth,
                               row.height());
}

void RegisterPropRowView(std::function<bool(const TPropEditor& editor)> matches, TPropRowViewFactory factory) {
    // Added at the end, so it takes precedence over all entries already present. Views created
    // earlier are not replaced.
    Views().push_back({std::move(matches), std::move(factory)});
}

// Makes a new view per call, which belongs to the caller. The newest matching entry wins, and the
// result is null when none matches, so the caller must be ready for an editor without a view.
std::unique_ptr<TPropRowView> CreatePropRowView(const TPropEditor& editor) {
    const std::vector<TViewEntry>& views = Views();
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        if (it->matches(editor)) return it->factory();
    }
    return nullptr;
}

}  // namespace nemrix
