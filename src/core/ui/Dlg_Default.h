#pragma once
// TDefault_Dlg: the widget form of the shared property dialog. It shows a TPropDialog's page with
// one editor row per property row, sizes itself to its rows, offers help by context number and,
// for hardware drivers, the pin button. Every editor mirrors its row's engine state both ways.
//
// InstallPropertyDialogs() makes the widget dialogs the ones the engine uses: this form for every
// property dialog, and the sync-bytes, frame and pin dialogs for the rows and the pin button.
#include <QDialog>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/model/Props.h"
#include "core/ui/PropRowViews.h"
#include "core/ui/SBEx.h"

class QLabel;
class QPushButton;
class QToolButton;

namespace nemrix {

class TProp;
class TPropDialog;
class TPropRowWidget;

class TDefault_Dlg : public QDialog {
    Q_OBJECT
public:
    explicit TDefault_Dlg(TPropDialog& model, QWidget* parent = nullptr);
    ~TDefault_Dlg() override;

    TPropDialog& Model() const { return model_; }

    // Places the rows as the page's layout says and sizes the dialog: client width = the first
    // row's width, client height = the rows' height + the button panel (at most three quarters of
    // the screen), 18 wider when a vertical scroll bar is needed.
    void FitToRows();
    // Cancel caption and pin-button hint in the current language.
    void Localize();

    // The row widget that shows a row (nullptr for a row not shown here).
    TPropRowWidget* RowWidget(const TProp& row) const;
    // The page: the scroll box of the rows.
    TScrollBoxEx* Page() const { return page_; }

    QWidget* Panel1;
    QToolButton* PinBtn;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void AddRowWidget(TProp& row);
    void FocusFirstControl();

    TPropDialog& model_;
    TScrollBoxEx* page_;
    QWidget* rowsHost_;
    std::map<const TProp*, TPropRowWidget*> rows_;
};

// One row: the caption column (NamePanel with NameLabel) and the editor column (PropPanel with
// the controls of the row's kind and the button "..."). The kind's view (PropRowViews.h) builds
// and refreshes the controls; the row places itself and its caption column.
class TPropRowWidget : public QWidget {
    Q_OBJECT
public:
    TPropRowWidget(TProp& row, QWidget* parent);
    ~TPropRowWidget() override;

    TProp& Row() const { return row_; }
    QWidget* NamePanel;
    QLabel* NameLabel;
    QWidget* PropPanel;
    QToolButton* ChangeBtn;
    // The kind's controls in PropPanel, in creation order (for the focus order and for tests).
    const std::vector<QWidget*>& Controls() const { return controls_; }

    // Takes over the row's engine state.
    void Refresh();
    // True while Refresh runs: control signals then are no user input.
    bool Refreshing() const { return refreshing_; }

    // Puts a control of the kind into the editor column at the given place.
    template <class W>
    W* Add(W* control, int left, int top, int width, int height) {
        AddControl(control, left, top, width, height);
        return control;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void AddControl(QWidget* control, int left, int top, int width, int height);
    void LayoutPanels();

    TProp& row_;
    std::unique_ptr<TPropRowView> view_;
    std::vector<QWidget*> controls_;
    bool refreshing_ = false;
};

// A widget dialog as the form of a dialog row (AddDialogRow): its title takes the row caption and
// its modal result becomes the row's value. The dialog stays the caller's.
class TDialogForm : public TPropForm {
public:
    explicit TDialogForm(QDialog* dialog) : dialog_(dialog) {}
    void SetFormCaption(const QString& caption) override {
        if (dialog_) dialog_->setWindowTitle(caption);
    }
    int ShowModal() override { return dialog_ ? dialog_->exec() : 2; }

private:
    QPointer<QDialog> dialog_;
};

// Shows property dialogs as TDefault_Dlg forms. AfterShow (tests) runs once each form is shown.
class TDefaultDlgPresenter;
TDefaultDlgPresenter& DefaultDlgPresenter();
void SetDefaultDlgAfterShow(std::function<void(TDefault_Dlg& dialog)> hook);

// Installs the widget property dialog as the engine's presenter, and the sync-bytes, frame and pin
// dialogs as the services the rows and the pin button use.
void InstallPropertyDialogs();

}  // namespace nemrix
