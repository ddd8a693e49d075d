#pragma once
// The program's one printer service: the installed printers by index, the default printer, and
// the printers that print jobs draw on. Tests install a service whose printers write PDF files.
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QPainter;
class QPrinter;
class QWidget;

namespace nemrix {

class TPrinterService {
public:
    virtual ~TPrinterService() = default;
    // The installed printers' names, by index.
    virtual QStringList PrinterNames() const;
    // Whether any printer (an installed one or the default one) can print.
    virtual bool HasPrinter() const;
    // The printer of that index when 0 <= index < the number of printers, else the default
    // printer; with the orientation (0 portrait, 1 landscape). Never null.
    virtual std::unique_ptr<QPrinter> CreatePrinter(int index, int orientation);
    // The platform's printer dialog (which printer), then its page dialog, on the printer; false
    // when either is cancelled.
    virtual bool RunSetup(QPrinter& printer, QWidget* parent);
    // The printer's index in PrinterNames(), or -1 when it is not one of them (the default).
    virtual int IndexOf(const QPrinter& printer) const;
    // The PDF file the set-up chose for the printer to print into; empty when it prints on a printer.
    virtual QString ChosenPdfFile(const QPrinter& printer) const;
};

// Where a printout goes once the user chose it (in the preview's set-up or the print dialog): the
// PDF file (empty: a printer) and the page chosen with it, its size and margins (invalid: the
// printer's own). A print without the preview goes there too.
struct TPrintTarget {
    QString PdfFile;
    QPageLayout Layout;
};

// A printer that prints into the PDF file, with the orientation (0 portrait, 1 landscape) on the
// page chosen (invalid: the default one).
std::unique_ptr<QPrinter> CreatePdfFilePrinter(const QString& file, int orientation,
                                               const QPageLayout& page = QPageLayout());

// The index a stored printer index selects: itself when 0 <= index < count, else -1 (default).
int SelectPrinterIndex(int stored, int count);

// What became of a print job (Cancelled: the user closed the print dialog; nothing to report).
enum class TPrintOutcome { Printed, NoPrinter, Refused, Cancelled };
// Starts a job on the printer; when it cannot be opened: NoPrinter when the service has no printer,
// else Refused. The painter is active only after Printed. Callers that print on a printer of the
// service check HasPrinter first.
TPrintOutcome BeginPrintJob(QPainter& painter, QPrinter& printer);
// The printer a job goes to: the target's PDF file when one was chosen, else the service's printer
// of the stored index (-1 or out of range: the default one), at the target's page size when it has
// one. Without any printer and with `offerDialog`, the print dialog comes first, where the user
// can choose a PDF file: the target then holds that file and its page. Null, with the
// reason in `outcome`, when nothing can print; else `outcome` is Printed.
std::unique_ptr<QPrinter> PrinterForJob(TPrintTarget& target, int storedIndex, int orientation, bool offerDialog,
                                        QWidget* owner, TPrintOutcome& outcome);
// That nothing was printed, and why, in the program's language (empty for Printed).
std::string PrintFailureText(TPrintOutcome outcome);
// Tells the user in a box (caption "Drucken" in the program's language) that nothing was printed
// and why; nothing for Printed. The box goes through PrintFailureBox, which tests replace.
void ReportPrintFailure(QWidget* parent, TPrintOutcome outcome);
std::function<void(QWidget* parent, const std::string& caption, const std::string& text)>& PrintFailureBox();

TPrinterService& Printers();
// Installs a service (not owned; nullptr: the system's again).
void SetPrinterService(TPrinterService* service);

// Printers that write PDF files into a folder, one file per printer created ("print-<n>.pdf"), with a
// given list of printer names (tests use it in place of the system's printers).
class TPdfPrinterService : public TPrinterService {
public:
    TPdfPrinterService(QString folder, QStringList names) : folder_(std::move(folder)), names_(std::move(names)) {}
    QStringList PrinterNames() const override { return names_; }
    bool HasPrinter() const override { return hasPrinter_; }
    std::unique_ptr<QPrinter> CreatePrinter(int index, int orientation) override;
    bool RunSetup(QPrinter& printer, QWidget* parent) override;
    int IndexOf(const QPrinter& printer) const override;
    // A file the test's set-up gave the printer in place of the one it was created with.
    QString ChosenPdfFile(const QPrinter& printer) const override;

    void SetHasPrinter(bool on) { hasPrinter_ = on; }
    // What a set-up dialog does when the user picks another printer of the list.
    void SelectIndex(QPrinter& printer, int index);
    // The printer names the created printers were selected by ("" for the default printer).
    QStringList Selected;
    // The files the created printers write, in order of creation.
    QStringList Files;
    // The job titles of the printers, recorded when each printer is freed.
    QStringList Titles;
    // What RunSetup does instead of a dialog (tests); unset: accepts unchanged.
    std::function<bool(QPrinter&)> Setup;

private:
    QString folder_;
    QStringList names_;
    bool hasPrinter_ = true;
    std::map<const QPrinter*, int> indexes_;

    friend class TRecordingPrinter;
};

}  // namespace nemrix
