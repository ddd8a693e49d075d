#include "hardware/framework/ui/Dlg_Pin_Port.h"

#include <QApplication>
#include <QMessageBox>
#include <QVBoxLayout>

#include "core/Codepage.h"
#include "core/Props.h"
#include "core/ui/Dlg_PinPort.h"
#include "hardware/framework/Io_ports.h"
#include "hardware/framework/Pin_edit.h"
#include "hardware/framework/ui/Pin_edit.h"
#include "platform/VendorLibrary.h"

namespace nemrix {

TPinEditPanel* PinEditPanel(TPinPortDlg& dialog) {
    if (auto* panel = dialog.PinEditArea->findChild<TPinEditPanel*>()) return panel;
    auto* panel = new TPinEditPanel(PinEdit(), dialog.PinEditArea);
    auto* layout = new QVBoxLayout(dialog.PinEditArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    return panel;
}

void ShowPinPortDialog(const QString& caption) {
    TPinPortDlg* dialog = PinPortDlg();
    TPinEditPanel* panel = PinEditPanel(*dialog);
    dialog->setWindowTitle(caption);
    PinEdit().RunDialog([&] {
        dialog->exec();
        panel->CommitEdits();
    });
}

void InstallHardwareDialogs() {
    TPropServices& services = PropServices();
    services.ShowPinDialog = ShowPinPortDialog;
    static bool releaseWrapped = false;
    if (!releaseWrapped) {
        releaseWrapped = true;
        auto previous = services.ReleasePinEditor;
        services.ReleasePinEditor = [previous] {
            if (previous) previous();
            PinEdit().ClearHandlers();
        };
    }
    SetDriverMessageHook([](const std::string& caption, const std::string& text) {
        QString message = FromCp1252(text);
        message.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        QMessageBox::warning(QApplication::activeWindow(), FromCp1252(caption), message, QMessageBox::Ok);
    });
    platform::SetMissingLibraryHook([](const std::string& caption) { ShowDriverRequiredMessage(caption); });
}

}  // namespace nemrix
