#pragma once
// Layouts that let the main window become as small as a small screen at a large scale factor
// leaves it (1366 x 768 at scale 2: 683 x 384) while every control stays whole and reachable.
#include <QLayout>
#include <QList>
#include <QScrollArea>

namespace nemrix {

// A row of controls at their preferred sizes, in order, which goes on in further rows when the
// width does not hold them all. The controls after the stretch (AddStretch) stand at the right end
// of the last row, or of a row of their own when they do not fit beside the others. Hidden
// controls take no room. The height follows the width (heightForWidth).
class TWrapRowLayout : public QLayout {
public:
    explicit TWrapRowLayout(QWidget* parent);
    ~TWrapRowLayout() override;

    // index -1 appends (after the stretch when there is one); an index up to the stretch's place
    // inserts before the stretch.
    void InsertWidget(int index, QWidget* widget);
    void InsertSpacing(int index, int width);
    // Every item added from now on goes to the right end.
    void AddStretch();

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    void Insert(int index, QLayoutItem* item);
    int Gap() const;
    // Places the items in rect (when apply) and answers the height they take.
    int Arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> items_;
    int rightFrom_ = -1;  // the first item at the right end, -1 for none
};

// A column of controls that keeps its width and, when the window is lower than the column, shows
// a scroll bar beside it (widening by the bar) to reach the rest.
class TColumnScrollArea : public QScrollArea {
public:
    TColumnScrollArea(QWidget* column, QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The width the column needs, with the bar when the height is too small for it.
    int WidthFor(int height) const;
};

}  // namespace nemrix
