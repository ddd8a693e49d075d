#pragma once
// A line-protocol peer on a socket (the web companion seen from the program, or the program seen
// from the companion): CR LF out, LF in.
#include <QByteArray>
#include <QTcpSocket>
#include <optional>
#include <string>
#include <vector>

#include "common/TestSupport.h"

namespace nemrix::test {

// Lines over a socket: CR LF out, LF in (CR dropped).
class TLinePeer {
public:
    explicit TLinePeer(QTcpSocket* socket) : socket_(socket) {}
    QTcpSocket* Socket() const { return socket_; }
    void Send(const std::vector<std::string>& lines) {
        QByteArray out;
        for (const std::string& l : lines) out += QByteArray::fromStdString(l) + "\r\n";
        socket_->write(out);
        socket_->flush();
    }
    void SendRaw(const QByteArray& bytes) {
        socket_->write(bytes);
        socket_->flush();
    }
    // The next line, or nothing when none came in time.
    std::optional<std::string> Line(int timeoutMs = 5000) {
        if (!SpinUntil([&] { return Fill() && buffer_.contains('\n'); }, timeoutMs)) return std::nullopt;
        const qsizetype lf = buffer_.indexOf('\n');
        QByteArray line = buffer_.left(lf);
        buffer_.remove(0, lf + 1);
        if (line.endsWith('\r')) line.chop(1);
        return line.toStdString();
    }
    std::vector<std::string> Lines(int count) {
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) {
            auto l = Line();
            if (!l) break;
            out.push_back(*l);
        }
        return out;
    }
    // The page the program sends: its count line, then that many lines.
    std::vector<std::string> Page() {
        const auto count = Line();
        if (!count) return {"<no count>"};
        return Lines(std::stoi(*count));
    }
    // Everything received but not read as lines.
    QByteArray Pending() {
        Fill();
        return buffer_;
    }
    bool Closed() { return socket_->state() == QAbstractSocket::UnconnectedState; }

private:
    bool Fill() {
        buffer_ += socket_->readAll();
        return true;
    }
    QTcpSocket* socket_;
    QByteArray buffer_;
};

}  // namespace nemrix::test
