#pragma once
// The frame and background dialog that every element and page opens for its frame, bevels and
// colours.
#include <QDialog>
#include <QFrame>
#include <functional>

#include "frontpanel/PanelLook.h"
#include "frontpanel/ui/PickColor.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace nemrix {

class TKitSpinEdit;

// A colour field that reports clicks.
class TColorShape : public QFrame {
    Q_OBJECT
public:
    explicit TColorShape(QWidget* parent = nullptr);
    TColorValue Brush() const { return colour_; }
    void SetBrush(TColorValue colour);
    std::function<void()> OnMouseDown;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    TColorValue colour_ = 0xFFFFFF;
};

// The preview: a panel with the chosen frame colour, bevels and widths, its inside in the
// background colour.
class TPanelPreview : public QWidget {
    Q_OBJECT
public:
    explicit TPanelPreview(QWidget* parent = nullptr) : QWidget(parent) {}
    TPanelLook Look;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TPanelDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 5200;

    explicit TPanelDlg(QWidget* parent = nullptr);

    // The front panel's colour, which the "match with front panel" choices take; the front-panel
    // window installs it (default $D8E9EC).
    std::function<TColorValue()> PanelColor;

    void SetLook(const TPanelLook& look);  // fills the controls
    TPanelLook Look() const;               // reads them back

    QCheckBox* cb_Transparent;
    QComboBox *cb_Outer, *cb_Inner;
    TKitSpinEdit *se_Border, *se_Bevel;
    TColorShape *ColorShape, *BK_Shape;
    QRadioButton *rb_Individuell, *rb_Anpassen, *rb_BK_Individuell, *rb_BK_Anpassen;
    QGroupBox* VorschauGroup;
    TPanelPreview* VorschauPanel;
    QPushButton *OKBtn, *CancelBtn;
    QLabel *lb_Border, *lb_Outer, *lb_Inner, *lb_Bevel;

protected:
    bool event(QEvent* event) override;

private:
    void Translate();
    void Changed();  // preview and enabled states after every change
    void PickShapeColor(TColorShape* shape, QRadioButton* individual);
    TColorValue CurrentPanelColor() const;

    QGroupBox *frameGroup_, *frameColorGroup_, *backgroundGroup_;
};

// The dialog's own caption in the program's language ("Rahmen & Hintergrund").
QString PanelDlgCaption();

// Shows a frame dialog titled with the caption and filled from the look; true on OK with the
// look read back. The front panel's colour comes from panelColor when given.
bool ExecutePanelDlg(const QString& caption, TPanelLook& look, std::function<TColorValue()> panelColor = {},
                     QWidget* parent = nullptr);

}  // namespace nemrix
