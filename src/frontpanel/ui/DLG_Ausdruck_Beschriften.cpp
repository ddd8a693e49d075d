/*
 * Builds the dialog in which the user enters a headline and comment lines for a printout, and
 * converts both between Windows-1252 strings and the fields' Unicode text. The caller fills the
 * fields, runs the dialog and reads them back; the fields are the only store, so what was typed
 * can be read whichever way the dialog closed.
 */
#include "frontpanel/ui/DLG_Ausdruck_Beschriften.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/stream/Codepage.h"
#include "core/text/Translator.h"

namespace nemrix {

TprTextDlg::TprTextDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("prTextDlg"));
    resize(369, 312);
    auto* outer = new QVBoxLayout(this);
    auto* bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::Box);
    bevel->setFrameShadow(QFrame::Sunken);
    auto* inner = new QVBoxLayout(bevel);
    Label1 = new QLabel(bevel);
    Label1->setObjectName(QStringLiteral("Label1"));
    HeadlineEdit = new QLineEdit(bevel);
    HeadlineEdit->setObjectName(QStringLiteral("HeadlineEdit"));
    // The limit also cuts a longer text passed to SetHeadline.
    HeadlineEdit->setMaxLength(kHeadlineLength);
    Label2 = new QLabel(bevel);
    Label2->setObjectName(QStringLiteral("Label2"));
    Memo1 = new QPlainTextEdit(bevel);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    inner->addWidget(Label1);
    inner->addWidget(HeadlineEdit);
    inner->addWidget(Label2);
    inner->addWidget(Memo1, 1);
    outer->addWidget(bevel, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    OKBtn = new QPushButton(this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    row->addWidget(OKBtn);
    outer->addLayout(row);
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(1); });
    // Focus starts on the button, so Enter finishes at once when nothing is to be changed.
    OKBtn->setFocus();
    // Comes last because it writes to widgets that must exist by then.
    ApplyLanguage();
}

void TprTextDlg::ApplyLanguage() {
    setWindowTitle(FromCp1252(ByLanguage("Ausdruck beschriften...", "Inscription for printout",
                                         "Inscription pour sortie imprimante")));
    // The first literal is split because the b after \xDC would otherwise be read as another hex
    // digit.
    Label1->setText(FromCp1252(ByLanguage("\xDC" "berschrift", "Headline", "En-t\xEAte")));
    Label2->setText(FromCp1252(ByLanguage("Kommentar", "Comment", "Commentaire")));
    OKBtn->setText(FromCp1252(ByLanguage("Beschriftung fertigstellen", "&Finished", "&Terminer")));
}

std::string TprTextDlg::Headline() const { return ToCp1252(HeadlineEdit->text()); }

void TprTextDlg::SetHeadline(const std::string& text) { HeadlineEdit->setText(FromCp1252(text)); }

std::vector<std::string> TprTextDlg::Lines() const {
    std::vector<std::string> lines;
    const QString text = Memo1->toPlainText();
    // Splitting an empty text would give one empty line instead of none. A single empty line
    // passed to SetLines therefore reads back as no lines.
    if (text.isEmpty()) return lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) lines.push_back(ToCp1252(line));
    return lines;
}

void TprTextDlg::SetLines(const std::vector<std::string>& lines) {
    QStringList text;
    for (const std::string& line : lines) text.push_back(FromCp1252(line));
    Memo1->setPlainText(text.join(QLatin1Char('\n')));
}

}  // namespace nemrix
