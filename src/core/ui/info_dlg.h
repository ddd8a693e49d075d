#pragma once
// The about box, also shown as the start-up splash (then only its title picture shows).
#include <QColor>
#include <QDialog>
#include <QImage>
#include <QString>

class QLabel;
class QPushButton;

namespace nemrix {

class TKitSimpleLabel;

class TInfoDlg : public QDialog {
    Q_OBJECT
public:
    explicit TInfoDlg(QWidget* parent = nullptr);

    // Borderless, as high as the title picture's place in the layout, the form colour made
    // see-through so that only the picture shows.
    void MakeSplash();
    bool Splash() const { return splash_; }

    // Loads the title picture from the folder; the name is matched without regard to case, as the
    // program's files come from a file system that ignores it. False when there is none.
    bool LoadTitel(const QString& folder, const QString& fileName);
    const QImage& TitelImage() const { return titel_; }

    // The maker's home page for the language: German for 0, English for 1 and 2, none otherwise.
    static QString HomePage(int languageIndex);
    void SB_HomepageClick();
    void WebLabelMouseEnter();
    void WebLabelMouseExit();

    // The Info command: the box with "titel.bmp" from the program folder, modal.
    static void ShowInfo(QWidget* parent = nullptr);
    // The splash: "TITEL.BMP" from the program folder, shown at once; the caller closes it.
    static TInfoDlg* ShowSplash();

    QLabel *Titel, *L_Adresse;
    TKitSimpleLabel* WebLabel;
    QPushButton* OKBtn;
    QColor SplashKeyColor() const;  // $459C7B
    int FrameColor = 0xFFFFFF;       // of the splash picture's frame, $00BBGGRR

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void LayoutBox();
    void ShowTitel();

    QImage titel_;
    bool splash_ = false;
};

}  // namespace nemrix
