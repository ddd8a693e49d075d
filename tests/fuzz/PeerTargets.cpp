// The readers of what peers, devices and small files hand the program: protocol answers, received
// frames and packets, device lines, program images, the update listing, sample files, the time
// switches' web text and settings, memory files and the components' state files. Each takes any
// bytes; where a reader has a writer, what it read must survive the writer and the reader again.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "common/CircuitHarness.h"
#include "components/digital/MemoryCommon.h"
#include "components/system/BT_Sampler.h"
#include "core/stream/Codepage.h"
#include "core/stream/IniFile.h"
#include "core/ui/IUpdater.h"
#include "frontpanel/instruments/Schaltzeiten.h"
#include "frontpanel/instruments/TimeSwitch.h"
#include "fuzz/FuzzTargets.h"
#include "hardware/meters/Io_dmm.h"
#include "hardware/meters/Mm_CodedDigit.h"
#include "hardware/meters/Mm_Segment.h"
#include "hardware/modules/IO_BK1856D.h"
#include "hardware/modules/IO_ELV_UIO88.h"
#include "hardware/modules/IO_HT_Feuchte.h"
#include "hardware/modules/IO_HT_Temp16.h"
#include "hardware/modules/IO_HT_Wetter.h"
#include "hardware/modules/IntelHex.h"
#include "hardware/modules/Io_ELV_UAD8.h"
#include "hardware/modules/Io_Voltcraft_AN80.h"
#include "hardware/modules/Io_Voltcraft_LCR_4080.h"
#include "hardware/modules/io_HTRONIC_USB_8_Kanal.h"
#include "hardware/protocols/IO_ModbusTCP.h"
#include "hardware/protocols/IO_NetAVR.h"
#include "hardware/protocols/IO_Teracom.h"
#include "hardware/protocols/MidiPorts.h"
#include "hardware/protocols/SnmpCodec.h"
#include "hardware/protocols/io_TCP.h"
#include "platform/Clock.h"
#include "platform/DdeExchange.h"
#include "platform/MidiDevices.h"

namespace nemrix::fuzz {

namespace {

// A reader that broke a rule of its own: the fuzzer must stop here.
[[noreturn]] void Broken(const char* what) {
    // abort raises no exception, so no catch block in a target can swallow a broken rule, not even
    // the one in UpdateListing that surrounds such a check.
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

// The size is passed along, so NUL bytes inside the data stay in the string and do not end it.
std::string Text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

// The bytes up to the first NUL, and what follows it.
std::pair<std::string, std::string> SplitAtNul(const uint8_t* data, size_t size) {
    const std::string all = Text(data, size);
    const size_t nul = all.find('\0');
    // The NUL itself goes to neither part: "a\0b\0c" gives "a" and "b\0c". Without a NUL the
    // second part is empty.
    if (nul == std::string::npos) return {all, std::string()};
    return {all.substr(0, nul), all.substr(nul + 1)};
}

// A scratch file of the process's own for the readers that take a file name.
std::string ScratchFile(const char* name, const std::string& bytes) {
    // Built once per process, at the first call. The process id in the name keeps fuzzers that run
    // side by side from overwriting each other's files.
    static const std::string folder = [] {
        const QString path = QDir::tempPath() + QStringLiteral("/nemrix-fuzz-") + QString::number(QCoreApplication::applicationPid());
        QDir().mkpath(path);
        return ToCp1252(path) + "/";
    }();
    const std::string path = folder + name;
    QFile file(FromCp1252(path));
    // Truncate removes the rest of a longer earlier input under the same name. The file closes
    // when the function returns, so a reader that opens the path afterwards finds all bytes
    // written.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return path;
}

}  // namespace

// Checks the codec against itself first, then hands the decoded message straight to the boxes
// without any network traffic.
int SnmpAnswers(const uint8_t* data, size_t size) {
    const QByteArray datagram(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<TSnmpMessage> message = DecodeSnmpMessage(datagram);
    // Bytes that are no SNMP message are a normal outcome and end the run here; the rules below
    // hold only for what the decoder accepted.
    if (!message) return 0;
    // What was read is written again and reads back the same.
    if (const std::optional<QByteArray> again = EncodeSnmpMessage(*message)) {
        const std::optional<TSnmpMessage> back = DecodeSnmpMessage(*again);
        // The messages are compared, not their bytes, so a datagram may use another encoding than
        // the writer does. A message the writer declines to encode is not counted as broken.
        if (!back || !(*back == *message)) Broken("an SNMP message does not read back as written");
    }
    // The Teracom boxes read it as the answer to their request.
    PrepareWorld();
    // The boxes are made once, after PrepareWorld, and serve all later inputs, so whatever state
    // ParseReply leaves in them meets the next input.
    static std::vector<std::unique_ptr<TTeracomSNMP>> boxes = [] {
        std::vector<std::unique_ptr<TTeracomSNMP>> b;
        b.push_back(NewObject<TCW100>());
        b.push_back(NewObject<TCW110>());
        b.push_back(NewObject<TCW180>());
        b.push_back(NewObject<TCW121>());
        return b;
    }();
    for (auto& box : boxes) {
        if (box->Client == nullptr) continue;
        // The request is built anew for each input, so the box has a current query before the
        // foreign reply is put in its client and parsed.
        box->BuildRequest();
        box->Client->Reply = *message;
        box->ParseReply();
    }
    return 0;
}

// Plays the box's side of the dialogue: each line taken from the bytes counts as the reply to the
// next command of one port. The box is kept between inputs, so all three ports begin their service
// anew first.
int NetAvrReplies(const uint8_t* data, size_t size) {
    PrepareWorld();
    static std::unique_ptr<TNetAVRTCP> box = NewObject<TNetAVRTCP>();
    QByteArray pending(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TNetAVRPort* ports[] = {&box->AnalogPort(), &box->OutputPort(), &box->InputPort()};
    for (TNetAVRPort* port : ports) port->BeginService();
    std::string line;
    size_t taken = 0;
    while (TakeNetAvrLine(pending, line)) {
        // The result is dropped; the number reader only has to cope with any line, also with one
        // its port would never take.
        NetAvrInteger(line);
        // The ports take the lines in turn, each as the reply to its next command.
        TNetAVRPort& port = *ports[taken++ % 3];
        std::string command;
        // A port with no command left begins its service again, so that the line still meets a
        // pending command where there is one.
        if (!port.NextCommand(command)) {
            port.BeginService();
            port.NextCommand(command);
        }
        // A refused line restarts the port's service, so the port's next line is not measured
        // against the command that just failed.
        if (!port.TakeReply(line)) port.BeginService();
        if (pending.isEmpty()) break;
    }
    return 0;
}

// Feeds the same message stream to all the receive ports, which are made once and started and
// stopped around each input.
int MidiInput(const uint8_t* data, size_t size) {
    PrepareWorld();
    static std::vector<std::unique_ptr<TMidiPort>> ports = [] {
        std::vector<std::unique_ptr<TMidiPort>> p;
        for (int kind = 0; kind < kMidiKindCount; ++kind) {
            // A kind for which no receive port is created is left out, so the loops below need no
            // null check.
            if (auto port = CreateMidiPort(kind, true)) p.push_back(std::move(port));
        }
        return p;
    }();
    if (size == 0) return 0;
    // The first byte sets the filters; then messages of one to three bytes as the input delivers
    // them, each cut where its status byte says.
    const bool channelFilter = (data[0] & 1) != 0;
    const bool dataFilter = (data[0] & 2) != 0;
    for (auto& port : ports) {
        port->SetChannelFilter(channelFilter);
        port->SetDataFilter(dataFilter);
        port->SimStart();
    }
    size_t at = 1;
    while (at < size) {
        const int wanted = platform::ShortMessageLength(data[at]);
        // At least one byte is taken per round, so the loop ends even where the status byte gives
        // no length. The rest of the input is the upper limit: a note on, 90 3C, with its third
        // byte cut off gives n = 2.
        const size_t n = std::min<size_t>(wanted > 0 ? static_cast<size_t>(wanted) : 1, size - at);
        const uint32_t message = platform::PackReceivedBytes(data + at, n);
        // Unpacks the packed message again to check that it never grows beyond the three bytes a
        // short message can have.
        const std::vector<uint8_t> wire = platform::ShortMessageBytes(message);
        if (wire.size() > 3) Broken("a short message of more than three bytes");
        for (auto& port : ports) {
            port->AcceptMessage(message);
            port->MachEsJetzt();
        }
        at += n;
    }
    // Further rounds without new input, so that messages still queued in a port get their turn
    // before the stop.
    for (int step = 0; step < 32; ++step) {
        for (auto& port : ports) port->MachEsJetzt();
    }
    for (auto& port : ports) port->SimStop();
    return 0;
}

// Gives the frame to one serial meter chosen by the first byte, and to the free decoder functions
// whatever that byte is.
int MeterAnswers(const uint8_t* data, size_t size) {
    PrepareWorld();
    static std::unique_ptr<TDMMInterface> dmm = NewObject<TDMMInterface>();
    static std::vector<std::unique_ptr<TSerialMultimeter>> meters = [] {
        std::vector<std::unique_ptr<TSerialMultimeter>> m;
        // Types 0 to 34 make 35 meters, and the first byte is taken modulo 35: 25 picks type 25,
        // 0x81 (129) picks type 24. The interface above must exist first, as it creates them.
        for (int type = 0; type <= 34; ++type) m.push_back(dmm->CreateMeter(type));
        return m;
    }();
    if (size == 0) return 0;
    const std::string frame = Text(data + 1, size - 1);
    TSerialMultimeter& meter = *meters[data[0] % meters.size()];
    // The frame is set directly, as if it had just been received; no serial port takes part.
    meter.Frame = frame;
    try {
        meter.Decode();
    } catch (const std::exception&) {
        // A frame the decoder refuses is lost; the next one counts.
    }
    // Read also after a refused frame, so the meter must be able to give a reading from a
    // half-decoded state.
    meter.Reading();
    // One reading passes through all six decoders in turn without a reset, so each starts with
    // what the one before it left.
    TDigitReading digits;
    for (TDigitDecoder decode : {DecodeVC9x0Frame, DecodeUT803Frame, DecodeVC850Frame, DecodeUT61EBlock,
                                 DecodeUT70DFrame, DecodeUT70BFrame}) {
        decode(frame, digits);
    }
    TSegmentReading segments;
    DecodeVC8x0Frame(frame, segments);
    // The top bit of the first byte sets this decoder's flag. The same bit also counts in the
    // choice of the meter above.
    DecodeDT4000Frame(frame, (data[0] & 0x80) != 0, segments);
    return 0;
}

// No result is checked here: the decoders are independent of each other, get the same whole text
// and only have to get through it.
int ModuleAnswers(const uint8_t* data, size_t size) {
    const std::string text = Text(data, size);
    std::string unit;
    std::string shown;
    BK1856DReading(text, shown, unit);
    uint8_t byte = 0;
    ParseUio88Reply(text, byte);
    long double value = 0;
    ParseUad8Reply(text, value);
    DecodeFeuchteLine(text);
    DecodeWetterLine(text);
    DecodeAN80Frame(text);
    DecodeLCR4080Frame(text);
    DecodeHTronicAnswer(text);
    // A copy to be used up, because TakeSensorLine removes each line it returns from the string.
    std::string received = text;
    std::string line;
    // Limits the loop to 10000 decoded lines, so an input of many tiny lines cannot hold up the
    // run.
    int lines = 0;
    while (TakeSensorLine(received, line) && lines++ < 10000) DecodeTemp16Line(line);
    return 0;
}

int IntelHexImages(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const std::size_t capacities[] = {1, 256, 1024, 8192, 32768, 65536};
    // The remainder picks the size: a first byte of 2 gives 1024 bytes, 8 gives the same.
    const std::size_t capacity = capacities[data[0] % 6];
    const TIntelHexImage image = ReadIntelHex(Text(data + 1, size - 1), capacity, 1u << 20);
    // A valid image always fills the whole capacity, has a used length within it and holds at
    // least one record. For an image reported as invalid nothing is required.
    if (image.Valid && (image.Image.size() != capacity || image.Length > capacity || image.Records.empty())) {
        Broken("a program image that does not fit its memory");
    }
    return 0;
}

int UpdateListing(const uint8_t* data, size_t size) {
    PrepareWorld();
    const std::vector<std::string> lines = platform::SplitListingLines(Text(data, size));
    try {
        const TUpdateEntry entry = FindUpdateInListing(lines, kUpdateFileName);
        // The date matters only for an entry that was found; a listing without the update file may
        // leave it invalid.
        if (entry.Found && !entry.Date.isValid()) Broken("an update without a valid date");
    } catch (const std::exception&) {
        // A matching line of another layout: the search reports the error and ends.
    }
    return 0;
}

// Runs one answer through three readers: bare PDU, TCP frame and RTU frame. Most bytes fit one of
// these forms at best, and the other readers must then refuse them cleanly.
int ModbusAnswers(const uint8_t* data, size_t size) {
    // Two choosing bytes and at least one byte of answer are needed.
    if (size < 3) return 0;
    static const int functions[] = {1, 2, 3, 4, 5, 6, 15, 16};
    const int function = functions[data[0] % 8];
    // Gives 1 to 64 channels, never 0. The bytes 0 and 9 choose function 1 with 10 channels, whose
    // coil states fill two data bytes.
    const int channels = 1 + data[1] % 64;
    const uint8_t* answer = data + 2;
    const size_t n = size - 2;
    const TModbusAnswer pdu = CheckModbusPdu(answer, n, function, channels);
    // An incomplete answer may name a length beyond the bytes at hand, since the rest may still
    // come. With any other status the length must lie within them.
    if (pdu.Status != TModbusAnswer::Incomplete && pdu.Length > n) Broken("a Modbus answer longer than its bytes");
    QByteArray buffer(reinterpret_cast<const char*>(answer), static_cast<qsizetype>(n));
    // The expected transaction number comes from the same two choosing bytes, so an input can
    // carry a matching frame: 2 and 2 give 0x0202.
    const uint16_t transaction = static_cast<uint16_t>(data[1] << 8 | data[0]);
    // Takes up to four answers that follow each other in one buffer, and stops early once the rest
    // is incomplete or used up.
    for (int round = 0; round < 4 && !buffer.isEmpty(); ++round) {
        const TModbusAnswer tcp = TakeModbusTcpAnswer(buffer, transaction, function, channels);
        if (tcp.Status == TModbusAnswer::Incomplete) break;
    }
    const std::size_t length = ModbusRtuAnswerLength(answer, n, function);
    // The length worked out from the answer is cut to the bytes there are; 0 means it is not
    // known, and then all bytes are checked. The second input byte also serves as the expected
    // device address.
    CheckModbusRtuAnswer(answer, std::min(n, length == 0 ? n : length), data[1], function, channels);
    return 0;
}

int TcpPackets(const uint8_t* data, size_t size) {
    // Reads whole packets only: 21 bytes give one packet, and the last 5 are left unread.
    for (size_t at = 0; at + kTcpPacketSize <= size; at += kTcpPacketSize) {
        const TTcpPacket packet = DecodeTcpPacket(data + at);
        if (!packet.ValueValid) continue;
        DigitalWordOf(packet.Value);
        const TTcpPacketBytes again = EncodeTcpPacket(packet.Value, packet.Kind, packet.Channel);
        const TTcpPacket back = DecodeTcpPacket(again.data());
        // The value must come back exactly, without tolerance. A NaN that passed as valid would
        // stop here, as it never equals itself.
        if (!back.ValueValid || back.Value != packet.Value || back.Channel != packet.Channel) {
            Broken("a TCP value packet does not read back as written");
        }
    }
    return 0;
}

// Collects frames, writes them all into one buffer and takes them from there again. An input
// without any frame goes the same way, so the reader must also accept an empty buffer.
int ExchangeFrames(const uint8_t* data, size_t size) {
    QByteArray buffer(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::vector<platform::TDdeFrame> frames;
    while (platform::TakeDdeFrames(buffer, frames)) {
        const size_t before = frames.size();
        // Ends once a call fails or adds no frame; the frames collected until then are still
        // checked below.
        if (!platform::TakeDdeFrames(buffer, frames) || frames.size() == before) break;
    }
    QByteArray again;
    for (const platform::TDdeFrame& frame : frames) again += platform::EncodeDdeFrame(frame);
    std::vector<platform::TDdeFrame> back;
    // The rewritten bytes must be used up to the last one, which shows that writer and reader
    // agree on where a frame ends.
    if (!platform::TakeDdeFrames(again, back) || back.size() != frames.size() || !again.isEmpty()) {
        Broken("exchange frames do not read back as written");
    }
    for (size_t i = 0; i < frames.size(); ++i) {
        if (back[i].Kind != frames[i].Kind || back[i].Item != frames[i].Item || back[i].Text != frames[i].Text) {
            Broken("an exchange frame reads back otherwise");
        }
    }
    return 0;
}

int TimeSwitchTexts(const uint8_t* data, size_t size) {
    PrepareWorld();
    const auto [web, settings] = SplitAtNul(data, size);
    // A fixed time instead of the system clock, so the same input always takes the same path.
    const QDateTime now(QDate(2026, 3, 29), QTime(1, 59, 58), QTimeZone::utc());
    const std::string file = ScratchFile("SWITCH.SET", settings);
    for (const TTimeSwitchKind* kind : {&kWeeklySwitch, &kDailySwitch}) {
        TTimeSwitch sw(*kind);
        ParseSwitchingTimes(web, kind->Weekly);
        sw.SetWebText(web, now);
        TIniFile ini(file, false);
        // The section names come from the input itself. Each section is loaded with the flag on
        // and off into the same switch, on top of what the web text and earlier sections set.
        for (const std::string& section : ini.ReadSections()) {
            sw.LoadSettings(ini, section, true, now);
            sw.LoadSettings(ini, section, false, now);
        }
        // The function passed in returns each text unchanged.
        sw.WebListLines([](const std::string& s) { return s; });
        sw.WebEditLines();
        QDateTime t = now;
        // Eight steps of 3 h 17 s make 24 h 2 min 16 s, so the checks pass midnight and end at
        // 02:02:14 on the next day.
        for (int i = 0; i < 8; ++i) {
            t = t.addSecs(3 * 3600 + 17);
            sw.Check(t);
        }
    }
    return 0;
}

int SampleFiles(const uint8_t* data, size_t size) {
    PrepareWorld();
    if (size == 0) return 0;
    platform::FakeClock clock;
    // Installed before the harness is built and, by the reverse order of destruction, removed
    // after it, so the circuit runs on the fake clock for its whole life.
    platform::ScopedClock installed(clock);
    const int channels = 1 + data[0] % TBTSampler::kMaxChannels;
    const std::string file = ScratchFile("FUZZ.SMP", Text(data + 1, size - 1));
    test::CircuitHarness h;
    // The sampler has two more inputs than channels; output i of the source drives input i.
    auto& source = h.Add<test::TTestSource>(channels + 2);
    auto& sampler = h.Add<TBTSampler>();
    sampler.SetChannelCount(channels);
    sampler.SamplePeriod = 1;
    sampler.RecordToFile = true;
    sampler.LoopPlayback = (data[0] & 0x80) != 0;
    sampler.SampleFileName = file;
    for (int i = 0; i < channels + 2; ++i) h.Connect(source, i, sampler, i);
    h.Start();
    // Input 0 goes to 5 after the start and back to 0 after the loop, so the sampler meets a
    // rising and a falling edge in one run.
    source.Set(0, 5.0L);
    for (int step = 0; step < 64; ++step) {
        // Time moves only here, 1 ms per step, so the run covers 64 ms whatever the speed of the
        // machine.
        clock.AdvanceMs(1);
        h.Step();
        sampler.WaitForCopy();
    }
    source.Set(0, 0.0L);
    h.Step();
    h.Stop();
    return 0;
}

int MemoryFiles(const uint8_t* data, size_t size) {
    PrepareWorld();
    if (size == 0) return 0;
    const int sizes[] = {256, 1024, 4096, 65536};
    // The loader is told this size while the buffer below holds kMemoryCapacity bytes, so no entry
    // of the list may exceed that capacity.
    const int memory = sizes[data[0] % 4];
    const std::string file = ScratchFile("FUZZ.HEX", Text(data + 1, size - 1));
    // The fill value 0xAA marks untouched bytes. For a 256-byte memory, everything from index 256
    // on must still hold it after loading.
    std::vector<uint8_t> content(static_cast<size_t>(kMemoryCapacity), 0xAA);
    const int stored = LoadMemoryFile(file, content.data(), memory);
    if (stored < 0 || stored > memory) Broken("a memory file stored beyond its memory");
    for (size_t i = static_cast<size_t>(memory); i < content.size(); ++i) {
        if (content[i] != 0xAA) Broken("a memory file wrote beyond its memory");
    }
    return 0;
}

}  // namespace nemrix::fuzz

namespace nemrix::fuzz {

namespace {

bool PutSeed(const std::string& folder, const std::string& name, const QByteArray& bytes) {
    QDir().mkpath(FromCp1252(folder));
    QFile out(FromCp1252(folder + "/" + name));
    // write returns the number of bytes written or -1, so a short write counts as a failure too. A
    // folder that could not be made shows up when the file fails to open.
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

QByteArray Bytes(const std::vector<uint8_t>& v) {
    return QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size()));
}

}  // namespace

// Builds each seed in the layout its target reads, choosing bytes first, and uses the program's
// own writers where there is one. Paths have the form root/target/name.
bool WritePeerSeeds(const std::string& root, std::string* errorText) {
    bool ok = true;
    const auto put = [&](const char* target, const std::string& name, const QByteArray& bytes) {
        // PutSeed stands before "&& ok" so that it runs even after an earlier failure; the other
        // way round, one failed seed would suppress all later ones.
        ok = PutSeed(root + "/" + target, name, bytes) && ok;
    };

    // SNMP: each Teracom box's request answered with a value for every object it asks for.
    {
        PrepareWorld();
        std::vector<std::unique_ptr<TTeracomSNMP>> boxes;
        boxes.push_back(NewObject<TCW100>());
        boxes.push_back(NewObject<TCW110>());
        boxes.push_back(NewObject<TCW180>());
        boxes.push_back(NewObject<TCW121>());
        for (auto& box : boxes) {
            if (box->Client == nullptr) continue;
            box->BuildRequest();
            // Starting from the query keeps its request id, community and object names, so the
            // answer fits what the box asked for.
            TSnmpMessage answer = box->Client->Query;
            answer.PduType = snmp::kGetResponse;
            int k = 0;
            for (TSnmpBinding& b : answer.Bindings) {
                // Types and values repeat: the objects get 0, 1, "23.5", then 1, 0, "23.5", so
                // switch states and measured values both occur.
                b.Type = k % 3 == 2 ? snmp::kOctetString : snmp::kInteger;
                b.Value = k % 3 == 2 ? "23.5" : std::to_string(k % 2);
                ++k;
            }
            if (const auto bytes = EncodeSnmpMessage(answer)) put("snmp", box->ClassName(), *bytes);
        }
        TSnmpMessage all;
        all.Community = "public";
        all.PduType = snmp::kGetResponse;
        all.RequestId = 0x12345678;
        // Holds limits of the types, such as the largest 32-bit tick count, the largest 64-bit
        // counter and the smallest 32-bit integer. In 2.999.1 the first two numbers are encoded
        // together as 2 * 40 + 999 = 1079, which takes two bytes, 88 37.
        all.Bindings = {{"1.3.6.1.2.1.1.1.0", "box", snmp::kOctetString},
                        {"1.3.6.1.2.1.1.2.0", "1.3.6.1.4.1.38783", snmp::kObjectId},
                        {"1.3.6.1.2.1.1.3.0", "4294967295", snmp::kTimeTicks},
                        {"1.3.6.1.2.1.4.20.1.1", "10.0.0.1", snmp::kIpAddress},
                        {"1.3.6.1.2.1.2.2.1.10.1", "18446744073709551615", snmp::kCounter64},
                        {"1.3.6.1.2.1.2.2.1.5.1", "100", snmp::kGauge},
                        {"1.3.6.1.4.1.17095.3.1.0", "-2147483648", snmp::kInteger},
                        {"1.3.6.1.4.1.17095.3.2.0", "", snmp::kNoSuchObject},
                        {"2.999.1", "", snmp::kNull}};
        if (const auto bytes = EncodeSnmpMessage(all)) put("snmp", "every-type", *bytes);
    }

    // The TCP I/O box: replies to the analog, output and input commands.
    put("netavr", "replies", "512\r\n1023\n0\r\n7\r\nACK\r\n1\n0\n1\n1\n");
    // Signs, a value one above the largest 32-bit integer, empty lines, a leading space and a last
    // line without a line end.
    put("netavr", "odd-replies", "-0\r\n+1\n2147483648\n\n\r\n 5\nabc");

    // MIDI: a note on and off, controller, program change, pressure, pitch wheel, system messages.
    put("midi", "messages", QByteArray::fromHex("00" "903C64" "803C00" "B00740" "C005" "D020" "E00040" "A03C10"
                                                 "F8" "FA" "F1" "F22010" "F305" "F0" "F7" "FE" "FF"));
    // The first byte sets both filters; the stream ends in two data bytes without a status byte
    // before them.
    put("midi", "filtered", QByteArray::fromHex("03" "913C64" "9F7F7F" "B17F00" "3C" "64"));

    // Meters: frames of each kind the decoders read, by decoder number.
    {
        const struct {
            uint8_t type;
            const char* frame;
        } frames[] = {{0, "DC-012.34  mV\r"}, {1, "DC  1.234  mV\rAC  2.000    \rDC  3.000   V\rOH  4.000kOhm\r"},
                      {2, "DC -12.34 mV\r"}, {3, "AB 1.234  mVxx50.000  Hz"}, {6, "  -12.34mV \r"},
                      {7, "FR  1.234  Hz\r"}, {13, "OH 12.34 k\xEA\r\n"}, {25, "61234?400\r\n"},
                      {12, "N     +  12.345 g  \r\n"}, {21, "+1234 4\x31\x00\x00\x00\x80\r\n"}};
        for (const auto& f : frames) {
            // QByteArray(1, c) is one byte of value c, also for type 0. All types here are below
            // 35, so the target's remainder leaves them as they are.
            put("meters", "type" + std::to_string(f.type), QByteArray(1, static_cast<char>(f.type)) + f.frame);
        }
    }

    // Module answers.
    put("modules", "sensor-lines", "$1;1;;21.5;22,3;;;;;;;;;;;;;;;;45;67;;;;;;;;;;;;0\r\n");
    put("modules", "reply", "UIO88 1F\r\nAD 1023\r\n+12.345 V\r\n");

    // Intel HEX: a small image for a 1 KiB memory, lower-case digits and CR LF.
    put("intelhex", "image", QByteArray(1, 2) + ":10010000214601360121470136007EFE09D2190140\r\n"
                                               ":100110002146017e17c20001ff5f16002148011928\n"
                                               ":00000001FF\r\n");
    // The end record sums to 01, hence its checksum FF. A data record that is correct in itself
    // follows it, so the reader meets data after the end.
    put("intelhex", "end-only", QByteArray(1, 0) + ":00000001FF\n:0100000000FF\n");

    // The update listing as a DOS-style server lists the folder.
    put("update", "listing", QByteArray("06-18-24  10:42AM       <DIR>          old\r\n"
                                        "06-18-24  10:42AM             12345678 ") + kUpdateFileName +
                                 "\r\n01-02-03  01:02PM                    1 readme.txt\r\n");
    put("update", "short-line", QByteArray("12-31-99 ") + kUpdateFileName + "\n");

    // Modbus: read answers of each function (function index, channels, answer PDU), TCP frames.
    {
        // Function 3, a byte count of 4 and the registers 1 and 2; wrapped below as a TCP and as
        // an RTU frame as well.
        const std::vector<uint8_t> reads = {0x03, 0x04, 0x00, 0x01, 0x00, 0x02};
        put("modbus", "read-registers", Bytes(std::vector<uint8_t>{2, 2}) + Bytes(reads));
        put("modbus", "read-coils", Bytes(std::vector<uint8_t>{0, 9, 0x01, 0x02, 0xFF, 0x01}));
        // Index 3 is function 4; an exception answer sets its top bit, which makes 84, and adds
        // the exception code.
        put("modbus", "exception", Bytes(std::vector<uint8_t>{3, 1, 0x84, 0x02}));
        // The transaction number 0x0202 and, in the RTU seed, the address 2 repeat the choosing
        // bytes 2 and 2, as the target expects them there.
        put("modbus", "tcp", Bytes(std::vector<uint8_t>{2, 2}) + Bytes(ModbusTcpFrame(0x0202, 1, reads)));
        put("modbus", "rtu", Bytes(std::vector<uint8_t>{2, 2}) + Bytes(ModbusRtuFrame(2, reads)));
        put("modbus", "write", Bytes(std::vector<uint8_t>{7, 4}) + Bytes(ModbusRequestPdu(16, 1, {1, 2, 3, 4})));
    }

    // TCP value channel: values, a digital word and a request.
    {
        QByteArray packets;
        for (const auto& p : {EncodeTcpPacket(12.5L, kTcpKindValue, 0), EncodeTcpPacket(65535.1L, kTcpKindValue, 255),
                              EncodeTcpPacket(-1e300L, kTcpKindValue, 7), EncodeTcpRequest(3)}) {
            packets += QByteArray(reinterpret_cast<const char*>(p.data()), kTcpPacketSize);
        }
        put("tcppacket", "packets", packets);
        put("tcppacket", "part-packet", packets.left(kTcpPacketSize + 5));
    }

    // Data exchange: connect, advise, data, poke and end.
    {
        QByteArray frames;
        for (const platform::TDdeFrame& f : std::vector<platform::TDdeFrame>{
                 {'C', "DDE", ""}, {'L', "Wert", ""}, {'D', "Wert", "12,5"}, {'P', "Text", "\xE4\xF6\xFC"}, {'U', "Wert", ""}}) {
            frames += platform::EncodeDdeFrame(f);
        }
        put("exchange", "conversation", frames);
        // Without its last three bytes the final frame stays incomplete at the end of the buffer.
        put("exchange", "cut-frame", frames.left(frames.size() - 3));
    }

    // Time switches: the web text and, after a NUL, a settings file as the switches write it.
    {
        const QDateTime now(QDate(2026, 1, 5), QTime(12, 0), QTimeZone::utc());
        TTimeSwitch weekly(kWeeklySwitch);
        weekly.SetWebText("6;30;0;2;1\r\n22;0;0;2;0\r\n7;0;;0;1\r\n", now);
        // Empties the file first, so the seed holds only what SaveSettings writes now.
        const std::string file = ScratchFile("SEED.SET", "");
        {
            // The inner block ends the ini object's life, after UpdateFile has written the
            // settings, before the file is read back.
            TIniFile ini(file, false);
            weekly.SaveSettings(ini, "MAIN.SU1");
            ini.UpdateFile();
        }
        QFile settings(FromCp1252(file));
        QByteArray text = "6;30;0;2;1\r\n22;0;0;2;0\r\n7;0;;0;\r\n1\r\n";
        // The '\0' is a single character, so it goes in as one byte and separates the two parts.
        // If the file cannot be opened, the seed is the web text alone.
        if (settings.open(QIODevice::ReadOnly)) text += '\0' + settings.readAll();
        put("timeswitch", "weekly", text);
        put("timeswitch", "daily", QByteArray("6;30;0;1\r\n 22 ; 0 ; 0 ; 0 \r\n") + '\0' +
                                       "[MAIN.TSU1]\r\nActionCount=2\r\nHour1=6\r\nMinute1=30\r\nSecond1=0\r\nAction1=1\r\n"
                                       "Hour2=22\r\nMinute2=0\r\nSecond2=0\r\nAction2=0\r\n");
    }

    // Sample files: two channels with loop, four without, a part frame at the end.
    {
        QByteArray frames;
        for (float v : {0.0F, 1.1F, 1.0F, 1.1F, 2.0F, -3.5F, 1e38F, -0.0F}) {
            uint32_t bits = 0;
            std::memcpy(&bits, &v, sizeof bits);
            // Writes the lowest byte first on any machine: 1.0F has the bits 3F800000 and becomes
            // 00 00 80 3F.
            for (int i = 0; i < 4; ++i) frames += static_cast<char>((bits >> (8 * i)) & 0xFF);
        }
        put("sample", "two-loop", QByteArray(1, static_cast<char>(0x81)) + frames);
        // Eight floats make 32 bytes; the two added bytes are less than one more float.
        put("sample", "four-part-frame", QByteArray(1, 3) + frames + "\x01\x02");
    }

    // Memory files as the editor writes them, and with other characters between the digits.
    {
        std::vector<uint8_t> content(256);
        // As 7 is odd, i * 7 modulo 256 yields each byte value exactly once; i = 37 gives 259,
        // stored as 3.
        for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<uint8_t>(i * 7);
        const std::string file = ScratchFile("SEED.HEX", "");
        std::string error;
        if (SaveMemoryFile(file, content.data(), 256, &error)) {
            QFile saved(FromCp1252(file));
            if (saved.open(QIODevice::ReadOnly)) put("memory", "saved", QByteArray(1, 0) + saved.readAll());
        }
        // The first byte 1 picks the 1024-byte memory. The text mixes upper and lower case, a
        // comma, a letter that is no hex digit, an empty line and an odd number of digits.
        put("memory", "mixed", QByteArray(1, 1) + "00 1F,a0 FF\r\nG7-12\r\n\r\nABC\n");
    }
    // One text covers any number of failed seeds; a caller that passes null gets only the false
    // result.
    if (!ok && errorText != nullptr) *errorText = "a peer seed could not be written";
    return ok;
}

}  // namespace nemrix::fuzz
