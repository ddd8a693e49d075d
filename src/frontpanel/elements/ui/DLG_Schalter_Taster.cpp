/*
 * Builds and runs the property dialog of a switch element, with one page for each of four
 * representations: stock pictures, a gradient button, the user's own bitmaps and a plastic lamp.
 * The constructor builds the controls and then copies the element's values into them and into
 * preview objects; from there the handlers work on these previews, and a one-second timer
 * alternates them between on and off. The element takes over the settings in ApplyTo, which
 * EditProperties calls only for result 1. The hotkeys are the exception: their page is handed the
 * element's own objects. Combo indexes double as enum values, so the text lists and the enums must
 * keep the same order.
 */
#include "frontpanel/elements/ui/DLG_Schalter_Taster.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/stream/Codepage.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "core/text/formats.h"
#include "core/ui/DialogHelp.h"
#include "core/ui/ScreenFit.h"
#include "frontpanel/Bt_Front.h"
#include "frontpanel/elements/ui/FP_Schalter.h"
#include "frontpanel/elements/ui/SwitchPictures.h"
#include "frontpanel/ui/GradBtn.h"
#include "frontpanel/ui/IAgaloLED.h"
#include "frontpanel/ui/PickColor.h"
#include "platform/Fonts.h"
#include "uikit/ui/KitFontComboBox.h"
#include "uikit/ui/KitSpinEdit.h"
#include "uikit/ui/KitFileDialog.h"

namespace nemrix {

namespace {

// Text inside the program is held as Windows-1252 bytes, which is why the literals below spell
// umlauts and accents as \x escapes; both helpers convert to Unicode at the border to Qt.
QString Q(const std::string& cp1252) { return FromCp1252(cp1252); }
QString L(const char* g, const char* e, const char* f) { return FromCp1252(ByLanguage(g, e, f)); }

// Qt makes the first item added to an empty combo the current one, which emits
// currentIndexChanged. The combos are therefore filled before their handlers are connected, as the
// handlers use controls that may not exist yet.
void FillCombo(QComboBox* combo, const std::vector<std::string>& items) {
    combo->clear();
    for (const std::string& item : items) combo->addItem(Q(item));
}

// Character height in pixels (negative font height) and points at the screen's 96 pixels per inch.
int HeightToPoints(int height) {
    // Both signs are accepted, since only the size counts: -16 gives 16 * 72 / 96 = 12 points.
    const int pixels = height < 0 ? -height : height;
    return static_cast<int>(std::lround(pixels * 72.0 / 96.0));
}
// The inverse, with a negative result as in the element's font height: 12 points give -16, 10
// points give -13. A point size survives the way to pixels and back, as 13 pixels are 9.75 points,
// rounded to 10.
int PointsToHeight(int points) { return -static_cast<int>(std::lround(points * 96.0 / 72.0)); }

}  // namespace

// The position of a text is the numeric value of its TSchalterTyp: Fill and ApplyTo cast between
// the two, and ShowStockPreview computes the picture number from it. A new entry has to go to the
// same place in all three languages. A literal is split after a \x escape where the next letter is
// a hex digit, as in "\xE9" "clairage", because the escape would otherwise swallow the c.
std::vector<std::string> SchalterTypTexts() {
    return ByLanguage<std::vector<std::string>>(
        {"Kippschalter I", "Druckschalter", "Wippschalter", "Drehschalter I", "Kippschalter II",
         "Wippschalter ein/aus", "Wippschalter einfach", "Wippschalter mit Beleuchtung I",
         "Wippschalter mit Beleuchtung II", "Drehschalter II", "Drucktaster"},
        {"Flip switch I", "Button switch", "Bob switch", "Rotary switch I", "Flip switch II", "Bob switch on/off",
         "Bob switch simple", "Bob switch with illumination I", "Bob switch with illumination II",
         "Rotary switch II", "Push button"},
        {"Mod\xE8le \xE0 levier - 1", "Mod\xE8le \xE0 poussoir carr\xE9", "Mod\xE8le \xE0 bascule",
         "Mod\xE8le rotatif - 1", "Mod\xE8le \xE0 levier - 2", "Mod\xE8le \xE0 bascule on/off",
         "Mod\xE8le \xE0 bascule simple", "Mod\xE8le \xE0 bascule avec \xE9" "clairage - 1",
         "Mod\xE8le \xE0 bascule avec \xE9" "clairage - 2", "Mod\xE8le rotatif - 2",
         "Mod\xE8le \xE0 poussoir rond"});
}

// The position is the numeric value of TFarbe and also selects the block of 100 picture numbers in
// ShowStockPreview.
std::vector<std::string> FarbeTexts() {
    return ByLanguage<std::vector<std::string>>({"schwarz/wei\xDF", "gr\xFCn", "gelb", "rot", "blau"},
                                                {"Black / White", "Green", "Yellow", "Red", "Blue"},
                                                {"Noir / Blanc", "Vert", "Jaune", "Rouge", "Bleu"});
}

// The position is the representation number that ShowRepresentationPage, TimerTick and ApplyTo
// switch on, so the order here decides which page belongs to which entry.
std::vector<std::string> RepresentationTexts() {
    return ByLanguage<std::vector<std::string>>(
        {"Schalter / Taster", "Schaltfl\xE4" "che", "Benutzerdefinierte Bitmap", "Plastiklampenschalter"},
        {"Switch / Push button", "Active area", "User-defined bitmap", "Plastic lamp switch"},
        {"Interrupteur / Bouton-poussoir", "Zone active", "Avec image personnalis\xE9" "e",
         "Interrupteur avec lampe plastique"});
}

// The hook lives in a function-local static and is returned by reference, so a caller installs one
// by assigning to the result. While it is empty, Execute runs the real modal loop.
std::function<int(TSchalterDlg&)>& TSchalterDlg::ExecHook() {
    static std::function<int(TSchalterDlg&)> hook;
    return hook;
}

// The dialog keeps a reference to the element, which must outlive it. BuildControls has to run
// before Fill, because Fill writes to the controls and sets off their handlers.
TSchalterDlg::TSchalterDlg(TSchalter& element, QWidget* parent) : QDialog(parent), element_(element) {
    setObjectName(QStringLiteral("SchalterDlg"));
    SetWindowPlace(*this, TWindowPlace::ScreenCentre);
    BuildControls();
    Fill(element);
}

TSchalterDlg::~TSchalterDlg() = default;

// Creates the controls, connects them and leaves them at neutral values; the element's values come
// from Fill. All four pages are created at once and share one column, and ShowRepresentationPage
// later leaves just the chosen one visible.
void TSchalterDlg::BuildControls() {
    setWindowTitle(L("Schalter / Taster", "Switch / Push button", "Interrupteur / Bouton-poussoir"));
    // The title bar's help button is offered only outside run mode. The same flag decides in
    // event() whether help requests are handled.
    setWindowFlag(Qt::WindowContextHelpButtonHint, !FrontPanelState().RuntimeMode);
    resize(375, 394);
    auto* top = new QVBoxLayout(this);

    auto* head = new QHBoxLayout;
    auto* gbRep = new QGroupBox(L("Darstellung", "Representation", "Repr\xE9sentation"), this);
    auto* repLayout = new QVBoxLayout(gbRep);
    TypCombo = new QComboBox(gbRep);
    TypCombo->setObjectName(QStringLiteral("TypCombo"));
    FillCombo(TypCombo, RepresentationTexts());
    repLayout->addWidget(TypCombo);
    head->addWidget(gbRep, 2);
    GB_Default = new QGroupBox(QStringLiteral("Default"), this);
    auto* defLayout = new QHBoxLayout(GB_Default);
    RB_DefOn = new QRadioButton(QStringLiteral("O&N"), GB_Default);
    RB_DefOff = new QRadioButton(QStringLiteral("O&FF"), GB_Default);
    // The two radio buttons exclude each other because they share the parent GB_Default, so
    // checking one is enough to clear the other.
    RB_DefOff->setChecked(true);
    defLayout->addWidget(RB_DefOn);
    defLayout->addWidget(RB_DefOff);
    head->addWidget(GB_Default, 1);
    top->addLayout(head);

    // Representation 0: stock pictures.
    GB_Bitmap = new QGroupBox(L("Eigenschaften", "Properties", "Propri\xE9t\xE9s"), this);
    {
        auto* g = new QGridLayout(GB_Bitmap);
        Typ = new QComboBox(GB_Bitmap);
        FillCombo(Typ, SchalterTypTexts());
        // Makes the drop-down tall enough to show the types without scrolling.
        Typ->setMaxVisibleItems(kSwitchTypeCount);
        Farbe = new QComboBox(GB_Bitmap);
        FillCombo(Farbe, FarbeTexts());
        StockPreview = new QLabel(GB_Bitmap);
        StockPreview->setMinimumSize(110, 150);
        StockPreview->setAlignment(Qt::AlignCenter);
        auto* back = new QPushButton(QStringLiteral("\u21B6"), GB_Bitmap);
        auto* forward = new QPushButton(QStringLiteral("\u21B7"), GB_Bitmap);
        g->addWidget(Typ, 0, 0, 1, 2);
        g->addWidget(Farbe, 1, 0, 1, 2);
        g->addWidget(back, 2, 0);
        g->addWidget(forward, 2, 1);
        g->addWidget(StockPreview, 0, 2, 3, 1);
        connect(Typ, &QComboBox::currentIndexChanged, this, [this] { ShowStockPreview(); });
        connect(Farbe, &QComboBox::currentIndexChanged, this, [this] { ShowStockPreview(); });
        // The stock picture is not turned itself; the step only changes DialogRotation, and the
        // preview is drawn again from the unturned picture.
        connect(back, &QPushButton::clicked, this, [this] { RotateStock(-1); });
        connect(forward, &QPushButton::clicked, this, [this] { RotateStock(1); });
    }
    top->addWidget(GB_Bitmap);

    // Representation 1: gradient button.
    GB_Button = new QGroupBox(this);
    {
        auto* v = new QVBoxLayout(GB_Button);
        auto* gbText = new QGroupBox(L("Beschriftung", "Inscription", "Inscription"), GB_Button);
        auto* g = new QGridLayout(gbText);
        Text = new QLineEdit(gbText);
        FontName = new TKitFontComboBox(gbText);
        FontName->ExampleText = QStringLiteral("Abc");
        FontName->SetOptions(foScreenFonts | foDisplaySelectedFont);
        FontName->ShowExample = true;
        FontSize = new TKitFontSizeComboBox(gbText);
        FontSize->SetEditorEnabled(false);
        FontSize->SetFontCombo(FontName);
        g->addWidget(Text, 0, 0, 1, 6);
        g->addWidget(FontName, 1, 0, 1, 4);
        g->addWidget(FontSize, 1, 4, 1, 2);
        // The order bold, italic, underline, strike-out fixes the indexes of StyleButtons, which
        // the handler below, Fill and the style bits in ApplyTo rely on.
        const char* letters[4] = {"B", "I", "U", "S"};
        for (int i = 0; i < 4; ++i) {
            StyleButtons[i] = new QToolButton(gbText);
            StyleButtons[i]->setObjectName(QStringLiteral("StyleBtn") + QLatin1String(letters[i]));
            StyleButtons[i]->setText(QLatin1String(letters[i]));
            StyleButtons[i]->setCheckable(true);
            StyleButtons[i]->setFocusPolicy(Qt::NoFocus);  // a toggle of the tool kind
            g->addWidget(StyleButtons[i], 2, i);
            connect(StyleButtons[i], &QToolButton::toggled, this, [this, i](bool down) {
                // The preview's font is the working copy of the font settings: each handler takes
                // it whole, changes one attribute and sets it again, so the other attributes
                // survive. PreviewButton is created further down, which is fine because the
                // handler first runs after the controls are built.
                QFont f = PreviewButton->font();
                if (i == 0) f.setBold(down);
                if (i == 1) f.setItalic(down);
                if (i == 2) f.setUnderline(down);
                if (i == 3) f.setStrikeOut(down);
                PreviewButton->setFont(f);
            });
        }
        cbFontFX = new QComboBox(gbText);
        // The order is that of TTextStyle, as the index is cast to it directly: 0 none, 1 raised,
        // 2 sunken.
        FillCombo(cbFontFX, {Translate("Kein"), Translate("Erh\xF6hung"), Translate("Vertiefung")});
        FontSwatch = new QPushButton(gbText);
        g->addWidget(cbFontFX, 2, 4);
        g->addWidget(FontSwatch, 2, 5);
        v->addWidget(gbText);

        auto* gbGrad = new QGroupBox(L("Farbverlauf", "Colour", "Couleur"), GB_Button);
        auto* h = new QHBoxLayout(gbGrad);
        BeginSwatch = new QPushButton(gbGrad);
        cbVerlauf = new QComboBox(gbGrad);
        FillCombo(cbVerlauf, {Translate("Horizontal"), Translate("Vertikal")});
        EndSwatch = new QPushButton(gbGrad);
        h->addWidget(BeginSwatch);
        h->addWidget(cbVerlauf);
        h->addWidget(EndSwatch);
        v->addWidget(gbGrad);

        auto* gbPrev = new QGroupBox(L("Vorschau", "Preview", "Vue pr\xE9liminaire"), GB_Button);
        auto* hp = new QHBoxLayout(gbPrev);
        PreviewButton = new TGradBtn(gbPrev);
        PreviewButton->setFixedSize(109, 41);
        PreviewButton->SetShowFocus(false);
        hp->addWidget(PreviewButton);
        v->addWidget(gbPrev);

        // From here on the preview button follows its controls immediately. ApplyTo later reads
        // some values from the controls and others, such as text style and font colour, from the
        // preview, so both have to stay in step.
        connect(Text, &QLineEdit::textChanged, this, [this](const QString& t) { PreviewButton->SetCaption(t); });
        connect(cbVerlauf, &QComboBox::currentIndexChanged, this, [this](int i) {
            PreviewButton->SetGradientStyle(i == 0 ? TGradientStyle::gsHorizontal : TGradientStyle::gsVertical);
        });
        connect(cbFontFX, &QComboBox::currentIndexChanged, this, [this](int i) {
            // The range check keeps the cast within the three known styles and drops the index -1
            // of a combo without selection.
            if (i >= 0 && i <= 2) PreviewButton->SetTextStyle(static_cast<TTextStyle>(i));
        });
        FontName->OnChange = [this](TKitFontComboBox*) {
            QFont f = PreviewButton->font();
            f.setFamily(platform::FontFamily(FontName->GetFontName()));
            PreviewButton->setFont(f);
        };
        FontSize->OnChange = [this](TKitFontSizeComboBox*) {
            const int size = FontSize->GetFontSize();
            // No usable size: the preview keeps its font, since Qt accepts only pixel sizes above
            // zero.
            if (size <= 0) return;
            QFont f = PreviewButton->font();
            // PointsToHeight returns a negative height while Qt wants positive pixels, hence the
            // minus: 12 points become -16 and are set as 16.
            f.setPixelSize(-PointsToHeight(size));
            PreviewButton->setFont(f);
        };
        BeginSwatch->setObjectName(QStringLiteral("BeginSwatch"));
        EndSwatch->setObjectName(QStringLiteral("EndSwatch"));
        FontSwatch->setObjectName(QStringLiteral("FontSwatch"));
        for (QPushButton* swatch : {BeginSwatch, EndSwatch, FontSwatch}) {
            // A swatch takes no focus: after the colour dialog Return presses OK.
            swatch->setFocusPolicy(Qt::NoFocus);
            // One handler serves the three swatches; PickSwatch tells by the pointer which part of
            // the preview the colour belongs to.
            connect(swatch, &QPushButton::clicked, this, [this, swatch] { PickSwatch(swatch); });
        }
    }
    top->addWidget(GB_Button);

    // Representation 2: the user's pictures.
    GB_Btmap3 = new QGroupBox(this);
    {
        auto* g = new QGridLayout(GB_Btmap3);
        auto* off = new QPushButton(L("Bitmap f\xFCr &ausgeschalteten Zustand laden...", "Load bitmap for OFF status",
                                      "Charger image pour \xE9tat OFF"),
                                    GB_Btmap3);
        auto* on = new QPushButton(L("Bitmap f\xFCr &eingeschalteten Zustand laden...", "Load bitmap for ON status",
                                     "Charger image pour \xE9tat ON"),
                                   GB_Btmap3);
        UserPreview = new QLabel(GB_Btmap3);
        UserPreview->setMinimumSize(110, 110);
        UserPreview->setAlignment(Qt::AlignCenter);
        auto* left = new QPushButton(QStringLiteral("\u21B6"), GB_Btmap3);
        auto* right = new QPushButton(QStringLiteral("\u21B7"), GB_Btmap3);
        CB_Transparent = new QCheckBox(QStringLiteral("&transparent"), GB_Btmap3);
        g->addWidget(off, 0, 0, 1, 2);
        g->addWidget(on, 1, 0, 1, 2);
        g->addWidget(left, 2, 0);
        g->addWidget(right, 2, 1);
        g->addWidget(CB_Transparent, 3, 0, 1, 2);
        g->addWidget(UserPreview, 0, 2, 4, 1);
        // Tag 0 is the picture for the off state, tag 1 the one for the on state, the same
        // numbering LoadUserBitmap uses.
        for (int tag = 0; tag < 2; ++tag) {
            connect(tag == 0 ? off : on, &QPushButton::clicked, this, [this, tag] {
                const QString file = TKitFileDialog::OpenFileName(this, QString(), QString(),
                                                                  QStringLiteral("Bitmaps (*.bmp)"));
                // An empty name means that no file was chosen, and the current picture stays.
                if (!file.isEmpty()) LoadUserBitmap(tag, file);
            });
        }
        connect(left, &QPushButton::clicked, this, [this] { RotateUserBitmaps(0); });
        connect(right, &QPushButton::clicked, this, [this] { RotateUserBitmaps(1); });
        // One check box governs both pictures, so the flag is written to the two copies together
        // and they cannot differ after a click.
        connect(CB_Transparent, &QCheckBox::toggled, this, [this](bool on) {
            OnBitmap.Transparent = on;
            OffBitmap.Transparent = on;
            ShowUserBitmapPreview();
        });
    }
    top->addWidget(GB_Btmap3);

    // Representation 3: plastic lamp.
    GB_Plastik = new QGroupBox(this);
    {
        auto* h = new QHBoxLayout(GB_Plastik);
        auto* gbDesign = new QGroupBox(QStringLiteral("Design"), GB_Plastik);
        auto* g = new QGridLayout(gbDesign);
        LampSwatch = new QPushButton(gbDesign);
        CB_Form = new QComboBox(gbDesign);
        FillCombo(CB_Form, ByLanguage<std::vector<std::string>>(
                               {"Rechteck", "Kreis", "Halbkreis", "Dreieck", "Trapez", "Raute"},
                               {"Rectangle", "Circle", "Semicircle", "Triangle", "Trapezium", "Rhomb"},
                               {"Rectangle", "Cercle", "Demi-cercle", "Triangle", "Trap\xE8ze", "Losange"}));
        cbWinkel = new QComboBox(gbDesign);
        FillCombo(cbWinkel, {"0\xB0", "90\xB0", "180\xB0", "270\xB0"});
        SE_Rand = new TKitSpinEdit(gbDesign);
        SE_Rand->SetIntProp(TKitCustomSpinEdit::ipMinValue, 0);
        SE_Rand->SetIntProp(TKitCustomSpinEdit::ipMaxValue, 8);
        SE_Rand->SetIntProp(TKitCustomSpinEdit::ipValue, 2);
        g->addWidget(new QLabel(L("Farbe:", "Colour:", "Couleur:"), gbDesign), 0, 0);
        g->addWidget(LampSwatch, 0, 1);
        g->addWidget(new QLabel(L("Form:", "Shape:", "Forme:"), gbDesign), 1, 0);
        g->addWidget(CB_Form, 1, 1);
        g->addWidget(new QLabel(L("Winkel:", "Angle:", "Angle:"), gbDesign), 2, 0);
        g->addWidget(cbWinkel, 2, 1);
        g->addWidget(new QLabel(L("Randst\xE4rke:", "Borderwidth:", "Bordure:"), gbDesign), 3, 0);
        g->addWidget(SE_Rand, 3, 1);
        h->addWidget(gbDesign);
        auto* gbPrev = new QGroupBox(L("Vorschau", "Preview", "Vue pr\xE9liminaire"), GB_Plastik);
        auto* hp = new QHBoxLayout(gbPrev);
        PreviewLamp = new TIAgaloLED(gbPrev);
        PreviewLamp->SetGap(1);
        PreviewLamp->SetGapColor(0);
        PreviewLamp->SetOuterBorderStyle(TIABorderLedStyle::iablsUp);
        PreviewLamp->SetLedOn(true);
        PreviewLamp->SetLedWidth(89);
        PreviewLamp->SetLedHeight(55);
        PreviewLamp->SetBounds(0, 0, 95, 61);
        PreviewLamp->setMinimumSize(95, 61);
        hp->addWidget(PreviewLamp);
        h->addWidget(gbPrev);
        LampSwatch->setObjectName(QStringLiteral("LampSwatch"));
        LampSwatch->setFocusPolicy(Qt::NoFocus);
        connect(LampSwatch, &QPushButton::clicked, this, [this] { PickSwatch(LampSwatch); });
        connect(CB_Form, &QComboBox::currentIndexChanged, this, [this](int i) {
            // The table must list the shapes in the order of the CB_Form texts; ShowLampSettings
            // holds the reverse mapping and has to change with it.
            static constexpr TIALedClass kClasses[6] = {TIALedClass::ialcRect,     TIALedClass::ialcRound,
                                                         TIALedClass::ialcHalfCircle, TIALedClass::ialcTriangle,
                                                         TIALedClass::ialcTrapezium, TIALedClass::ialcRomb};
            if (i >= 0 && i < 6) PreviewLamp->SetLedClass(kClasses[i]);
        });
        connect(cbWinkel, &QComboBox::currentIndexChanged, this, [this](int i) {
            // The lamp counts angles in tenths of a degree, so index 1, the entry 90°, becomes
            // 900.
            if (i >= 0) PreviewLamp->SetAngle(i * 900);
        });
        SE_Rand->OnChange = [this](QObject*) {
            PreviewLamp->SetOuterBorderDepth(SE_Rand->GetIntProp(TKitCustomSpinEdit::ipValue));
            PreviewLamp->SetBounds(PreviewLamp->x(), PreviewLamp->y(), 95, 60);
        };
    }
    top->addWidget(GB_Plastik);

    auto* gbHint = new QGroupBox(L("Hinweistext", "Hint", "Commentaire"), this);
    auto* hintLayout = new QHBoxLayout(gbHint);
    HintEdit = new QLineEdit(gbHint);
    hintLayout->addWidget(HintEdit);
    top->addWidget(gbHint);
    cb_Editierbar = new QCheckBox(L("Eigenschaften zur Laufzeit einstellbar", "&Editable at run-time",
                                    "&Modifiable en mode-RUN"),
                                  this);
    top->addWidget(cb_Editierbar);

    auto* buttons = new QHBoxLayout;
    HotBtn = new QPushButton(L("&Hotkeys...", "&Hotkeys...", "&Raccourcis..."), this);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(L("A&bbrechen", "&Cancel", "&Annuler"), this);
    buttons->addWidget(HotBtn);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    top->addLayout(buttons);
    connect(HotBtn, &QPushButton::clicked, this, [this] { EditHotkeys(); });
    // The result 1 equals QDialog::Accepted and is what EditProperties takes as the order to
    // apply; 2 stands for cancel.
    connect(ok, &QPushButton::clicked, this, [this] { done(1); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(2); });

    VorschauTimer = new QTimer(this);
    // The timer is only set up here. ShowRepresentationPage starts and stops it, as the button
    // page has no alternating preview.
    VorschauTimer->setInterval(1000);
    connect(VorschauTimer, &QTimer::timeout, this, [this] { TimerTick(); });
    // Connected last, because the handler touches all four pages and the timer, and those must
    // exist by then.
    connect(TypCombo, &QComboBox::currentIndexChanged, this, [this] { ShowRepresentationPage(); });
}

// A swatch is a plain button that carries its colour twice: as a property for reading it back and
// as a style sheet for the eye. The two are set together here, so colours should be changed
// through this method only.
void TSchalterDlg::SetSwatch(QPushButton* swatch, uint32_t colour) {
    // Stored as a 64-bit number so that the full unsigned 32-bit range survives the trip through
    // the property.
    swatch->setProperty("nemrixColour", static_cast<qlonglong>(colour));
    const QColor c = ColorValueToQColor(static_cast<TColorValue>(colour));
    swatch->setStyleSheet(QStringLiteral("background-color: %1").arg(c.name()));
}

// A swatch that was never given a colour has no such property and reads as 0.
uint32_t TSchalterDlg::SwatchColor(const QPushButton* swatch) const {
    return static_cast<uint32_t>(swatch->property("nemrixColour").toLongLong());
}

// Starts the colour choice from the swatch's present colour, stores the result in the swatch and
// passes it on to the preview it belongs to.
void TSchalterDlg::PickSwatch(QPushButton* swatch) {
    const auto colour = static_cast<uint32_t>(PickColor(static_cast<TColorValue>(SwatchColor(swatch)), this));
    SetSwatch(swatch, colour);
    if (swatch == BeginSwatch) {
        PreviewButton->SetBeginColor(colour);
        // The text's highlight colour goes with the start of the gradient and its shadow colour
        // with the end. Fill and ApplyTo keep the same pairing.
        PreviewButton->SetTxtHiliteClr(colour);
    } else if (swatch == EndSwatch) {
        PreviewButton->SetEndColor(colour);
        PreviewButton->SetTxtShadowClr(colour);
    } else if (swatch == LampSwatch) {
        PreviewLamp->SetLedPlasticColor(colour);
    } else if (swatch == FontSwatch) {
        PreviewButton->SetFontColor(colour);
    }
}

// Loads the element's state into controls and previews. Setting a control runs its handler only if
// the value really changes, so the previews are also set directly instead of relying on the
// signals. Several steps read what earlier ones wrote, and the order matters.
void TSchalterDlg::Fill(TSchalter& e) {
    TypCombo->setCurrentIndex(e.Representation());
    setWindowTitle(Q(e.Hint));
    TGradBtn& face = e.ButtonFace();
    Text->setText(face.Caption());
    // The face's colours in the released order.
    const bool swapped = face.PressedState();
    // A pressed face holds its two gradient colours exchanged. With begin blue and end white while
    // pressed, the released order shown here is begin white and end blue.
    const uint32_t begin = swapped ? face.EndColor() : face.BeginColor();
    const uint32_t end = swapped ? face.BeginColor() : face.EndColor();
    SetSwatch(BeginSwatch, begin);
    SetSwatch(EndSwatch, end);
    PreviewButton->SetTxtHiliteClr(begin);
    PreviewButton->SetTxtShadowClr(end);
    cbVerlauf->setCurrentIndex(face.GradientStyle() != TGradientStyle::gsHorizontal ? 1 : 0);
    PreviewButton->SetTextStyle(face.TextStyle());
    // Reads caption, gradient direction and both swatches back from the controls, so these must
    // have been filled above.
    UpdateButtonPreview();
    Typ->setCurrentIndex(static_cast<int>(e.Typ()));
    Farbe->setCurrentIndex(static_cast<int>(e.Farbe()));
    DialogRotation = e.Rotation();
    // The pictures are copied before the check box is set: its handler writes the transparency
    // flag into these copies, and a later assignment would overwrite it.
    OnBitmap = e.OnPicture;
    OffBitmap = e.OffPicture;
    CB_Transparent->setChecked(e.GetBisteTransparent());
    TIAgaloLED& lamp = e.LampFace();
    PreviewLamp->SetLedPlasticColor(lamp.LedPlasticColor());
    PreviewLamp->SetLedClass(lamp.LedClass());
    PreviewLamp->SetAngle(lamp.Angle());
    PreviewLamp->SetOuterBorderDepth(lamp.OuterBorderDepth());
    PreviewLamp->SetOuterBorderStyle(lamp.OuterBorderStyle());
    // Derives the lamp controls from the preview lamp, which therefore has to hold the element's
    // values already.
    ShowLampSettings();
    HintEdit->setText(Q(e.Hint));
    if (e.Taster()) {
        // For such an element the default state cannot be chosen. Off is checked as well as
        // locked, so that ApplyTo stores a default state of false.
        GB_Default->setEnabled(false);
        RB_DefOn->setEnabled(false);
        RB_DefOff->setEnabled(false);
        RB_DefOff->setChecked(true);
    } else if (e.DefaultState) {
        RB_DefOn->setChecked(true);
    } else {
        RB_DefOff->setChecked(true);
    }
    // The font must be on the preview before the style buttons are set from it below.
    PreviewButton->setFont(face.font());
    PreviewButton->SetFontColor(face.FontColor());
    cb_Editierbar->setChecked(e.RuntimeEditable);
    // The box stays hidden but keeps the element's value, which ApplyTo writes back unchanged.
    cb_Editierbar->hide();

    // What the form shows when it opens.
    ShowRepresentationPage();
    // This refers to the preview's own font, which the toggle handlers replace while the four
    // lines run. Each handler changes just its own attribute, so the ones still to be read are
    // unaffected.
    const QFont& f = PreviewButton->font();
    StyleButtons[0]->setChecked(f.bold());
    StyleButtons[1]->setChecked(f.italic());
    StyleButtons[2]->setChecked(f.underline());
    StyleButtons[3]->setChecked(f.strikeOut());
    FontName->SetFontName(Q(e.ButtonFontName()));
    // The element stores a font height, the combo shows points: a height of -16 selects 12.
    FontSize->SetFontSize(HeightToPoints(e.ButtonFontHeight()));
    SetSwatch(FontSwatch, face.FontColor());
    cbFontFX->setCurrentIndex(static_cast<int>(PreviewButton->TextStyle()));
}

// Sets the lamp page's controls from the preview lamp, the opposite direction of their handlers.
// The handlers that fire meanwhile write to the same preview lamp.
void TSchalterDlg::ShowLampSettings() {
    SetSwatch(LampSwatch, PreviewLamp->LedPlasticColor());
    switch (PreviewLamp->LedClass()) {
        case TIALedClass::ialcRect: CB_Form->setCurrentIndex(0); break;
        case TIALedClass::ialcRound: CB_Form->setCurrentIndex(1); break;
        case TIALedClass::ialcHalfCircle: CB_Form->setCurrentIndex(2); break;
        case TIALedClass::ialcTriangle: CB_Form->setCurrentIndex(3); break;
        case TIALedClass::ialcTrapezium: CB_Form->setCurrentIndex(4); break;
        case TIALedClass::ialcRomb: CB_Form->setCurrentIndex(5); break;
    }
    switch (PreviewLamp->Angle()) {
        case 0: cbWinkel->setCurrentIndex(0); break;
        case 900: cbWinkel->setCurrentIndex(1); break;
        case 1800: cbWinkel->setCurrentIndex(2); break;
        case -900: cbWinkel->setCurrentIndex(3); break;
        // An angle without an entry in the list leaves the combo's selection as it was.
        default: break;
    }
    SE_Rand->SetIntProp(TKitCustomSpinEdit::ipValue, PreviewLamp->OuterBorderDepth());
}

// Brings caption and gradient of the preview in line with the controls in one go, for the case
// that filling them changed no value and so sent no signal.
void TSchalterDlg::UpdateButtonPreview() {
    PreviewButton->SetCaption(Text->text());
    PreviewButton->SetGradientStyle(cbVerlauf->currentIndex() == 1 ? TGradientStyle::gsVertical
                                                                  : TGradientStyle::gsHorizontal);
    PreviewButton->SetBeginColor(SwatchColor(BeginSwatch));
    PreviewButton->SetEndColor(SwatchColor(EndSwatch));
}

// Shows the page of the chosen representation and hides the other three; without a selection
// (index -1) all four are hidden.
void TSchalterDlg::ShowRepresentationPage() {
    const int rep = TypCombo->currentIndex();
    GB_Bitmap->setVisible(rep == 0);
    GB_Button->setVisible(rep == 1);
    GB_Btmap3->setVisible(rep == 2);
    GB_Plastik->setVisible(rep == 3);
    if (rep == 1) {
        VorschauTimer->stop();
    } else {
        // Starting a running timer restarts its second, so a freshly chosen page is shown for a
        // full interval before it alternates.
        VorschauTimer->start();
    }
    // The picture pages are drawn at once instead of waiting for the next tick.
    if (rep == 0) ShowStockPreview();
    if (rep == 2) ShowUserBitmapPreview();
}

void TSchalterDlg::ShowStockPreview() {
    const int type = Typ->currentIndex();
    const int colour = Farbe->currentIndex();
    // A combo without selection has index -1, from which no picture number can be formed.
    if (type < 0 || colour < 0) return;
    TStreamPicture picture;
    // Picture numbers run in blocks of 100 per colour, with an off and on pair for each type.
    // Colour 2, type 3, switched on, is the first number + 200 + 6 + 1 = + 207. The last type, 10,
    // reaches + 21, so the blocks do not overlap.
    picture.Assign(StockSwitchPicture(kFirstSwitchPicture + 100 * colour + 2 * type + (PreviewState ? 1 : 0)));
    // DialogRotation counts quarter turns clockwise; 3 is done as one turn the other way, and 0
    // leaves the picture as it is.
    switch (DialogRotation) {
        case 1: picture.RotateQuarterClockwise(); break;
        case 2: picture.RotateHalf(); break;
        case 3: picture.RotateQuarterAnticlockwise(); break;
        default: break;
    }
    picture.SetTransparentByCorner(HasTransparentPicture(type));
    QImage image = picture.Drawn();
    // The types 5 to 8, from the on/off rocker to the second illuminated one, are previewed at
    // half size.
    if (type >= 5 && type <= 8) image = image.scaled(image.width() / 2, image.height() / 2);
    StockPreview->setPixmap(QPixmap::fromImage(image));
}

void TSchalterDlg::ShowUserBitmapPreview() {
    // Works on a copy, so the flag set next does not reach the picture that ApplyTo will hand to
    // the element.
    TStreamPicture picture = PreviewState ? OnBitmap : OffBitmap;
    picture.Transparent = OnBitmap.Transparent || OffBitmap.Transparent;
    // For a state without a picture the label is cleared; otherwise it would go on showing the
    // other state's picture.
    UserPreview->setPixmap(picture.Empty() ? QPixmap() : QPixmap::fromImage(picture.Drawn()));
}

void TSchalterDlg::RotateStock(int step) {
    // Adding 4 keeps the sum from going negative, as % would then give a negative result in C++:
    // from 0 one step back is (0 - 1 + 4) % 4 = 3, and from 3 one step on is 8 % 4 = 0.
    DialogRotation = (DialogRotation + step + 4) % 4;
    ShowStockPreview();
}

// Turns the pixels of both copies, unlike RotateStock, which only counts. No angle is kept for
// these pictures: ApplyTo hands over the turned pictures themselves. Tag 0 turns anticlockwise,
// any other value clockwise.
void TSchalterDlg::RotateUserBitmaps(int tag) {
    for (TStreamPicture* picture : {&OffBitmap, &OnBitmap}) {
        // A state may have no picture yet; the other one is still turned.
        if (picture->Empty()) continue;
        if (tag == 0) {
            picture->RotateQuarterAnticlockwise();
        } else {
            picture->RotateQuarterClockwise();
        }
        // Sets the flag from the check box again after the turn, so it does not depend on what
        // turning does to it.
        picture->Transparent = CB_Transparent->isChecked();
    }
    ShowUserBitmapPreview();
}

bool TSchalterDlg::LoadUserBitmap(int tag, const QString& fileName) {
    TStreamPicture& picture = tag == 0 ? OffBitmap : OnBitmap;
    // Loads into a separate picture first. If the file cannot be read, the method returns false
    // and the previous picture and preview stay as they are.
    TStreamPicture loaded;
    if (!loaded.LoadFromFile(fileName)) return false;
    loaded.SetTransparentByCorner(CB_Transparent->isChecked());
    picture = loaded;
    ShowUserBitmapPreview();
    return true;
}

void TSchalterDlg::EditHotkeys() {
    TPropDialog& dialog = Default_Dlg();
    dialog.Caption = Q(Translate("Hotkeys"));
    TPropScrollbox& page = dialog.Page();
    // Each row gets the element's own hotkey object and action list, not copies. ApplyTo does not
    // deal with hotkeys, so they do not wait for this dialog's OK. The rows are numbered from 1.
    for (std::size_t i = 0; i < element_.Hotkeys.size(); ++i) {
        page.AddHotkeyRow(Translate("Hotkey") + " " + std::to_string(i + 1), *element_.Hotkeys[i],
                          &element_.HotkeyActions);
    }
    dialog.ShowModal();
}

void TSchalterDlg::TimerTick() {
    // The state flips on every tick and is shared by the pages, so changing the representation
    // carries on with the current state.
    PreviewState = !PreviewState;
    switch (TypCombo->currentIndex()) {
        case 0: ShowStockPreview(); break;
        case 2: ShowUserBitmapPreview(); break;
        // The lamp has no picture to redraw; it is switched itself, with its border sunken while
        // lit and raised while dark.
        case 3:
            PreviewLamp->SetLedOn(PreviewState);
            PreviewLamp->SetOuterBorderStyle(PreviewState ? TIABorderLedStyle::iablsDown : TIABorderLedStyle::iablsUp);
            break;
        default: break;
    }
}

bool TSchalterDlg::event(QEvent* event) {
    // Help events are taken only if the constructor's phase outside run mode gave the window its
    // help button; everything else goes to QDialog.
    if (windowFlags().testFlag(Qt::WindowContextHelpButtonHint) && HandleHelpEvent(event, TBTFront::kHelpContext)) {
        return true;
    }
    return QDialog::event(event);
}

int TSchalterDlg::Execute() {
    if (ExecHook()) return ExecHook()(*this);
    // Escape and the window's close button end the loop with 0, so every result other than 1 is
    // reported as 2.
    return exec() == 1 ? 1 : 2;
}

// Writes the dialog's state to the element. Hint, run-time flag, representation and default state
// are always stored, but of the pages only the chosen one: changes made on another page before
// switching away are dropped.
void TSchalterDlg::ApplyTo(TSchalter& e) {
    e.RuntimeEditable = cb_Editierbar->isChecked();
    e.Hint = ToCp1252(HintEdit->text());
    // Without a selection the index is -1, which is stored as representation 0.
    const int rep = std::max(0, TypCombo->currentIndex());
    e.SetRepresentation(rep);
    TGradBtn& face = e.ButtonFace();
    TIAgaloLED& lamp = e.LampFace();
    switch (rep) {
        case 0:
            e.SetFarbe(static_cast<TFarbe>(Farbe->currentIndex()));
            e.SetTyp(static_cast<TSchalterTyp>(Typ->currentIndex()));
            e.SetRotation(DialogRotation);
            e.SetFarbe(e.Farbe());
            break;
        case 1: {
            // The swatches hold the colours in released order, so the face is released before they
            // are set and put back into its former state at the end. Setting them on a pressed
            // face would mix up begin and end, see the exchange in Fill.
            const bool pressed = face.PressedState();
            face.SetPressed(false);
            face.SetCaption(Text->text());
            face.SetBeginColor(SwatchColor(BeginSwatch));
            face.SetEndColor(SwatchColor(EndSwatch));
            face.SetTxtHiliteClr(SwatchColor(BeginSwatch));
            face.SetTxtShadowClr(SwatchColor(EndSwatch));
            face.SetGradientStyle(cbVerlauf->currentIndex() != 0 ? TGradientStyle::gsVertical
                                                                 : TGradientStyle::gsHorizontal);
            face.SetTextStyle(PreviewButton->TextStyle());
            face.SetFontColor(PreviewButton->FontColor());
            const QFont& f = PreviewButton->font();
            const int size = FontSize->GetFontSize();
            // An empty font name or a size of 0 means that the combo offers nothing usable; the
            // element then keeps its present name or height.
            const std::string name = FontName->GetFontName().isEmpty() ? e.ButtonFontName()
                                                                         : ToCp1252(FontName->GetFontName());
            // The style is a bit mask: 1 bold, 2 italic, 4 underline, 8 strike-out. Bold and
            // underlined together give 5.
            e.SetButtonFont(name, size > 0 ? PointsToHeight(size) : e.ButtonFontHeight(),
                            static_cast<uint8_t>((f.bold() ? 1 : 0) | (f.italic() ? 2 : 0) |
                                                 (f.underline() ? 4 : 0) | (f.strikeOut() ? 8 : 0)));
            face.SetPressed(pressed);
            break;
        }
        case 2:
            e.OffPicture = OffBitmap;
            e.OnPicture = OnBitmap;
            e.SetBisteTransparent(CB_Transparent->isChecked());
            break;
        case 3:
            // Taken from the preview lamp rather than the controls, since the handlers and
            // PickSwatch have already put the chosen values there.
            lamp.SetLedPlasticColor(PreviewLamp->LedPlasticColor());
            lamp.SetLedClass(PreviewLamp->LedClass());
            lamp.SetAngle(PreviewLamp->Angle());
            lamp.SetOuterBorderDepth(PreviewLamp->OuterBorderDepth());
            lamp.SetOuterBorderStyle(PreviewLamp->OuterBorderStyle());
            // Comes last, once the lamp has its new shape, angle and border depth.
            e.AlignLampFace();
            break;
        default: break;
    }
    e.DefaultState = RB_DefOn->isChecked();
    // The new default also becomes the present state, so confirming the dialog sets the switch to
    // it at once.
    e.SetEingeschaltet(e.DefaultState);
}

// =============================================================================== the element's side

int TSchalter::EditProperties() {
    // The dialog lives only for this call and is filled from the element by its constructor, so
    // each opening starts from the current values.
    TSchalterDlg dialog(*this);
    const int result = dialog.Execute();
    if (result == 1) dialog.ApplyTo(*this);
    // Repaints on cancel too, as the result is not checked here. The caller receives 1 for OK and,
    // without a hook, 2 for anything else.
    update();
    return result;
}

}  // namespace nemrix
