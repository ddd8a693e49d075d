#include "hardware/framework/ui/Dlg_Hersteller40.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/stream/Codepage.h"
#include "core/stream/IniFile.h"
#include "core/text/Translator.h"
#include "hardware/framework/Io_ports.h"
#include "platform/ShellOpen.h"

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
    setWindowState(Qt::WindowMaximized);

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

    BrowserArea = new QFrame(this);
    BrowserArea->setFrameShape(QFrame::StyledPanel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LinkBox);
    layout->addWidget(BrowserArea, 1);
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
    return platform::OpenWebAddress(edit->text().trimmed());
}

void THerstellerDlg::reject() { done(1); }

void THerstellerDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Component captions use a carriage return as a line break: the first one becomes a blank.
    QString caption = windowTitle();
    const int cr = caption.indexOf(QLatin1Char('\r'));
    if (cr >= 0) {
        caption[cr] = QLatin1Char(' ');
        setWindowTitle(caption);
    }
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
