#include "hardware/framework/IO_TVicPort.h"

#include "core/run/RunServices.h"
#include "core/stream/Codepage.h"
#include "hardware/framework/DRV_Port.h"
#include "platform/ShellOpen.h"

namespace nemrix {

namespace {

std::string& HelpAddress() {
    static std::string address = "https://www.kolter.de/";
    return address;
}

}  // namespace

const std::string& KolterPortHelpAddress() { return HelpAddress(); }
void SetKolterPortHelpAddress(const std::string& address) { HelpAddress() = address; }

void TTVicInterface::SimStart() {
    TIOInterface::SimStart();
    if (DirectPortAccess()) return;
    if (LoadTVicPortLibrary()) {
        OpenTVicPortLibrary();
        return;
    }
    // The warning is shown once per run; the vendor page goes with it.
    if (ShowPortAccessFailedOnce(Name) && InheritsFrom(TKolterPortInterface::ClassInfo()) &&
        !KolterPortHelpAddress().empty()) {
        platform::OpenWebAddress(FromCp1252(KolterPortHelpAddress()));
    }
}

void TTVicInterface::SimStop() {
    TIOInterface::SimStop();
    CloseTVicPortLibrary();
    // A restart inside the run is no new run: the warning stays given.
    if (!RunRestarting()) RearmPortAccessWarning();
}

}  // namespace nemrix
