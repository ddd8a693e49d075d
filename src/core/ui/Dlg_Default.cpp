#include "core/ui/Dlg_Default.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWhatsThis>

#include "core/Codepage.h"
#include "core/Props.h"
#include "core/Translator.h"
#include "core/ui/Dlg_Frame.h"
#include "core/ui/Dlg_PinPort.h"
#include "core/ui/Dlg_Sync.h"
#include "uikit/KitBitmapList.h"
#include "uikit/ui/KitFileOpenEdit.h"
#include "uikit/ui/KitFileSaveEdit.h"
#include "uikit/ui/KitFontComboBox.h"
#include "uikit/ui/KitImageComboBox.h"
#include "uikit/ui/KitLengthValidator.h"
#include "uikit/ui/KitSpinEdit.h"
#include "platform/Fonts.h"

namespace nemrix {

namespace {

// $00BBGGRR as a Qt colour; a negative (system) colour shows as the button face.
QColor ToQColor(int colour) {
    if (colour < 0) return QApplication::palette().color(QPalette::Button);
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

QStringList ToQStrings(const std::vector<std::string>& items) {
    QStringList list;
    for (const std::string& s : items) list.append(FromCp1252(s));
    return list;
}

// Memo lines as the text of a multi-line edit, and back: a trailing line break adds no line.
QString JoinLines(const std::vector<std::string>& lines) {
    return ToQStrings(lines).join(QLatin1Char('\n'));
}
std::vector<std::string> SplitLines(const QString& text) {
    std::vector<std::string> lines;
    if (text.isEmpty()) return lines;
    QStringList parts = text.split(QLatin1Char('\n'));
    if (parts.size() > 1 && parts.last().isEmpty()) parts.removeLast();
    for (const QString& p : parts) lines.push_back(ToCp1252(p));
    return lines;
}

void SetComboItems(QComboBox* combo, const std::vector<std::string>& items) {
    const QStringList wanted = ToQStrings(items);
    QStringList shown;
    for (int i = 0; i < combo->count(); ++i) shown.append(combo->itemText(i));
    if (shown == wanted) return;
    const QString text = combo->currentText();
    combo->clear();
    combo->addItems(wanted);
    if (combo->isEditable()) combo->setEditText(text);
}

void SetComboIndex(QComboBox* combo, int index) {
    if (combo->currentIndex() != index) combo->setCurrentIndex(index < combo->count() ? index : -1);
}

void SetLineText(QLineEdit* edit, const QString& text) {
    if (edit->text() != text) {
        edit->setText(text);
        edit->setCursorPosition(0);
    }
}

// A swatch button face in the colour.
QIcon SwatchIcon(int colour) {
    QPixmap pixmap(10, 10);
    pixmap.fill(ToQColor(colour));
    QPainter p(&pixmap);
    p.setPen(QColor(128, 128, 128));
    p.drawRect(0, 0, 9, 9);
    return QIcon(pixmap);
}

QWidget* ActiveParent() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return QApplication::activeWindow();
}

}  // namespace

// ================================================================================ row widget

TPropRowWidget::TPropRowWidget(TProp& row, QWidget* parent) : QWidget(parent), row_(row) {
    NamePanel = new QWidget(this);
    NamePanel->setObjectName(QStringLiteral("NamePanel"));
    NamePanel->setAutoFillBackground(true);
    QPalette namePalette = NamePanel->palette();
    namePalette.setColor(QPalette::Window, namePalette.color(QPalette::ToolTipBase));
    NamePanel->setPalette(namePalette);
    NameLabel = new QLabel(NamePanel);
    NameLabel->setObjectName(QStringLiteral("NameLabel"));
    NameLabel->setFont(TPropScrollbox::CaptionFont());
    NameLabel->move(2, 4);
    PropPanel = new QWidget(this);
    PropPanel->setObjectName(QStringLiteral("PropPanel"));
    ChangeBtn = new QToolButton(PropPanel);
    ChangeBtn->setObjectName(QStringLiteral("ChangeBtn"));
    ChangeBtn->setText(QStringLiteral("..."));
    ChangeBtn->hide();
    NamePanel->installEventFilter(this);
    NameLabel->installEventFilter(this);
    PropPanel->installEventFilter(this);
    Build();
    row_.Editor().OnStateChanged = [this] { Refresh(); };
    Refresh();
}

TPropRowWidget::~TPropRowWidget() { row_.Editor().OnStateChanged = nullptr; }

template <class W>
W* TPropRowWidget::Add(W* control, int left, int top, int width, int height) {
    control->setParent(PropPanel);
    control->setGeometry(left, top, width, height);
    controls_.push_back(control);
    return control;
}

void TPropRowWidget::Build() {
    TProp& row = row_;
    const auto refreshing = [this] { return refreshing_; };
    switch (row.Kind()) {
        case TPropKind::Color: {
            auto* swatch = Add(new QToolButton, 4, 3, 16, 16);
            swatch->setObjectName(QStringLiteral("Swatch"));
            swatch->setFocusPolicy(Qt::StrongFocus);
            swatch->setIconSize(QSize(10, 10));
            connect(swatch, &QToolButton::clicked, this, [&row] { row.Edit(); });
            break;
        }
        case TPropKind::FontName: {
            auto& e = static_cast<TFontNamePropEditor&>(row.Editor());
            auto* fonts = Add(new TKitFontComboBox, 4, 1, TFontNamePropEditor::kFontComboWidth, 20);
            fonts->ShowExample = true;
            fonts->ExampleFontSize = 20;
            auto* sizes = Add(new TKitFontSizeComboBox, 4 + TFontNamePropEditor::kFontComboWidth + 5, 1,
                              TFontNamePropEditor::kSizeComboWidth, 20);
            sizes->SetFontCombo(fonts);
            fonts->OnChange = [&e, refreshing](TKitFontComboBox* c) {
                if (!refreshing()) e.SetFontName(c->GetFontName());
            };
            sizes->OnChange = [&e, refreshing](TKitFontSizeComboBox* c) {
                if (!refreshing()) e.SetFontSize(c->GetFontSize());
            };
            break;
        }
        case TPropKind::FontStyle: {
            auto& e = static_cast<TFontStylePropEditor&>(row.Editor());
            static const char* const kTexts[4] = {"BOLD", "ITALIC", "STRIKE", "UNDER"};
            for (int i = 0; i < 4; ++i) {
                auto* b = Add(new QToolButton, 4 + i * (TFontStylePropEditor::kButtonWidth + 1), 2,
                              TFontStylePropEditor::kButtonWidth, 20);
                b->setText(QString::fromLatin1(kTexts[i]));
                b->setCheckable(true);
                b->setAutoRaise(true);
                connect(b, &QToolButton::toggled, this, [&e, i, refreshing](bool on) {
                    if (!refreshing()) e.SetDown(i, on);
                });
            }
            break;
        }
        case TPropKind::Hotkey: {
            auto& e = static_cast<THotkeyPropEditor&>(row.Editor());
            auto* keys = Add(new QComboBox, 4, 2, 60, 20);
            keys->setMaxVisibleItems(20);
            connect(keys, &QComboBox::currentIndexChanged, this, [&e, refreshing](int i) {
                if (!refreshing()) e.SetKeyIndex(i);
            });
            static const char* const kTexts[3] = {"Ctrl", "Alt", "Shift"};
            for (int i = 0; i < 3; ++i) {
                auto* b = Add(new QToolButton, 64 + 1 + i * 26, 2, 25, 20);
                b->setText(QString::fromLatin1(kTexts[i]));
                b->setCheckable(true);
                b->setAutoRaise(true);
                connect(b, &QToolButton::toggled, this, [&e, i, refreshing](bool on) {
                    if (refreshing()) return;
                    if (i == 0) e.SetCtrl(on);
                    if (i == 1) e.SetAlt(on);
                    if (i == 2) e.SetShift(on);
                });
            }
            auto* actions = Add(new QComboBox, 64 + 3 * 26 + 1, 2, 60, 20);
            actions->setMaxVisibleItems(20);
            connect(actions, &QComboBox::currentIndexChanged, this, [&e, refreshing](int i) {
                if (!refreshing()) e.SetActionIndex(i);
            });
            break;
        }
        case TPropKind::Combo: {
            auto& e = static_cast<TComboPropEditor&>(row.Editor());
            auto* combo = Add(new QComboBox, 4, 1, e.ComboWidth(), 20);
            combo->setMaxVisibleItems(20);
            connect(combo, &QComboBox::activated, this, [&e, refreshing](int i) {
                if (!refreshing()) e.UserSelect(i);
            });
            break;
        }
        case TPropKind::ImageCombo: {
            auto& e = static_cast<TImageComboPropEditor&>(row.Editor());
            auto* combo = Add(new TKitImageComboBox, 4, 1, e.ComboWidth(), 20);
            combo->SetDropDownCount(20);
            combo->OnChange = [&e, refreshing](TKitCustomImageComboBox* c) {
                if (!refreshing()) e.SetItemIndex(c->ItemIndex());
            };
            break;
        }
        case TPropKind::EditCombo: {
            auto& e = static_cast<TEditComboPropEditor&>(row.Editor());
            auto* combo = Add(new QComboBox, 4, 1, e.ComboWidth(), 20);
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->setMaxVisibleItems(20);
            connect(combo, &QComboBox::editTextChanged, this, [&e, refreshing](const QString& t) {
                if (!refreshing()) e.SetText(ToCp1252(t));
            });
            break;
        }
        case TPropKind::Caption: {
            NamePanel->hide();
            PropPanel->setAutoFillBackground(true);
            QPalette pal = PropPanel->palette();
            pal.setColor(QPalette::Window, pal.color(QPalette::Dark));
            PropPanel->setPalette(pal);
            auto* text = Add(new QLabel, 4, 1, 10, 14);
            text->setObjectName(QStringLiteral("HeadingLabel"));
            text->setFont(TPropScrollbox::HeadingFont());
            QPalette tp = text->palette();
            tp.setColor(QPalette::WindowText, Qt::white);
            text->setPalette(tp);
            text->installEventFilter(this);
            break;
        }
        case TPropKind::Edit: {
            auto& e = static_cast<TEditPropEditor&>(row.Editor());
            auto* edit = Add(new QLineEdit, 4, 1, e.EditWidth(), 20);
            QFont f = platform::MakeFont(QStringLiteral("Arial"));
            f.setPixelSize(12);
            edit->setFont(f);
            connect(edit, &QLineEdit::textChanged, this, [&e, refreshing](const QString& t) {
                if (!refreshing()) e.SetText(t);
            });
            // The link button sits at the right edge of the caption column.
            ChangeBtn->setParent(NamePanel);
            ChangeBtn->setText(QStringLiteral("@"));
            ChangeBtn->setToolTip(QStringLiteral("Link"));
            break;
        }
        case TPropKind::Memo: {
            auto& e = static_cast<TMemoPropEditor&>(row.Editor());
            auto* memo = Add(new QPlainTextEdit, 4, 1, e.MemoWidth(), e.MemoHeight());
            memo->setLineWrapMode(QPlainTextEdit::NoWrap);
            memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            memo->setTabChangesFocus(true);
            connect(memo, &QPlainTextEdit::textChanged, this, [&e, memo, refreshing] {
                if (!refreshing()) e.SetLines(SplitLines(memo->toPlainText()));
            });
            break;
        }
        case TPropKind::Check: {
            auto& e = static_cast<TCheckPropEditor&>(row.Editor());
            auto* check = Add(new QCheckBox(QStringLiteral(" ")), 4, 2, TCheckPropEditor::kCheckWidth, 17);
            connect(check, &QCheckBox::toggled, this, [&e, refreshing](bool on) {
                if (!refreshing()) e.SetChecked(on);
            });
            break;
        }
        case TPropKind::File:
        case TPropKind::SaveFile: {
            auto& e = static_cast<TFilePropEditor&>(row.Editor());
            TKitCustomFileEdit* edit = e.Save() ? static_cast<TKitCustomFileEdit*>(new TKitFileSaveEdit)
                                                : static_cast<TKitCustomFileEdit*>(new TKitFileOpenEdit);
            Add(edit, 4, 1, e.EditWidth(), 20);
            edit->SetCtlXP(false);
            edit->OnChange = [&e, refreshing](TKitCustomFileEdit* c) {
                if (!refreshing()) e.SetText(ToCp1252(c->GetText()));
            };
            break;
        }
        case TPropKind::Spin: {
            auto& e = static_cast<TSpinPropEditor&>(row.Editor());
            auto* spin = Add(new TKitSpinEdit, 4, 1, e.SpinWidth(), 20);
            spin->SetCtlXP(false);
            spin->OnChange = [&e, refreshing](TKitCustomSpinEdit* s) {
                if (!refreshing()) e.SetValue(s->Value());
            };
            break;
        }
        case TPropKind::Range: {
            auto& e = static_cast<TRangePropEditor&>(row.Editor());
            auto* low = Add(new QLineEdit, 4, 1, 64, 20);
            auto* high = Add(new QLineEdit, 80, 1, 64, 20);
            connect(low, &QLineEdit::textChanged, this, [&e, refreshing](const QString& t) {
                if (!refreshing()) e.SetLow(ToCp1252(t));
            });
            connect(high, &QLineEdit::textChanged, this, [&e, refreshing](const QString& t) {
                if (!refreshing()) e.SetHigh(ToCp1252(t));
            });
            break;
        }
        case TPropKind::DayTime: {
            auto& e = static_cast<TDayTimePropEditor&>(row.Editor());
            static const char* const kHints[3] = {"H", "M", "S"};
            const int maxima[3] = {23, 59, 59};
            for (int i = 0; i < 3; ++i) {
                auto* spin = Add(new TKitSpinEdit, 4 + i * 40, 1, 40, 20);
                spin->SetCtlXP(false);
                spin->SetIntProp(TKitCustomSpinEdit::ipMinValue, 0);
                spin->SetIntProp(TKitCustomSpinEdit::ipMaxValue, maxima[i]);
                spin->setToolTip(QString::fromLatin1(kHints[i]));
                spin->OnChange = [&e, i, refreshing](TKitCustomSpinEdit* s) {
                    if (refreshing()) return;
                    if (i == 0) e.SetHour(s->Value());
                    if (i == 1) e.SetMinute(s->Value());
                    if (i == 2) e.SetSecond(s->Value());
                };
            }
            break;
        }
        case TPropKind::Format:
        case TPropKind::Sync:
        case TPropKind::Frame:
        case TPropKind::Dialog: {
            auto* label = Add(new QLabel, 4, 4, 64, 20);
            label->setObjectName(QStringLiteral("ValueLabel"));
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            label->setFont(TPropScrollbox::CaptionFont());
            if (row.Kind() == TPropKind::Dialog) {
                QFont f = label->font();
                f.setUnderline(true);
                label->setFont(f);
                QPalette pal = label->palette();
                pal.setColor(QPalette::WindowText, QColor(0, 0, 255));
                label->setPalette(pal);
                label->setCursor(Qt::PointingHandCursor);
            }
            label->installEventFilter(this);
            break;
        }
    }
    connect(ChangeBtn, &QToolButton::clicked, this, [this] {
        if (row_.Kind() == TPropKind::Edit)
            static_cast<TEditPropEditor&>(row_.Editor()).LinkClick();
        else if (row_.HasEdit())
            row_.Edit();
    });
}

void TPropRowWidget::PlaceChangeBtn() {
    const int h = height();
    if (row_.Kind() == TPropKind::Edit)
        ChangeBtn->setGeometry(NamePanel->width() - TPropEditor::kChangeBtnWidth, 0, TPropEditor::kChangeBtnWidth, h);
    else
        ChangeBtn->setGeometry(PropPanel->width() - TPropEditor::kChangeBtnWidth, 0, TPropEditor::kChangeBtnWidth, h);
}

void TPropRowWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutPanels();
}

void TPropRowWidget::LayoutPanels() {
    const TPropEditor& e = row_.Editor();
    const bool heading = row_.Kind() == TPropKind::Caption;
    const int nameWidth = heading ? 0 : e.NameWidth();
    NamePanel->setGeometry(0, 0, nameWidth, height());
    PropPanel->setGeometry(nameWidth, 0, std::max(0, width() - nameWidth), height());
    PlaceChangeBtn();
}

void TPropRowWidget::Refresh() {
    if (refreshing_) return;
    refreshing_ = true;
    TPropEditor& e = row_.Editor();
    const QString caption = FromCp1252(row_.Caption());

    // Row geometry and caption column.
    setGeometry(0, e.Top(), e.Width(), e.Height());
    setVisible(e.Visible());
    PropPanel->setEnabled(e.Enabled());
    NameLabel->setText(caption);
    NameLabel->adjustSize();
    QPalette lp = NameLabel->palette();
    lp.setColor(QPalette::WindowText, e.CaptionColor() >= 0 ? ToQColor(e.CaptionColor())
                                                             : QApplication::palette().color(QPalette::WindowText));
    NameLabel->setPalette(lp);
    if (e.CaptionRightAligned())
        NameLabel->move(e.NameWidth() - NameLabel->width() - 5, 4);
    else
        NameLabel->move(2, 4);
    ChangeBtn->setVisible(e.ChangeBtnVisible());
    LayoutPanels();

    switch (row_.Kind()) {
        case TPropKind::Color:
            static_cast<QToolButton*>(controls_[0])->setIcon(SwatchIcon(static_cast<TColorPropEditor&>(e).Color()));
            break;
        case TPropKind::FontName: {
            auto& fe = static_cast<TFontNamePropEditor&>(e);
            auto* fonts = static_cast<TKitFontComboBox*>(controls_[0]);
            auto* sizes = static_cast<TKitFontSizeComboBox*>(controls_[1]);
            fonts->SetFontName(fe.FontName());
            if (fe.FontSize() != sizes->GetFontSize()) sizes->SetFontSize(fe.FontSize());
            break;
        }
        case TPropKind::FontStyle:
            for (int i = 0; i < 4; ++i)
                static_cast<QToolButton*>(controls_[static_cast<std::size_t>(i)])
                    ->setChecked(static_cast<TFontStylePropEditor&>(e).Down(i));
            break;
        case TPropKind::Hotkey: {
            auto& he = static_cast<THotkeyPropEditor&>(e);
            auto* keys = static_cast<QComboBox*>(controls_[0]);
            SetComboItems(keys, he.KeyNames());
            SetComboIndex(keys, he.KeyIndex());
            static_cast<QToolButton*>(controls_[1])->setChecked(he.Ctrl());
            static_cast<QToolButton*>(controls_[2])->setChecked(he.Alt());
            static_cast<QToolButton*>(controls_[3])->setChecked(he.Shift());
            auto* actions = static_cast<QComboBox*>(controls_[4]);
            actions->setVisible(he.ActionsVisible());
            SetComboItems(actions, he.Actions());
            SetComboIndex(actions, he.ActionIndex());
            break;
        }
        case TPropKind::Combo: {
            auto& ce = static_cast<TComboPropEditor&>(e);
            auto* combo = static_cast<QComboBox*>(controls_[0]);
            combo->resize(ce.ComboWidth(), combo->height());
            SetComboItems(combo, ce.Items());
            SetComboIndex(combo, ce.ItemIndex());
            break;
        }
        case TPropKind::ImageCombo: {
            auto& ie = static_cast<TImageComboPropEditor&>(e);
            auto* combo = static_cast<TKitImageComboBox*>(controls_[0]);
            combo->resize(ie.ComboWidth(), combo->height());
            if (combo->ItemHeight() != ie.ItemHeight()) combo->SetItemHeight(ie.ItemHeight());
            if (combo->ImageList() != ie.Images()) combo->SetImageList(ie.Images());
            QStringList shown;
            for (int i = 0; i < combo->count(); ++i) shown.append(combo->itemText(i));
            if (shown != ToQStrings(ie.Items())) combo->SetItems(ToQStrings(ie.Items()));
            if (combo->ItemIndex() != ie.ItemIndex()) combo->SetItemIndex(ie.ItemIndex());
            break;
        }
        case TPropKind::EditCombo: {
            auto& ee = static_cast<TEditComboPropEditor&>(e);
            auto* combo = static_cast<QComboBox*>(controls_[0]);
            combo->resize(ee.ComboWidth(), combo->height());
            SetComboItems(combo, ee.Items());
            if (combo->currentText() != FromCp1252(ee.Text())) combo->setEditText(FromCp1252(ee.Text()));
            break;
        }
        case TPropKind::Caption: {
            auto* text = static_cast<QLabel*>(controls_[0]);
            text->setText(caption);
            text->adjustSize();
            break;
        }
        case TPropKind::Edit: {
            auto& te = static_cast<TEditPropEditor&>(e);
            auto* edit = static_cast<QLineEdit*>(controls_[0]);
            edit->resize(te.EditWidth(), edit->height());
            TKitLengthValidator::Install(edit, te.MaxLength());
            SetLineText(edit, te.Text());
            break;
        }
        case TPropKind::Memo: {
            auto& me = static_cast<TMemoPropEditor&>(e);
            auto* memo = static_cast<QPlainTextEdit*>(controls_[0]);
            memo->resize(me.MemoWidth(), me.MemoHeight());
            if (SplitLines(memo->toPlainText()) != me.Lines()) memo->setPlainText(JoinLines(me.Lines()));
            break;
        }
        case TPropKind::Check:
            static_cast<QCheckBox*>(controls_[0])->setChecked(static_cast<TCheckPropEditor&>(e).Checked());
            break;
        case TPropKind::File:
        case TPropKind::SaveFile: {
            auto& fe = static_cast<TFilePropEditor&>(e);
            auto* edit = static_cast<TKitCustomFileEdit*>(controls_[0]);
            edit->resize(fe.EditWidth(), edit->height());
            edit->DefaultExt = FromCp1252(fe.DefaultExt());
            edit->Filter = FromCp1252(fe.Filter());
            if (edit->GetText() != FromCp1252(fe.Text())) edit->SetText(FromCp1252(fe.Text()));
            edit->SetIntProp(0, fe.MaxLength());
            break;
        }
        case TPropKind::Spin: {
            auto& se = static_cast<TSpinPropEditor&>(e);
            auto* spin = static_cast<TKitSpinEdit*>(controls_[0]);
            spin->resize(se.SpinWidth(), spin->height());
            spin->SetIntProp(TKitCustomSpinEdit::ipMinValue, se.MinValue());
            spin->SetIntProp(TKitCustomSpinEdit::ipMaxValue, se.MaxValue());
            spin->SetIntProp(TKitCustomSpinEdit::ipValue, se.Value());
            break;
        }
        case TPropKind::Range: {
            auto& re = static_cast<TRangePropEditor&>(e);
            SetLineText(static_cast<QLineEdit*>(controls_[0]), FromCp1252(re.Low()));
            SetLineText(static_cast<QLineEdit*>(controls_[1]), FromCp1252(re.High()));
            break;
        }
        case TPropKind::DayTime: {
            auto& de = static_cast<TDayTimePropEditor&>(e);
            static_cast<TKitSpinEdit*>(controls_[0])->SetIntProp(TKitCustomSpinEdit::ipValue, de.Hour());
            static_cast<TKitSpinEdit*>(controls_[1])->SetIntProp(TKitCustomSpinEdit::ipValue, de.Minute());
            static_cast<TKitSpinEdit*>(controls_[2])->SetIntProp(TKitCustomSpinEdit::ipValue, de.Second());
            break;
        }
        case TPropKind::Format:
        case TPropKind::Sync:
        case TPropKind::Frame:
        case TPropKind::Dialog:
        {
            auto& le = static_cast<TLabelPropEditor&>(e);
            auto* label = static_cast<QLabel*>(controls_[0]);
            label->setText(FromCp1252(le.LabelText()));
            label->resize(le.LabelWidth(), label->height());
            break;
        }
    }
    refreshing_ = false;
}

bool TPropRowWidget::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            if (row_.Kind() == TPropKind::Caption) {
                if (watched == PropPanel || (!controls_.empty() && watched == controls_[0])) {
                    // The heading's bar is the sender; the page may free nothing here.
                    TPropScrollbox& box = row_.Box();
                    QTimer::singleShot(0, this, [&box, editor = &row_.Editor()] { box.ToggleSection(editor); });
                    return true;
                }
            } else if (row_.HasEdit()) {
                const bool label = !controls_.empty() && watched == controls_.back() &&
                                   qobject_cast<QLabel*>(controls_.back()) != nullptr;
                if (watched == NamePanel || watched == NameLabel || label) {
                    QTimer::singleShot(0, this, [this] { row_.Edit(); });
                    return true;
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ================================================================================ the dialog

TDefault_Dlg::TDefault_Dlg(TPropDialog& model, QWidget* parent) : QDialog(parent), model_(model) {
    setObjectName(QStringLiteral("Default_Dlg"));
    Qt::WindowFlags flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
    // The help icon only outside runtime mode and with a help context.
    if (model.HelpIconShown()) flags |= Qt::WindowContextHelpButtonHint;
    setWindowFlags(flags);
    setMinimumWidth(TPropDialog::kMinWidth);
    QFont font = this->font();
    font.setPixelSize(11);
    setFont(font);
    setWindowTitle(model.Caption);

    page_ = new TScrollBoxEx(this);
    page_->setObjectName(QStringLiteral("Page"));
    page_->setFrameShape(QFrame::NoFrame);
    page_->setWidgetResizable(false);
    page_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    rowsHost_ = new QWidget;
    page_->setWidget(rowsHost_);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(TPropDialog::kPanelHeight);
    PinBtn = new QToolButton(Panel1);
    PinBtn->setObjectName(QStringLiteral("PinBtn"));
    PinBtn->setGeometry(5, 19, 24, 24);
    PinBtn->setText(QStringLiteral("\u2261"));
    PinBtn->setAutoRaise(true);
    PinBtn->setToolTip(FromCp1252("Anschl\xFCsse..."));
    PinBtn->setVisible(model.PinBtnVisible);
    PinBtn->setEnabled(model.PinBtnEnabled);
    OKBtn = new QPushButton(QStringLiteral("&OK"), Panel1);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    OKBtn->setAutoDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("&Abbrechen"), Panel1);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);
    // The buttons keep to the right edge of the panel (placed on every resize of the panel).
    Panel1->installEventFilter(this);
    page_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    Panel1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(page_, 1);
    layout->addWidget(Panel1);

    connect(OKBtn, &QPushButton::clicked, this, [this] {
        // Typed numbers not yet taken over by their spin edits count too.
        for (QAbstractSpinBox* spin : findChildren<QAbstractSpinBox*>()) spin->interpretText();
        done(1);
    });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(2); });
    connect(PinBtn, &QToolButton::clicked, this, [this] { model_.PinBtnClick(); });

    TPropScrollbox& box = model_.Page();
    for (TProp* row : box.Rows()) AddRowWidget(*row);
    box.OnRowAdded = [this](TProp& row) { AddRowWidget(row); };
    box.OnScrollToTop = [this] { page_->verticalScrollBar()->setValue(0); };
    Localize();
    FitToRows();
}

TDefault_Dlg::~TDefault_Dlg() {
    TPropScrollbox& box = model_.Page();
    box.OnRowAdded = nullptr;
    box.OnScrollToTop = nullptr;
    // The row widgets unhook themselves from their rows as they go.
    for (auto& entry : rows_) delete entry.second;
    rows_.clear();
}

void TDefault_Dlg::AddRowWidget(TProp& row) {
    auto* widget = new TPropRowWidget(row, rowsHost_);
    rows_[&row] = widget;
}

TPropRowWidget* TDefault_Dlg::RowWidget(const TProp& row) const {
    auto it = rows_.find(&row);
    return it == rows_.end() ? nullptr : it->second;
}

void TDefault_Dlg::Localize() {
    switch (LanguageIndex()) {
        case 1:
            CancelBtn->setText(QStringLiteral("&Cancel"));
            PinBtn->setToolTip(QStringLiteral("Pins connections..."));
            break;
        case 2:
            CancelBtn->setText(QStringLiteral("&Annuler"));
            PinBtn->setToolTip(QStringLiteral("Raccordements..."));
            break;
        default: break;
    }
}

void TDefault_Dlg::FitToRows() {
    TPropScrollbox& box = model_.Page();
    int hostWidth = 0;
    for (TProp* row : box.Rows()) {
        if (TPropRowWidget* w = RowWidget(*row)) w->Refresh();
        hostWidth = std::max(hostWidth, row->Editor().Width());
    }
    rowsHost_->resize(hostWidth, box.TotalHeight());
    PinBtn->setVisible(model_.PinBtnVisible);
    PinBtn->setEnabled(model_.PinBtnEnabled);

    int maxHeight = 0;
    if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        const int h = screen->size().height();
        maxHeight = h - h / 4;
    }
    int clientWidth = box.Rows().empty() ? width() : box.Rows().front()->Editor().Width();
    int clientHeight = box.TotalHeight() + TPropDialog::kPanelHeight;
    if (maxHeight > 0) clientHeight = std::min(clientHeight, maxHeight);
    // Rows cut off: room for the vertical scroll bar.
    if (box.TotalHeight() > clientHeight - TPropDialog::kPanelHeight) clientWidth += 18;
    clientWidth = std::max(clientWidth, TPropDialog::kMinWidth);
    if (maxHeight > 0) setMaximumHeight(maxHeight);
    resize(clientWidth, clientHeight);
}

void TDefault_Dlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    QTimer::singleShot(0, this, [this] { FocusFirstControl(); });
}

void TDefault_Dlg::FocusFirstControl() {
    for (TProp* row : model_.Page().Rows()) {
        TPropRowWidget* w = RowWidget(*row);
        if (!w || !w->isVisible()) continue;
        for (QWidget* control : w->Controls()) {
            if (control->isVisible() && control->isEnabled() && (control->focusPolicy() & Qt::TabFocus)) {
                control->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
    }
}

bool TDefault_Dlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Panel1 && event->type() == QEvent::Resize) {
        const int w = Panel1->width();
        CancelBtn->setGeometry(w - 8 - 75, 14, 75, 25);
        OKBtn->setGeometry(w - 8 - 75 - 6 - 75, 14, 75, 25);
    }
    return QDialog::eventFilter(watched, event);
}

bool TDefault_Dlg::event(QEvent* event) {
    // The title bar's "?" opens the help topic instead of the pointer help mode.
    if (event->type() == QEvent::EnterWhatsThisMode) {
        QWhatsThis::leaveWhatsThisMode();
        model_.ShowHelp();
        return true;
    }
    return QDialog::event(event);
}

void TDefault_Dlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1 && model_.HelpIconShown()) {
        model_.ShowHelp();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ================================================================================ presenter

class TDefaultDlgPresenter : public TPropDialogPresenter {
public:
    int Execute(TPropDialog& dialog) override {
        TDefault_Dlg form(dialog, ActiveParent());
        open_[&dialog] = &form;
        if (afterShow) {
            auto hook = afterShow;
            QTimer::singleShot(0, &form, [hook, &form] { hook(form); });
        }
        const int result = form.exec();
        open_.erase(&dialog);
        return result;
    }

    void FitToRows(TPropDialog& dialog) override {
        auto it = open_.find(&dialog);
        if (it != open_.end()) it->second->FitToRows();
    }

    std::function<void(TDefault_Dlg&)> afterShow;

private:
    std::map<TPropDialog*, TDefault_Dlg*> open_;
};

TDefaultDlgPresenter& DefaultDlgPresenter() {
    static TDefaultDlgPresenter presenter;
    return presenter;
}

void SetDefaultDlgAfterShow(std::function<void(TDefault_Dlg& dialog)> hook) {
    DefaultDlgPresenter().afterShow = std::move(hook);
}

void InstallPropertyDialogs() {
    SetPropDialogPresenter(&DefaultDlgPresenter());
    TPropServices& s = PropServices();
    s.EditSync = [](const QString& caption, std::string& text) {
        return TSync_Dlg::Execute(caption, text, ActiveParent());
    };
    s.EditFrame = [](const QString& caption, std::string& prefix, std::string& suffix) {
        return TFrame_Dlg::Execute(caption, prefix, suffix, ActiveParent());
    };
    s.ShowPinDialog = [](const QString& caption) {
        TPinPortDlg* dialog = PinPortDlg();
        dialog->setWindowTitle(caption);
        dialog->exec();
    };
    s.ReleasePinEditor = [] {
        if (PinPortDlgExists()) PinPortDlg()->ClearPinEditHandlers();
    };
}

}  // namespace nemrix
