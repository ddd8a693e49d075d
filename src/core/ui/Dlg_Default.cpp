/*
 * Shows a property dialog model as a Qt dialog and connects the engine to it. The presenter opens
 * a TDefault_Dlg for a model, which creates one TPropRowWidget per row; each row widget hooks its
 * editor's OnStateChanged and redraws itself from the editor's state. Clicks travel the other way,
 * from the event filters to the row or its scroll box. The model and its rows are held by
 * reference and must outlive the form, whose destructor takes the hooks out again.
 * InstallPropertyDialogs has to run before the engine can reach these dialogs through its
 * presenter and services.
 */
#include "core/ui/Dlg_Default.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWhatsThis>

#include "core/stream/Codepage.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "core/ui/DialogButtons.h"
#include "core/ui/Dlg_Frame.h"
#include "core/ui/Dlg_PinPort.h"
#include "core/ui/Dlg_Sync.h"
#include "core/ui/DialogHelp.h"
#include "core/ui/ScreenFit.h"

namespace nemrix {

namespace {

}  // namespace

// ================================================================================ row widget

TPropRowWidget::TPropRowWidget(TProp& row, QWidget* parent) : QWidget(parent), row_(row) {
    NamePanel = new QWidget(this);
    NamePanel->setObjectName(QStringLiteral("NamePanel"));
    NamePanel->setAutoFillBackground(true);
    QPalette namePalette = NamePanel->palette();
    namePalette.setColor(QPalette::Window, namePalette.color(QPalette::ToolTipBase));
    NamePanel->setPalette(namePalette);
    NameLabel = new QLabel(NamePanel);
    NameLabel->setObjectName(QStringLiteral("NameLabel"));
    NameLabel->setFont(TPropScrollbox::CaptionFont());
    NameLabel->move(2, 4);
    PropPanel = new QWidget(this);
    PropPanel->setObjectName(QStringLiteral("PropPanel"));
    ChangeBtn = new QToolButton(PropPanel);
    ChangeBtn->setObjectName(QStringLiteral("ChangeBtn"));
    ChangeBtn->setText(QStringLiteral("..."));
    ChangeBtn->hide();
    // Labels and panels have no clicked signal, so the row watches their mouse events in
    // eventFilter.
    NamePanel->installEventFilter(this);
    NameLabel->installEventFilter(this);
    PropPanel->installEventFilter(this);
    // There may be no view for an editor; each later use of view_ checks for that, and the row
    // then shows just its caption and panels. Build comes before the first Refresh because the
    // view's Refresh works on the controls made there.
    view_ = CreatePropRowView(row_.Editor());
    if (view_) view_->Build(*this);
    connect(ChangeBtn, &QToolButton::clicked, this, [this] {
        if (view_) view_->ChangeClicked(row_);
    });
    row_.Editor().OnStateChanged = [this] { Refresh(); };
    Refresh();
}

// The hook captures this widget, so it must go before the widget does, or the next state change
// would call into freed memory.
TPropRowWidget::~TPropRowWidget() { row_.Editor().OnStateChanged = nullptr; }

void TPropRowWidget::AddControl(QWidget* control, int left, int top, int width, int height) {
    control->setParent(PropPanel);
    control->setGeometry(left, top, width, height);
    // The order counts: eventFilter takes the first control as a heading's clickable bar, and
    // FocusFirstControl tries the controls in this order.
    controls_.push_back(control);
}

void TPropRowWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutPanels();
}

void TPropRowWidget::LayoutPanels() {
    const TPropEditor& e = row_.Editor();
    const bool heading = view_ && view_->Heading();
    // A heading gives its whole width to the editor column. Otherwise a row 300 wide with a name
    // width of 120 gets an editor column of 180 starting at 120; a name width beyond the row's
    // width gives 0, not a negative size.
    const int nameWidth = heading ? 0 : e.NameWidth();
    NamePanel->setGeometry(0, 0, nameWidth, height());
    PropPanel->setGeometry(nameWidth, 0, std::max(0, width() - nameWidth), height());
    if (view_) view_->PlaceChangeBtn(*this);
}

void TPropRowWidget::Refresh() {
    // Setting control values can send signals that change the engine state and call Refresh again
    // through OnStateChanged. The flag ends such a nested call at once, and Refreshing() lets the
    // views tell these signals from user input.
    if (refreshing_) return;
    refreshing_ = true;
    TPropEditor& e = row_.Editor();
    const QString caption = FromCp1252(row_.Caption());

    // Row geometry and caption column.
    setGeometry(0, e.Top(), e.Width(), e.Height());
    setVisible(e.Visible());
    PropPanel->setEnabled(e.Enabled());
    NameLabel->setText(caption);
    NameLabel->adjustSize();
    QPalette lp = NameLabel->palette();
    // A negative caption colour means none is set, so the application's normal text colour
    // applies.
    lp.setColor(QPalette::WindowText, e.CaptionColor() >= 0 ? PropColor(e.CaptionColor())
                                                             : QApplication::palette().color(QPalette::WindowText));
    NameLabel->setPalette(lp);
    // Right-aligned captions end 5 pixels before the editor column: with a name width of 120 and a
    // label 50 wide the label starts at 65. The label must have its new size from adjustSize by
    // now.
    if (e.CaptionRightAligned())
        NameLabel->move(e.NameWidth() - NameLabel->width() - 5, 4);
    else
        NameLabel->move(2, 4);
    ChangeBtn->setVisible(e.ChangeBtnVisible());
    // Called directly because resizeEvent comes only when the row's size changes, while the name
    // width can change without that.
    LayoutPanels();

    if (view_) view_->Refresh(*this);
    refreshing_ = false;
}

// Acts on the release of the left button. On a heading, a click on the panel or the first control
// folds or unfolds the section; on a row that has an edit, a click on the caption, or on a control
// the view names, starts the edit. Handled clicks return true and so never reach the clicked
// widget; the rest pass through.
bool TPropRowWidget::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            if (view_ && view_->Heading()) {
                if (watched == PropPanel || (!controls_.empty() && watched == controls_[0])) {
                    // The heading's bar is the sender; the page may free nothing here.
                    TPropScrollbox& box = row_.Box();
                    // Put off until the event loop runs again, so the section does not change
                    // while the clicked widget is still handling its mouse event. With this widget
                    // as context, the call is dropped if the widget is destroyed first.
                    QTimer::singleShot(0, this, [&box, editor = &row_.Editor()] { box.ToggleSection(editor); });
                    return true;
                }
            } else if (row_.HasEdit()) {
                const bool control = view_ && view_->EditsOnClick(qobject_cast<QWidget*>(watched));
                if (watched == NamePanel || watched == NameLabel || control) {
                    // Deferred for the same reason: Edit may open a modal dialog, which should not
                    // run inside the mouse handler.
                    QTimer::singleShot(0, this, [this] { row_.Edit(); });
                    return true;
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ================================================================================ the dialog

TDefault_Dlg::TDefault_Dlg(TPropDialog& model, QWidget* parent) : QDialog(parent), model_(model) {
    setObjectName(QStringLiteral("Default_Dlg"));
    SetWindowPlace(*this, TWindowPlace::ScreenCentre);
    // A modal dialog: closed, never minimised or maximised.
    Qt::WindowFlags flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    // The help icon only outside runtime mode and with a help context.
    if (model.HelpIconShown()) flags |= Qt::WindowContextHelpButtonHint;
    setWindowFlags(flags);
    setMinimumWidth(TPropDialog::kMinWidth);
    QFont font = this->font();
    font.setPixelSize(11);
    setFont(font);
    setWindowTitle(model.Caption);

    page_ = new TScrollBoxEx(this);
    page_->setObjectName(QStringLiteral("Page"));
    page_->setFrameShape(QFrame::NoFrame);
    // The host keeps the size that FitToRows gives it, and the page scrolls when the host is
    // larger than the view.
    page_->setWidgetResizable(false);
    page_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    rowsHost_ = new QWidget;
    page_->setWidget(rowsHost_);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(TPropDialog::kPanelHeight);
    PinBtn = new QToolButton(Panel1);
    PinBtn->setObjectName(QStringLiteral("PinBtn"));
    PinBtn->setGeometry(5, 19, 24, 24);
    PinBtn->setText(QStringLiteral("\u2261"));
    PinBtn->setAutoRaise(true);
    PinBtn->setFocusPolicy(Qt::NoFocus);  // a tool button: Return still presses OK
    PinBtn->setToolTip(FromCp1252("Anschl\xFCsse..."));
    PinBtn->setVisible(model.PinBtnVisible);
    PinBtn->setEnabled(model.PinBtnEnabled);
    OKBtn = new QPushButton(QStringLiteral("&OK"), Panel1);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    OKBtn->setAutoDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("&Abbrechen"), Panel1);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);
    // The buttons keep to the right edge of the panel (placed on every resize of the panel).
    Panel1->installEventFilter(this);
    // Together with the layout's SetNoConstraint this keeps size hints from overriding the size
    // that FitToRows works out from the rows.
    page_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    Panel1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(page_, 1);
    layout->addWidget(Panel1);

    connect(OKBtn, &QPushButton::clicked, this, [this] {
        // Typed numbers not yet taken over by their spin edits count too.
        for (QAbstractSpinBox* spin : findChildren<QAbstractSpinBox*>()) spin->interpretText();
        done(1);
    });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(2); });
    connect(PinBtn, &QToolButton::clicked, this, [this] { model_.PinBtnClick(); });

    // Rows already on the page get their widgets now, rows added while the form lives get theirs
    // through the hook. A late row widget places itself, but the host and dialog grow only at the
    // next FitToRows.
    TPropScrollbox& box = model_.Page();
    for (TProp* row : box.Rows()) AddRowWidget(*row);
    box.OnRowAdded = [this](TProp& row) { AddRowWidget(row); };
    box.OnScrollToTop = [this] { page_->verticalScrollBar()->setValue(0); };
    Localize();
    FitToRows();
}

TDefault_Dlg::~TDefault_Dlg() {
    TPropScrollbox& box = model_.Page();
    // Both hooks capture this form and the page lives on in the model, so they are cleared before
    // anything is deleted.
    box.OnRowAdded = nullptr;
    box.OnScrollToTop = nullptr;
    // The row widgets unhook themselves from their rows as they go.
    for (auto& entry : rows_) delete entry.second;
    rows_.clear();
}

void TDefault_Dlg::AddRowWidget(TProp& row) {
    auto* widget = new TPropRowWidget(row, rowsHost_);
    rows_[&row] = widget;
}

TPropRowWidget* TDefault_Dlg::RowWidget(const TProp& row) const {
    auto it = rows_.find(&row);
    return it == rows_.end() ? nullptr : it->second;
}

void TDefault_Dlg::Localize() {
    CancelBtn->setText(CancelCaption());
    PinBtn->setToolTip(FromCp1252(ByLanguage("Anschl\xFCsse...", "Pins connections...", "Raccordements...")));
}

// Refreshes the rows, sizes their host, takes over title and pin button, then sizes the dialog. It
// can be called again on an open dialog, which the presenter does when the engine asks for it.
void TDefault_Dlg::FitToRows() {
    TPropScrollbox& box = model_.Page();
    int hostWidth = 0;
    for (TProp* row : box.Rows()) {
        if (TPropRowWidget* w = RowWidget(*row)) w->Refresh();
        hostWidth = std::max(hostWidth, row->Editor().Width());
    }
    rowsHost_->resize(hostWidth, box.TotalHeight());
    // A driver may retitle its open dialog along with its rows.
    setWindowTitle(model_.Caption);
    PinBtn->setVisible(model_.PinBtnVisible);
    PinBtn->setEnabled(model_.PinBtnEnabled);

    int maxHeight = 0;
    if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        const int h = screen->size().height();
        // Three quarters of the screen height: 1080 gives 1080 - 270 = 810. Without a screen the
        // limit stays 0 and is not applied.
        maxHeight = h - h / 4;
    }
    // The first row sets the dialog's width while the host takes the widest row, so a wider row
    // further down is reached by horizontal scrolling. An empty page keeps the current width.
    int clientWidth = box.Rows().empty() ? width() : box.Rows().front()->Editor().Width();
    int clientHeight = box.TotalHeight() + TPropDialog::kPanelHeight;
    if (maxHeight > 0) clientHeight = std::min(clientHeight, maxHeight);
    // Rows cut off: room for the vertical scroll bar.
    if (box.TotalHeight() > clientHeight - TPropDialog::kPanelHeight) clientWidth += 18;
    clientWidth = std::max(clientWidth, TPropDialog::kMinWidth);
    if (maxHeight > 0) setMaximumHeight(maxHeight);
    resize(clientWidth, clientHeight);
}

void TDefault_Dlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Deferred until the event loop runs, so this focus choice comes after Qt's own handling of
    // the show.
    QTimer::singleShot(0, this, [this] { FocusFirstControl(); });
}

void TDefault_Dlg::FocusFirstControl() {
    for (TProp* row : model_.Page().Rows()) {
        TPropRowWidget* w = RowWidget(*row);
        if (!w || !w->isVisible()) continue;
        for (QWidget* control : w->Controls()) {
            // TabFocus is one bit of the policy, also set in StrongFocus and WheelFocus, so the
            // test is a mask and not a comparison. If no control qualifies, the focus stays where
            // Qt put it.
            if (control->isVisible() && control->isEnabled() && (control->focusPolicy() & Qt::TabFocus)) {
                control->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
    }
}

bool TDefault_Dlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Panel1 && event->type() == QEvent::Resize) {
        const int w = Panel1->width();
        // Works from the right edge with a margin of 8 and a gap of 6: in a panel 400 wide, Cancel
        // starts at 317 and OK at 236.
        CancelBtn->setGeometry(w - 8 - 75, 14, 75, 25);
        OKBtn->setGeometry(w - 8 - 75 - 6 - 75, 14, 75, 25);
    }
    return QDialog::eventFilter(watched, event);
}

bool TDefault_Dlg::event(QEvent* event) {
    // The title bar's "?" opens the help topic instead of the pointer help mode.
    if (event->type() == QEvent::EnterWhatsThisMode) {
        QWhatsThis::leaveWhatsThisMode();
        model_.ShowHelp();
        return true;
    }
    return QDialog::event(event);
}

void TDefault_Dlg::keyPressEvent(QKeyEvent* event) {
    // F1 follows the same condition as the title bar's help icon. Other keys must reach QDialog,
    // which handles Return and Escape.
    if (event->key() == Qt::Key_F1 && model_.HelpIconShown()) {
        model_.ShowHelp();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ================================================================================ presenter

class TDefaultDlgPresenter : public TPropDialogPresenter {
public:
    // Runs the form modally and returns its result: 1 for OK, 2 for Cancel, 0 for Escape or the
    // close box. The form lives on the stack, so its entry in open_ must be erased before
    // returning; until then FitToRows can find it by its model.
    int Execute(TPropDialog& dialog) override {
        TDefault_Dlg form(dialog, ActiveDialogParent());
        open_[&dialog] = &form;
        if (afterShow) {
            // The copy keeps this hook callable even if afterShow is replaced meanwhile. The timer
            // fires inside exec's event loop, once the form is up.
            auto hook = afterShow;
            QTimer::singleShot(0, &form, [hook, &form] { hook(form); });
        }
        const int result = form.exec();
        open_.erase(&dialog);
        return result;
    }

    void FitToRows(TPropDialog& dialog) override {
        // A model whose form is not open is passed over; its form fits itself when it is
        // constructed.
        auto it = open_.find(&dialog);
        if (it != open_.end()) it->second->FitToRows();
    }

    std::function<void(TDefault_Dlg&)> afterShow;

private:
    std::map<TPropDialog*, TDefault_Dlg*> open_;
};

TDefaultDlgPresenter& DefaultDlgPresenter() {
    // A static object, because the engine is given its address and may use it long after
    // InstallPropertyDialogs returns.
    static TDefaultDlgPresenter presenter;
    return presenter;
}

void SetDefaultDlgAfterShow(std::function<void(TDefault_Dlg& dialog)> hook) {
    DefaultDlgPresenter().afterShow = std::move(hook);
}

void InstallPropertyDialogs() {
    SetPropDialogPresenter(&DefaultDlgPresenter());
    TPropServices& s = PropServices();
    // The parent is looked up at each call and not at installation, so the dialog opens over the
    // property dialog that is modal at that moment.
    s.EditSync = [](const QString& caption, std::string& text) {
        return TSync_Dlg::Execute(caption, text, ActiveDialogParent());
    };
    s.EditFrame = [](const QString& caption, std::string& prefix, std::string& suffix) {
        return TFrame_Dlg::Execute(caption, prefix, suffix, ActiveDialogParent());
    };
    s.ShowPinDialog = [](const QString& caption) {
        TPinPortDlg* dialog = PinPortDlg();
        dialog->setWindowTitle(caption);
        dialog->exec();
    };
    s.ReleasePinEditor = [] {
        // Checked first, so that releasing the handlers does nothing when there is no pin dialog.
        if (PinPortDlgExists()) PinPortDlg()->ClearPinEditHandlers();
    };
}

}  // namespace nemrix
