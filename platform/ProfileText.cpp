// Parsing, lookup, editing and rendering of profile (INI) text.
#include "platform/ProfileText.h"

#include <algorithm>
#include <cstdint>

#include "platform/CaseFold.h"
#include "platform/TextCodePage.h"
#include "platform/TextConv.h"
#include "platform/Utf16.h"

namespace {

// Counts '\r' and '\n' as blanks as well as vertical tab and form feed, so trimming never leaves a
// line-end character in a name or value.
bool IsBlank(wchar_t ch) {
    return ch == L' ' || ch == L'\t' || ch == L'\r' || ch == L'\n' || ch == L'\v' || ch == L'\f';
}

// Returns the text between the first and last non-blank characters. An all-blank or empty text
// gives an empty string, because `first` runs up to `last`.
std::wstring Trim(const std::wstring& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && IsBlank(text[first])) ++first;
    while (last > first && IsBlank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

// Clears name, value and hasEquals first, so a reclassified line keeps nothing from its old text.
// The comment test comes before the header test, so ";[x]" is a comment. "[abc" has no ']' and
// becomes an entry named "[abc".
void Classify(ProfileLine& line) {
    const std::wstring trimmed = Trim(line.text);
    line.name.clear();
    line.value.clear();
    line.hasEquals = false;
    if (trimmed.empty()) {
        line.kind = ProfileLine::Blank;
    } else if (trimmed.front() == L';') {
        line.kind = ProfileLine::Comment;
    } else if (trimmed.front() == L'[' && trimmed.find(L']') != std::wstring::npos) {
        line.kind = ProfileLine::Section;
        // The name runs to the last ']', so "[Main] ; note" gives "Main". The ']' found by find
        // sits after the leading '[', so rfind is at least 1 and the length cannot underflow.
        line.name = Trim(trimmed.substr(1, trimmed.rfind(L']') - 1));
    } else {
        line.kind = ProfileLine::Entry;
        // Only the first '=' splits the line: "Key = a=b" gives the name "Key" and the value
        // "a=b".
        const size_t equals = trimmed.find(L'=');
        if (equals == std::wstring::npos) {
            line.name = trimmed;
        } else {
            line.name = Trim(trimmed.substr(0, equals));
            line.value = Trim(trimmed.substr(equals + 1));
            line.hasEquals = true;
        }
    }
}

// Index of the first section header named `section`, or -1.
long FindSection(const ProfileDocument& document, const std::wstring& section) {
    // Linear scan in which the earliest matching header wins. A later header with the same name is
    // never reached by any lookup or edit here.
    for (size_t i = 0; i < document.lines.size(); ++i) {
        const ProfileLine& line = document.lines[i];
        if (line.kind == ProfileLine::Section && EqualsNoCase(line.name, section)) return static_cast<long>(i);
    }
    return -1;
}

// One past the last line of the section whose header is at `header`.
size_t SectionEnd(const ProfileDocument& document, size_t header) {
    // Stops at the next header or at the end of the lines. Comments and blank lines before the
    // next header count as part of this section.
    size_t i = header + 1;
    while (i < document.lines.size() && document.lines[i].kind != ProfileLine::Section) ++i;
    return i;
}

// Classifies the new text so the line's name and value agree with what will be rendered.
ProfileLine MakeLine(const std::wstring& text, const std::wstring& ending) {
    ProfileLine line;
    line.text = text;
    line.ending = ending;
    Classify(line);
    return line;
}

}  // namespace

// Splits at "\r\n", "\n" or a lone "\r", and each line keeps its own ending, so mixed line ends
// survive a round trip. A final line end adds no empty line: "a\n" is one line "a" ending in "\n".
// An empty text gives no lines and keeps the default newline.
ProfileDocument ParseProfile(const std::wstring& text) {
    ProfileDocument document;
    bool newlineSeen = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = start;
        while (end < text.size() && text[end] != L'\n' && text[end] != L'\r') ++end;
        ProfileLine line;
        line.text = text.substr(start, end - start);
        if (end < text.size()) {
            // A '\r' not followed by '\n' ends a line on its own: "a\r\rb" gives "a", an empty
            // line, then "b".
            const size_t length = (text[end] == L'\r' && end + 1 < text.size() && text[end + 1] == L'\n') ? 2 : 1;
            line.ending = text.substr(end, length);
            end += length;
            // Only the first line end found is recorded, and every inserted line uses it.
            if (!newlineSeen) {
                document.newline = line.ending;
                newlineSeen = true;
            }
        }
        Classify(line);
        document.lines.push_back(std::move(line));
        start = end;
    }
    return document;
}

// Concatenates text and ending for each line. An unedited document therefore reproduces the parsed
// text exactly.
std::wstring RenderProfile(const ProfileDocument& document) {
    std::wstring text;
    for (const ProfileLine& line : document.lines) {
        text += line.text;
        text += line.ending;
    }
    return text;
}

// The byte-order mark is stripped before decoding and recorded in `encoding`. The UTF-16 decoder
// gets true for the FE FF mark and false for FF FE.
ProfileDocument ParseProfileBytes(const std::string& bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    ProfileDocument document;
    if (bytes.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        document = ParseProfile(Utf16BytesToWide(bytes.data() + 2, bytes.size() - 2, false));
        document.encoding = ProfileDocument::Utf16LE;
    } else if (bytes.size() >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
        document = ParseProfile(Utf16BytesToWide(bytes.data() + 2, bytes.size() - 2, true));
        document.encoding = ProfileDocument::Utf16BE;
    } else if (bytes.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        document = ParseProfile(NarrowToWide(bytes.substr(3)));
        document.encoding = ProfileDocument::Utf8Bom;
    } else {
        // Without a mark: UTF-8, or the text code page of a file written by the system's profile
        // API on a Windows machine. Such a document is written back in UTF-8 like every other one.
        document = ParseProfile(DecodeUndeclaredText(bytes));
    }
    return document;
}

// Writes the recorded mark back in front of the re-encoded text. A document with Utf8, which
// includes one decoded from the text code page, gets no mark.
std::string RenderProfileBytes(const ProfileDocument& document) {
    const std::wstring text = RenderProfile(document);
    switch (document.encoding) {
        case ProfileDocument::Utf16LE:
            return "\xFF\xFE" + WideToUtf16Bytes(text, false);
        case ProfileDocument::Utf16BE:
            return "\xFE\xFF" + WideToUtf16Bytes(text, true);
        case ProfileDocument::Utf8Bom:
            return "\xEF\xBB\xBF" + WideToNarrow(text);
        case ProfileDocument::Utf8:
            break;
    }
    return WideToNarrow(text);
}

bool FindProfileValue(const ProfileDocument& document, const std::wstring& section, const std::wstring& key,
                      std::wstring& value) {
    // Trace for the key "MacName=": the line "MacName==value" was parsed as name "MacName" with
    // value "=value". Rebuilt, it is "MacName==value"; position 8 holds '=' and the first 8
    // characters match, so the result is "value".
    const long header = FindSection(document, Trim(section));
    if (header < 0) return false;
    const std::wstring wanted = Trim(key);
    const bool rawKey = wanted.find(L'=') != std::wstring::npos;
    const size_t end = SectionEnd(document, static_cast<size_t>(header));
    for (size_t i = static_cast<size_t>(header) + 1; i < end; ++i) {
        const ProfileLine& line = document.lines[i];
        if (line.kind != ProfileLine::Entry) continue;
        if (rawKey) {
            // The entry as key '=' value: a key holding '=' was cut at its first '=' when parsed.
            const std::wstring entry = line.name + L"=" + line.value;
            if (entry.size() <= wanted.size() || entry[wanted.size()] != L'=' ||
                !EqualsNoCase(entry.substr(0, wanted.size()), wanted))
                continue;
            value = Trim(entry.substr(wanted.size() + 1));
        } else {
            // A line without '=' names no value: the Windows reader passes it by.
            if (!line.hasEquals || !EqualsNoCase(line.name, wanted)) continue;
            value = line.value;
        }
        // Strips one pair of matching quotes only: "\"abc\"" gives abc. A lone "\"" (size 1) and
        // the mismatched "'x\"" stay unchanged.
        if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') && value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        return true;
    }
    return false;
}

namespace {

// Rejects ']' because the parser ends a header name at the last ']'. It rejects line breaks
// because they would split the header line.
bool IsSectionName(const std::wstring& section) {
    return !section.empty() && section.find_first_of(L"]\r\n") == std::wstring::npos;
}

// Replaces each '\r' or '\n' with a space instead of removing it, so the value keeps its length.
std::wstring OnOneLine(std::wstring value) {
    for (auto& ch : value)
        if (ch == L'\r' || ch == L'\n') ch = L' ';
    return value;
}

// Puts the entry line `text` after the last non-blank line of the section whose header is at
// `header`, or, with no such section (-1), appends the section `section` with it.
void InsertEntryLine(ProfileDocument& document, long header, const std::wstring& section, const std::wstring& text) {
    std::vector<ProfileLine>& lines = document.lines;
    if (header < 0) {
        // A last line without a line end gets the document's newline. Otherwise the new header
        // would be glued onto that line's text.
        if (!lines.empty() && lines.back().ending.empty()) lines.back().ending = document.newline;
        lines.push_back(MakeLine(L"[" + section + L"]", document.newline));
        lines.push_back(MakeLine(text, document.newline));
        return;
    }
    const size_t end = SectionEnd(document, static_cast<size_t>(header));
    // Inserts after the last non-blank line, so blank lines that separate this section from the
    // next stay below the new entry. Comment lines count as non-blank.
    size_t insertAfter = static_cast<size_t>(header);
    for (size_t i = insertAfter + 1; i < end; ++i)
        if (lines[i].kind != ProfileLine::Blank) insertAfter = i;
    if (lines[insertAfter].ending.empty()) lines[insertAfter].ending = document.newline;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAfter) + 1, MakeLine(text, document.newline));
}

}  // namespace

// All validation happens before any line is touched, so a false return leaves the document as it
// was.
bool SetProfileValue(ProfileDocument& document, const std::wstring& sectionName, const std::wstring& keyName,
                     const std::wstring& rawValue, bool* changed) {
    if (changed) *changed = false;
    const std::wstring section = Trim(sectionName);
    const std::wstring key = Trim(keyName);
    if (!IsSectionName(section) || key.empty() || key.find_first_of(L"=\r\n") != std::wstring::npos) return false;
    // Leading blanks would be lost on reading anyway: the Windows writer drops them.
    std::wstring value = OnOneLine(rawValue);
    // When the value is all spaces and tabs, find_first_not_of gives npos. The min call then
    // limits the erase to the whole value, which leaves it empty.
    value.erase(0, std::min(value.size(), value.find_first_not_of(L" \t")));

    const long header = FindSection(document, section);
    if (header >= 0) {
        const size_t end = SectionEnd(document, static_cast<size_t>(header));
        for (size_t i = static_cast<size_t>(header) + 1; i < end; ++i) {
            ProfileLine& line = document.lines[i];
            // Matches an entry even when it has no '='. A bare "Key" line is rewritten as
            // "Key=value".
            if (line.kind != ProfileLine::Entry || !EqualsNoCase(line.name, key)) continue;
            if (line.value == value) return true;  // already there: the text stays as it is
            // Keeps the existing key spelling and line ending. A last line without one gains the
            // document's newline.
            line = MakeLine(line.name + L"=" + value, line.ending.empty() ? document.newline : line.ending);
            if (changed) *changed = true;
            return true;
        }
    }
    InsertEntryLine(document, header, section, key + L"=" + value);
    if (changed) *changed = true;
    return true;
}

// Performs no duplicate check and keeps any '=' in the key. Unlike SetProfileValue, it does not
// strip leading blanks from the value.
bool AppendProfileEntry(ProfileDocument& document, const std::wstring& sectionName, const std::wstring& keyName,
                        const std::wstring& value) {
    const std::wstring section = Trim(sectionName);
    const std::wstring key = Trim(keyName);
    if (!IsSectionName(section) || key.empty() || key.find_first_of(L"\r\n") != std::wstring::npos) return false;
    InsertEntryLine(document, FindSection(document, section), section, key + L"=" + OnOneLine(value));
    return true;
}

// Removes only the first match, including an entry line without '='. The header stays even if the
// section is left empty.
bool DeleteProfileEntry(ProfileDocument& document, const std::wstring& section, const std::wstring& key) {
    const long header = FindSection(document, Trim(section));
    if (header < 0) return false;
    const std::wstring wanted = Trim(key);
    const size_t end = SectionEnd(document, static_cast<size_t>(header));
    for (size_t i = static_cast<size_t>(header) + 1; i < end; ++i) {
        const ProfileLine& line = document.lines[i];
        if (line.kind != ProfileLine::Entry || !EqualsNoCase(line.name, wanted)) continue;
        document.lines.erase(document.lines.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
    }
    return false;
}

bool DeleteProfileSection(ProfileDocument& document, const std::wstring& section) {
    const long header = FindSection(document, Trim(section));
    if (header < 0) return false;
    const size_t end = SectionEnd(document, static_cast<size_t>(header));
    // Removes the header and everything up to the next header, including the trailing blank lines
    // and comments.
    document.lines.erase(document.lines.begin() + header, document.lines.begin() + static_cast<std::ptrdiff_t>(end));
    return true;
}

// Skips every character up to and including ' ', control characters too.
int ParseProfileInt(const std::wstring& value) {
    size_t i = 0;
    while (i < value.size() && value[i] <= L' ') ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == L'+' || value[i] == L'-')) negative = value[i++] == L'-';
    std::uint32_t base = 10;
    // A base prefix needs a character after the '0', so "08" stays decimal and gives 8. Trace for
    // "0x1F": base 16, then 1 and 15 give 31. "0X1F" stays base 10 and stops at 'X', giving 0.
    if (i + 1 < value.size() && value[i] == L'0') {
        const wchar_t prefix = value[i + 1];
        // Only the lower-case prefixes name a base, as in the Windows call: "0X1F" reads 0.
        base = prefix == L'x' ? 16 : prefix == L'o' ? 8 : prefix == L'b' ? 2 : 10;
        if (base != 10) i += 2;
    }
    std::uint32_t result = 0;
    for (; i < value.size(); ++i) {
        const wchar_t ch = value[i];
        // A character that is not a digit keeps `digit` at `base` and ends the scan. The letters a
        // to f also end a decimal scan, since their values of 10 or more are at least the base.
        std::uint32_t digit = base;
        if (ch >= L'0' && ch <= L'9') digit = static_cast<std::uint32_t>(ch - L'0');
        if (ch >= L'a' && ch <= L'f') digit = static_cast<std::uint32_t>(ch - L'a' + 10);
        if (ch >= L'A' && ch <= L'F') digit = static_cast<std::uint32_t>(ch - L'A' + 10);
        if (digit >= base) break;
        // Unsigned 32-bit arithmetic wraps, so "4294967297" gives 1 and "3000000000" gives
        // -1294967296.
        result = result * base + digit;
    }
    // Negation is modulo 2^32: "-5" becomes 4294967291, which converts back to -5.
    if (negative) result = 0u - result;
    return static_cast<int>(result);
}
