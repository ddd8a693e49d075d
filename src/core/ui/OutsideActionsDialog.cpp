/*
 * Asks the user whether a project may act outside the program, and lets earlier answers be looked
 * at and withdrawn. The question is a modal dialog that only returns yes or no; storing the answer
 * is left to its caller. The list of decisions is read afresh from platform::ProjectTrusts() on
 * each fill, and each row carries the path of its entry. Withdrawing hands that path back to the
 * same store and fills the list again, so the rows follow what the store holds.
 */
#include "core/ui/OutsideActionsDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/stream/Codepage.h"
#include "core/text/Translator.h"
#include "platform/FileName.h"
#include "platform/ProjectTrust.h"

namespace nemrix {

namespace {

// The three texts are Windows-1252 bytes, so the one picked goes through FromCp1252 before Qt
// shows it. A hex escape in a literal swallows every hex digit after it, which is why "m\xF6"
// "chte" is split: unsplit, the c would become part of the escape.
QString TrustText(const char* german, const char* english, const char* french) {
    return FromCp1252(ByLanguage(german, english, french));
}

}  // namespace

TOutsideActionsDialog::TOutsideActionsDialog(const std::string& projectFile, const QStringList& actions,
                                             QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("OutsideActionsDialog"));
    setWindowTitle(QStringLiteral("Tessoran"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        TrustText("Dieses Projekt wurde nicht auf diesem Rechner erstellt oder gespeichert und m\xF6" "chte "
                  "au\xDF" "erhalb des Programms handeln:",
                  "This project was not made or saved on this computer and wants to act outside the program:",
                  "Ce projet n'a pas \xE9t\xE9 cr\xE9\xE9 ni enregistr\xE9 sur cet ordinateur et veut agir hors du "
                  "programme :"),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* file = new QLabel(PathToQ(projectFile), this);
    file->setObjectName(QStringLiteral("ProjectFile"));
    file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(file);
    auto* list = new QListWidget(this);
    list->setObjectName(QStringLiteral("Actions"));
    list->addItems(actions);
    list->setMinimumWidth(560);
    // Stretch 1 gives the list the extra height when the window grows.
    layout->addWidget(list, 1);
    auto* hint = new QLabel(
        TrustText("Nicht erlaubt, bleiben diese Bauteile wirkungslos. Die Entscheidung l\xE4sst sich unter "
                  "Konfiguration zur\xFC" "cknehmen.",
                  "If not allowed, these components stay inert. The decision can be withdrawn under Configuration.",
                  "Sans autorisation, ces composants restent inactifs. La d\xE9" "cision peut \xEAtre retir\xE9" "e "
                  "sous Configuration."),
        this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* allow =
        buttons->addButton(TrustText("Erlauben", "Allow", "Autoriser"), QDialogButtonBox::AcceptRole);
    allow->setObjectName(QStringLiteral("Allow"));
    // Without autoDefault this button does not become the default one by taking the focus, so the
    // default stays with the refusing button set below.
    allow->setAutoDefault(false);
    QPushButton* refuse = buttons->addButton(TrustText("Nicht erlauben", "Do not allow", "Ne pas autoriser"),
                                             QDialogButtonBox::RejectRole);
    refuse->setObjectName(QStringLiteral("Refuse"));
    refuse->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

bool TOutsideActionsDialog::Ask(const std::string& projectFile, const QStringList& actions, QWidget* parent) {
    TOutsideActionsDialog dialog(projectFile, actions, parent);
    // Escape and closing the window end in reject() as well, so only the allowing button yields
    // true.
    return dialog.exec() == QDialog::Accepted;
}

TTrustDecisionsDialog::TTrustDecisionsDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TrustDecisionsDialog"));
    setWindowTitle(TrustText("Vertrauensentscheidungen", "Trust decisions", "D\xE9" "cisions de confiance"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(TrustText("Projekte, deren Aktionen au\xDF" "erhalb des Programms erlaubt oder nicht "
                                       "erlaubt wurden:",
                                       "Projects whose actions outside the program were allowed or not allowed:",
                                       "Projets dont les actions hors du programme ont \xE9t\xE9 autoris\xE9" "es ou "
                                       "non :"),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("Decisions"));
    list_->setMinimumWidth(560);
    layout->addWidget(list_, 1);
    auto* buttons = new QDialogButtonBox(this);
    // A button of ActionRole sends neither accepted nor rejected, so the window stays open and
    // several decisions can be withdrawn in a row.
    withdraw_ = buttons->addButton(TrustText("Zur\xFC" "cknehmen", "Withdraw", "Retirer"), QDialogButtonBox::ActionRole);
    withdraw_->setObjectName(QStringLiteral("Withdraw"));
    // The standard Close button has the reject role; its click arrives through the rejected signal
    // connected below.
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setText(TrustText("Schlie\xDF" "en", "Close", "Fermer"));
    connect(withdraw_, &QPushButton::clicked, this, [this] { WithdrawSelected(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The row is -1 when the list loses its current row, for instance on clear(), which turns the
    // button off.
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) { withdraw_->setEnabled(row >= 0); });
    layout->addWidget(buttons);
    // Comes last because Fill uses both list_ and withdraw_, which have no value before this
    // constructor sets them.
    Fill();
}

void TTrustDecisionsDialog::Fill() {
    list_->clear();
    for (const platform::ProjectTrust::Entry& entry : platform::ProjectTrusts().Entries()) {
        const QString path = PathToQ(entry.path);
        // Whatever is not Allowed is shown as not allowed.
        const QString state = entry.decision == platform::ProjectTrust::Decision::Allowed
                                  ? TrustText("erlaubt", "allowed", "autoris\xE9")
                                  : TrustText("nicht erlaubt", "not allowed", "non autoris\xE9");
        auto* item = new QListWidgetItem(state + QStringLiteral(": ") + path, list_);
        // The path is kept byte for byte beside the shown text, because that text has the state in
        // front and has been converted for display. Withdraw gets these bytes, not the row's text.
        item->setData(Qt::UserRole, QByteArray::fromStdString(entry.path));
    }
    // After clear() no row is current, so the button stays off until one becomes so.
    withdraw_->setEnabled(list_->currentRow() >= 0);
}

void TTrustDecisionsDialog::WithdrawSelected() {
    QListWidgetItem* item = list_->currentItem();
    if (item == nullptr) return;
    // The path is copied out of the item before the call; Fill then deletes all items, so item
    // must not be used after it.
    platform::ProjectTrusts().Withdraw(item->data(Qt::UserRole).toByteArray().toStdString());
    Fill();
}

}  // namespace nemrix
