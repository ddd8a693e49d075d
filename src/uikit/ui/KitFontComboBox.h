#pragma once
// Font selectors: TKitFontComboBox lists the installed screen fonts (each name drawn in its own
// face; with ShowExample a sample text in the highlighted face appears beside the open list), and
// TKitFontSizeComboBox lists the sizes of the font chosen in a linked font combo.
#include <QComboBox>
#include <QPointer>
#include <functional>

class QLabel;

namespace nemrix {

class TKitFontSizeComboBox;

class TKitFontComboBox : public QComboBox {
    Q_OBJECT
public:
    enum TKitFontCBOption {
        foPrinterFonts = 1 << 0,
        foScreenFonts = 1 << 1,
        foTrueTypeOnly = 1 << 2,   // scalable outline fonts only
        foDisplayFont = 1 << 3,    // each name drawn in its own face
        foDisplaySymbol = 1 << 4,
        foDisplaySelectedFont = 1 << 5,
    };
    using TKitFontCBOptions = int;

    explicit TKitFontComboBox(QWidget* owner = nullptr);
    ~TKitFontComboBox() override;

    // Fills the list with the installed fonts (sorted) and selects the shown name again.
    void RefreshFonts();
    // Stores the options and, when they changed, refills the list.
    void SetOptions(TKitFontCBOptions options);
    TKitFontCBOptions Options() const { return options_; }

    // Selects the item equal to the name ignoring case; for a name no installed face has (a
    // Windows font a file names, "MS Sans Serif") the face the program draws it with, standing for
    // the name; else no item. Then the change event. Nothing when the name is already shown.
    void SetFontName(const QString& name);
    // The selected font name (empty when none is selected): the name a face stands for while that
    // face is selected.
    QString GetFontName() const;

    bool ShowExample = false;
    int ExampleFontSize = 12;  // points
    QString ExampleText = QStringLiteral("Abc");

    std::function<void(TKitFontComboBox* sender)> OnChange;

    void showPopup() override;
    void hidePopup() override;

private:
    friend class TKitFontSizeComboBox;
    void Change();
    void ShowExampleFor(int index);
    // The item for a name (or the face standing for it, remembered); -1 for none.
    int IndexFor(const QString& name);

    TKitFontCBOptions options_ = foScreenFonts | foDisplayFont | foDisplaySymbol | foDisplaySelectedFont;
    QPointer<TKitFontSizeComboBox> sizeCombo_;
    QLabel* example_ = nullptr;
    bool changing_ = false;
    // The name the item at standInIndex_ stands for (-1: none).
    QString standInName_;
    int standInIndex_ = -1;
};

class TKitFontSizeComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TKitFontSizeComboBox(QWidget* owner = nullptr);

    static constexpr int DefaultSize = 10;

    // Links the font combo whose font's sizes are listed (nullptr unlinks) and takes its name.
    void SetFontCombo(TKitFontComboBox* combo);
    TKitFontComboBox* FontCombo() const { return fontCombo_; }

    QString FontName() const { return fontName_; }
    // A new name refills the size list and shows the previous size again (or the default size).
    void SetFontName(const QString& name);
    // Lists the sizes of FontName: the standard sizes for a scalable font, else its own sizes.
    void RefreshSizes();

    // Shows the size (outside 1..999, or without a font name, the default size 10), selects the
    // matching item or none, and fires the change event.
    void SetFontSize(int size);
    // The shown size; -1 when the text is empty or not a number.
    int GetFontSize() const;

    std::function<void(TKitFontSizeComboBox* sender)> OnChange;

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void Change();

    QPointer<TKitFontComboBox> fontCombo_;
    QString fontName_;
    bool changing_ = false;
};

}  // namespace nemrix
