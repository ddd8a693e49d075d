#pragma once
// The kit's plain text, path and list functions. They work on byte strings (Windows-1252, as the
// engine keeps texts) and keep no state. Paths use "/" as their separator.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nemrix {

using TKitStrings = std::vector<std::string>;

// ---- strings

// True for an empty text or one of blanks only (a tab is not a blank).
bool KitIsBlank(const std::string& text);
std::string KitStringOfChar(int count, char c);
// Without leading and trailing control characters and blanks.
std::string KitTrim(const std::string& text);
// The part before the first c, or the whole text when c does not occur.
std::string KitTextBefore(const std::string& text, char c);
// The part after the first c (at most 255 characters), or the whole text when c does not occur.
std::string KitTextAfter(const std::string& text, char c);
// The substring of count characters from the 1-based start (clipped to the text).
std::string KitMidStr(const std::string& text, int start, int count);
// The text with part inserted before the 1-based position (appended beyond the end).
std::string KitInsert(const std::string& part, const std::string& text, int position);
// The characters of the text, or none for an empty text.
const char* KitPChar(const std::string& text);
// Clears the list and adds the pieces between separators in order: an empty piece between two
// separators is an empty line, a separator at the very end adds nothing after it. Nothing
// happens without a list or for an empty text.
void KitSplitText(const std::string& text, char separator, TKitStrings* list);
// The lines of a text whose lines end with CR, LF or CR LF; a last line without an end is kept
// when it is not empty.
std::vector<std::string> KitTextLines(std::string_view text);
// Adds 1 and returns the new value.
int KitAddOne(int& value);

// The six-bit text form: the length in decimal and ":", then the text padded with blanks to whole
// groups of three bytes, each group written as four characters from "0" upwards.
std::string KitToSixBitText(const std::string& text);
// The inverse: the groups after the first ":" decoded, cut to the length written before it.
std::string KitFromSixBitText(const std::string& text);

// ---- paths

// The path with a trailing "/" (a blank path always gets one).
std::string KitAddBackslash(const std::string& path);
// The path without one trailing "/"; a blank path stays as it is.
std::string KitRemoveBackslash(const std::string& path);
// Whether the file-name part of a path has an extension.
bool KitHasExtension(const std::string& path);
// The file-name part of a path (after the last "/").
std::string KitExtractFileName(const std::string& path);
// Shortens a path for display to at most maxLength characters where it can: first folders are
// replaced by "...", then the drive ("X:") is dropped.
std::string KitShortenPath(const std::string& path, int maxLength);
// The folder part with its first folder replaced by ".../" (the step of KitShortenPath).
std::string KitDropFirstFolder(const std::string& directory);

// ---- lists

// The target cleared and filled with the source's entries; nothing without a source or target.
void KitCopyList(const TKitStrings* source, TKitStrings* target);

}  // namespace nemrix
