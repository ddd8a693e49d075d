/*
 * Makes the digital and text components known to the class registry and adds the lister that
 * reports what the memories reach outside the program. The registration runs as one plain sequence
 * without conditions or return value. Component behaviour lives in the included headers and their
 * shared base classes; here a class is merely named as a template argument, which is why its
 * header has to be included above. A new component therefore needs two entries in this file, the
 * include and the registration.
 */
#include "components/digital/RegisterDigital.h"

#include "components/digital/BT_Inverter.h"
#include "components/digital/Bt_And.h"
#include "components/digital/Bt_exor.h"
#include "components/digital/Bt_nand.h"
#include "components/digital/Bt_nor.h"
#include "components/digital/Bt_or.h"
#include "components/digital/BT_Taktgeber_slow.h"
#include "components/digital/BT_Taktgeber_einstellbar_slow.h"
#include "components/digital/BT_Taktgeber_fast.h"
#include "components/digital/BT_Taktgeber_einstellbar_fast.h"
#include "components/digital/Bt_rsff.h"
#include "components/digital/Bt_rsffz.h"
#include "components/digital/Bt_rsfff.h"
#include "components/digital/Bt_JKFF.h"
#include "components/digital/Bt_dffz.h"
#include "components/digital/Bt_dfff.h"
#include "components/digital/BT_Zaehler_4Bit.h"
#include "components/digital/BT_Zaehler_8Bit.h"
#include "components/digital/BT_Zaehler_16Bit.h"
#include "components/digital/BT_Zaehler_4Bit_Dekade.h"
#include "components/digital/BT_Zaehler_4Bit_dekade_ladbar.h"
#include "components/digital/BT_Zaehler_4Bit_ladbar.h"
#include "components/digital/BT_Zaehler_8Bit_ladbar.h"
#include "components/digital/BT_Zaehler_16Bit_ladbar.h"
#include "components/digital/BT_Register_2Bit.h"
#include "components/digital/BT_Register_4Bit.h"
#include "components/digital/BT_Register_8Bit.h"
#include "components/digital/BT_Register_16Bit.h"
#include "components/digital/BT_Register_2Bit_transparent.h"
#include "components/digital/BT_Register_4Bit_transparent.h"
#include "components/digital/BT_Register_8Bit_transparent.h"
#include "components/digital/BT_Register_16Bit_transparent.h"
#include "components/digital/BT_Schieberegister_4Bit.h"
#include "components/digital/BT_Schieberegister_8Bit.h"
#include "components/digital/BT_Schieberegister_16Bit.h"
#include "components/digital/BT_Schieberegister_4Bit_ladbar.h"
#include "components/digital/BT_Schieberegister_8Bit_ladbar.h"
#include "components/digital/BT_Schieberegister_16Bit_ladbar.h"
#include "components/digital/Bt_mux2.h"
#include "components/digital/Bt_mux4.h"
#include "components/digital/Bt_mux8.h"
#include "components/digital/BT_MUX16.h"
#include "components/digital/Bt_dmux2.h"
#include "components/digital/Bt_dmux4.h"
#include "components/digital/Bt_dmux8.h"
#include "components/digital/BT_DMUX16.h"
#include "components/digital/BT_Str_Konstante.h"
#include "components/digital/BT_Str_Val.h"
#include "components/digital/BT_String_Plus.h"
#include "components/digital/BT_String_Copy.h"
#include "components/digital/BT_String_Replace.h"
#include "components/digital/BT_String_Compare.h"
#include "components/digital/BT_String_CHR.h"
#include "components/digital/BT_String_ASCII.h"
#include "components/digital/BT_String_Insert.h"
#include "components/digital/BT_String_Length.h"
#include "components/digital/BT_String_Pos.h"
#include "components/digital/BT_String_Trim.h"
#include "components/digital/BT_String_Upper.h"
#include "components/digital/BT_String_Index.h"
#include "components/digital/BT_String_Delete.h"
#include "components/digital/BT_String_Fomat.h"
#include "components/digital/BT_String_Parts.h"
#include "components/digital/BT_String_Buffer.h"
#include "components/digital/BT_String_Mux.h"
#include "components/digital/BT_String_Hold.h"
#include "components/digital/BT_Monoflop.h"
#include "components/digital/BT_Monoflop_Dynamisch.h"
#include "components/digital/BT_Ein_Aus_Verzoegerung.h"
#include "components/digital/BT_Bustreiber.h"
#include "components/digital/BT_Adressdekoder.h"
#include "components/digital/BT_Addierer_2Bit.h"
#include "components/digital/Bt_Addierer_4Bit.h"
#include "components/digital/BT_Addierer_8Bit.h"
#include "components/digital/BT_Vergleicher_4Bit.h"
#include "components/digital/BT_Vergleicher_8Bit.h"
#include "components/digital/Bt_masse.h"
#include "components/digital/BT_Delay.h"
#include "components/digital/BT_Power_On_Reset.h"
#include "components/digital/BT_BCD_Decoder.h"
#include "components/digital/BT_Seg7Decoder.h"
#include "components/digital/BT_String_CRC.h"
#include "components/digital/Bt_ram.h"
#include "components/digital/Bt_rom.h"
#include "components/digital/BT_String_Display.h"
#include "components/digital/BT_String_Edit.h"
#include "components/digital/BT_I2C_Master.h"
#include "core/model/ClassRegistry.h"
#include "core/model/OutsideActions.h"

namespace nemrix {

namespace {

// What the digital components reach outside the program: the memories' auto-load files.
void ListDigitalOutsideActions(const TBauteil& object, TOutsideActions& actions) {
    // The lister is handed a plain TBauteil, so the cast finds out whether it is a memory; for
    // another component it gives null and nothing is listed. Since it tests for the shared base
    // TMemoryBT, a further memory class derived from that base is covered without a change here.
    if (const auto* memory = dynamic_cast<const TMemoryBT*>(&object)) memory->ListOutsideActions(actions);
}

}  // namespace

// The function takes no arguments and keeps no record of having run, so calling it once, after the
// base classes are registered, is up to the caller.
void RegisterDigitalComponents() {
    // Handing over a function pointer lets the core ask for outside actions without including the
    // memory headers. The function itself stays private to this file, as its address is enough to
    // call it.
    AddOutsideActionLister(&ListDigitalOutsideActions);
    // Gates, in the order of the main window's list.
    RegisterClass<TBTInverter>();
    RegisterClass<TBTAnd>();
    RegisterClass<TBTOr>();
    RegisterClass<TBTNand>();
    RegisterClass<TBTNor>();
    RegisterClass<TBTExor>();
    // Clock generators.
    RegisterClass<TBTTaktgeber>();
    RegisterClass<TBTTaktgeber_ES>();
    RegisterClass<TBTHiTakt>();
    RegisterClass<TBTVCO>();
    // Flip-flops.
    RegisterClass<TBTRSFF>();
    RegisterClass<TBTRSFFZ>();
    RegisterClass<TBTRSFFF>();
    RegisterClass<TBTJKFF>();
    RegisterClass<TBTDFFZ>();
    RegisterClass<TBTDFFF>();
    // Counters.
    RegisterClass<TBTCNT4>();
    RegisterClass<TBTCNT8>();
    RegisterClass<TBTCNT16>();
    RegisterClass<TBTCNT4D>();
    RegisterClass<TBTCNTLD>();
    RegisterClass<TBTCNTL>();
    RegisterClass<TBTCNTL8>();
    RegisterClass<TBTCNTL16>();
    // Registers and latches.
    RegisterClass<TBTREG2>();
    // The registers and latches share TRegisterBT, whose protected constructor keeps it from being
    // created on its own, so the concrete classes are what gets registered. Their input count
    // follows from the width: reset and clock come first, so 2 bits make 4 inputs and 16 bits make
    // 18.
    RegisterClass<TBTREG4>();
    RegisterClass<TBTREG8>();
    RegisterClass<TBTREG16>();
    RegisterClass<TBTREG2_T>();
    RegisterClass<TBTREG4_T>();
    RegisterClass<TBTREG8_T>();
    RegisterClass<TBTREG16_T>();
    // Shift registers.
    RegisterClass<TBTSREG>();
    // The shift registers with and without parallel load also share one implementation,
    // TShiftRegisterBT. The Load flag of the member data decides the inputs: 5 without it, and 6
    // plus the bit width with it, so 14 for 8 bits.
    RegisterClass<TBTSREG8>();
    RegisterClass<TBTSREG16>();
    RegisterClass<TBTSREGL>();
    RegisterClass<TBTSREGL8>();
    RegisterClass<TBTSREGL16>();
    // Multiplexers and demultiplexers.
    RegisterClass<TBTMUX2>();
    // The select count of the member data fixes the channels as a power of two, so 1 to 4 selects
    // give 2, 4, 8 or 16. A multiplexer with 4 selects has 1 + 4 + 16 = 21 inputs.
    RegisterClass<TBTMUX4>();
    RegisterClass<TBTMUX8>();
    RegisterClass<TBTMUX16>();
    // The demultiplexers have a base class of their own, TDemuxBT, because they remember the last
    // selection and spread it over many outputs, while TMuxBT keeps no state between steps.
    RegisterClass<TBTDMUX2>();
    RegisterClass<TBTDMUX4>();
    RegisterClass<TBTDMUX8>();
    RegisterClass<TBTDMUX16>();
    // Text components.
    RegisterClass<TBT_Str_Fest>();
    RegisterClass<TBT_Str_Value>();
    RegisterClass<TBTStrPlus>();
    RegisterClass<TBTStrCopy>();
    RegisterClass<TBTStrReplace>();
    RegisterClass<TBTStrCompare>();
    RegisterClass<TBTStrChr>();
    RegisterClass<TBTStrASCII>();
    RegisterClass<TBTStrInsert>();
    RegisterClass<TBTStrLength>();
    RegisterClass<TBTStrPos>();
    RegisterClass<TBTStrTrim>();
    RegisterClass<TBTStrUpper>();
    RegisterClass<TBTStrIndex>();
    RegisterClass<TBTStrDelete>();
    RegisterClass<TBTStrFormat>();
    RegisterClass<TBTStrParts>();
    RegisterClass<TBTStrBuffer>();
    RegisterClass<TBTStrMux>();
    RegisterClass<TBTStrHold>();
    RegisterClass<TBTStrEdit>();
    RegisterClass<TBTStrDisplay>();
    // Monoflops, delays, bus driver, address decoder, adders, comparators, ground, reset,
    // decoders and the CRC.
    RegisterClass<TBTMonoFlop>();
    // The monoflops share TMonoflopBT but pass their own type to StepPulse, which picks
    // ReadParameters and Elapsed at compile time rather than through virtual calls.
    RegisterClass<TBTMonoFlopDyn>();
    RegisterClass<TBTOnOffDelay>();
    RegisterClass<TBTBustreiber>();
    RegisterClass<TBT_I2C_Master>();
    RegisterClass<TBTAdressdekoder>();
    RegisterClass<TBTADD2>();
    RegisterClass<TBTADD4>();
    RegisterClass<TBTADD8>();
    RegisterClass<TBTVGL4>();
    RegisterClass<TBTVGL8>();
    RegisterClass<TBTMasse>();
    RegisterClass<TBTVerzoegerung>();
    RegisterClass<TBTPowerOnReset>();
    RegisterClass<TBTBCDDekoder>();
    RegisterClass<TBTSeg7Decoder>();
    RegisterClass<TBTStrCRC>();
    // Memories.
    RegisterClass<TBTRAM>();
    // RAM and ROM both build on TMemoryBT, so the lister added at the top of this function reports
    // the auto-load files of either one.
    RegisterClass<TBTROM>();
}

}  // namespace nemrix
