/*
 * Cuts, joins, converts and shortens byte strings, handing the results back as new values.
 * Positions taken from callers are 1-based and clipped to the text, so an out-of-range number
 * gives a shorter or empty result and no exception. The two six-bit functions are a pair and must
 * keep the same group layout. KitShortenPath repeats KitDropFirstFolder until the path fits, so
 * each relies on the exact form of the ".../" marker that the other handles.
 */
#include "uikit/KitUtils.h"

#include <algorithm>

namespace nemrix {

bool KitIsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

std::string KitStringOfChar(int count, char c) { return count > 0 ? std::string(size_t(count), c) : std::string(); }

// The casts to unsigned char matter: where char is signed, bytes from 0x80 up, such as umlauts,
// would be negative, compare below the blank and be trimmed away.
std::string KitTrim(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
    return text.substr(begin, end - begin);
}

std::string KitTextBefore(const std::string& text, char c) {
    const size_t pos = text.find(c);
    return pos == std::string::npos ? text : text.substr(0, pos);
}

std::string KitTextAfter(const std::string& text, char c) {
    const size_t pos = text.find(c);
    // When c is the last character, pos + 1 equals the size, which substr accepts and answers with
    // an empty text.
    return pos == std::string::npos ? text : text.substr(pos + 1, 255);
}

std::string KitMidStr(const std::string& text, int start, int count) {
    if (start < 1) {
        // Positions before the text use up part of the count: start -1 with count 5 becomes count
        // 3 from position 1.
        count += start - 1;
        start = 1;
    }
    if (count <= 0 || size_t(start) > text.size()) return {};
    return text.substr(size_t(start - 1), size_t(count));
}

std::string KitInsert(const std::string& part, const std::string& text, int position) {
    const size_t at = position < 1 ? 0 : std::min(text.size(), size_t(position - 1));
    std::string out = text;
    out.insert(at, part);
    return out;
}

// The pointer points into text, so it is valid only while that string lives unchanged; a temporary
// argument is gone at the end of the full expression.
const char* KitPChar(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

std::vector<std::string> KitTextLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            // Skipping the LF of a CR LF pair keeps it from adding an empty line of its own.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

void KitSplitText(const std::string& text, char separator, TKitStrings* list) {
    // An empty text returns before the clear, so entries already in the list stay there.
    if (list == nullptr || text.empty()) return;
    list->clear();
    size_t start = 0;
    while (start < text.size()) {
        const size_t pos = text.find(separator, start);
        if (pos == std::string::npos) {
            list->push_back(text.substr(start));
            break;
        }
        list->push_back(text.substr(start, pos - start));
        start = pos + 1;
    }
}

int KitAddOne(int& value) { return ++value; }

// Example: "A" is padded to the bytes 65, 32, 32, whose bits split into 16, 18, 0 and 32; with 48
// added to each the result is "1:@B0P".
std::string KitToSixBitText(const std::string& text) {
    std::string out = std::to_string(text.size()) + ":";
    // At least one group; the bytes past the text are blanks, and past two blanks a zero byte.
    auto byteAt = [&text](size_t i) -> unsigned {
        if (i < text.size()) return static_cast<unsigned char>(text[i]);
        return i < text.size() + 2 ? 0x20u : 0u;
    };
    size_t i = 0;
    do {
        const unsigned b0 = byteAt(i), b1 = byteAt(i + 1), b2 = byteAt(i + 2);
        out += static_cast<char>(48 + (b0 >> 2));
        out += static_cast<char>(48 + (((b0 & 3) << 4) | (b1 >> 4)));
        out += static_cast<char>(48 + (((b1 & 15) << 2) | (b2 >> 6)));
        out += static_cast<char>(48 + (b2 & 63));
        i += 3;
    } while (i < text.size());
    return out;
}

std::string KitFromSixBitText(const std::string& text) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos) return {};
    size_t length = 0;
    for (size_t i = 0; i < colon; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return {};
        length = length * 10 + size_t(c - '0');
        // Leaving the loop here also keeps a long row of digits from overflowing length. The
        // decoded text is then shorter than length, so the final cut does nothing.
        if (length > text.size()) break;  // longer than any text these groups can carry
    }
    std::string out;
    // A last group of fewer than four characters is ignored.
    for (size_t i = colon + 1; i + 4 <= text.size(); i += 4) {
        uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k) v = (v << 6) | ((static_cast<unsigned char>(text[i + k]) - 48u) & 63u);
        out += static_cast<char>((v >> 16) & 0xFF);
        out += static_cast<char>((v >> 8) & 0xFF);
        out += static_cast<char>(v & 0xFF);
    }
    if (out.size() > length) out.resize(length);
    return out;
}

std::string KitAddBackslash(const std::string& path) {
    // The blank test comes first because back() must not be called on an empty string.
    if (!KitIsBlank(path) && path.back() == '/') return path;
    return path + "/";
}

std::string KitRemoveBackslash(const std::string& path) {
    if (KitIsBlank(path) || path.back() != '/') return path;
    return path.substr(0, path.size() - 1);
}

bool KitHasExtension(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

std::string KitExtractFileName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Successive calls turn "/a/b/c/" into "/.../b/c/", then "/.../c/", then "/.../".
std::string KitDropFirstFolder(const std::string& directory) {
    if (directory == "/") return {};
    std::string dir = directory;
    std::string lead;
    if (!dir.empty() && dir[0] == '/') {
        lead = "/";
        dir.erase(0, 1);
    }
    // Removes the ".../" that an earlier call put in front. Otherwise the marker itself would
    // count as the first folder, the text would come back unchanged and the loop in KitShortenPath
    // would not end.
    if (!dir.empty() && dir[0] == '.') dir.erase(0, std::min<size_t>(4, dir.size()));
    const size_t slash = dir.find('/');
    dir = slash == std::string::npos ? std::string() : ".../" + dir.substr(slash + 1);
    return lead + dir;
}

std::string KitShortenPath(const std::string& path, int maxLength) {
    const size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string drive;
    if (dir.size() >= 2 && dir[1] == ':') {
        drive = dir.substr(0, 2);
        dir.erase(0, 2);
    }
    auto joinedLength = [&] { return drive.size() + dir.size() + name.size(); };
    // The name is never cut, so the result can stay longer than maxLength; a negative maxLength
    // leaves the path whole. Example: "C:/one/two/x.txt" with 14 has 16 characters, still 16 as
    // "C:/.../two/x.txt", and fits with 12 as "C:/.../x.txt".
    while (maxLength >= 0 && joinedLength() > size_t(maxLength) && (!drive.empty() || !dir.empty())) {
        if (dir == "/.../") {
            drive.clear();
            dir = ".../";
        } else if (!dir.empty()) {
            dir = KitDropFirstFolder(dir);
        } else {
            drive.clear();
        }
    }
    return drive + dir + name;
}

void KitCopyList(const TKitStrings* source, TKitStrings* target) {
    if (source == nullptr || target == nullptr) return;
    if (source == target) return;
    *target = *source;
}

}  // namespace nemrix
