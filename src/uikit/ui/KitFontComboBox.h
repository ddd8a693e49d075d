#pragma once
// Font selectors: TKitFontComboBox lists the available font faces (sorted, with a TrueType or
// device symbol and, on request, each name in its own face; with ShowExample a sample text in the
// highlighted face appears beside the open list), TKitFontListBox does the same as a list box, and
// TKitFontSizeComboBox lists the sizes of the font chosen in a linked font combo or font list.
// The faces come from the kit's font source (uikit/KitFontSource.h).
#include <QImage>
#include <QPointer>
#include <functional>

#include "uikit/ui/KitComboBox.h"
#include "uikit/ui/KitImageListBox.h"

class QLabel;

namespace nemrix {

class TKitFontSizeComboBox;

enum TKitFontCBOption {
    foPrinterFonts = 1 << 0,
    foScreenFonts = 1 << 1,
    foTrueTypeOnly = 1 << 2,  // scalable outline fonts only
    foDisplayFont = 1 << 3,   // each name drawn in its own face
    foDisplaySymbol = 1 << 4,
    foDisplaySelectedFont = 1 << 5,
};
using TKitFontCBOptions = int;

enum class TKitFontComboExampleAlign { eaComboBox, eaDropDownList };
enum class TKitFontListExampleAlign { eaListRightTop, eaMousePos, eaRow };

// What the combo and the list box share: the face list, the symbol strip and the example window.
class TKitFontSelector {
public:
    static constexpr int kExampleMaxWidth = 200;
    // The symbol strip "KitBMPFONT" (28 x 10: TrueType symbol left, device symbol right).
    static const QImage& SymbolStrip();
    // The sorted face names (with their type flags) for the options.
    static std::vector<std::pair<QString, int>> Enumerate(TKitFontCBOptions options);
    // Draws the type symbol for the flags in its box at the item's left; answers the text offset.
    static int DrawSymbol(QPainter& p, const QRect& item, int type, bool displaySymbol);
    // The item height for a font: the height of "Wq" plus 1 when above 9, else 10.
    static int ItemHeightFor(const QFont& font);

    TKitFontSelector() = default;
    ~TKitFontSelector();
    TKitFontSelector(const TKitFontSelector&) = delete;
    TKitFontSelector& operator=(const TKitFontSelector&) = delete;

    // Shows the example of a face at a screen point; hides it.
    void ShowExampleAt(const QString& family, const QString& text, int pointSize, QPoint global);
    void HideExample();
    QLabel* ExampleWindow() const { return example_; }

    // The size combo's link hook.
    QPointer<TKitFontSizeComboBox> sizeCombo_;

private:
    QLabel* example_ = nullptr;
};

class TKitFontComboBox : public TKitCustomComboBox, public TKitFontSelector {
    Q_OBJECT
public:
    // Aliases of the former nested names.
    static constexpr TKitFontCBOption foPrinterFonts = nemrix::foPrinterFonts;
    static constexpr TKitFontCBOption foScreenFonts = nemrix::foScreenFonts;
    static constexpr TKitFontCBOption foTrueTypeOnly = nemrix::foTrueTypeOnly;
    static constexpr TKitFontCBOption foDisplayFont = nemrix::foDisplayFont;
    static constexpr TKitFontCBOption foDisplaySymbol = nemrix::foDisplaySymbol;
    static constexpr TKitFontCBOption foDisplaySelectedFont = nemrix::foDisplaySelectedFont;

    explicit TKitFontComboBox(QWidget* owner = nullptr);
    ~TKitFontComboBox() override;

    // Re-enumerates the faces, recomputes the item height and selects the shown name again.
    void RefreshFonts();
    // Stores the options and, when they changed, refills the list (FastMode: repaints only).
    void SetOptions(TKitFontCBOptions options);
    TKitFontCBOptions Options() const { return options_; }
    bool FastMode() const { return fastMode_; }
    void SetFastMode(bool value);

    // Selects the item equal to the name ignoring case; for a name no listed face has (a Windows
    // font a file names, "MS Sans Serif") the listed face the program draws it with, standing for
    // the name; else no item. Then the change event. Nothing when the name is already shown.
    void SetFontName(const QString& name);
    // The selected font name (empty when none is selected): the name a face stands for while that
    // face is selected.
    QString GetFontName() const;
    // The type flags of an item (TrueType 4, device 2, raster 1).
    int ItemType(int index) const;

    bool ShowExample = false;
    int ExampleFontSize = 12;  // points
    QString ExampleText = QStringLiteral("Abc");
    TKitFontComboExampleAlign ExampleAlign = TKitFontComboExampleAlign::eaComboBox;

    std::function<void(TKitFontComboBox* sender)> OnChange;

    void showPopup() override;
    void hidePopup() override;
    void PaintListItem(QPainter& p, const QStyleOptionViewItem& option, int index) override;
    int MeasureListItem(int index) const override;

    // Where the example window goes (global coordinates).
    QPoint ExamplePoint() const;

protected:
    void Change() override;
    void changeEvent(QEvent* event) override;
    // The closed list shows the selected item as the dropped list draws it: symbol, colours and,
    // with foDisplayFont and foDisplaySelectedFont, the name in its own face.
    void paintEvent(QPaintEvent* event) override;

private:
    // Draws item index into r; inField: in the closed combo's field.
    void PaintFontItem(QPainter& p, const QRect& r, int index, bool selected, bool focused, bool enabled,
                       bool inField);
    void ShowExampleFor(int index);
    // The item for a name (or the face standing for it, remembered); -1 for none.
    int IndexFor(const QString& name);
    void UpdateItemHeight();

    TKitFontCBOptions options_ = foScreenFonts | foDisplaySymbol | foDisplaySelectedFont;
    bool fastMode_ = false;
    // The name the item at standInIndex_ stands for (-1: none).
    QString standInName_;
    int standInIndex_ = -1;
};

class TKitFontListBox : public TKitCustomDerivedImageListBox, public TKitFontSelector {
    Q_OBJECT
public:
    explicit TKitFontListBox(QWidget* owner = nullptr);

    void RefreshFonts();
    void SetOptions(TKitFontCBOptions options);
    TKitFontCBOptions Options() const { return options_; }
    // Selects the item equal to the name ignoring case (else none), then tells the size combo.
    void SetFontName(const QString& name);
    // The selected item's text; empty when none is selected.
    QString GetFontName() const;
    int ItemType(int index) const;

    bool ShowExample = false;
    int ExampleFontSize = 12;
    QString ExampleText = QStringLiteral("Abc");
    TKitFontListExampleAlign ExampleAlign = TKitFontListExampleAlign::eaListRightTop;
    // The item whose example is shown (-1: none yet).
    int ExampleIndex() const { return exampleIndex_; }

protected:
    void DrawItem(QPainter& p, int index, const QRect& rect, TColor fontColor) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void NotifySizeCombo();

    TKitFontCBOptions options_ = foScreenFonts | foDisplaySymbol;
    std::vector<int> types_;
    int exampleIndex_ = -1;
};

class TKitFontSizeComboBox : public TKitCustomComboBox {
    Q_OBJECT
public:
    explicit TKitFontSizeComboBox(QWidget* owner = nullptr);

    // Size shown when the requested one is invalid.
    int DefaultSize = 10;
    // Snap a shown size to the nearest size the font offers.
    bool UseNearestSize = false;

    bool EditorEnabled() const { return editorEnabled_; }
    // Typing allowed (drop-down style); off: drop-down-list style.
    void SetEditorEnabled(bool value);

    // FontCombo and FontList share one link: setting one replaces the other (nullptr unlinks);
    // each getter answers the linked control only when it is of its class.
    void SetFontCombo(TKitFontComboBox* combo);
    TKitFontComboBox* FontCombo() const;
    void SetFontList(TKitFontListBox* list);
    TKitFontListBox* FontList() const;

    QString FontName() const { return fontName_; }
    // A new name refills the size list and shows the previous size again (or DefaultSize; no
    // size without a name).
    void SetFontName(const QString& name);
    // Lists the sizes of FontName: the 16 standard sizes for a scalable font, else its own sizes.
    void RefreshSizes();

    // Without FontName the text becomes empty and nothing else happens. Otherwise a size outside
    // 1..999 becomes DefaultSize (with UseNearestSize, the nearest size the font offers); the
    // matching item or none is selected, the text shows the size and the change event fires.
    void SetFontSize(int size);
    // The shown size; -1 when the text is empty or not a number.
    int GetFontSize() const;

    // The link hook: takes the font name of the linked control.
    void LinkChanged();

    std::function<void(TKitFontSizeComboBox* sender)> OnChange;
    // A refused key (the platform's message beep in the program).
    std::function<void()> Beep;

protected:
    void Change() override;
    void ControlLeft() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Answers true when the key is used up (refused, or Enter handed to the dialog).
    bool FilterKey(QKeyEvent* event);
    void ApplyTyped();
    int NearestSize(int size) const;

    QPointer<QObject> link_;
    QString fontName_;
    bool editorEnabled_ = true;
};

}  // namespace nemrix
