#pragma once
// TBTFront: the base of every circuit component that owns an operating or display element on a
// front panel. The companion table ties each such component class to the class of its element, its
// type tag (by language for a few classes) and its help context; a component takes its row when it
// is constructed. The element itself is made, read, written and deleted through the board's hooks
// (TPanelBoardHooks, core/BoardHooks.h).
#include <QPoint>
#include <string>
#include <vector>

#include "core/model/GrundBT.h"

namespace nemrix {

// One row of the companion table.
struct TCompanionRow {
    const char* Component;     // the component class (exact name)
    const char* ElementClass;  // the element class name the component stores (looked up without case)
    const char* Tag[3];        // type tag: German, English, French
    int HelpContext;
};

// Every component class that owns an element, in the order of the program's table. A component
// class of a new element adds its row here.
const std::vector<TCompanionRow>& CompanionTable();
// The row of a component class (exact name), or nullptr.
const TCompanionRow* FindCompanion(const std::string& componentClass);

// The instruments' symbols: a caption ("Y( t )", "X/Y") in grey, "Arial" bold italic of the given
// height (board units), its top left at (x, y), with a transparent background; and an arrow, the
// line from `tail` to `head` with head lines from `head` to `barb1` and `barb2`, in the pen set.
void DrawInstrumentCaption(QPainter* canvas, const char* text, int height, int x, int y);
void DrawArrow(QPainter* canvas, QPoint tail, QPoint head, QPoint barb1, QPoint barb2);

class TBTFront : public TGrundBT {
    NEMRIX_CLASS(TBTFront, TGrundBT)

public:
    static constexpr int kHelpContext = 17900;

    TBTFront();

    // Takes the class's companion row (element class, type tag in the program's language, help
    // context), then completes the construction.
    void AfterConstruction() override;
    // The component hint; when the element has a hint text, a carriage return and that text in
    // double quotes.
    std::string GetHintText() override;
    // The files beside the project that a packaged copy of it needs (media, pictures), each where
    // the run takes it (file names, the system's bytes). None by default.
    virtual std::vector<std::string> PackageFiles();
};

}  // namespace nemrix
