/*
 * Builds the modal table editor for the byte-sequence texts and keeps a hex preview of the current
 * row. Texts come in through SetSequences and go out through Sequences, converted between code
 * page 1252 and Qt strings on the way. The cell delegate records the open editor in the dialog,
 * and the event filter on table, viewport and editor calls UpdatePreview, which reads that editor
 * or else the stored item. ByteDlg makes the shared instance on demand, and its destruction also
 * withdraws it as the installed form.
 */
#include "hardware/protocols/ui/DLG_Byte.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cstdio>

#include "core/stream/Codepage.h"
#include "core/text/Hex_Fkt.h"
#include "core/text/Translator.h"
#include "core/ui/DialogButtons.h"

namespace nemrix {

namespace {

std::string InstructionText() {
    // The literals are code page 1252 bytes. Some are split right after an escape because a hex
    // escape takes every hex digit that follows: unsplit, \xE9 before "finir" would also swallow
    // the f.
    return std::string(ByLanguage("Sie k\xF6nnen 256 Bytefolgen definieren. Verwenden Sie\n\n",
                                  "You may define 256 byte sequences. Format:\n\n",
                                  "Vous pouvez d\xE9" "finir une s\xE9quence de 256 octets. Format:\n\n")) +
           NotationHelpLines("- Texte entre parenth\xE8ses: \"Hello\"\n"
                             "- Valeur d\xE9" "cimale: 127\n"
                             "- valeur h\xE9xadecimale: $0D $10\n"
                             "\n"
                             "S\xE9parez les valeurs avec des espaces.");
}

// With ItemIsEnabled as its only flag the item can be neither selected nor edited, which keeps the
// labels fixed.
QTableWidgetItem* FixedItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

// The QPointer turns null when the dialog is deleted, so ByteDlg can test it without touching a
// dead object.
QPointer<TByte_Dlg> g_byteDlg;

}  // namespace

// The grid's cell editors: each one open hands its keys to the dialog's filter, and the dialog
// knows it, so that the preview shows what is being typed.
class TByteCellDelegate : public QStyledItemDelegate {
public:
    explicit TByteCellDelegate(TByte_Dlg* dialog) : QStyledItemDelegate(dialog), dialog_(dialog) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (editor != nullptr) {
            // The keys typed in a cell go to the editor widget and not to the table, so the
            // table's own filter would miss them.
            editor->installEventFilter(dialog_);
            dialog_->cellEditor_ = editor;
            dialog_->cellEditorRow_ = index.row();
        }
        return editor;
    }
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
        // Destruction of the widget is deferred, so the record is cleared here, before the preview
        // could read a closed editor. The comparison keeps the record of another editor that is
        // already open.
        if (dialog_->cellEditor_ == editor) dialog_->cellEditor_ = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
    }

private:
    TByte_Dlg* dialog_;
};

TByte_Dlg::TByte_Dlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(FromCp1252(ByLanguage("Bytefolgen definieren", "Byte sequences", "S\xE9quence d\xB4octets")));
    Memo1 = NewReadOnlyMemo(this, QStringLiteral("Memo1"), InstructionText());
    Memo1->setMaximumHeight(130);

    // Row 0 holds the header, so sequence n stands in row n + 1.
    Grid = new QTableWidget(kSequences + 1, 2, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->horizontalHeader()->hide();
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setItem(0, 0, FixedItem(QStringLiteral(" Nr.")));
    Grid->setItem(0, 1, FixedItem(QString()));
    char label[8];
    for (int r = 1; r <= kSequences; ++r) {
        // Row 1 gives " $00", row 11 " $0A" and row 256 " $FF": four characters and the
        // terminator, within the buffer of 8.
        std::snprintf(label, sizeof label, " $%02X", r - 1);
        Grid->setItem(r, 0, FixedItem(QString::fromLatin1(label)));
        // Every text cell gets an item here; SetSequences and Sequences use the items without a
        // null test.
        Grid->setItem(r, 1, new QTableWidgetItem());
    }
    Grid->setCurrentCell(1, 1);
    // A view does not own its delegate; the dialog does, as the delegate's parent.
    Grid->setItemDelegate(new TByteCellDelegate(this));
    Grid->installEventFilter(this);
    // An item view receives mouse events on its viewport and keys on the table itself, so both
    // need the filter.
    Grid->viewport()->installEventFilter(this);

    Monitor = new QLabel(FromCp1252(ByLanguage("\xDC" "bertragungsvorschau (HEX)", "Preview [HEX]",
                                               "Pr\xE9-visualisation [HEX]")),
                         this);
    MonitorMemo = NewReadOnlyMemo(this, QStringLiteral("MonitorMemo"), "");
    MonitorMemo->setMaximumHeight(48);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo1);
    layout->addWidget(Grid, 1);
    layout->addWidget(Monitor);
    layout->addWidget(MonitorMemo);
    AddOkCancelRow(this, layout, CancelCaption(), Button2, Button1, /*okIsDefault=*/false);
    resize(460, 560);
}

void TByte_Dlg::UpdatePreview() {
    int row = Grid->currentRow();
    // The header row, or -1 when there is no current cell, shows the first sequence instead.
    if (row < 1) row = 1;
    // A cell being edited shows what is typed in it so far.
    std::string text;
    if (cellEditor_ != nullptr && cellEditorRow_ == row) {
        // The user property is the one a widget declares as its edited value, for a line edit its
        // text, so the editor's class need not be known.
        text = ToCp1252(cellEditor_->metaObject()->userProperty().read(cellEditor_).toString());
    } else if (const QTableWidgetItem* item = Grid->item(row, 1)) {
        text = ToCp1252(item->text());
    }
    // Each byte takes three characters, so 255 characters show 85 bytes; the rest is cut from the
    // preview only, not from the text.
    ShowMemoLine(MonitorMemo, HexBytesLine(ParseByteString(text)).substr(0, kPreviewLineLength));
}

void TByte_Dlg::SetFormCaption(const QString& caption) { setWindowTitle(caption); }

int TByte_Dlg::ShowModal() { return exec(); }

// Fills all rows: with three texts, rows 1 to 3 get them and the others are emptied. Texts beyond
// kSequences are ignored.
void TByte_Dlg::SetSequences(const std::vector<std::string>& texts) {
    for (int r = 0; r < kSequences; ++r) {
        const std::string text = static_cast<std::size_t>(r) < texts.size() ? texts[static_cast<std::size_t>(r)] : "";
        Grid->item(r + 1, 1)->setText(FromCp1252(text));
    }
}

// Returns exactly kSequences texts in row order, empty ones included, so the index is the sequence
// number. What is typed in an open editor counts only once it has been committed to its item.
std::vector<std::string> TByte_Dlg::Sequences() const {
    std::vector<std::string> texts;
    texts.reserve(kSequences);
    for (int r = 1; r <= kSequences; ++r) texts.push_back(ToCp1252(Grid->item(r, 1)->text()));
    return texts;
}

void TByte_Dlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // SetSequences does not refresh the preview, so each showing does.
    UpdatePreview();
}

bool TByte_Dlg::eventFilter(QObject* watched, QEvent* event) {
    const bool grid = watched == Grid || watched == Grid->viewport() || (cellEditor_ != nullptr && watched == cellEditor_);
    if (grid && (event->type() == QEvent::KeyRelease || event->type() == QEvent::MouseButtonPress)) {
        // A mouse press moves the current cell only after the filter: preview after it.
        const bool result = QDialog::eventFilter(watched, event);
        if (event->type() == QEvent::MouseButtonPress) {
            // The queued call runs from the event loop, when the table has handled the press and
            // currentRow is the new row. A key release needs no delay, since the press before it
            // has already taken effect.
            QMetaObject::invokeMethod(this, [this] { UpdatePreview(); }, Qt::QueuedConnection);
        } else {
            UpdatePreview();
        }
        return result;
    }
    return QDialog::eventFilter(watched, event);
}

TByte_Dlg* ByteDlg() {
    if (!g_byteDlg) {
        g_byteDlg = new TByte_Dlg(nullptr);
        // The dialog has no parent to delete it, so the end of the application does.
        if (qApp) QObject::connect(qApp, &QCoreApplication::aboutToQuit, g_byteDlg.data(), &QObject::deleteLater);
        // Withdraws the form when the dialog goes, so that the registry keeps no pointer to a
        // deleted object.
        QObject::connect(g_byteDlg.data(), &QObject::destroyed, [] { SetByteSequenceForm(nullptr); });
    }
    return g_byteDlg.data();
}

// Makes the dialog at once, not at its first showing, so the QApplication must exist before this
// call.
void InstallByteDialog() { SetByteSequenceForm(ByteDlg()); }

}  // namespace nemrix
