/*
 * Shows one dialog in two roles, as the modal info box and as a frameless splash screen. The
 * constructor builds the info box with the program's icon; LoadTitel replaces the icon by a
 * picture file if there is one. MakeSplash has to run before LoadTitel, because splash_ decides
 * whether ShowTitel makes the key colour transparent and whether LayoutBox does anything. Showing
 * the window frames the splash picture and lays out the info box once more.
 */
#include "core/ui/info_dlg.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QKeyEvent>
#include <algorithm>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "core/stream/Codepage.h"
#include "core/text/Translator.h"
#include "core/text/formats.h"
#include "core/ui/ScreenFit.h"
#include "core/ui/ToolGlyphs.h"
#include "platform/ShellOpen.h"
#include "platform/Fonts.h"
#include "platform/FileName.h"
#include "uikit/ui/KitSimpleLabel.h"

namespace nemrix {

namespace {

// The maker's contact lines (the product's name) and web address.
const char* const kContactLines = "Tessoran Vardex 4.0";
const char* const kWebAddress = "www.nemrix.example";
const char* const kHomePageGerman = "https://www.nemrix.example/de/";
const char* const kHomePageEnglish = "https://www.nemrix.example/en/";

constexpr int kTitelLeft = 14;
constexpr int kTitelTop = 10;
constexpr int kTitelHeightInForm = 140;
constexpr int kAddressTop = 173;
constexpr int kMinClientWidth = 360;
constexpr int kIconSize = 112;

}  // namespace

TInfoDlg::TInfoDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("InfoDlg"));
    SetWindowPlace(*this, TWindowPlace::ScreenCentre);
    setWindowTitle(QStringLiteral("Info"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    Titel = new QLabel(this);
    Titel->move(kTitelLeft, kTitelTop);
    Titel->resize(0, kTitelHeightInForm);
    // Without a title picture the picture area shows the program's icon.
    Titel->setPixmap(QPixmap::fromImage(ToolGlyphImage("PROGRAM", kIconSize)));
    // The icon is centred in the picture area: x = (360 - 112) / 2 = 124, y = 10 + (140 - 112) / 2
    // = 24.
    Titel->setGeometry((kMinClientWidth - kIconSize) / 2, kTitelTop + (kTitelHeightInForm - kIconSize) / 2, kIconSize,
                       kIconSize);

    L_Adresse = new QLabel(QString::fromUtf8(kContactLines), this);
    L_Adresse->setAlignment(Qt::AlignHCenter);
    L_Adresse->setTextFormat(Qt::PlainText);

    // The web address: a kit label in navy that underlines under the mouse and opens the home
    // page through the dialog's own click handler.
    WebLabel = new TKitSimpleLabel(this);
    WebLabel->setObjectName(QStringLiteral("WebLabel"));
    QFont webFont = platform::MakeFont(QStringLiteral("Tahoma"));
    webFont.setPointSize(10);
    webFont.setBold(true);
    WebLabel->setFont(webFont);
    // The value holds blue in its highest byte and red in its lowest, the reverse of QRgb.
    WebLabel->SetFontColor(0x800000);  // navy
    WebLabel->SetShowAccelChar(false);
    WebLabel->SetCaption(QString::fromUtf8(kWebAddress));
    WebLabel->setCursor(Qt::PointingHandCursor);
    WebLabel->OnClick = [this](QObject*) { SB_HomepageClick(); };
    WebLabel->OnMouseEnter = [this](QObject*) { WebLabelMouseEnter(); };
    WebLabel->OnMouseExit = [this](QObject*) { WebLabelMouseExit(); };

    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->resize(89, 26);
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(1); });

    LayoutBox();
}

QColor TInfoDlg::SplashKeyColor() const { return QColor(0x7B, 0x9C, 0x45); }

void TInfoDlg::LayoutBox() {
    // The splash gets its size from MakeSplash and ShowTitel, and the controls placed here are
    // hidden in it.
    if (splash_) return;
    // A picture 400 wide at x 14 makes the box 14 + 400 + 14 = 428 wide; the icon needs only 250,
    // so 360 applies unless the address is wider.
    const int width = std::max({kMinClientWidth, Titel->x() + Titel->width() + kTitelLeft,
                                L_Adresse->sizeHint().width() + 2 * kTitelLeft});
    L_Adresse->adjustSize();
    // The top is fixed and does not follow the picture's height, so a picture has to end above 173
    // to stay clear of the text.
    L_Adresse->move((width - L_Adresse->width()) / 2, kAddressTop);
    WebLabel->move((width - WebLabel->width()) / 2, L_Adresse->geometry().bottom() + 1 + 10);
    OKBtn->move((width - OKBtn->width()) / 2, WebLabel->y() + 34);
    // The form's outer height is the button's top + 65; the client area is that less the title
    // bar and the frame.
    setFixedSize(width, OKBtn->y() + 65 - 30);
}

void TInfoDlg::MakeSplash() {
    const int height = kTitelTop + kTitelHeightInForm + 1;
    // Set before the resizing, as LayoutBox and ShowTitel act on it. The window flags and the
    // translucency are chosen while the window is still hidden.
    splash_ = true;
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, SplashKeyColor());
    setPalette(pal);
    L_Adresse->hide();
    WebLabel->hide();
    OKBtn->hide();
    setFixedSize(std::max(width(), Titel->x() + Titel->width() + kTitelLeft), height);
}

bool TInfoDlg::LoadTitel(const QString& folder, const QString& fileName) {
    QDir dir(folder);
    QString path = dir.filePath(fileName);
    // On a case-sensitive file system the exact name may be missing, so the folder is searched
    // regardless of case. ShowInfo and ShowSplash spell the name differently and can thus find the
    // same file.
    if (!QFileInfo::exists(path)) {
        path.clear();
        for (const QString& name : dir.entryList(QDir::Files))
            if (name.compare(fileName, Qt::CaseInsensitive) == 0) {
                path = dir.filePath(name);
                break;
            }
    }
    QImage img;
    // On failure nothing has been changed yet, and the icon stays in place.
    if (path.isEmpty() || !img.load(path)) return false;
    // ShowTitel reads the pixels as 32-bit QRgb values, which this format ensures.
    titel_ = img.convertToFormat(QImage::Format_ARGB32);
    ShowTitel();
    LayoutBox();
    return true;
}

void TInfoDlg::ShowTitel() {
    // The transparency is applied to a copy, so titel_ keeps its own colours and can be shown
    // again after the frame is drawn.
    QImage shown = titel_;
    if (splash_ && !shown.isNull()) {
        // Everything of the form colour is see-through.
        const QRgb key = SplashKeyColor().rgb();
        for (int y = 0; y < shown.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(shown.scanLine(y));
            // The key has an alpha of 255, so the pixel's alpha is set to 255 for the comparison
            // and only its colour counts: 0x007B9C45 matches 0xFF7B9C45. The value 0 is fully
            // transparent.
            for (int x = 0; x < shown.width(); ++x)
                if ((line[x] | 0xFF000000u) == key) line[x] = 0;
        }
    }
    Titel->setPixmap(QPixmap::fromImage(shown));
    Titel->setGeometry(QRect(QPoint(kTitelLeft, kTitelTop), shown.size()));
    if (splash_) setFixedSize(std::max(width(), Titel->x() + Titel->width() + kTitelLeft), height());
}

void TInfoDlg::showEvent(QShowEvent* event) {
    if (splash_ && !titel_.isNull()) {
        // A frame of one pixel in the frame colour around the picture, drawn on the picture.
        QPainter p(&titel_);
        const uint32_t c = uint32_t(FrameColor);
        p.setPen(QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
        // A one pixel pen outlines a rectangle one pixel larger than its width and height, so a
        // 200 x 100 picture takes 199 x 99 to keep the right and bottom edges inside.
        p.drawRect(0, 0, titel_.width() - 1, titel_.height() - 1);
        // The painter has to let go of the image before ShowTitel copies it.
        p.end();
        ShowTitel();
    }
    LayoutBox();
    QDialog::showEvent(event);
}

QString TInfoDlg::HomePage(int languageIndex) {
    // Only the program's three languages have a page; French readers get the English one.
    if (languageIndex < 0 || languageIndex > 2) return QString();
    return QString::fromLatin1(ByLanguage(languageIndex, kHomePageGerman, kHomePageEnglish, kHomePageEnglish));
}

void TInfoDlg::SB_HomepageClick() {
    const QString page = HomePage(LanguageIndex());
    // An index outside 0 to 2 gives an empty page, and the click then does nothing.
    if (!page.isEmpty()) platform::OpenWebAddress(page);
}

void TInfoDlg::WebLabelMouseEnter() {
    QFont f = WebLabel->font();
    f.setUnderline(true);
    WebLabel->setFont(f);
    WebLabel->repaint();
}

void TInfoDlg::WebLabelMouseExit() {
    QFont f = WebLabel->font();
    f.setUnderline(false);
    WebLabel->setFont(f);
    WebLabel->repaint();
}

void TInfoDlg::keyPressEvent(QKeyEvent* event) {
    // OK is the cancel button too.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // QDialog would answer Escape with reject() and the result 0; the click ends the dialog
        // with 1, as OK does.
        OKBtn->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TInfoDlg::ShowInfo(QWidget* parent) {
    TInfoDlg dlg(parent);
    dlg.LoadTitel(PathToQ(ProgramFolder), QStringLiteral("titel.bmp"));
    dlg.exec();
}

// The dialog has no parent and does not delete itself, so the caller has to close and delete it.
TInfoDlg* TInfoDlg::ShowSplash() {
    auto* dlg = new TInfoDlg;
    dlg->MakeSplash();
    dlg->LoadTitel(PathToQ(ProgramFolder), QStringLiteral("TITEL.BMP"));
    dlg->show();
    // Paints at once, since the event loop may not be running yet while the program starts.
    dlg->repaint();
    return dlg;
}

}  // namespace nemrix
