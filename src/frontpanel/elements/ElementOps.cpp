/*
 * Asks the installed resolver anew on each call and stores no result; caching is left to callers
 * such as TElementRef.
 */
#include "frontpanel/elements/ElementOps.h"

namespace nemrix {

namespace {
TElementOpsResolver g_resolver = nullptr;
}

void SetElementOpsResolver(TElementOpsResolver resolver) { g_resolver = resolver; }

TElementOps* ResolveElementOps(TFP_Element* element) {
    return g_resolver != nullptr && element != nullptr ? g_resolver(element) : nullptr;
}

}  // namespace nemrix
