/*
 * Registers the display element classes and installs the function through which components get
 * from an element to its operations.
 */
#include "frontpanel/elements/ui/DisplayElements.h"

#include "core/model/ClassRegistry.h"
#include "frontpanel/elements/ElementOps.h"
#include "frontpanel/elements/ui/FP_7Segment.h"
#include "frontpanel/elements/ui/FP_ASCII_Display.h"
#include "frontpanel/elements/ui/FP_HEX_Display.h"
#include "frontpanel/elements/ui/FP_Lampe.h"
#include "frontpanel/elements/ui/FP_NumDisplay.h"
#include "frontpanel/elements/ui/FP_Projektor.h"
#include "frontpanel/elements/ui/FP_Zeigerinstrument.h"

namespace nemrix {

void InstallElementOpsResolver() {
    // The cast goes from TFP_Element to TElementOps at run time, so an element whose class does
    // not also derive from TElementOps gives null.
    SetElementOpsResolver([](TFP_Element* element) -> TElementOps* { return dynamic_cast<TElementOps*>(element); });
}

void RegisterDisplayElements() {
    InstallElementOpsResolver();
    RegisterClass<TMeter>();
    RegisterClass<TNumDisplay>();
    RegisterClass<TLEDDisplay>();
    RegisterClass<TTDisplay>();
    RegisterClass<THexDisplay>();
    RegisterClass<T7Segment>();
    RegisterClass<TPLampe>();
    RegisterClass<TASCII_Display>();
    RegisterClass<TProjektor>();
}

}  // namespace nemrix
