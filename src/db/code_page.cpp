/*
 * Builds, once per code page number, the byte-to-Unicode table and the byte case tables that
 * CodePage uses, and converts text between those bytes and UTF-8. The constructor fills bytes
 * below 0x80 as ASCII and asks the platform (Windows conversion calls or iconv) for 0x80..0xFF. It
 * then inverts that table so each byte's upper and lower case can be mapped back to a byte of the
 * same page. forLanguageDriver hands out one shared instance per page number from a mutex-guarded
 * cache. After that, toUtf8 and fromUtf8 only read the filled table.
 */
#include "db/code_page.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <algorithm>
#include <cwctype>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "db/error.h"

namespace vv::db {
namespace {

struct DriverEntry {
    uint8_t ldid;
    int number;
};

// Language driver ids of the FoxPro family and their code pages.
constexpr DriverEntry kDrivers[] = {
    {0x01, 437},  {0x02, 850},  {0x03, 1252}, {0x57, 1252}, {0x58, 1252}, {0x59, 1252}, {0x64, 852},
    {0x65, 866},  {0x66, 865},  {0x67, 861},  {0x6A, 737},  {0x6B, 857},  {0x78, 950},  {0x7D, 1255},
    {0x7E, 1256}, {0xC8, 1250}, {0xC9, 1251}, {0xCA, 1254}, {0xCB, 1253}, {0xCC, 1257},
};

// Encodes one code point as 1 to 4 UTF-8 bytes, chosen by its size; for example U+00E9 gives 0xC3
// 0xA9. Callers pass only valid code points, so no range check is made here.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one UTF-8 sequence at text[i]; returns false on malformed input.
bool nextUtf8(std::string_view text, std::size_t& i, char32_t& out) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3 and 11110xxx is
    // 4. Any other lead byte, including a stray continuation byte, gives 0 and fails. The caller
    // must ensure i < text.size().
    int len = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > text.size()) return false;
    char32_t c = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) return false;
        c = (c << 6) | (b & 0x3F);
    }
    // Rejects overlong forms (for example 0xC0 0x80 decodes to 0, below the 2-byte minimum of
    // 0x80), values past U+10FFFF and surrogates. On any failure i is left at the start of the
    // sequence.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kMin[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    i += len;
    out = c;
    return true;
}

// Gives the character in quotes followed by its code point, as in "é" (U+00E9), for error
// messages.
std::string describe(char32_t c) {
    std::string s = "\"";
    appendUtf8(s, c);
    char buf[16];
    std::snprintf(buf, sizeof buf, "\" (U+%04X)", static_cast<unsigned>(c));
    return s + buf;
}

#ifdef _WIN32

// The system's own tables: the code page's byte, and Unicode case mapping
// independent of the user's locale.
void fillUnicode(int number, std::array<char32_t, 256>& table) {
    // A code page the system lacks reads as Windows-1252, as with iconv.
    CPINFO info;
    // MB_ERR_INVALID_CHARS makes bytes the page leaves undefined fail the conversion, so their
    // table entry stays 0.
    const UINT page = GetCPInfo(static_cast<UINT>(number), &info) ? static_cast<UINT>(number) : 1252;
    for (int b = 0x80; b < 0x100; ++b) {
        const char in = static_cast<char>(b);
        wchar_t out[2] = {};
        if (MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, &in, 1, out, 2) == 1) table[b] = out[0];
    }
}

char32_t mapCase(char32_t c, DWORD how) {
    // A single wchar_t cannot hold code points above U+FFFF, so these are returned unchanged, as
    // is any character the invariant locale fails to map.
    if (c > 0xFFFF) return c;
    wchar_t in = static_cast<wchar_t>(c), out = in;
    if (LCMapStringEx(LOCALE_NAME_INVARIANT, how, &in, 1, &out, 1, nullptr, nullptr, 0) != 1) return c;
    return out;
}
char32_t upperOf(char32_t c) { return mapCase(c, LCMAP_UPPERCASE); }
char32_t lowerOf(char32_t c) { return mapCase(c, LCMAP_LOWERCASE); }

#else

std::string iconvName(int number) {
    return number >= 1250 ? "CP" + std::to_string(number) : "CP" + std::to_string(number);
}

// The Unicode characters of bytes 0x80..0xFF; 0 where a byte maps to nothing.
void fillUnicode(int number, std::array<char32_t, 256>& table) {
    iconv_t cd = iconv_open("UTF-32LE", iconvName(number).c_str());
    // Falls back to CP1252 when iconv does not know the page. If even that fails, the upper half
    // stays all zero, so those bytes read as U+FFFD and no character above ASCII can be written.
    if (cd == reinterpret_cast<iconv_t>(-1)) cd = iconv_open("UTF-32LE", "CP1252");
    if (cd == reinterpret_cast<iconv_t>(-1)) return;
    for (int b = 0x80; b < 0x100; ++b) {
        char in = static_cast<char>(b);
        char32_t out = 0;
        char* inp = &in;
        auto* outp = reinterpret_cast<char*>(&out);
        std::size_t inLeft = 1, outLeft = sizeof out;
        // Resets the converter's shift state so that each byte is converted on its own. A byte
        // counts only when it produced exactly one 4-byte code point, which leaves outLeft at 0.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<std::size_t>(-1) && outLeft == 0) table[b] = out;
    }
    iconv_close(cd);
}

// Latin-1 supplement and the other alphabets of the single-byte pages;
// towupper works on code points independent of the C locale for these.
char32_t upperOf(char32_t c) { return static_cast<char32_t>(std::towupper(static_cast<wint_t>(c))); }
char32_t lowerOf(char32_t c) { return static_cast<char32_t>(std::towlower(static_cast<wint_t>(c))); }

#endif

}  // namespace

CodePage::CodePage(int number, uint8_t ldid) : number_(number), ldid_(ldid) {
    for (int b = 0; b < 0x80; ++b) toUnicode_[b] = static_cast<char32_t>(b);
    fillUnicode(number, toUnicode_);

    std::unordered_map<char32_t, unsigned char> fromUnicode;
    // Inverts the table. Byte 0 is the only byte kept for code point 0; bytes that map to nothing
    // are left out. emplace keeps the lowest byte when two bytes share a code point.
    for (int b = 0; b < 0x100; ++b)
        if (b == 0 || toUnicode_[b] != 0) fromUnicode.emplace(toUnicode_[b], static_cast<unsigned char>(b));
    for (int b = 0; b < 0x100; ++b) {
        upper_[b] = lower_[b] = static_cast<unsigned char>(b);
        const char32_t u = toUnicode_[b];
        if (u == 0) continue;
        char32_t up, lo;
        // ASCII letters are cased by arithmetic so that the result never depends on the locale or
        // the platform.
        if (u < 0x80) {
            up = (u >= 'a' && u <= 'z') ? u - 32 : u;
            lo = (u >= 'A' && u <= 'Z') ? u + 32 : u;
        } else {
            up = upperOf(u);
            lo = lowerOf(u);
            // The C locale knows only ASCII; fall back to the Unicode rules of
            // the common Latin letters.
            if (up == u &&
                ((u >= 0xE0 && u <= 0xFE && u != 0xF7) || u == 0x0161 || u == 0x0153 || u == 0x017E || u == 0xFF))
                up = u == 0x0161 ? 0x0160 : u == 0x0153 ? 0x0152 : u == 0x017E ? 0x017D : u == 0xFF ? 0x0178 : u - 32;
            if (lo == u &&
                ((u >= 0xC0 && u <= 0xDE && u != 0xD7) || u == 0x0160 || u == 0x0152 || u == 0x017D || u == 0x0178))
                lo = u == 0x0160 ? 0x0161 : u == 0x0152 ? 0x0153 : u == 0x017D ? 0x017E : u == 0x0178 ? 0xFF : u + 32;
        }
        // A case partner counts only if the page has a byte for it; otherwise the byte maps to
        // itself in upper_ or lower_. For example, under the fallback U+00E9 gives U+00E9 - 32 =
        // U+00C9, which is kept only if some byte of this page decodes to U+00C9.
        if (auto it = fromUnicode.find(up); it != fromUnicode.end()) upper_[b] = it->second;
        if (auto it = fromUnicode.find(lo); it != fromUnicode.end()) lower_[b] = it->second;
    }
}

const CodePage& CodePage::forLanguageDriver(uint8_t ldid) {
    int number = 1252;
    // Ids missing from kDrivers keep 1252.
    for (const auto& d : kDrivers)
        if (d.ldid == ldid) number = d.number;
    static std::mutex mutex;
    static std::map<int, std::unique_ptr<CodePage>> pages;  // lives for the whole program
    std::lock_guard lock(mutex);
    auto& slot = pages[number];
    // The cache is keyed by page number, so every id that names 1252 shares one object recorded as
    // driver 0x03. Construction runs under the lock, which means a page's tables are built once
    // even when threads race. The map nodes never move, so the returned reference stays valid.
    if (!slot) slot = std::make_unique<CodePage>(number, number == 1252 ? 0x03 : ldid);
    return *slot;
}

const CodePage& CodePage::windows1252() { return forLanguageDriver(0x03); }

std::string CodePage::toUtf8(std::string_view bytes) const {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            out += ch;
        } else {
            const char32_t u = toUnicode_[b];
            // A byte with no mapping becomes U+FFFD, so this never fails.
            appendUtf8(out, u != 0 ? u : 0xFFFD);
        }
    }
    return out;
}

std::string CodePage::fromUtf8(std::string_view utf8) const {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        char32_t c;
        // When decoding fails, i still points at the bad sequence, so the message gives its
        // 1-based byte position.
        if (!nextUtf8(utf8, i, c))
            throw Error(ErrorKind::Encoding, "The text is not valid UTF-8 (byte " + std::to_string(i + 1) + ")");
        // A linear search over the upper half of the table. When two bytes decode to the same
        // character, the lowest one is written.
        int found = -1;
        for (int k = 0x80; k < 0x100; ++k)
            if (toUnicode_[k] == c) {
                found = k;
                break;
            }
        if (found < 0)
            throw Error(ErrorKind::Encoding,
                        "The character " + describe(c) + " cannot be stored in code page " + std::to_string(number_));
        out += static_cast<char>(found);
    }
    return out;
}

}  // namespace vv::db
