#pragma once
// Window messages between programs, in place of the window lookup by class name and the sending
// of messages to another program's window. A program that wants the messages of a window class
// listens on the local endpoint of kind "windows" named by the class ("TSonivelta",
// platform/LocalEndpoint). Each message is one connection carrying one 12-byte record (message,
// wParam and lParam as signed 32-bit little-endian values), answered by a 4-byte result of the
// same form. With no listener a message goes nowhere.
#include <QString>
#include <cstdint>
#include <string>

namespace nemrix::platform {

using THwnd = intptr_t;

constexpr uint32_t WM_USER = 1024;
constexpr int kMessageRecordSize = 12;
constexpr int kMessageResultSize = 4;

// The endpoint of a window class; empty for a name that cannot be one (empty, or other than
// letters, digits, "_" and "-").
QString WindowClassEndpoint(const std::string& className);
// A window of the class: non-zero while a program listens for it, else 0.
THwnd FindWindow(const std::string& className);
// Sends the message to the window and waits for its result, at most the answer time (1000 ms);
// 0 when the window is gone or did not answer in time.
int32_t SendMessage(THwnd window, uint32_t message, int32_t wParam, int32_t lParam);
// Tests: how long SendMessage waits for an answer (ms).
void SetMessageAnswerTime(int ms);
int MessageAnswerTime();

}  // namespace nemrix::platform
