#pragma once
// The program's file dialog: always Qt's own (the desktop's dialog would speak the system's
// language, not the program's). Its texts come from the Qt translation the program installs for
// its language, the file types from the default locale; sizes and dates, which Qt's file model
// writes in the system's locale, are written here in the default locale too. A file whose suffix
// one of the dialog's filters names alone ("Projekt (*.prj)") shows that filter's description as
// its type, so the program's own files are not "unknown" or taken for other programs' files.
#include <QFileDialog>
#include <QString>

namespace nemrix {

class TKitFileDialog : public QFileDialog {
    Q_OBJECT

public:
    explicit TKitFileDialog(QWidget* parent, const QString& caption = QString(), const QString& directory = QString(),
                            const QString& filter = QString());

    // QFileDialog's static dialogs on this one (filters in Qt's "Text (*.txt);;…" form); an empty
    // text when the user cancels.
    static QString OpenFileName(QWidget* parent, const QString& caption, const QString& directory,
                                const QString& filter);
    // The save dialog of every save command (see PrepareSave).
    static QString SaveFileName(QWidget* parent, const QString& caption, const QString& directory,
                                const QString& filter, const QString& defaultSuffix);
    static QString ExistingDirectory(QWidget* parent, const QString& caption, const QString& directory);

    // Makes this a save dialog: a name typed without a suffix gets defaultSuffix (a leading dot is
    // dropped) before the dialog asks whether to replace an existing file of that name, so no file
    // is replaced without the question.
    void PrepareSave(const QString& defaultSuffix);

    // A typed name whose folder does not exist is refused with a message (the dialog stays).
    bool PathMustExist = false;
    void accept() override;

protected:
    // Widens the type and date columns of the detail view to the language's texts.
    void showEvent(QShowEvent* event) override;
};

}  // namespace nemrix
