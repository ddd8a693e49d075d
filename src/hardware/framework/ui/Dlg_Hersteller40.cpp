#include "hardware/framework/ui/Dlg_Hersteller40.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "core/stream/Codepage.h"
#include "core/stream/IniFile.h"
#include "core/text/Translator.h"
#include "core/ui/ScreenFit.h"
#include "hardware/framework/Io_ports.h"
#include "platform/ShellOpen.h"
#include "platform/ui/WebView.h"

namespace nemrix {

namespace {

TIniFile* g_linksIni = nullptr;

std::function<void(THerstellerDlg&)>& AfterShowHook() {
    static std::function<void(THerstellerDlg&)> hook;
    return hook;
}


}  // namespace

THerstellerDlg::THerstellerDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("HerstellerDlg"));
    setWindowTitle(QStringLiteral("HerstellerInfo"));
    // Where no window manager maximises it, it takes the screen's free area itself, its frame
    // inside that area.
    FillScreen();

    LinkBox = new QGroupBox(FromCp1252(ByLanguage("Internet aufrufen...", "Retrieve information from...",
                                                  "Recherchez l\xB4information de...")),
                            this);
    auto* grid = new QGridLayout(LinkBox);
    QLineEdit** edits[] = {&LinkEdit1, &LinkEdit2, &LinkEdit3};
    QPushButton** buttons[] = {&Link1Btn, &Link2Btn, &Link3Btn};
    for (int i = 0; i < 3; ++i) {
        *edits[i] = new QLineEdit(LinkBox);
        (*edits[i])->setObjectName(QStringLiteral("LinkEdit%1").arg(i + 1));
        *buttons[i] = new QPushButton(QStringLiteral("Link %1").arg(i + 1), LinkBox);
        grid->addWidget(*edits[i], i, 0);
        grid->addWidget(*buttons[i], i, 1);
        connect(*buttons[i], &QPushButton::clicked, this, [this, i] { OpenLink(i + 1); });
    }

    BrowserArea = new QWidget(this);
    BrowserArea->setObjectName(QStringLiteral("BrowserArea"));
    auto* area = new QVBoxLayout(BrowserArea);
    area->setContentsMargins(0, 0, 0, 0);
    Browser = platform::CreateWebView(BrowserArea);
    NoBrowserNote = nullptr;
    // Where the driver has no page stored, the window says so in the page's place.
    NoLinkNote = new QLabel(FromCp1252(ByLanguage(
                                "F\xFCr diesen Treiber ist keine Herstellerseite hinterlegt. Tragen Sie oben eine "
                                "Adresse ein und \xF6" "ffnen Sie sie mit \x84Link 1\x93.",
                                "No manufacturer page is stored for this driver. Enter an address above and open "
                                "it with \"Link 1\".",
                                "Aucune page du fabricant n'est enregistr\xE9" "e pour ce pilote. Saisissez une adresse "
                                "ci-dessus et ouvrez-la avec \xAB Link 1 \xBB.")),
                            BrowserArea);
    NoLinkNote->setObjectName(QStringLiteral("NoLinkNote"));
    NoLinkNote->setAlignment(Qt::AlignCenter);
    NoLinkNote->setWordWrap(true);
    NoLinkNote->hide();
    area->addWidget(NoLinkNote);
    if (Browser != nullptr) {
        area->addWidget(Browser->Widget());
    } else {
        NoBrowserNote = new QLabel(FromCp1252(ByLanguage(
                                       "Dieses Programm wurde ohne Web-Ansicht erstellt: die Links \xF6" "ffnen sich im Browser des Desktops.",
                                       "This program was built without a web view: the links open in the desktop's browser.",
                                       "Ce programme a \xE9t\xE9 cr\xE9\xE9 sans vue web : les liens s'ouvrent dans le navigateur du bureau.")),
                                   BrowserArea);
        NoBrowserNote->setObjectName(QStringLiteral("NoBrowserNote"));
        NoBrowserNote->setAlignment(Qt::AlignCenter);
        NoBrowserNote->setWordWrap(true);
        area->addWidget(NoBrowserNote);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LinkBox);
    layout->addWidget(BrowserArea, 1);
    // Maximised. Setting the state makes the window on the window system: only now, with the web
    // view inside, is it made of the kind the view draws into. One made before would be made anew
    // when it shows, and the new one would not be maximised.
    setWindowState(Qt::WindowMaximized);
}

QLineEdit* THerstellerDlg::LinkEdit(int n) const {
    switch (n) {
        case 1: return LinkEdit1;
        case 2: return LinkEdit2;
        case 3: return LinkEdit3;
        default: return nullptr;
    }
}

bool THerstellerDlg::OpenLink(int n) {
    QLineEdit* edit = LinkEdit(n);
    if (edit == nullptr) return false;
    // Web addresses only (http, https; "www." as http); anything else is not opened.
    const QString text = edit->text().trimmed();
    if (Browser == nullptr) return platform::OpenWebAddress(text);
    const QUrl url = platform::WebAddressUrl(text);
    if (!url.isValid()) return false;
    ShowNoLinkNote(false);
    Browser->Navigate(url.toString(QUrl::FullyEncoded));
    return true;
}

void THerstellerDlg::ShowNoLinkNote(bool shown) {
    NoLinkNote->setVisible(shown);
    if (Browser != nullptr) Browser->Widget()->setVisible(!shown);
}

void THerstellerDlg::FillScreen() {
    QWidget* owner = parentWidget();
    QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    setGeometry(screen->availableGeometry().marginsRemoved(FrameRoom(*this)));
}

void THerstellerDlg::reject() { done(1); }

bool THerstellerDlg::event(QEvent* event) {
    // A window made anew (a view that draws through the graphics card, made after the window
    // first showed): the new one is maximised and put in front of the program's other windows
    // again, as the first one was.
    if (event->type() == QEvent::WinIdChange && isVisible()) {
        QTimer::singleShot(0, this, [this] {
            if (!isVisible()) return;
            FillScreen();
            setWindowState(windowState() & ~Qt::WindowMaximized);
            setWindowState(windowState() | Qt::WindowMaximized);
            raise();
            activateWindow();
        });
    }
    return QDialog::event(event);
}

void THerstellerDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Component captions use a carriage return as a line break: the first one becomes a blank.
    QString caption = windowTitle();
    const int cr = caption.indexOf(QLatin1Char('\r'));
    if (cr >= 0) {
        caption[cr] = QLatin1Char(' ');
        setWindowTitle(caption);
    }
    // The view opens the first link the user entered (a program without one opens nothing).
    if (!linkOpened_) {
        linkOpened_ = true;
        bool stored = false;
        for (int n = 1; n <= 3 && !stored; ++n) stored = !LinkEdit(n)->text().trimmed().isEmpty();
        ShowNoLinkNote(!stored);
        for (int n = 1; n <= 3 && Browser != nullptr; ++n) {
            if (!LinkEdit(n)->text().trimmed().isEmpty()) {
                OpenLink(n);
                break;
            }
        }
    }
    // A window the window manager did not maximise keeps its frame on the screen.
    QTimer::singleShot(0, this, [this] {
        QScreen* screen = this->screen();
        if (screen != nullptr && isVisible() && !screen->availableGeometry().contains(frameGeometry())) FillScreen();
    });
    if (AfterShowHook()) {
        QTimer::singleShot(0, this, [this] {
            if (AfterShowHook()) AfterShowHook()(*this);
        });
    }
}

void SetHardwareLinksIni(TIniFile* ini) { g_linksIni = ini; }
TIniFile* HardwareLinksIni() { return g_linksIni; }

int ShowManufacturerInfo(const TIOInterface& driver) {
    THerstellerDlg dialog(QApplication::activeWindow());
    dialog.setWindowTitle(FromCp1252(driver.Name));
    const std::string section = driver.ClassName();
    static const char* const kKeys[] = {"Link1", "Link2", "Link3"};
    if (TIniFile* ini = HardwareLinksIni()) {
        for (int i = 0; i < 3; ++i) dialog.LinkEdit(i + 1)->setText(FromCp1252(ini->ReadString(section, kKeys[i], "")));
    }
    const int result = dialog.exec();
    if (result != 2) {
        if (TIniFile* ini = HardwareLinksIni()) {
            for (int i = 0; i < 3; ++i) ini->WriteString(section, kKeys[i], ToCp1252(dialog.LinkEdit(i + 1)->text()));
        }
    }
    return result;
}

void SetManufacturerDlgAfterShow(std::function<void(THerstellerDlg&)> hook) { AfterShowHook() = std::move(hook); }

}  // namespace nemrix
