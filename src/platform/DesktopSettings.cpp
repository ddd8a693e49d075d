/*
 * Reads and writes desktop settings by running the gsettings program and turning its text answers
 * into integers, booleans and strings. A typed read takes the key's text from the source in force
 * and hands it to a parser; absence at either stage comes back as nullopt. A typed write reads
 * first, so that a missing key or one of another type is left alone, then writes and reads again
 * to see whether the value took. The tool's answers sit for a second in a map guarded by a mutex,
 * and a write drops its key's entry so that the read-back does not meet the old answer.
 */
#include "platform/DesktopSettings.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>

namespace nemrix::platform {

namespace {

// Not owned; null stands for the tool. The atomic covers only the pointer, so an installed source
// must outlive every use of the reference that DesktopSettings() returned.
std::atomic<const DesktopSettingsSource*> g_desktopSource{nullptr};

// Applies to each wait by itself: for the start, for the end, and for the end after a kill.
constexpr int kToolTimeoutMs = 2000;

// Runs the settings tool; its standard output when it ended normally with exit code 0.
std::optional<QByteArray> RunTool(const QStringList& arguments) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (tool.isEmpty()) return std::nullopt;
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(tool, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(kToolTimeoutMs)) return std::nullopt;
    if (!process.waitForFinished(kToolTimeoutMs)) {
        process.kill();
        // QProcess's destructor blocks while its child still runs, so the killed child is waited
        // for here, within a limit.
        process.waitForFinished(kToolTimeoutMs);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return std::nullopt;
    // A longer answer is cut, not refused. A quoted string that loses its closing quote this way
    // then parses as absent.
    return process.readAllStandardOutput().left(4096);
}

QString IntegerText(int64_t value) { return QString::number(value); }

}  // namespace

namespace {

// The tool's answers of the last second, by "schema key".
struct ToolAnswer {
    // An absent answer is kept as well, so a missing key or tool does not cost a new run at every
    // read.
    std::optional<QString> value;
    std::chrono::steady_clock::time_point at;
};
std::mutex g_answersMutex;
std::map<QString, ToolAnswer> g_answers;
constexpr auto kAnswerLife = std::chrono::seconds(1);

}  // namespace

std::optional<QString> GSettingsToolSource::Read(const QString& schema, const QString& key) const {
    const QString name = schema + QLatin1Char(' ') + key;
    // Taken before the tool runs, so an answer's second includes the time spent fetching it.
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard<std::mutex> lock(g_answersMutex);
        auto it = g_answers.find(name);
        if (it != g_answers.end() && now - it->second.at < kAnswerLife) return it->second.value;
    }
    // The lock is not held during the run, so a slow tool does not block readers of kept answers.
    // Two threads may then fetch the same key at once, and the later store wins.
    const std::optional<QByteArray> out = RunTool({QStringLiteral("get"), schema, key});
    std::optional<QString> value;
    if (out) value = QString::fromUtf8(*out).trimmed();
    std::lock_guard<std::mutex> lock(g_answersMutex);
    // Expired entries are otherwise only overwritten, so the whole map is emptied once it has
    // passed 256 keys.
    if (g_answers.size() > 256) g_answers.clear();
    g_answers[name] = ToolAnswer{value, now};
    return value;
}

void GSettingsToolSource::Write(const QString& schema, const QString& key, const QString& value) const {
    RunTool({QStringLiteral("set"), schema, key, value});
    // Erased after the run and whatever its outcome; erased before it, the old value could be
    // fetched and kept again while the tool was still writing.
    std::lock_guard<std::mutex> lock(g_answersMutex);
    g_answers.erase(schema + QLatin1Char(' ') + key);
}

const DesktopSettingsSource& DesktopSettings() {
    static const GSettingsToolSource tool;
    const DesktopSettingsSource* source = g_desktopSource.load();
    return source != nullptr ? *source : tool;
}

void SetDesktopSettings(const DesktopSettingsSource* source) { g_desktopSource = source; }

std::optional<int64_t> ParseDesktopInteger(const QString& text) {
    // At most 18 digits are taken, which fits int64_t; a 19-digit number reads as absent. The type
    // word is skipped without checking its range: "uint32 500" gives 500 and "byte 300" gives 300.
    static const QRegularExpression form(
        QStringLiteral("^\\s*(?:(?:byte|u?int16|u?int32|u?int64)\\s+)?([-+]?[0-9]{1,18})\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) return std::nullopt;
    bool ok = false;
    const qlonglong value = m.captured(1).toLongLong(&ok);
    if (!ok) return std::nullopt;
    return int64_t(value);
}

std::optional<bool> ParseDesktopBoolean(const QString& text) {
    const QString t = text.trimmed();
    if (t == QLatin1String("true")) return true;
    if (t == QLatin1String("false")) return false;
    return std::nullopt;
}

std::optional<QString> ParseDesktopString(const QString& text) {
    const QString t = text.trimmed();
    // Two characters are needed so that the opening and closing quote are not the same one: a lone
    // ' is refused, while '' gives an empty string.
    if (t.size() < 2) return std::nullopt;
    const QChar quote = t.front();
    if ((quote != QLatin1Char('\'') && quote != QLatin1Char('"')) || t.back() != quote) return std::nullopt;
    QString out;
    for (qsizetype i = 1; i + 1 < t.size(); ++i) {
        QChar c = t[i];
        if (c == QLatin1Char('\\')) {
            if (i + 2 >= t.size()) return std::nullopt;  // the escape would take the closing quote
            // The escaped character is taken as it stands, so \n gives the letter n and not a line
            // break.
            c = t[++i];
        } else if (c == quote) {
            return std::nullopt;  // an unescaped quote inside
        }
        out += c;
    }
    return out;
}

std::optional<int64_t> DesktopInteger(const char* schema, const char* key) {
    const std::optional<QString> text = DesktopSettings().Read(QLatin1String(schema), QLatin1String(key));
    return text ? ParseDesktopInteger(*text) : std::nullopt;
}

std::optional<bool> DesktopBoolean(const char* schema, const char* key) {
    const std::optional<QString> text = DesktopSettings().Read(QLatin1String(schema), QLatin1String(key));
    return text ? ParseDesktopBoolean(*text) : std::nullopt;
}

std::optional<QString> DesktopString(const char* schema, const char* key) {
    const std::optional<QString> text = DesktopSettings().Read(QLatin1String(schema), QLatin1String(key));
    return text ? ParseDesktopString(*text) : std::nullopt;
}

bool SetDesktopInteger(const char* schema, const char* key, int64_t value) {
    if (!DesktopInteger(schema, key)) return false;
    DesktopSettings().Write(QLatin1String(schema), QLatin1String(key), IntegerText(value));
    // An absent read-back compares unequal to the value, so it gives false.
    return DesktopInteger(schema, key) == value;
}

bool SetDesktopBoolean(const char* schema, const char* key, bool value) {
    if (!DesktopBoolean(schema, key)) return false;
    DesktopSettings().Write(QLatin1String(schema), QLatin1String(key),
                            value ? QStringLiteral("true") : QStringLiteral("false"));
    return DesktopBoolean(schema, key) == value;
}

bool SetDesktopString(const char* schema, const char* key, const QString& value) {
    if (!DesktopString(schema, key)) return false;
    QString quoted = value;
    // Backslashes are doubled first; the other way round, those put before quotes would be doubled
    // too. The text a'b\c becomes a\'b\\c, which ParseDesktopString turns back into a'b\c.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    DesktopSettings().Write(QLatin1String(schema), QLatin1String(key), QLatin1Char('\'') + quoted + QLatin1Char('\''));
    return DesktopString(schema, key) == value;
}

}  // namespace nemrix::platform
