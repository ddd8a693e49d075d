/*
 * Enters the system components into the program's registries: their classes, the function that
 * lists what they reach outside the program, and the one that finds the file name for a hover
 * hint. Both functions receive a plain TBauteil and find its type by dynamic_cast. An object that
 * matches none of the tested types adds no actions and yields an empty name.
 */
#include "components/system/RegisterSystem.h"

#include "components/system/BT_Audio_Trigger.h"
#include "components/system/BT_DDE_Client.h"
#include "components/system/BT_DDE_Server.h"
#include "components/system/BT_DLL.h"
#include "components/system/BT_EXE.h"
#include "components/system/BT_EXE_PARAM.h"
#include "components/system/BT_Email_Senden.h"
#include "components/system/BT_FileRead.h"
#include "components/system/BT_FileReadLine.h"
#include "components/system/BT_FileWrite.h"
#include "components/system/BT_Hotkey_Empfangen.h"
#include "components/system/BT_Hotkey_Senden.h"
#include "components/system/BT_Messwertrekorder.h"
#include "components/system/BT_Sampler.h"
#include "components/system/BT_String_Info.h"
#include "components/system/Bt_sendmessage.h"
#include "components/system/Bt_sound.h"
#include "components/system/FileCommon.h"
#include "core/model/ClassRegistry.h"
#include "core/model/HintFileName.h"

namespace nemrix {

namespace {

// True means the object is a T or derived from it, even when its ListOutsideActions added nothing;
// the caller's chain relies on this to stop.
template <class T>
bool ListIfA(const TBauteil& object, TOutsideActions& actions) {
    const auto* component = dynamic_cast<const T*>(&object);
    if (component != nullptr) component->ListOutsideActions(actions);
    return component != nullptr;
}

// What the system components reach outside the program.
void ListSystemOutsideActions(const TBauteil& object, TOutsideActions& actions) {
    // The || chain ends at the first match, so an object is listed once at most, even if it also
    // fits a later type. The order matters when one tested type derives from another: the one
    // named first handles the object.
    ListIfA<TBTEXE>(object, actions) || ListIfA<TBTEXEPARAM>(object, actions) ||
        ListIfA<TBTEmailSenden>(object, actions) || ListIfA<TBTFileWrite>(object, actions) ||
        ListIfA<TBTFileRead>(object, actions) || ListIfA<TBTFileReadLine>(object, actions) ||
        ListIfA<TBTSampler>(object, actions) || ListIfA<TBTDLL>(object, actions);
}

// Empty stands both for "not a T" and for "a T without a file name"; the caller treats the two
// alike and tries the next type.
template <class T>
std::string HintFileNameIfA(TBauteil& object) {
    const auto* component = dynamic_cast<const T*>(&object);
    return component != nullptr ? component->HintFileName() : std::string();
}

// The file the hover hint of a system component names.
std::string SystemHintFileName(TBauteil& object) {
    // The first name that is not empty wins.
    std::string name = HintFileNameIfA<TFileAccessBT>(object);
    if (name.empty()) name = HintFileNameIfA<TBTDLL>(object);
    if (name.empty()) name = HintFileNameIfA<TBTEXE>(object);
    if (name.empty()) name = HintFileNameIfA<TBTSampler>(object);
    if (name.empty()) name = HintFileNameIfA<TBTSound>(object);
    return name;
}

}  // namespace

void RegisterSystemOutsideActions() { AddOutsideActionLister(&ListSystemOutsideActions); }

void RegisterSystemComponents() {
    RegisterSystemOutsideActions();
    // Added here only: a caller of RegisterSystemOutsideActions alone gets no hint file names.
    AddHintFileNameTeller(&SystemHintFileName);
    // Data logging and file access.
    RegisterClass<TBTMesswertRecorder>();
    RegisterClass<TBTSampler>();
    RegisterClass<TBTFileRead>();
    RegisterClass<TBTFileWrite>();
    RegisterClass<TBTFileReadLine>();
    // User libraries.
    RegisterClass<TBTDLL>();
    // Data exchange and window messages.
    RegisterClass<TBT_DDE_Server>();
    RegisterClass<TBT_DDE_Client>();
    RegisterClass<TBT_DDE_Client_Poke>();
    RegisterClass<TBtSendMessage>();
    // Audio input and sound.
    RegisterClass<TBTAudioTrigger>();
    RegisterClass<TBTSound>();
    // E-mail and program start.
    RegisterClass<TBTEmailSenden>();
    RegisterClass<TBTEXE>();
    RegisterClass<TBTEXEPARAM>();
    // Hotkeys and system information.
    RegisterClass<TBTHotkey_Empfangen>();
    RegisterClass<TBTHotkey_Senden>();
    RegisterClass<TBTStrInfo>();
}

}  // namespace nemrix
