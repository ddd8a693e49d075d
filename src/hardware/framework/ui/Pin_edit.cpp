/*
 * Shows a TPinEdit model as a port list, a pin table and a group box, and feeds what the user does
 * back into it. Widget signals call the model; the model calls OnChanged, which runs Refresh and
 * redraws all three parts from the model's getters. A flag shared by Refresh and the signal
 * handlers keeps the redraw's own signals from being taken for user input. CommitEdits has to run
 * before the owner relies on the comments, because text in an open cell editor has not reached the
 * model yet.
 */
#include "hardware/framework/ui/Pin_edit.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/stream/Codepage.h"
#include "core/text/Translator.h"
#include "core/ui/ListTexts.h"
#include "hardware/framework/Pin_edit.h"

namespace nemrix {

// The model is held by reference and must outlive the panel, whose destructor still writes to it.
// OnChanged holds one callback, so a second panel on the same model would take the updates away
// from the first.
TPinEditPanel::TPinEditPanel(TPinEdit& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("PinEdit"));
    resize(210, 274);

    PortList = new QListWidget(this);
    PortList->setFixedHeight(65);

    Grid = new QTableWidget(this);
    Grid->setColumnCount(2);
    Grid->verticalHeader()->setVisible(false);
    Grid->verticalHeader()->setDefaultSectionSize(16);
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->setColumnWidth(0, 60);
    Grid->setColumnWidth(1, 150);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);

    PinBox = new QGroupBox(this);
    PinBox->setFixedHeight(65);
    const char* configure = ByLanguage("&Konfigurieren...", "&Configuration...", "&Configuration...");
    ConfigureBtn = new QPushButton(QString::fromLatin1(configure), PinBox);
    ConfigureBtn->setGeometry(40, 20, 120, 25);
    RangeLabel = new QLabel(PinBox);
    RangeLabel->setAlignment(Qt::AlignCenter);
    RangeLabel->setStyleSheet(QStringLiteral("color: rgb(128,128,128);"));
    auto* boxLayout = new QVBoxLayout(PinBox);
    boxLayout->setContentsMargins(4, 16, 4, 2);
    boxLayout->addStretch(1);
    boxLayout->addWidget(RangeLabel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(PortList);
    layout->addWidget(Grid, 1);
    layout->addWidget(PinBox);

    connect(PortList, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row -1 means that no port is current, as after the list is emptied, and is not a click.
        if (!refreshing_ && row >= 0) model_.PortListClick(row);
    });
    connect(Grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Only column 1, the comment, is editable data. The model counts its heading as row 0, so
        // an edit in table row 0 goes to SetCell(1, 1, text).
        if (refreshing_ || item->column() != 1) return;
        model_.SetCell(1, item->row() + 1, ToCp1252(item->text()));
        PinBox->setTitle(FromCp1252(model_.GroupCaption()));
    });
    connect(Grid, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        if (!refreshing_ && row >= 0) model_.GridClick(row + 1);
    });
    connect(ConfigureBtn, &QPushButton::clicked, this, [this] { model_.ConfigurePin(); });

    // Comes after all widgets are made, since Refresh touches each of them.
    model_.OnChanged = [this] { Refresh(); };
    Refresh();
}

// The callback captures this panel; left in place, the model's next change would call into a
// destroyed object.
TPinEditPanel::~TPinEditPanel() { model_.OnChanged = nullptr; }

void TPinEditPanel::Refresh() {
    if (refreshing_) return;
    refreshing_ = true;

    QStringList names;
    for (const std::string& name : model_.PortNames()) names.append(FromCp1252(name));
    ShowListTexts(*PortList, names);
    PortList->setCurrentRow(model_.PortIndex());

    // RowCount includes the heading row: 4 model rows give 3 pin rows, and an empty model gives 0
    // instead of -1.
    const int pinRows = std::max(model_.RowCount() - 1, 0);
    Grid->setHorizontalHeaderLabels({FromCp1252(model_.Cell(0, 0)), FromCp1252(model_.Cell(1, 0))});
    Grid->setRowCount(pinRows);
    for (int r = 0; r < pinRows; ++r) {
        for (int c = 0; c < 2; ++c) {
            // Existing items are reused and only missing ones created; the table itself deletes
            // those in rows cut off by setRowCount.
            QTableWidgetItem* item = Grid->item(r, c);
            if (item == nullptr) {
                item = new QTableWidgetItem;
                Grid->setItem(r, c, item);
            }
            item->setText(FromCp1252(model_.Cell(c, r + 1)));
        }
    }
    Grid->setEnabled(model_.GridEnabled());
    // Model row 1 is table row 0. With a current row below 1 the table's own current cell is left
    // alone.
    if (model_.CurrentRow() >= 1) Grid->setCurrentCell(model_.CurrentRow() - 1, 1);

    PinBox->setVisible(model_.GroupVisible());
    PinBox->setTitle(FromCp1252(model_.GroupCaption()));
    ConfigureBtn->setEnabled(model_.ConfigureEnabled());
    // A driver's info line about the pin takes the range's place.
    RangeLabel->setText(FromCp1252(model_.InfoLine.empty() ? model_.RangeText() : model_.InfoLine));

    refreshing_ = false;
}

}  // namespace nemrix

namespace nemrix {

// Clearing the current cell also reports row -1, which the handler ignores, so the model sees no
// pin click from this.
void TPinEditPanel::CommitEdits() {
    // Moving the current cell away commits an open editor (itemChanged reaches the model).
    if (Grid->currentItem() != nullptr) Grid->setCurrentItem(nullptr);
}

}  // namespace nemrix
