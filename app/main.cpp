// The nemrix executable: editor, or runtime of a packaged project.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <cstdio>
#include <cstring>

#include "uikit/KitStartup.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("NEMRIX %s\n", NEMRIX_VERSION);
            return 0;
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("NEMRIX");
    nemrix::KitScope kit;
    QMainWindow window;
    window.setWindowTitle("NEMRIX");
    window.setCentralWidget(new QLabel("NEMRIX"));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
