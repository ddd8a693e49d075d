#pragma once
// The recorder chart's grid: grid lines, zero lines and note connectors, and the mouse surface of
// the chart (rubber-band zoom, read-out under the mouse, new notes by double-click). The notes
// (TKommentar) are labels on the plot panel that point at a data position.
#include <QLabel>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/text/formats.h"
#include "frontpanel/instruments/ChartMath.h"

class QImage;
class QPainter;

namespace nemrix {

class TSelector;
class TRaster;

// One comment note: a label whose top-left corner sits at (LabelX, LabelY) in data units, with a
// connector from the commented point (PointX, PointY) to its centre.
class TKommentar : public QLabel {
public:
    TKommentar(TRaster* grid, QWidget* parent);

    double LabelX = 0, LabelY = 0;
    double PointX = 0, PointY = 0;
    bool Deleted = false;
    std::function<void(TKommentar*)> OnPosChange;
    std::function<void(TKommentar*)> OnDelete;
    // Opens the note dialog; the grid installs it (tests replace it).
    std::function<void(TKommentar*)> OnEdit;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool dragging_ = false;
    bool doubleClicked_ = false;
    QPoint press_;
};

class TRaster : public QWidget {
public:
    explicit TRaster(QWidget* parent);
    ~TRaster() override;

    double XMin = -1.2, XMax = 11.2, YMin = -1.5, YMax = 11.2;
    double XStep = 2, YStep = 5;
    uint32_t GridColour = 0xC0C0C0;
    uint32_t ZeroColour = 0x000000;
    TTimeMode TimeMode = TTimeMode::tmZeit;
    TDateTime StartZeit = 0;
    bool Locked = false;
    bool NoZoom = false;
    std::vector<TKommentar*> Comments;  // children of the plot panel, owned by Qt
    std::string XText, YText;
    std::function<void()> OnChange;
    std::function<void()> OnReadout;

    // Orders each pair; ignores a span below 1e-15 or above 1e15; widens a tiny span by
    // |min / 10000|; recomputes the steps; moves the note labels.
    void SetRange(double xMin, double xMax, double yMin, double yMax);
    void ComputeSteps();
    void PlaceComments();
    int XToPix(double x) const;
    int YToPix(double y) const;
    double XValue(int px) const;
    double YValue(int py) const;
    // A note at the grid point (px, py), its label 10 pixels right and below.
    TKommentar* AddComment(int px, int py);
    // The read-out texts of a grid point; fires OnReadout.
    void Readout(QPoint p);

    // Screen painting: everything (a paint event clips it to its region).
    void PaintScreen(QPainter& painter) const;
    // The same pixels inside the part (without notes), the painter clipped to it.
    void PaintScreenPart(QPainter& painter, const QRect& part) const;
    void PaintToPage(QPainter& painter, int x, int y, bool blackWhite, bool background, double s) const;

    // The 50 ms timer that frees deleted notes (tests tick it by hand).
    bool DeleteTimerActive() const { return deleteTimer_.isActive(); }
    void DeleteTimerTick();
    // The region of the last paint event (for inspection).
    QRegion LastPaintRegion;
    // Paint events so far (a pending move of the chart sees whether pixels were painted since).
    long long PaintCount = 0;
    // The rubber band of a zoom drag, or nullptr.
    TSelector* Selector() const { return selector_.get(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void NotePositionChanged(TKommentar* note);
    void NoteDeleted(TKommentar* note);
    QColor ParentColour() const;

    QTimer deleteTimer_;
    std::unique_ptr<TSelector> selector_;
    std::unique_ptr<QImage> canvas_;  // what the grid showed when the rubber band started
};

}  // namespace nemrix
