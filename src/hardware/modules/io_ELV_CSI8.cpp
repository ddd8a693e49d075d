/*
 * Exchanges output and input bytes with the device through D2XX calls, driven by MachEsJetzt as a
 * two-phase state machine. Phase selects the port served, and that port's waiting flag decides
 * whether an action sends a frame or reads one reply byte; the phase changes once the flag is
 * clear. ReadReply uses the same Phase to tell an acknowledgement from input data. SimStart has to
 * open and set up the handle first, since sending and reading do nothing without it.
 */
#include "hardware/modules/io_ELV_CSI8.h"

#include <vector>

#include "core/model/ClassRegistry.h"
#include "core/text/Translator.h"
#include "hardware/modules/D2xxBinding.h"
#include "hardware/modules/ElvFrames.h"
#include "platform/VendorLibrary.h"

namespace nemrix {

using namespace d2xx;

namespace {

constexpr uint8_t kSetOutputs = 'A';
constexpr uint8_t kReadInputs = 'D';
constexpr int kPins = 8;

void AddNumberedPins(TIOPort& port, const std::string& word, const std::string& label) {
    for (int n = 1; n <= kPins; ++n) {
        port.AddPin(word + " " + std::to_string(n), label + std::to_string(n), 0.0L, 5.0L, false);
    }
}

}  // namespace

// ===================================================================================== ports

TELV_CSI8_DOUT_Port::TELV_CSI8_DOUT_Port() {
    Name = Translate("Ausg\xE4nge");
    AddNumberedPins(*this, Translate("Ausgang"), "OUT");
    SetIsInput(false);
}

TELV_CSI8_DIN_Port::TELV_CSI8_DIN_Port() {
    Name = Translate("Eing\xE4nge");
    AddNumberedPins(*this, Translate("Eingang"), "IN");
    SetIsInput(true);
}

// ===================================================================================== driver

TELV_CSI8::TELV_CSI8() {
    Name = "ELV-CSI 8";
    // MatchesFilter compares this for equality with the whole USB description, so it must keep
    // this spelling without the hyphen that Name has.
    DescriptionFilter = "ELV CSI 8";
    IsLegacy = true;
    InputCount = kPins;
    // The order is fixed: Outputs() and Inputs() cast SubPorts[0] and SubPorts[1] to these types
    // without a check.
    SubPorts.push_back(std::make_unique<TELV_CSI8_DOUT_Port>());
    SubPorts.push_back(std::make_unique<TELV_CSI8_DIN_Port>());
    BuildPinTable();
    UpdatePorts();
}

std::string TELV_CSI8::Praefix() const { return "CSI8"; }
std::string TELV_CSI8::BiboName() const { return Name; }
std::string TELV_CSI8::Beschriftung() const { return Name; }

bool TELV_CSI8::Open() const { return Running && Handle != nullptr && FTD2XXLibrary().Loaded(); }

void TELV_CSI8::SimStart() {
    // The base start calls LoadDriver again through FindDeviceIndex, so returning here keeps the
    // driver message from showing twice.
    if (!LoadDriver()) return;
    TFTDIDevice::SimStart();
    if (Handle != nullptr) {
        const TD2xxEntries& api = Ftd2xx();
        api.ResetDevice(Handle);
        api.SetTimeouts(Handle, kTimeoutMs, kTimeoutMs);
        api.SetBaudRate(Handle, kBaudRate);
        api.SetDataCharacteristics(Handle, FT_BITS_8, FT_STOP_BITS_2, FT_PARITY_ODD);
        api.Purge(Handle, FT_PURGE_TX);
        api.Purge(Handle, FT_PURGE_RX);
    }
    // Bytes of a reply cut off by the last run stop would otherwise stand in front of the first
    // new one.
    ReceiveBuffer.clear();
    Outputs().AwaitingAcknowledge = false;
    Inputs().AwaitingReply = false;
    Phase = 1;
}

void TELV_CSI8::SendByte(uint8_t byte) {
    if (!Open()) return;
    DWORD written = 0;
    Ftd2xx().Write(Handle, &byte, 1, &written);
}

void TELV_CSI8::SendEscaped(uint8_t byte) {
    std::vector<uint8_t> bytes;
    AppendElvEscaped(bytes, byte, TElvEscapes::Csi7002);
    for (uint8_t b : bytes) SendByte(b);
}

// The frame bytes go out raw, the data and check bytes escaped. For 0x05 the check byte is 0x05
// xor 0x01 xor 0x41 = 0x45.
void TELV_CSI8::SendOutputs(uint8_t byte) {
    SendByte(kElvSoh);
    SendByte(kSetOutputs);
    SendEscaped(byte);
    // The check byte: SOH xor 'A' xor the byte.
    SendEscaped(static_cast<uint8_t>(byte ^ kElvSoh ^ kSetOutputs));
    SendByte(kElvEot);
}

void TELV_CSI8::RequestInputs() {
    for (uint8_t b : ElvFrame(kReadInputs, {}, TElvEscapes::Csi7002)) SendByte(b);
    Inputs().AwaitingReply = true;
}

void TELV_CSI8::ReadReply() {
    if (!Open()) return;
    uint8_t byte = 0;
    DWORD got = 0;
    if (Ftd2xx().Read(Handle, &byte, 1, &got) != FT_OK || got != 1) return;
    if (Phase == 0) {
        if (byte == kElvEot) Outputs().AwaitingAcknowledge = false;
        return;
    }
    // The EOT is stored even when the buffer is full, and the substring below cuts it off again:
    // of the reply 05 45 04 it keeps 05 45, and the first decoded byte, 05, goes to the pins.
    if (ReceiveBuffer.size() < kReplyKept || byte == kElvEot) ReceiveBuffer += static_cast<char>(byte);
    if (byte != kElvEot) return;
    // The first byte, or the escaped byte DLE and its substitute; a DLE before another byte is DLE.
    const std::vector<uint8_t> value = ElvUnescape(ReceiveBuffer.substr(0, kReplyKept), TElvEscapes::Csi7002);
    Inputs().SetPinsFromWord(value.empty() ? 0 : value.front());
    Inputs().AwaitingReply = false;
    ReceiveBuffer.clear();
}

void TELV_CSI8::MachEsJetzt() {
    if (!Open() || !TimeElapsed(kActionIntervalMs)) return;
    if (Phase == 0) {
        TELV_CSI8_DOUT_Port& out = Outputs();
        if (out.AwaitingAcknowledge) {
            ReadReply();
        } else {
            const auto byte = static_cast<uint8_t>(out.GetPinsAsWord() & 0xFF);
            if (byte != out.LastSent) {
                SendOutputs(byte);
                out.LastSent = byte;
                out.AwaitingAcknowledge = true;
            }
        }
        // An unchanged byte leaves the flag clear, so the phase moves on within the same action;
        // after a send it stays until ReadReply has seen the EOT.
        if (!out.AwaitingAcknowledge) Phase = 1;
    } else {
        TELV_CSI8_DIN_Port& in = Inputs();
        if (in.AwaitingReply) {
            ReadReply();
        } else {
            RequestInputs();
        }
        if (!in.AwaitingReply) Phase = 0;
    }
}

void RegisterElvCsi8() { RegisterClass<TELV_CSI8>(); }

}  // namespace nemrix
