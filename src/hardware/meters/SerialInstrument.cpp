/*
 * Gives instrument drivers their text traffic over a shared port object, the splitting of replies
 * into lines, and the storage of the COM number. Received text typically passes from
 * ReadWaitingText into a TLineBuffer, which keeps an unfinished line between calls, so a reply may
 * arrive in pieces.
 */
#include "hardware/meters/SerialInstrument.h"

#include <QLoggingCategory>

#include <cmath>

#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "platform/Clock.h"

namespace nemrix {

namespace {
Q_LOGGING_CATEGORY(lcInstrument, "nemrix.serial")
}  // namespace

// ===================================================================================== lines

void TLineBuffer::Append(const std::string& text, std::vector<std::string>& lines) {
    for (const char c : text) {
        // Tested before afterEnd_ is updated for this character. The flag outlives the call, so
        // with CR as the end, "A\r" followed by "\nB\r" in the next call gives "A" and "B".
        const bool lineFeedOfEnd = dropLineFeed_ && afterEnd_ && c == '\n';
        afterEnd_ = c == end_;
        if (lineFeedOfEnd) continue;
        if (c == end_) {
            if (!dropping_) lines.push_back(pending_);
            pending_.clear();
            dropping_ = false;
            continue;
        }
        if (dropping_) continue;
        // A line of exactly 4096 characters is still handed out; one more character before the end
        // discards it, and the rest is skipped up to the end character.
        if (pending_.size() >= kMaxLine) {
            pending_.clear();
            dropping_ = true;
            continue;
        }
        pending_ += c;
    }
}

void TLineBuffer::Clear() {
    pending_.clear();
    dropping_ = false;
    afterEnd_ = false;
}

// ===================================================================================== ports

bool TInstrumentPort::HasPort() const { return Comm && Comm->Port() != NoPort; }

void TInstrumentPort::SendText(const std::string& text) {
    if (!HasPort() || text.empty()) return;
    Comm->Write(text.data(), static_cast<int32_t>(text.size()));
}

void TInstrumentPort::WaitSent(uint32_t maxMs) {
    platform::Clock& clock = platform::GetClock();
    const uint32_t start = clock.TickCount();
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is
    // 32 ms.
    while (HasPort() && Comm->OutQueCount() > 0 && static_cast<uint32_t>(clock.TickCount() - start) < maxMs) {
        clock.SleepMs(1);
    }
}

std::string TInstrumentPort::ReadWaitingText(int max) {
    if (!HasPort()) return {};
    std::string bytes(static_cast<std::size_t>(max), '\0');
    const int32_t got = Comm->Read(bytes.data(), max);
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0u);
    const std::size_t zero = bytes.find('\0');
    // Bytes behind the zero have already been taken from the port, so they are lost to later
    // reads.
    if (zero != std::string::npos) bytes.resize(zero);
    return bytes;
}

long double TInstrumentPort::NumberAt(int index) const {
    const long double value = PinAt(index).GetValue();
    return std::isnan(value) ? 0.0L : value;
}

// ===================================================================================== driver

void TSerialInstrument::writeToStream(QIODevice* stream, TWriter& writer) {
    TSerialInterface::writeToStream(stream, writer);
    const uint8_t com = static_cast<uint8_t>(comNumber_);
    // Must mirror readFromStream: the byte has no tag, so a change on one side alone would shift
    // whatever is read after it.
    writer.Write(&com, 1);
}

void TSerialInstrument::readFromStream(QIODevice* stream, TReader& reader) {
    TSerialInterface::readFromStream(stream, reader);
    uint8_t com = 0;
    reader.Read(&com, 1);
    SetComPort(com);
    UpdatePorts();
}

void TSerialInstrument::SetLine(TCate& comm, TBaudRate rate, TDataBits data, TParity parity, TStopBits stop) {
    comm.SetBaudRate(rate);
    comm.SetDatabits(data);
    comm.SetParity(parity);
    comm.SetStopbits(stop);
}

void SetModemLines(TCate& comm, bool rts, bool dtr) {
    try {
        // If RTS is refused, DTR is not tried. Only ECommError is absorbed; other exceptions reach
        // the caller.
        comm.SetRTS(rts);
        comm.SetDTR(dtr);
    } catch (const ECommError& error) {
        qCWarning(lcInstrument, "%s: modem lines: %s", ComPortName(comm.Port()).c_str(), error.what());
    }
}

void AddInstrumentPins(TIOPort& port, const std::vector<TPinText>& pins) {
    const int language = LanguageIndex();
    if (language > 2) return;
    for (const TPinText& pin : pins) {
        port.AddPin(ByLanguage<std::string>(language, pin.german, pin.english, pin.french), pin.label, pin.low,
                    pin.high, false);
    }
}

}  // namespace nemrix
