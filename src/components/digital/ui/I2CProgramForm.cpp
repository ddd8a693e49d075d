/*
 * Shows the I2C program of a model as a list of text lines, with one push button for each entry of
 * the model's button table. A click passes the button's tag to the model, and the list is then
 * built anew from the model's commands. The selected row reaches the model at once, while the
 * clock check box and the loop count are copied only on OK. ShowModel has to run before the window
 * is executed, because the constructor sets ranges and places but no values.
 */
#include "components/digital/ui/I2CProgramForm.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "components/digital/Dlg_I2C_Programm.h"
#include "core/stream/Codepage.h"
#include "core/ui/DialogHelp.h"
#include "core/ui/ScreenFit.h"
#include "platform/Fonts.h"
#include "uikit/ui/KitSpinEdit.h"

namespace nemrix {

namespace {
QString Q(const std::string& text) { return FromCp1252(text); }
// Marks the program buttons, so that Button can find them by tag among all push buttons of the
// window.
const char kTagProperty[] = "nemrixTag";
}  // namespace

TI2CProgramForm::TI2CProgramForm(TI2C_Dlg& dialog, QWidget* parent) : QDialog(parent), dialog_(dialog) {
    setObjectName(QStringLiteral("I2C_Dlg"));
    SetWindowPlace(*this, TWindowPlace::ScreenCentre);
    setWindowTitle(Q(TI2C_Dlg::Caption()));
    Qt::WindowFlags windowFlags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    if (dialog.HelpButtonShown) windowFlags |= Qt::WindowContextHelpButtonHint;
    setWindowFlags(windowFlags);
    setFixedSize(TI2C_Dlg::kClientWidth, TI2C_Dlg::kClientHeight);

    auto* group = new QGroupBox(Q(TI2C_Dlg::GroupText()), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    group->setGeometry(8, 10, 417, 319);
    list_ = new QListWidget(group);
    list_->setObjectName(QStringLiteral("ListBox1"));
    list_->setGeometry(13, 22, 188, 283);
    QFont listFont = platform::MakeFont(QStringLiteral("Courier New"));
    listFont.setPixelSize(12);
    list_->setFont(listFont);
    list_->setUniformItemSizes(true);
    // The height of 14 has to agree with the size hint that FillList gives each item.
    list_->setStyleSheet(QStringLiteral("QListWidget::item { height: 14px; padding: 0px; }"));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Keeps the model's selection in step with the list, so the next button click acts on the row
    // the user sees; without a current row the value is -1.
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) { dialog_.Selected = row; });

    for (const TI2C_Dlg::TButton& b : TI2C_Dlg::Buttons()) {
        auto* button = new QPushButton(QString::fromLatin1(b.Caption), group);
        button->setGeometry(b.Left, b.Top, b.Width, b.Height);
        button->setProperty(kTagProperty, b.Tag);
        // Without this, Enter could press a program button that has the focus instead of being
        // left to the dialog.
        button->setAutoDefault(false);
        // The tag is copied because the click comes long after the loop variable is gone.
        const int tag = b.Tag;
        connect(button, &QPushButton::clicked, this, [this, tag] { Click(tag); });
    }
    auto* loopsLabel = new QLabel(Q(TI2C_Dlg::LoopsLabel()), group);
    loopsLabel->setGeometry(316, 228, 40, 16);
    loopSpin_ = new TKitSpinEdit(group);
    loopSpin_->setObjectName(QStringLiteral("LoopSpin"));
    loopSpin_->setGeometry(316, 244, 68, 22);
    // The range is set here, before ShowModel puts the loop count into the field.
    loopSpin_->SetIntProp(TKitCustomSpinEdit::ipMinValue, TI2C_Dlg::kMinLoops);
    loopSpin_->SetIntProp(TKitCustomSpinEdit::ipMaxValue, TI2C_Dlg::kMaxLoops);

    internalClk_ = new QCheckBox(Q(TI2C_Dlg::InternalClkText()), this);
    internalClk_->setObjectName(QStringLiteral("CB_InternalClk"));
    internalClk_->setGeometry(24, 336, 120, 18);

    auto* ok = new QPushButton(Q(TI2C_Dlg::OkText()), this);
    ok->setObjectName(QStringLiteral("OkBtn"));
    ok->setGeometry(346, 344, 75, 25);
    auto* cancel = new QPushButton(Q(TI2C_Dlg::CancelText()), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    cancel->setGeometry(266, 344, 75, 25);
    connect(ok, &QPushButton::clicked, this, &TI2CProgramForm::accept);
    connect(cancel, &QPushButton::clicked, this, &TI2CProgramForm::reject);
}

QPushButton* TI2CProgramForm::Button(int tag) const {
    for (QPushButton* button : findChildren<QPushButton*>()) {
        const QVariant value = button->property(kTagProperty);
        // OK and Cancel carry no tag property. Their value is invalid and is skipped, since toInt
        // would turn it into 0 and match a search for tag 0.
        if (value.isValid() && value.toInt() == tag) return button;
    }
    return nullptr;
}

// Rebuilds all lines from the model and puts the selection back, as the model may have moved it.
void TI2CProgramForm::FillList() {
    const int selected = dialog_.Selected;
    // clear() makes the current row -1; with signals on, that would be written into Selected and
    // the model would lose its place.
    const QSignalBlocker block(list_);
    list_->clear();
    for (int line = 0; line < static_cast<int>(dialog_.Commands.size()); ++line) {
        auto* item = new QListWidgetItem(Q(dialog_.LineText(line)), list_);
        // Only the height matters here; the width of 0 keeps long lines from asking for more room.
        item->setSizeHint(QSize(0, 14));
    }
    list_->setCurrentRow(selected);
    // For a selection of -1 no line may stay marked, so the marking is removed as well as the
    // current row.
    if (selected < 0) list_->clearSelection();
}

void TI2CProgramForm::Click(int tag) {
    // The model acts first; the list is then refilled after every click, whatever the button did.
    dialog_.AddBtnClick(tag);
    FillList();
}

void TI2CProgramForm::ShowModel() {
    // FormShow comes first, so that the widgets show the state it leaves behind.
    dialog_.FormShow();
    FillList();
    internalClk_->setChecked(dialog_.InternalClk);
    loopSpin_->SetIntProp(TKitCustomSpinEdit::ipValue, dialog_.Loops);
}

void TI2CProgramForm::TakeModel() {
    dialog_.InternalClk = internalClk_->isChecked();
    dialog_.Loops = loopSpin_->GetIntProp(TKitCustomSpinEdit::ipValue);
}

void TI2CProgramForm::accept() {
    // Values are taken on OK only. Cancel goes straight to QDialog and leaves InternalClk and
    // Loops alone, though button clicks have already been passed to the model.
    TakeModel();
    QDialog::accept();
}

bool TI2CProgramForm::event(QEvent* event) {
    // The title bar's help button and F1 open the dialog's help page.
    if (windowFlags().testFlag(Qt::WindowContextHelpButtonHint) && HandleHelpEvent(event, dialog_.HelpContext)) {
        return true;
    }
    return QDialog::event(event);
}

}  // namespace nemrix
