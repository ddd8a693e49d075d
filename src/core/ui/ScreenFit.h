#pragma once
#include <optional>
// Keeping windows where the user can reach them: stored bounds from another resolution, another
// scale factor or a monitor that is gone are moved onto the screen that holds most of them and
// shrunk to its available area.
#include <QMargins>
#include <QRect>
#include <vector>

class QWidget;

namespace nemrix {

// A window rectangle fitted into the screens' available areas: on the screen it overlaps most
// (the first one when it is off every screen), no larger than that area, and moved inside it.
QRect FitIntoScreens(const QRect& wanted, const std::vector<QRect>& available);

// The available areas of the screens the program sees now.
std::vector<QRect> AvailableScreenAreas();

// Moves a top-level window fully onto the screen that holds most of it, its frame included (a
// window not framed yet counts with its owner's frame); a maximised window stays maximised there.
// True when the window was moved.
bool KeepWindowOnScreen(QWidget& window);

// A window's client rectangle placed so that the window with its frame (margins around the
// client) lies inside the screens' available areas, as FitIntoScreens fits a rectangle.
QRect FitFramedIntoScreens(const QRect& client, const QMargins& frame, const std::vector<QRect>& available);

// The room a top-level window's frame takes at each side: the style's title bar and frame, or
// the window manager's frame where it is larger (none for a frameless window). The window
// manager's frame alone will not do: it is not known before the window has been shown, and at a
// scale factor it comes in whole scaled pixels that can leave a border out.
QMargins FrameRoom(const QWidget& window);

// A dialog's client rectangle placed over its owner: the dialog with its frame centred over the
// owner's outer rectangle, then fitted into the available area of the screen that holds most of
// the owner (no larger than that area, moved inside it).
QRect PlaceFramedOver(QSize client, const QMargins& frame, const QRect& owner, const std::vector<QRect>& available);

// The window a dialog belongs to: its parent's window, else the active window (none when neither
// is shown).
QWidget* DialogOwner(const QWidget& dialog);

// A dialog put over the window it belongs to (over the screen it is on when it belongs to none),
// its frame inside that screen's available area; a maximised dialog stays as it is. A dialog
// whose layout asks for more than that area gets smaller: its lists and text boxes give way first
// (they scroll), then the layout squeezes its parts.
void PlaceDialogOverOwner(QWidget& dialog);

// Where a window comes up each time it is shown: a dialog over the window it belongs to (unless
// marked otherwise), a window marked for the screen's middle in the middle of the available area
// of the screen that holds most of the window it belongs to (the active window, else the screen
// it is on). A maximised window stays as it is.
enum class TWindowPlace { OverOwner, ScreenCentre };
void SetWindowPlace(QWidget& window, TWindowPlace place);
// The mark a window was given; none for a window left unmarked.
std::optional<TWindowPlace> WindowPlaceOf(const QWidget& window);

// A window put in the middle of its owner's screen (as the screen is found for a dialog placed
// over its owner), its frame inside that screen's available area; a maximised window stays as
// it is. A window larger than that area gets smaller as a dialog placed over its owner does.
void PlaceOnOwnersScreen(QWidget& window);

// A window placed as it is marked: in the middle of its owner's screen or over its owner.
void PlaceShownWindow(QWidget& window);

// Moves (and if need be shrinks) a window not maximised so that its frame, counted as FrameRoom
// counts it, lies inside the screens' available areas (a layout's least size giving way as for a
// dialog placed over its owner); a window that fits stays where it is.
// True when the window was moved.
bool KeepFramedOnScreen(QWidget& window);

// A top-level window's rectangle with its frame (counted as KeepWindowOnScreen counts it).
QRect OuterGeometry(const QWidget& window);

// Where a window of the given outer size goes so that it stays out of another window's way:
// beside that window (right, left, below, above) where the area has room for it whole;
// otherwise inside the area, as far to the lower right as it can lie without meeting any of the
// rectangles to keep clear, made smaller step by step (not below `smallest`) until it fits
// beside them. When nothing fits: without `neverCover`, at the area's lower right, whole; with
// it, smaller still (down to `least`, in width or height alone where that is enough: the largest
// such place, grown to its room) clear of every rectangle to keep clear, else over the others
// but clear of `neverCover` (a main window's menu, tool bar, run buttons and palette): the
// largest part of the area they leave free, filled from its lower right as far as the window
// goes (no smaller than `least`). Outer rectangles throughout.
QRect PlaceClearOf(QSize size, const QRect& other, const QRect& area, const std::vector<QRect>& keepClear,
                   QSize smallest, const std::vector<QRect>& neverCover = {}, QSize least = {});

// Where a window of its least outer size goes when the screen has no room for it beside the
// other windows: inside the area, clear of `neverCover`, at the lowest, rightmost place that
// leaves free as many of `preferClear` as it can, in their order (the first ones matter most):
// the longest run of them from the first that leaves a place. When even `neverCover` leaves no
// place, the area's lower right.
QRect PlaceLeastClearOf(QSize least, const QRect& area, const std::vector<QRect>& preferClear,
                        const std::vector<QRect>& neverCover);

// A top-level window placed by PlaceClearOf beside `other` (a top-level window too) on the
// screen that holds most of `other`, its frame counted; keepClear and neverCover in global
// coordinates. The window goes no smaller than its layout allows.
// With `leastPreferClear`, a window that finds no room of a useful size, or that at such a size
// would cover most of `board` (the other window's working area, global coordinates: the screen
// is too small for both), takes its least size (its layout's least size, its rows wrapped) where
// PlaceLeastClearOf puts it.
void PlaceWindowClearOf(QWidget& window, const QWidget& other, const std::vector<QRect>& keepClear,
                        const std::vector<QRect>& neverCover = {},
                        const std::optional<std::vector<QRect>>& leastPreferClear = std::nullopt,
                        const QRect& board = QRect());

}  // namespace nemrix
