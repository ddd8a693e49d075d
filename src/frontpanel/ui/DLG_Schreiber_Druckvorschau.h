#pragma once
// TPreviewDlg: the one print preview of the program. It shows a sheet of paper with the page's
// shape, a size bar, the printer set-up, the headline and comment dialog, and three check boxes;
// it draws nothing itself: its caller paints the page into the paint box through OnPaint, from
// the dialog's current settings. Results: 6 "Drucken", 1 "&OK", 2 cancel.
//
// RunPrintPreview is the caller protocol every user of the preview follows.
#include <QDialog>
#include <QPoint>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "core/ui/PrinterService.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QPainter;
class QPrinter;
class QPushButton;
class QScrollBar;

namespace nemrix {

class TprTextDlg;
class TPreviewDlg;

// The paint box on the paper: painting and the mouse go to the dialog.
class TPreviewPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TPreviewPaintBox(TPreviewDlg* dialog, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TPreviewDlg* dialog_;
};

class TPreviewDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPrint = 6, kOk = 1, kCancel = 2;

    // The printer is the caller's; the dialog's set-up works on it.
    TPreviewDlg(QWidget* owner, QPrinter& printer);
    ~TPreviewDlg() override;

    QFrame* pvPanel;
    QWidget* Paper;
    TPreviewPaintBox* pvPaintBox;
    QPushButton* BitBtn1;
    QGroupBox* GroupBox1;
    QScrollBar* ZoomScroller;
    QPushButton* TextBtn;
    QCheckBox* CB_SW;
    QCheckBox* CB_Mitte;
    QCheckBox* cb_Hintergrund;
    QPushButton* CancelBtn;
    QPushButton* BitBtn2;
    QPushButton* OK;
    TprTextDlg* TextDlg;

    QPoint Offset{0, 0};  // preview pixels: where the caller places the printout
    QString Subject;      // what is printed, named in the caption (empty: the preview's own caption)
    bool Dragging = false;
    QPoint LastPoint;

    // The caller paints the whole page into the paint box (painter and paint-box size).
    std::function<void(QPainter&, QSize)> OnPaint;
    std::function<void()> OnBeschriftungChange;
    std::function<void()> OnZoomChange;

    QPrinter& Printer() const { return printer_; }

    void ApplyLanguage();
    void FormShow();
    void FormResize();
    void BitBtn1Click();
    void TextBtnClick();
    // Paper rectangle in a panel of that size for a page of that size (5 pixels of margin).
    static QRect FitPaper(QSize page, QSize panel);
    // The page size the paper takes its shape from (printer pixels).
    QSize PageSize() const;
    // The paint box's contents as OnPaint draws them now.
    QImage RenderPaintBox();
    // Paints through OnPaint (the paint box's repaint).
    void FirePaint();

    void reject() override { done(kCancel); }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TPreviewPaintBox;
    void PaintBoxPress(QPoint at);
    void PaintBoxMove(QPoint at);

    QPrinter& printer_;
};

// What a caller keeps of the preview between calls.
struct TPreviewSettings {
    int PrinterIndex = -1;  // -1: the default printer
    int Orientation = 0;    // 0 portrait, 1 landscape
    bool Centred = true;
    bool BlackWhite = false;
    bool Background = false;
    int Zoom = 100;  // the size bar's position, 0 .. 200
    std::string Headline;
    std::vector<std::string> CommentLines;
    QPoint PreviewOffset{0, 0};
    // What the preview shows, for its caption (empty: the preview's own caption); a file's name
    // in it stays as the system has it.
    QString Subject;
    // Where the printout goes: the PDF file chosen before (the preview's page is that file's) and,
    // after the preview, the one the set-up chose (empty: a printer), with the page chosen.
    TPrintTarget Target;
};

// The preview's settings from a print record that names its fields as the preview does (the
// front panel's window block, an instrument's print fields).
template <class Fields>
TPreviewSettings PreviewSettingsFrom(const Fields& fields) {
    TPreviewSettings s;
    s.PrinterIndex = fields.PrinterIndex;
    s.Orientation = fields.Orientation;
    s.Centred = fields.Centred;
    s.BlackWhite = fields.BlackWhite;
    s.Background = fields.Background;
    s.Zoom = fields.Zoom;
    s.Headline = fields.Headline;
    s.CommentLines = fields.CommentLines;
    s.PreviewOffset = QPoint(fields.PreviewOffsetX, fields.PreviewOffsetY);
    return s;
}

// The print scale of a size-bar position: 10 ^ ((200 - position) / 100) / 10 (0 gives 10, 100
// gives 1, 200 gives 0.1).
double ZoomToScale(int position);

struct TPreviewHandlers {
    std::function<void(TPreviewDlg&, QPainter&, QSize)> Paint;
    std::function<void(TPreviewDlg&)> TextChanged;  // after the text dialog's headline and lines changed
    std::function<void(TPreviewDlg&)> ZoomChanged;  // the size bar moved
};

// Shows the dialog modally; tests replace it (the hook gets the dialog, returns its result).
std::function<int(TPreviewDlg&)>& PreviewExecHook();

// The caller protocol: the printer by the stored index (when below the number of printers, else
// the default printer) and orientation, the dialog filled from the settings (the black-and-white
// and background boxes hidden when asked), the zoom handler once, the dialog shown modally; on
// any result but 2 the settings are taken back. Returns the result (6 asks the caller to print).
int RunPrintPreview(QWidget* owner, TPreviewSettings& settings, bool hideColourBoxes, const TPreviewHandlers& handlers);

// Which of the dialog's optional controls a caller shows.
struct TPreviewControls {
    bool BlackWhite = true;  // "CB_SW"
    bool Background = true;  // "cb_Hintergrund"
    bool TextButton = true;  // "TextBtn"
    // The two boxes shown but not to be changed (their stored values stay).
    bool ColourBoxesEnabled = true;
};
// The same protocol with the caller's choice of controls (hideColourBoxes hides the two boxes).
int RunPrintPreview(QWidget* owner, TPreviewSettings& settings, const TPreviewControls& shown,
                    const TPreviewHandlers& handlers);

}  // namespace nemrix
