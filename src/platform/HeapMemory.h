#pragma once
// The process heap and the system: free pages the heap keeps for later go back to the system.
namespace nemrix::platform {

// Hands the whole free pages of the heap back to the system (with the GNU C library; elsewhere
// nothing), so that memory a large piece of work used for a while and freed, spread between
// blocks still in use, no longer counts as the program's. What is in use stays where it is.
void ReturnFreeHeapPages();

}  // namespace nemrix::platform
