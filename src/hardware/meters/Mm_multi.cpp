/*
 * Holds a meter's channels twice: a published set that readers copy under the lock, and a working
 * copy that a running decode fills through Value and Display. Decode loads the working copy from
 * the published state, calls the protocol's DecodeFrame, and publishes values and text together,
 * so a reader does not meet half a frame. The free functions and static helpers turn meter text
 * into numbers, scale factors and display text.
 */
#include "hardware/meters/Mm_multi.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/stream/DecimalText.h"
#include "core/text/Translator.h"

namespace nemrix {

double MeterTextValue(const std::string& text) {
    // Only blanks are stripped here. A text of blanks alone leaves an empty range, which the
    // parser refuses, so it ends as 0.0 like other unreadable text.
    std::size_t begin = 0, end = text.size();
    while (begin < end && text[begin] == ' ') ++begin;
    while (end > begin && text[end - 1] == ' ') --end;
    long double value = 0.0L;
    if (!ParseDecimal(std::string_view(text).substr(begin, end - begin), value)) return 0.0;
    return static_cast<double>(value);
}

std::string FormatWithThousands(double value, int decimals) {
    if (!std::isfinite(value)) return "0";
    char buffer[512];
    // The magnitude is printed without its sign so that the grouping below counts digits only.
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, std::fabs(value));
    std::string digits = buffer;
    const std::size_t point = digits.find('.');
    std::string whole = point == std::string::npos ? digits : digits.substr(0, point);
    const std::string fraction = point == std::string::npos ? std::string() : digits.substr(point);
    std::string grouped;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // A comma goes in where a multiple of three digits remains: "12340" has five, so at index
        // 2 three are left and the result is "12,340".
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
        grouped += whole[i];
    }
    // The sign depends on the rounded digits: -0.001 with two decimals prints as "0.00", not
    // "-0.00".
    const bool negative = std::signbit(value) && digits.find_first_not_of("0.") != std::string::npos;
    return (negative ? "-" : "") + grouped + fraction;
}

std::string Chars(const std::string& text, std::size_t first, std::size_t last) {
    if (first < 1) first = 1;
    // Rejecting a start past the end keeps substr from throwing; a last beyond the text is cut by
    // substr itself. Characters 2 to 3 of "ABCDE" are "BC".
    if (last < first || first > text.size()) return {};
    return text.substr(first - 1, last - first + 1);
}

void ReplaceTailFrom(std::string& text, char c, const std::string& with) {
    const std::size_t at = text.find(c);
    if (at != std::string::npos) text = text.substr(0, at) + with;
}

TMeterChannels::TMeterChannels() = default;
TMeterChannels::~TMeterChannels() = default;

void TMeterChannels::SetChannelCount(int n, bool germanNames) {
    n = std::max(n, 0);
    Names.clear();
    ShortNames.clear();
    for (int i = 1; i <= n; ++i) {
        const std::string number = std::to_string(i);
        if (germanNames) {
            Names.push_back("Kanal " + number);
            ShortNames.push_back("K" + number);
        } else {
            Names.push_back(ByLanguage("Kanal ", "Channel ", "Canal ") + number);
            ShortNames.push_back(ByLanguage("K", "CH", "CH") + number);
        }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    kanalAnz_ = n;
    // Values restart at 0.0 and the working copy takes the same size, because Value checks its
    // index against the working copy.
    values_.assign(static_cast<std::size_t>(n), 0.0);
    work_ = values_;
}

void TMeterChannels::NameChannel(int i, const std::string& name, const std::string& shortName) {
    if (i < 1 || i > static_cast<int>(Names.size())) return;
    Names[static_cast<std::size_t>(i - 1)] = name;
    ShortNames[static_cast<std::size_t>(i - 1)] = shortName;
}

// Set the channel count first: with no channels the index is 0 and NameChannel ignores the call.
void TMeterChannels::NameOverrangeChannel() { NameChannel(KanalAnz(), "Overrange", "OL"); }

long double TMeterChannels::ChannelValue(int i) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (i < 1 || i > kanalAnz_) return 0.0L;
    return values_[static_cast<std::size_t>(i - 1)];
}

std::string TMeterChannels::DisplayText() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return displayText_;
}

bool TMeterChannels::DataSeen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return dataSeen_;
}

void TMeterChannels::SetDataSeen(bool seen) {
    std::lock_guard<std::mutex> lock(mutex_);
    dataSeen_ = seen;
}

TMeterReading TMeterChannels::Reading() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return {values_, displayText_, dataSeen_, decoded_};
}

long double TMeterChannels::PrefixFactor(const std::string& unit) {
    // "psi" must be caught before the switch, which would otherwise read its first letter as pico.
    // Case matters below: "mV" gives 1e-3, "MHz" gives 1e6.
    if (unit.empty() || unit == "psi") return 1.0L;
    switch (unit[0]) {
        case 'p': return 1e-12L;
        case 'n': return 1e-9L;
        case 'u':
        case kMicro: return 1e-6L;
        case 'm': return 1e-3L;
        case 'k':
        case 'K': return 1e3L;
        case 'M': return 1e6L;
        case 'G': return 1e9L;
        default: return 1.0L;
    }
}

std::string TMeterChannels::ExtractNumber(const std::string& text) {
    static const std::string kNumberChars = "+-.0123456789E";
    const std::size_t begin = text.find_first_of(kNumberChars);
    if (begin == std::string::npos) return {};
    std::size_t end = text.find_first_not_of(kNumberChars, begin);
    if (end == std::string::npos) end = text.size();
    return text.substr(begin, end - begin);
}

std::string TMeterChannels::TrimText(const std::string& text) {
    const std::size_t begin = text.find_first_not_of(' ');
    if (begin == std::string::npos) return {};
    return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

void TMeterChannels::ZeroValues() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::fill(values_.begin(), values_.end(), 0.0);
    // A decoder may zero the channels from inside its own DecodeFrame. Without clearing the
    // working copy too, the publication that follows would bring the old values back. A call from
    // another thread leaves the working copy alone, since the decode is using it without the lock.
    if (decodingThread_ == std::this_thread::get_id()) std::fill(work_.begin(), work_.end(), 0.0);
}

void TMeterChannels::Decode() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        work_ = values_;
        workDisplay_ = displayText_;
        // Recorded under the lock so that ZeroValues can tell whether it is called from within
        // this decode.
        decodingThread_ = std::this_thread::get_id();
    }
    try {
        // Runs without the lock, so DecodeFrame may call the locking methods; the mutex is not
        // recursive. Channels it does not write keep their last published value.
        DecodeFrame();
    } catch (...) {
        // A failed decode publishes nothing.
        std::lock_guard<std::mutex> lock(mutex_);
        decodingThread_ = std::thread::id();
        throw;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (work_.size() == values_.size()) values_ = work_;
    displayText_ = workDisplay_;
    decoded_ = true;
    decodingThread_ = std::thread::id();
}

void TMeterChannels::DecodeFrame() { Value(1) = 0.0; }

double& TMeterChannels::Value(int i) {
    if (i < 1 || i > static_cast<int>(work_.size())) {
        // Reset on every use, so a value written to a channel that does not exist is not read back
        // later.
        scratch_ = 0.0;
        return scratch_;
    }
    return work_[static_cast<std::size_t>(i - 1)];
}

TMultimeter::TMultimeter() = default;

}  // namespace nemrix
