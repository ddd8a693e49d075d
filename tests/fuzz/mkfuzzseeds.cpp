// mkfuzzseeds <folder>: writes the seed corpus of every reader's fuzz target (see FuzzTargets.h).
#include <cstdio>
#include <string>

#include "core/stream/Codepage.h"
#include "fuzz/FuzzTargets.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkfuzzseeds <folder>\n");
        return 2;
    }
    std::string error;
    if (!nemrix::fuzz::WriteSeedCorpus(argv[1], &error)) {
        std::fprintf(stderr, "mkfuzzseeds: %s\n", nemrix::Cp1252ToUtf8(error).c_str());
        return 1;
    }
    return 0;
}
