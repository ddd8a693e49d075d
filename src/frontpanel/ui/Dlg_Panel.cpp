/*
 * Edits the frame and background look of a panel, with a live preview. The controls themselves
 * hold the state: SetLook writes a look into them and Look reads one out. User changes lead to
 * Changed, which enables or disables the controls and hands the current look to the preview.
 * Setting a swatch's colour raises no signal, so code that does this must call Changed afterwards.
 * ExecutePanelDlg runs the whole cycle and gives the look back only on OK.
 */
#include "frontpanel/ui/Dlg_Panel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "uikit/ui/KitSpinEdit.h"
#include "core/text/Translator.h"
#include "core/text/formats.h"
#include "core/ui/DialogButtons.h"
#include "core/ui/DialogHelp.h"

namespace nemrix {

namespace {

// Used for "match with frontpanel" when the dialog was given no function that supplies the panel's
// colour.
constexpr TColorValue kDefaultPanelColor = 0xD8E9EC;

}  // namespace

TColorShape::TColorShape(QWidget* parent) : QFrame(parent) {
    setFixedSize(40, 20);
    setCursor(Qt::PointingHandCursor);
}

void TColorShape::SetBrush(TColorValue colour) {
    colour_ = colour;
    update();
}

void TColorShape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // A disabled swatch is painted like the window behind it, but colour_ is kept and shows again
    // once it is enabled.
    p.fillRect(rect(), isEnabled() ? ColorValueToQColor(colour_) : palette().color(QPalette::Window));
    p.setPen(Qt::black);
    // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so without
    // the reduction the right and bottom edges would be cut off.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TColorShape::mousePressEvent(QMouseEvent* event) {
    // The callback finishes before the base class sees the press.
    if (event->button() == Qt::LeftButton && isEnabled() && OnMouseDown) OnMouseDown();
    QFrame::mousePressEvent(event);
}

// Painted from the outside inwards, each layer over the one before: frame colour over the whole
// area, outer bevel, a step inwards by the border width, inner bevel, and the background in what
// is left.
void TPanelPreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QRect r = rect();
    p.fillRect(r, ColorValueToQColor(Look.FrameColor));
    DrawBevel(p, r, Look.Outer, Look.BevelWidth);
    r.adjust(Look.BorderWidth, Look.BorderWidth, -Look.BorderWidth, -Look.BorderWidth);
    DrawBevel(p, r, Look.Inner, Look.BevelWidth);
    // A wide border can use up the whole preview. At a height of 80, a border of 40 on both sides
    // leaves nothing, and larger ones make the size negative; the background is then left out.
    if (r.width() > 0 && r.height() > 0) p.fillRect(r, ColorValueToQColor(Look.BackgroundColor));
}

TPanelDlg::TPanelDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PanelDlg"));
    setProperty("HelpContext", kHelpContext);
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);

    cb_Transparent = new QCheckBox(this);

    frameGroup_ = new QGroupBox(this);
    lb_Border = new QLabel(frameGroup_);
    lb_Outer = new QLabel(frameGroup_);
    lb_Inner = new QLabel(frameGroup_);
    lb_Bevel = new QLabel(frameGroup_);
    se_Border = new TKitSpinEdit(frameGroup_);
    // The border may be 0, meaning no gap between the two bevels, while the bevel width below
    // starts at 1.
    se_Border->SetIntProp(TKitCustomSpinEdit::ipMinValue, 0);
    se_Border->SetIntProp(TKitCustomSpinEdit::ipMaxValue, 100);
    se_Bevel = new TKitSpinEdit(frameGroup_);
    se_Bevel->SetIntProp(TKitCustomSpinEdit::ipMinValue, 1);
    se_Bevel->SetIntProp(TKitCustomSpinEdit::ipMaxValue, 100);
    // Both lists stay empty until Translate fills them.
    cb_Outer = new QComboBox(frameGroup_);
    cb_Inner = new QComboBox(frameGroup_);
    lb_Outer->setBuddy(cb_Outer);
    lb_Inner->setBuddy(cb_Inner);
    auto* fl = new QGridLayout(frameGroup_);
    fl->addWidget(lb_Border, 0, 0);
    fl->addWidget(se_Border, 0, 1);
    fl->addWidget(lb_Outer, 1, 0);
    fl->addWidget(cb_Outer, 1, 1);
    fl->addWidget(lb_Inner, 2, 0);
    fl->addWidget(cb_Inner, 2, 1);
    fl->addWidget(lb_Bevel, 3, 0);
    fl->addWidget(se_Bevel, 3, 1);

    frameColorGroup_ = new QGroupBox(this);
    // Radio buttons with the same parent exclude each other, so the separate group boxes keep the
    // frame's choice independent of the background's.
    rb_Individuell = new QRadioButton(frameColorGroup_);
    rb_Anpassen = new QRadioButton(frameColorGroup_);
    ColorShape = new TColorShape(frameColorGroup_);
    auto* cl = new QGridLayout(frameColorGroup_);
    cl->addWidget(rb_Individuell, 0, 0);
    cl->addWidget(ColorShape, 0, 1);
    cl->addWidget(rb_Anpassen, 1, 0, 1, 2);

    backgroundGroup_ = new QGroupBox(this);
    rb_BK_Individuell = new QRadioButton(backgroundGroup_);
    rb_BK_Anpassen = new QRadioButton(backgroundGroup_);
    BK_Shape = new TColorShape(backgroundGroup_);
    auto* bl = new QGridLayout(backgroundGroup_);
    bl->addWidget(rb_BK_Individuell, 0, 0);
    bl->addWidget(BK_Shape, 0, 1);
    bl->addWidget(rb_BK_Anpassen, 1, 0, 1, 2);

    VorschauGroup = new QGroupBox(this);
    VorschauPanel = new TPanelPreview(VorschauGroup);
    VorschauPanel->setFixedSize(120, 80);
    auto* vl = new QVBoxLayout(VorschauGroup);
    vl->addWidget(VorschauPanel, 0, Qt::AlignCenter);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    CancelBtn = new QPushButton(this);

    auto* grid = new QGridLayout;
    grid->addWidget(frameGroup_, 0, 0);
    grid->addWidget(VorschauGroup, 0, 1);
    grid->addWidget(frameColorGroup_, 1, 0);
    grid->addWidget(backgroundGroup_, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* main = new QVBoxLayout(this);
    main->addWidget(cb_Transparent);
    main->addLayout(grid);
    main->addLayout(buttons);

    // Must come before the connections: filling the two lists moves their current index, which
    // would otherwise call Changed during construction.
    Translate();

    connect(cb_Transparent, &QCheckBox::toggled, this, [this] { Changed(); });
    se_Border->OnChange = [this](QObject*) { Changed(); };
    se_Bevel->OnChange = [this](QObject*) { Changed(); };
    connect(cb_Outer, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
    connect(cb_Inner, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
    // Within a pair, switching from one button to the other toggles both, so watching one of them
    // is enough.
    connect(rb_Individuell, &QRadioButton::toggled, this, [this] { Changed(); });
    connect(rb_BK_Individuell, &QRadioButton::toggled, this, [this] { Changed(); });
    // Clicked is raised by the user but not by setChecked. SetLook can therefore tick this button
    // without replacing the look's own frame colour by the panel's present one. A click on the
    // button when it is already ticked reads the panel colour afresh.
    connect(rb_Anpassen, &QRadioButton::clicked, this, [this] {
        ColorShape->SetBrush(CurrentPanelColor());
        Changed();
    });
    connect(rb_BK_Anpassen, &QRadioButton::clicked, this, [this] {
        BK_Shape->SetBrush(CurrentPanelColor());
        Changed();
    });
    // A press on a swatch also ticks the individual choice beside it.
    ColorShape->OnMouseDown = [this] { PickShapeColor(ColorShape, rb_Individuell); };
    BK_Shape->OnMouseDown = [this] { PickShapeColor(BK_Shape, rb_BK_Individuell); };
    // ExecutePanelDlg takes 1 as confirmed and every other result as cancelled.
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(1); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(2); });

    rb_Anpassen->setChecked(true);
    rb_BK_Anpassen->setChecked(true);
    // Needed although two buttons were just ticked: the individual buttons were unticked before
    // and still are, so they raise no signal and the preview has no look yet.
    Changed();
}

// The literals here are UTF-8, so they are converted with fromUtf8.
void TPanelDlg::Translate() {
    auto t = [](const char* german, const char* english, const char* french) {
        return QString::fromUtf8(ByLanguage(german, english, french));
    };
    setWindowTitle(PanelDlgCaption());
    frameGroup_->setTitle(t("Rand", "Frame", "Bordure"));
    frameColorGroup_->setTitle(t("Randfarbe", "Frame colour", "Couleur bordure"));
    VorschauGroup->setTitle(t("Vorschau", "Preview", "Prévision"));
    backgroundGroup_->setTitle(t("Hintergrundfarbe", "Background colour", "Couleur fond"));
    lb_Border->setText(t("Randbreite:", "Frame width:", "Largeur bordure:"));
    lb_Outer->setText(t("Äusserer Rand:", "Outer frame:", "Bordure externe:"));
    lb_Inner->setText(t("Innerer Rand:", "Inner frame:", "Bordure intérieur:"));
    lb_Bevel->setText(t("Höhe/Tiefe:", "Pen width:", "Pen width:"));
    cb_Transparent->setText(t("&transparent (Rahmen unsichtbar)", "transparent (invisible frame)", "&transparent"));
    rb_Individuell->setText(t("&individuelle Farbe:", "&individual colour:", "&couleur individuellement:"));
    rb_Anpassen->setText(t("an &Frontplatte anpassen", "&match with frontpanel", "a&dapter avant panneau de contrôle"));
    rb_BK_Individuell->setText(t("i&ndividuelle Farbe:", "&individual colour:", "c&ouleur individuellement:"));
    rb_BK_Anpassen->setText(
        t("an F&rontplatte anpassen", "&match with frontpanel", "ada&pter avant panneau de contrôle"));
    CancelBtn->setText(CancelCaption());
    // The position in the list is the value kept in Outer and Inner: 0 none, 1 lowered, 2 raised,
    // so the order must stay the same in all languages. Refilling puts both back to 0; a look set
    // earlier would have to be set again.
    for (QComboBox* c : {cb_Outer, cb_Inner}) {
        c->clear();
        c->addItems({t("Kein", "None", "Aucun"), t("Vertiefung", "Lowered", "Enfoncé"),
                     t("Erhöhung", "Raised", "Surélevé")});
        c->setCurrentIndex(0);
    }
}

// The function is asked on each call and nothing is cached, so a panel colour changed meanwhile is
// picked up.
TColorValue TPanelDlg::CurrentPanelColor() const { return PanelColor ? PanelColor() : kDefaultPanelColor; }

// The controls raise their signals one by one, so Changed may run on a mixture of old and new
// values in between. The call at the end brings the preview in line with the complete look, swatch
// colours included.
void TPanelDlg::SetLook(const TPanelLook& look) {
    cb_Transparent->setChecked(look.Transparent);
    // A value outside the list, for instance 3 or -1, is shown as "None" and comes back from Look
    // as 0.
    cb_Outer->setCurrentIndex(look.Outer >= 0 && look.Outer <= 2 ? look.Outer : 0);
    cb_Inner->setCurrentIndex(look.Inner >= 0 && look.Inner <= 2 ? look.Inner : 0);
    se_Border->SetValue(look.BorderWidth);
    se_Bevel->SetValue(look.BevelWidth);
    ColorShape->SetBrush(look.FrameColor);
    BK_Shape->SetBrush(look.BackgroundColor);
    (look.FrameFollowsPanel ? rb_Anpassen : rb_Individuell)->setChecked(true);
    (look.BackgroundFollowsPanel ? rb_BK_Anpassen : rb_BK_Individuell)->setChecked(true);
    Changed();
}

// Reads disabled controls as well: a transparent look keeps its widths, bevels and colours, which
// reappear when the tick is removed. The colours are also filled in when they follow the panel,
// with the flag beside them telling the two cases apart.
TPanelLook TPanelDlg::Look() const {
    TPanelLook look;
    look.Transparent = cb_Transparent->isChecked();
    look.Outer = cb_Outer->currentIndex();
    look.Inner = cb_Inner->currentIndex();
    look.BorderWidth = se_Border->Value();
    look.BevelWidth = se_Bevel->Value();
    look.FrameColor = ColorShape->Brush();
    look.FrameFollowsPanel = rb_Anpassen->isChecked();
    look.BackgroundColor = BK_Shape->Brush();
    look.BackgroundFollowsPanel = rb_BK_Anpassen->isChecked();
    return look;
}

void TPanelDlg::Changed() {
    // Transparent means there is no frame or background to set, so everything but the tick box and
    // the two buttons is switched off.
    const bool on = !cb_Transparent->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{frameGroup_, frameColorGroup_, VorschauGroup, backgroundGroup_,
                                                      se_Border, se_Bevel, cb_Outer, cb_Inner, rb_Individuell,
                                                      rb_Anpassen, rb_BK_Individuell, rb_BK_Anpassen, ColorShape,
                                                      BK_Shape})
        w->setEnabled(on);
    VorschauPanel->setVisible(on);
    // The look is passed on even while the preview is hidden, so it is up to date when it appears
    // again.
    VorschauPanel->Look = Look();
    VorschauPanel->update();
}

void TPanelDlg::PickShapeColor(TColorShape* shape, QRadioButton* individual) {
    individual->setFocus();
    // Ticked before the colour is picked, so the choice stays on individual whatever the picker
    // returns.
    individual->setChecked(true);
    shape->SetBrush(nemrix::PickColor(shape->Brush(), this));
    // If the individual button was already ticked, nothing has told the preview of the new colour
    // so far.
    Changed();
}

bool TPanelDlg::event(QEvent* event) {
    // Help events are tried first; one that is handled does not reach QDialog.
    if (HandleHelpEvent(event, kHelpContext)) return true;
    return QDialog::event(event);
}

QString PanelDlgCaption() {
    return QString::fromUtf8(ByLanguage("Rahmen & Hintergrund", "Frame & Background", "Cadre & Fond"));
}

bool ExecutePanelDlg(const QString& caption, TPanelLook& look, std::function<TColorValue()> panelColor,
                     QWidget* parent) {
    // Without a parent the dialog attaches to the active window, so it is modal to the window the
    // user is working in.
    TPanelDlg dlg(parent ? parent : QApplication::activeWindow());
    if (panelColor) dlg.PanelColor = std::move(panelColor);
    // Replaces the general caption that the constructor set through Translate.
    dlg.setWindowTitle(caption);
    dlg.SetLook(look);
    // On cancel the caller's look has not been touched, because the dialog works only on its own
    // controls.
    if (dlg.exec() != 1) return false;
    look = dlg.Look();
    return true;
}

}  // namespace nemrix
