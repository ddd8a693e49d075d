#pragma once
// The editor column of the shared property dialog, one view class per row kind. A view builds its
// kind's controls in a row widget, mirrors the row editor's state into them and hands what the
// user does back to the editor. Views are chosen in one place, by the class of the row's editor
// (the most recently registered view whose editor class the row's editor is or derives from), so
// a new kind of row is a new editor class and a new view registered for it; the dialog's files
// stay as they are.
#include <QColor>
#include <functional>
#include <memory>

class QWidget;

namespace nemrix {

class TProp;
class TPropEditor;
class TPropRowWidget;

class TPropRowView {
public:
    virtual ~TPropRowView() = default;
    // Creates the kind's controls in the row's editor column (TPropRowWidget::Add).
    virtual void Build(TPropRowWidget& row) = 0;
    // Shows the state of the row's editor in the controls (the row widget has already placed the
    // row and its caption column).
    virtual void Refresh(TPropRowWidget& row) = 0;
    // A heading: no caption column, and a click on its bar folds or unfolds its section.
    virtual bool Heading() const { return false; }
    // Whether a click on this control (the last one of the row) runs the row's Edit, as a click
    // on the caption does.
    virtual bool EditsOnClick(const QWidget* /*control*/) const { return false; }
    // The row's button ("...") was clicked.
    virtual void ChangeClicked(TProp& row);
    // Places the row's button: by default at the right edge of the editor column.
    virtual void PlaceChangeBtn(TPropRowWidget& row);
};

using TPropRowViewFactory = std::function<std::unique_ptr<TPropRowView>()>;

// Registers the view of the rows whose editor is a TEditor (or derives from it).
void RegisterPropRowView(std::function<bool(const TPropEditor& editor)> matches, TPropRowViewFactory factory);
template <class TEditor, class TView>
void RegisterPropRowView() {
    RegisterPropRowView([](const TPropEditor& e) { return dynamic_cast<const TEditor*>(&e) != nullptr; },
                        [] { return std::make_unique<TView>(); });
}

// A $00BBGGRR colour of a row as a Qt colour; a negative (system) colour is the button face.
QColor PropColor(int colour);

// A fresh view for the row's editor; nullptr when no view is registered for it.
std::unique_ptr<TPropRowView> CreatePropRowView(const TPropEditor& editor);

}  // namespace nemrix
