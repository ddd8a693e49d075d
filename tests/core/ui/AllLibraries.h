#pragma once
// The quiet machine of the walks over every driver class (QuietMachine.h) with every maker's
// library the build has a stand-in of, each complete, in the program's library folder: each
// driver opens its dialog and reads its device's layout as on a machine that has them all. The
// libraries are released afterwards, so that the tests after the walk find none loaded.
#include <string>

#include "core/ui/QuietMachine.h"
#include "hardware/boards/DLL_DEDITEC_DELIB.h"
#include "hardware/boards/DLL_ETDL.h"
#include "hardware/boards/DLL_IOWarrior.h"
#include "hardware/boards/DLL_LJackLM.h"
#include "hardware/boards/DLL_LabJackUD.h"
#include "hardware/boards/DLL_Phidgets.h"
#include "hardware/boards/DLL_Velleman_K8055d.h"
#include "hardware/boards/DLL_Velleman_K8061.h"
#include "hardware/boards/DLL_Velleman_K8D.h"
#include "hardware/boards/DLL_Wasco.h"
#include "hardware/boards/DLL_cbw32.h"
#include "hardware/boards/IO_Meilhaus_ME1000.h"
#include "hardware/boards/IO_Meilhaus_ME1400.h"
#include "hardware/boards/IO_Meilhaus_ME4600.h"
#include "hardware/boards/IO_Meilhaus_ME630.h"
#include "hardware/boards/IO_Meilhaus_ME8100.h"
#include "hardware/boards/IO_Meilhaus_ME9x.h"
#include "hardware/boards/QLIB.h"
#include "hardware/modules/D2xxBinding.h"
#include "hardware/modules/DLL_CH341.h"
#include "hardware/modules/DLL_EasyBus.h"
#include "hardware/modules/DLL_HygroSens_USB.h"

namespace nemrix::test {

inline void UnloadAllLibraries() {
    for (platform::VendorLibrary* library :
         {&Cbw32Library(), &DelibLibrary(), &ETDLLibrary(), &FtLibLibrary(), &IowKitLibrary(), &K8055Library(),
          &K8061Library(), &K8DLibrary(), &LabJackUDLibrary(), &LJackLMLibrary(), &MeIDSLibrary(), &Oldaapi32Library(),
          &Phidget20Library(), &QLib32Library(), &WascoLibrary(), &Wasco64Library(), &ME4000Library(),
          &ME1400Library(), &ME8100Library(), &ME1000Library(), &ME630Library(), &ME9xLibrary(), &CH341Library(),
          &UVEXO7Library(), &FTD2XXLibrary(), &UIO88Library(), &EasyBusLibrary(), &USB8IO().Library,
          &USB32IO().Library, &USB8IOADD().Library}) {
        library->Unload();
    }
}

struct TAllLibraries {
    TAllLibraries() {
        UnloadAllLibraries();
        platform::SetVendorLibraryFolder(NEMRIX_ALL_LIBRARIES_DIR);
    }
    ~TAllLibraries() {
        UnloadAllLibraries();
        platform::SetVendorLibraryFolder(NEMRIX_DIALOG_BOARDS_DIR);
    }
    TAllLibraries(const TAllLibraries&) = delete;
    TAllLibraries& operator=(const TAllLibraries&) = delete;
};

}  // namespace nemrix::test
