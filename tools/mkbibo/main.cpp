// mkbibo: writes the palette's component library files (one ".bib" per palette group, under the
// group table's file names) into the library folder, and the example projects into the examples
// folder when one is given.
//
//   mkbibo <library folder> [<examples folder>]
#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "app/AppServices.h"
#include "app/ComponentLibraries.h"
#include "app/Examples.h"
#include "core/model/Bauteil.h"
#include "core/board/BT_Makro.h"
#include "core/board/BT_Textlabel.h"
#include "core/board/Bt_pin.h"
#include "core/model/ClassRegistry.h"
#include "core/stream/Codepage.h"
#include "core/model/GrundBT.h"
#include "core/board/Segment.h"
#include "core/text/Translator.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: mkbibo <library folder> [<examples folder>]\n");
        return 2;
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);  // the examples carry front-panel elements (widgets)

    // The classes as the main window registers them; libraries are written in German.
    nemrix::BuildTranslationTable();
    nemrix::SetLanguageIndex(0);
    nemrix::RegisterClass<nemrix::TBauteil>();
    nemrix::RegisterClass<nemrix::TIOBauteil>();
    nemrix::RegisterClass<nemrix::TSegment>();
    nemrix::RegisterClass<nemrix::TGrundBT>();
    nemrix::RegisterClass<nemrix::TText>();
    nemrix::RegisterClass<nemrix::TMakro>();
    nemrix::RegisterClass<nemrix::TBTPin>();
    nemrix::RegisterAllClasses();

    QString error;
    std::vector<std::string> unplaced;
    const std::string folder = argv[1];  // a folder name: the system's bytes
    if (!nemrix::WriteComponentLibraries(folder, &error, &unplaced)) {
        std::fprintf(stderr, "mkbibo: %s\n", qUtf8Printable(error));
        return 1;
    }
    for (const std::string& name : unplaced) {
        std::fprintf(stderr, "mkbibo: %s has no palette group of its own\n", name.c_str());
    }
    if (argc == 3 && !nemrix::WriteExampleProjects(argv[2], &error)) {
        std::fprintf(stderr, "mkbibo: %s\n", qUtf8Printable(error));
        return 1;
    }
    return 0;
}
