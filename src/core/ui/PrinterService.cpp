/*
 * Supplies the printers that print jobs draw on and tells the user when a job could not be
 * printed. Callers reach the current service through Printers(), which is the system's unless
 * another one was installed. PrinterForJob picks a PDF file, a service printer or, with neither,
 * the print dialog; BeginPrintJob then opens the painter, and ReportPrintFailure turns a bad
 * outcome into a message. The PDF service at the end stands in for real printers and records
 * names, files and job titles for later inspection.
 */
#include "core/ui/PrinterService.h"

#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "core/stream/Codepage.h"
#include "core/text/Translator.h"
#include "uikit/ui/KitMessageBox.h"

namespace nemrix {

namespace {

// Hands out the pointer itself by reference, so that SetPrinterService can assign to it; null
// means the system's service.
TPrinterService*& Installed() {
    static TPrinterService* service = nullptr;
    return service;
}

// Only 1 means landscape; any other value gives portrait.
void SetOrientation(QPrinter& printer, int orientation) {
    printer.setPageOrientation(orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
}

}  // namespace

// With 3 printers a stored 2 stays 2, while 3 or -5 gives -1; with no printers the result is -1
// for any stored value.
int SelectPrinterIndex(int stored, int count) { return stored >= 0 && stored < count ? stored : -1; }

QStringList TPrinterService::PrinterNames() const { return QPrinterInfo::availablePrinterNames(); }

bool TPrinterService::HasPrinter() const {
    // A default printer counts even when the list of names is empty; defaultPrinter() gives a null
    // info when there is none.
    return !QPrinterInfo::availablePrinterNames().isEmpty() || !QPrinterInfo::defaultPrinter().isNull();
}

std::unique_ptr<QPrinter> TPrinterService::CreatePrinter(int index, int orientation) {
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    // Checked against the list just read, since a stored index may come from a time when more
    // printers were installed.
    const int selected = SelectPrinterIndex(index, static_cast<int>(printers.size()));
    auto printer = selected >= 0 ? std::make_unique<QPrinter>(printers[selected], QPrinter::HighResolution)
                                 : std::make_unique<QPrinter>(QPrinter::HighResolution);
    SetOrientation(*printer, orientation);
    return printer;
}

bool TPrinterService::RunSetup(QPrinter& printer, QWidget* parent) {
    {
        // Only the choice of the printer: what to print is the caller's. Printing into a PDF file
        // is offered whatever printers the machine has.
        QPrintDialog choose(&printer, parent);
        // Replaces the dialog's whole default set of options, so page ranges and collating are not
        // offered.
        choose.setOptions(QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintToFile);
        if (choose.exec() != QDialog::Accepted) return false;
    }
    // The page of a PDF file is set in the print dialog itself; the page dialog serves printers.
    if (printer.outputFormat() != QPrinter::NativeFormat) return true;
    QPageSetupDialog page(&printer, parent);
    // Cancelling here returns false although the printer already carries the choice from the first
    // dialog.
    return page.exec() == QDialog::Accepted;
}

int TPrinterService::IndexOf(const QPrinter& printer) const {
    // Compares names, so of two equal names the first index is returned.
    return static_cast<int>(PrinterNames().indexOf(printer.printerName()));
}

QString TPrinterService::ChosenPdfFile(const QPrinter& printer) const {
    return printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
}

std::unique_ptr<QPrinter> CreatePdfFilePrinter(const QString& file, int orientation, const QPageLayout& page) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Set outright so that a file name without the ending .pdf still yields a PDF.
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file);
    if (page.isValid()) printer->setPageLayout(page);
    // After the layout, which brings an orientation of its own: the argument has the last word.
    SetOrientation(*printer, orientation);
    return printer;
}

std::unique_ptr<QPrinter> PrinterForJob(TPrintTarget& target, int storedIndex, int orientation, bool offerDialog,
                                        QWidget* owner, TPrintOutcome& outcome) {
    outcome = TPrintOutcome::Printed;
    // A file chosen earlier wins over any printer, so a second job with the same target asks
    // nothing.
    if (!target.PdfFile.isEmpty()) return CreatePdfFilePrinter(target.PdfFile, orientation, target.Layout);
    TPrinterService& service = Printers();
    if (service.HasPrinter()) {
        std::unique_ptr<QPrinter> printer = service.CreatePrinter(
            SelectPrinterIndex(storedIndex, static_cast<int>(service.PrinterNames().size())), orientation);
        // Only the page size is taken from the target; its margins are not applied here, and the
        // orientation is set again from the argument.
        if (target.Layout.isValid()) {
            printer->setPageSize(target.Layout.pageSize());
            SetOrientation(*printer, orientation);
        }
        return printer;
    }
    // Set before the early returns below, so that each of them reports NoPrinter unless it says
    // otherwise.
    outcome = TPrintOutcome::NoPrinter;
    if (!offerDialog) return nullptr;
    // This printer only carries the dialog's settings; the job gets a new one made from them.
    const std::unique_ptr<QPrinter> chosen = service.CreatePrinter(-1, orientation);
    if (!service.RunSetup(*chosen, owner)) {
        outcome = TPrintOutcome::Cancelled;
        return nullptr;
    }
    const QString file = service.ChosenPdfFile(*chosen);
    // The dialog was accepted without a PDF file, and there is no printer to fall back on:
    // NoPrinter stands.
    if (file.isEmpty()) return nullptr;
    outcome = TPrintOutcome::Printed;
    target.PdfFile = file;
    target.Layout = chosen->pageLayout();
    // Here the orientation chosen in the dialog replaces the one passed in.
    return CreatePdfFilePrinter(file, chosen->pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0,
                                target.Layout);
}

TPrintOutcome BeginPrintJob(QPainter& painter, QPrinter& printer) {
    if (painter.begin(&printer)) return TPrintOutcome::Printed;
    // The service is asked only after begin() has failed, to tell a missing printer from a refused
    // job.
    return Printers().HasPrinter() ? TPrintOutcome::Refused : TPrintOutcome::NoPrinter;
}

std::string PrintFailureText(TPrintOutcome outcome) {
    switch (outcome) {
        case TPrintOutcome::NoPrinter:
            return ByLanguage("Es wurde nichts gedruckt: Es ist kein Drucker installiert.",
                              "Nothing was printed: no printer is installed.",
                              "Rien n'a \xE9t\xE9 imprim\xE9 : aucune imprimante n'est install\xE9" "e.");
        case TPrintOutcome::Refused:
            return ByLanguage("Es wurde nichts gedruckt: Der Drucker hat den Auftrag abgelehnt.",
                              "Nothing was printed: the printer refused the job.",
                              "Rien n'a \xE9t\xE9 imprim\xE9 : l'imprimante a refus\xE9 la t\xE2" "che.");
        case TPrintOutcome::Printed:
        // Neither needs a message, so the text stays empty.
        case TPrintOutcome::Cancelled: break;
    }
    return {};
}

std::function<void(QWidget* parent, const std::string& caption, const std::string& text)>& PrintFailureBox() {
    // The texts arrive in Windows-1252, as ByLanguage gives them, and are converted only here.
    static std::function<void(QWidget*, const std::string&, const std::string&)> box =
        [](QWidget* parent, const std::string& caption, const std::string& text) {
            KitMessageBox(parent, QMessageBox::Warning, FromCp1252(caption), FromCp1252(text));
        };
    return box;
}

void ReportPrintFailure(QWidget* parent, TPrintOutcome outcome) {
    // An emptied PrintFailureBox is allowed and shows nothing.
    if (outcome == TPrintOutcome::Printed || outcome == TPrintOutcome::Cancelled || !PrintFailureBox()) return;
    PrintFailureBox()(parent, Translate("Drucken"), PrintFailureText(outcome));
}

TPrinterService& Printers() {
    static TPrinterService system;
    // Looked up on each call, so an installed service takes effect at the next call; a reference
    // kept from before still names the old one.
    return Installed() != nullptr ? *Installed() : system;
}

// The service must stay alive until another one or nullptr is installed.
void SetPrinterService(TPrinterService* service) { Installed() = service; }

// A PDF printer that tells its service its job title when it is freed.
class TRecordingPrinter : public QPrinter {
public:
    explicit TRecordingPrinter(TPdfPrinterService& service) : QPrinter(QPrinter::HighResolution), service_(service) {}
    ~TRecordingPrinter() override {
        // The title is read here because the QPrinter part still exists while this destructor
        // runs.
        service_.Titles.push_back(docName());
        // Keeps a later printer at the same address from finding this one's index.
        service_.indexes_.erase(this);
    }

private:
    // The destructor writes into the service, so the service must outlive its printers.
    TPdfPrinterService& service_;
};

std::unique_ptr<QPrinter> TPdfPrinterService::CreatePrinter(int index, int orientation) {
    const int selected = SelectPrinterIndex(index, static_cast<int>(names_.size()));
    std::unique_ptr<QPrinter> printer = std::make_unique<TRecordingPrinter>(*this);
    indexes_[printer.get()] = selected;
    printer->setOutputFormat(QPrinter::PdfFormat);
    // At 72 dpi one unit is one point, so A4 without margins is about 595 by 842 units.
    printer->setResolution(72);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageMargins(QMarginsF(0, 0, 0, 0));
    // The PDF engine keeps no printer name: the file name carries the selection.
    const QString name = selected >= 0 ? names_[selected] : QString();
    Selected.push_back(name);
    // Numbered from the files so far: the first is print-1.pdf. The name must be made before Files
    // grows.
    const QString file = folder_ + QStringLiteral("/print-%1.pdf").arg(Files.size() + 1);
    printer->setOutputFileName(file);
    Files.push_back(file);
    SetOrientation(*printer, orientation);
    return printer;
}

bool TPdfPrinterService::RunSetup(QPrinter& printer, QWidget*) { return Setup ? Setup(printer) : true; }

int TPdfPrinterService::IndexOf(const QPrinter& printer) const {
    // PDF printers have no name to look up, so the index recorded at creation, or by SelectIndex,
    // answers; an unrecorded printer gives -1.
    const auto found = indexes_.find(&printer);
    return found != indexes_.end() ? found->second : -1;
}

QString TPdfPrinterService::ChosenPdfFile(const QPrinter& printer) const {
    const QString file = printer.outputFileName();
    // Printers made here already have a PDF file, so only a name missing from Files counts as
    // chosen in the set-up.
    return printer.outputFormat() == QPrinter::PdfFormat && !file.isEmpty() && !Files.contains(file) ? file : QString();
}

void TPdfPrinterService::SelectIndex(QPrinter& printer, int index) {
    // Changes only what IndexOf answers; Selected keeps the name from the printer's creation.
    indexes_[&printer] = SelectPrinterIndex(index, static_cast<int>(names_.size()));
}

}  // namespace nemrix
