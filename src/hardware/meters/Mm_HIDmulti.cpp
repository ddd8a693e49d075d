/*
 * Drives a HID meter from a repeating timer: a tick sends the request first and then reads the
 * answer, through virtual methods that derived meters fill in.
 */
#include "hardware/meters/Mm_HIDmulti.h"

namespace nemrix {

THIDMultimeter::THIDMultimeter() {
    pollTimer_.SetInterval(kPollMs);
    pollTimer_.SetOnTimer([this] { PollTick(); });
    pollTimer_.SetEnabled(true);
    Frame.clear();
    SetKanalAnz(1);
    SetValid(false);
}

THIDMultimeter::~THIDMultimeter() { pollTimer_.SetEnabled(false); }

void THIDMultimeter::PollTick() {
    if (DeviceHandle == platform::kNoHidHandle) return;
    SendRequest();
    ReadReport();
}

}  // namespace nemrix
