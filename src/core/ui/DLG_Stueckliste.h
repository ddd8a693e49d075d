#pragma once
// The parts list window: a text list of the project's components that the parts-list command
// fills, with loading, saving and printing of the text.
#include <QStringList>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "core/ui/PrinterService.h"

class QCheckBox;
class QPlainTextEdit;
class QPrinter;
class QToolButton;

namespace nemrix {

class TSList : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 12000;

    explicit TSList(QWidget* parent = nullptr);

    // Refresh the list (the main window's parts-list command); fired by the two check boxes.
    std::function<void(TSList* sender)> Aktualisieren;

    // The memo's lines as Windows-1252 texts.
    void ClearLines();
    void AddLine(const std::string& line);
    // The memo holds exactly these lines, shown from the top.
    void SetLines(const std::vector<std::string>& lines);
    std::vector<std::string> Lines() const;

    // Loads a text file into the memo / saves the memo (through a temporary file). On failure the
    // memo stays as it was and the message says why.
    bool LoadFromFile(const QString& path, QString* error = nullptr);
    bool SaveToFile(const QString& path, QString* error = nullptr) const;

    // What goes to the printer: three empty lines, then every memo line after a tab.
    static QStringList PrintLines(const QStringList& memoLines);
    // Prints the memo on the printer, in the memo's font at the printer's horizontal pixels per
    // inch divided by 7 as its pixel height.
    TPrintOutcome PrintTo(QPrinter& printer) const;

    // The buttons' actions (dialogs first).
    void SB_LoadClick();
    void SB_SaveClick();
    void SB_PrintClick();

    QToolButton *SB_Load, *SB_Save, *SB_Print;
    QCheckBox *CB_Makros, *CB_Gruppen;
    QPlainTextEdit* Memo;

protected:
    bool event(QEvent* event) override;

private:
    void ShowFileError(const QString& message);
};

}  // namespace nemrix
