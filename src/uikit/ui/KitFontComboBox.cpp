#include "uikit/ui/KitFontComboBox.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <algorithm>

#include "platform/Fonts.h"

namespace nemrix {

// ---------------------------------------------------------------- TKitFontComboBox

TKitFontComboBox::TKitFontComboBox(QWidget* owner) : QComboBox(owner) {
    setEditable(false);
    setMaxVisibleItems(20);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!changing_) Change();
    });
    connect(this, &QComboBox::highlighted, this, [this](int index) { ShowExampleFor(index); });
    RefreshFonts();
}

TKitFontComboBox::~TKitFontComboBox() { delete example_; }

void TKitFontComboBox::RefreshFonts() {
    const QString shown = GetFontName();
    changing_ = true;
    clear();
    QStringList families;
    if (options_ & (foScreenFonts | foPrinterFonts)) {
        for (const QString& family : QFontDatabase::families()) {
            if (QFontDatabase::isPrivateFamily(family)) continue;
            if ((options_ & foTrueTypeOnly) && !QFontDatabase::isSmoothlyScalable(family)) continue;
            if (!families.contains(family)) families.append(family);
        }
    }
    families.sort(Qt::CaseInsensitive);
    for (const QString& family : families) {
        addItem(family);
        if (options_ & foDisplayFont) {
            QFont face(family);
            face.setPointSizeF(font().pointSizeF() > 0 ? font().pointSizeF() : 9.0);
            setItemData(count() - 1, face, Qt::FontRole);
        }
    }
    setCurrentIndex(IndexFor(shown));
    changing_ = false;
}

void TKitFontComboBox::SetOptions(TKitFontCBOptions options) {
    if (options == options_) return;
    options_ = options;
    RefreshFonts();
}

void TKitFontComboBox::SetFontName(const QString& name) {
    if (currentIndex() >= 0 && GetFontName() == name) return;
    if (currentIndex() < 0 && name.isEmpty()) return;
    const int index = IndexFor(name);
    changing_ = true;
    setCurrentIndex(index);
    changing_ = false;
    Change();
}

int TKitFontComboBox::IndexFor(const QString& name) {
    standInName_.clear();
    standInIndex_ = -1;
    if (name.isEmpty()) return -1;
    int index = findText(name, Qt::MatchFixedString);  // case-insensitive
    if (index < 0) {
        index = findText(platform::FontFamily(name), Qt::MatchFixedString);
        if (index >= 0) {
            standInName_ = name;
            standInIndex_ = index;
        }
    }
    return index;
}

QString TKitFontComboBox::GetFontName() const {
    if (currentIndex() < 0) return QString();
    return currentIndex() == standInIndex_ ? standInName_ : currentText();
}

void TKitFontComboBox::Change() {
    if (sizeCombo_) sizeCombo_->SetFontName(GetFontName());
    if (OnChange) OnChange(this);
}

void TKitFontComboBox::showPopup() {
    QComboBox::showPopup();
    ShowExampleFor(currentIndex());
}

void TKitFontComboBox::hidePopup() {
    if (example_) example_->hide();
    QComboBox::hidePopup();
}

void TKitFontComboBox::ShowExampleFor(int index) {
    if (!ShowExample || index < 0 || !view() || !view()->isVisible()) {
        if (example_) example_->hide();
        return;
    }
    if (!example_) {
        example_ = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        example_->setAutoFillBackground(true);
        QPalette pal = example_->palette();
        pal.setColor(QPalette::Window, Qt::white);
        pal.setColor(QPalette::WindowText, Qt::black);
        example_->setPalette(pal);
        example_->setMargin(2);
    }
    QFont face(itemText(index));
    face.setPointSize(ExampleFontSize > 0 ? ExampleFontSize : 12);
    example_->setFont(face);
    example_->setText(ExampleText);
    example_->adjustSize();
    if (example_->width() > 200) example_->resize(200, example_->height());
    // At the combo's top-right corner.
    example_->move(mapToGlobal(QPoint(width(), 0)));
    example_->show();
    example_->raise();
}

// ---------------------------------------------------------------- TKitFontSizeComboBox

namespace {
const int kStandardSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
}

TKitFontSizeComboBox::TKitFontSizeComboBox(QWidget* owner) : QComboBox(owner) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[+-]?[0-9]{0,4}")), this));
    connect(this, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!changing_) Change();
    });
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString&) {
        if (!changing_) Change();
    });
}

void TKitFontSizeComboBox::SetFontCombo(TKitFontComboBox* combo) {
    if (fontCombo_) fontCombo_->sizeCombo_ = nullptr;
    fontCombo_ = combo;
    if (combo) {
        combo->sizeCombo_ = this;
        SetFontName(combo->GetFontName());
    }
}

void TKitFontSizeComboBox::SetFontName(const QString& name) {
    if (name == fontName_) return;
    const int size = GetFontSize();
    fontName_ = name;
    RefreshSizes();
    SetFontSize(size);
}

void TKitFontSizeComboBox::RefreshSizes() {
    const QString text = currentText();
    changing_ = true;
    clear();
    if (!fontName_.isEmpty()) {
        QList<int> sizes;
        if (QFontDatabase::isSmoothlyScalable(fontName_) || QFontDatabase::isScalable(fontName_) ||
            QFontDatabase::pointSizes(fontName_).isEmpty()) {
            for (int s : kStandardSizes) sizes.append(s);
        } else {
            sizes = QFontDatabase::pointSizes(fontName_);
            std::sort(sizes.begin(), sizes.end());
            sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
        }
        for (int s : sizes) addItem(QString::number(s));
    }
    setCurrentIndex(-1);
    setEditText(text);
    changing_ = false;
}

void TKitFontSizeComboBox::SetFontSize(int size) {
    if (size < 1 || size > 999 || fontName_.isEmpty()) size = DefaultSize;
    const QString text = QString::number(size);
    changing_ = true;
    setCurrentIndex(findText(text, Qt::MatchFixedString));
    setEditText(text);
    changing_ = false;
    Change();
}

int TKitFontSizeComboBox::GetFontSize() const {
    bool ok = false;
    const int size = currentText().trimmed().toInt(&ok);
    return ok ? size : -1;
}

void TKitFontSizeComboBox::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    // Leaving the field applies a typed size; an empty or unreadable text shows the default.
    int size = GetFontSize();
    if (size < 1 || size > 999 || fontName_.isEmpty()) size = DefaultSize;
    if (currentText() != QString::number(size)) SetFontSize(size);
}

void TKitFontSizeComboBox::Change() {
    if (OnChange) OnChange(this);
}

}  // namespace nemrix
