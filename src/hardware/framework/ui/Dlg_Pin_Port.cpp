#include "hardware/framework/ui/Dlg_Pin_Port.h"

#include <QApplication>
#include <QVBoxLayout>
#include <functional>

#include "core/stream/Codepage.h"
#include "core/model/Props.h"
#include "core/ui/Dlg_PinPort.h"
#include "hardware/framework/Io_ports.h"
#include "hardware/framework/Pin_edit.h"
#include "hardware/framework/ui/Pin_edit.h"
#include "platform/VendorLibrary.h"
#include "uikit/ui/KitMessageBox.h"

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

namespace {

// Releases the pin editor as the property dialog's layer does, then clears the drivers' handlers.
struct TReleasePinEditorAndHandlers {
    std::function<void()> previous;
    void operator()() const {
        if (previous) previous();
        PinEdit().ClearHandlers();
    }
};

}  // namespace

void InstallHardwareDialogs() {
    TPropServices& services = PropServices();
    services.ShowPinDialog = ShowPinPortDialog;
    // Wrap whatever release is in force unless it is ours already: installing the property
    // dialogs again replaces it, and the drivers' handlers must still be cleared afterwards.
    if (services.ReleasePinEditor.target<TReleasePinEditorAndHandlers>() == nullptr) {
        services.ReleasePinEditor = TReleasePinEditorAndHandlers{services.ReleasePinEditor};
    }
    SetDriverMessageHook([](const std::string& caption, const std::string& text) {
        KitMessageBox(QApplication::activeWindow(), QMessageBox::Warning, FromCp1252(caption), FromCp1252(text));
    });
    platform::SetMissingLibraryHook([](const std::string& caption) { ShowDriverRequiredMessage(caption); });
    // The file name is the system's (UTF-8), the rest the program's own texts.
    platform::SetMissingEntryHook([](const std::string& caption, const std::string& file, const std::string& entries) {
        if (!DriverNoticeDue(caption, file + ": " + entries)) return;
        const QString message = FromCp1252(DriverRequiredText()) + QStringLiteral("\n\n") +
                                QString::fromStdString(file) + QStringLiteral(": ") + QString::fromStdString(entries);
        KitMessageBox(QApplication::activeWindow(), QMessageBox::Warning, FromCp1252(caption), message);
    });
}

}  // namespace nemrix
