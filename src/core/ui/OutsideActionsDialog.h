#pragma once
// The trust decision's windows: the question before a project from elsewhere reaches outside the
// program (each action in plain words, "Erlauben" and "Nicht erlauben"), and the list of the
// decisions taken, from which the user withdraws one (Konfiguration menu).
#include <QDialog>
#include <QStringList>
#include <string>

class QListWidget;
class QPushButton;

namespace nemrix {

class TOutsideActionsDialog : public QDialog {
    Q_OBJECT
public:
    // projectFile as the system names it; the lines describe the actions.
    TOutsideActionsDialog(const std::string& projectFile, const QStringList& actions, QWidget* parent = nullptr);
    // True when the user allowed (modal).
    static bool Ask(const std::string& projectFile, const QStringList& actions, QWidget* parent);
};

class TTrustDecisionsDialog : public QDialog {
    Q_OBJECT
public:
    explicit TTrustDecisionsDialog(QWidget* parent = nullptr);
    // Withdraws the decision of the selected row.
    void WithdrawSelected();

private:
    void Fill();
    QListWidget* list_;
    QPushButton* withdraw_;
};

}  // namespace nemrix
