#pragma once
// The outside actions of a project (OutsideActions.h) as its trust decision sees them: collected
// from a board and the boards of its macros, hashed into the key of the decision, and whether they
// need the user's word at all (not when the project reaches nothing outside, or only user
// libraries the user approved already).
#include <string>

#include "core/model/OutsideActions.h"

namespace nemrix {

class TPlatine;

TOutsideActions CollectOutsideActions(TPlatine& board);
// The SHA-256 the decision is keyed by: the actions' keys and, when an action depends on what the
// circuit computes, the board's circuit block.
std::string OutsideActionsHash(TPlatine& board, const TOutsideActions& actions);
bool NeedsDecision(const TOutsideActions& actions);

}  // namespace nemrix
