#include "components/system/RegisterSystem.h"

#include "components/system/BT_DLL.h"
#include "components/system/BT_FileRead.h"
#include "components/system/BT_FileReadLine.h"
#include "components/system/BT_FileWrite.h"
#include "components/system/BT_Hotkey_Empfangen.h"
#include "components/system/BT_Hotkey_Senden.h"
#include "components/system/BT_Messwertrekorder.h"
#include "components/system/BT_Sampler.h"
#include "components/system/BT_String_Info.h"
#include "core/model/ClassRegistry.h"

namespace nemrix {

void RegisterSystemComponents() {
    // Data logging and file access.
    RegisterClass<TBTMesswertRecorder>();
    RegisterClass<TBTSampler>();
    RegisterClass<TBTFileRead>();
    RegisterClass<TBTFileWrite>();
    RegisterClass<TBTFileReadLine>();
    // User libraries.
    RegisterClass<TBTDLL>();
    // Hotkeys and system information.
    RegisterClass<TBTHotkey_Empfangen>();
    RegisterClass<TBTHotkey_Senden>();
    RegisterClass<TBTStrInfo>();
}

}  // namespace nemrix
