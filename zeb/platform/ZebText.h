#pragma once
// Text in the framework: encodings, string utilities, formatting, the message box and the debug log.
//
// Narrow strings inside the framework are GBK (Windows code page 936). UTF-8 is used at every
// border (engine, Java side, INI files, network). Wide strings hold one UTF-16 code unit per
// element (values up to U+FFFF; characters beyond are surrogate pairs).
//
// Source files are UTF-8, so a Chinese literal in code is UTF-8: give it to the ...UTF8 forms
// (zeb_msgBoxUTF8, __ZEBUTF8LOG) or convert it with zeb_utf8ToGbk first.
//
// The conversions and string utilities keep no state and may run on any thread. The message box
// and the log belong to the main thread (the log's buffers are shared and unguarded).

#include <cstdarg>
#include <cstddef>
#include <string>
#include <vector>

#define ZEB_PRINTF_FORMAT(formatIndex, firstArgument) \
    __attribute__((format(printf, formatIndex, firstArgument)))

// ---- Encodings -------------------------------------------------------------------------------

// GBK to wide. Bytes below 0x80 stay; 0x80 is U+20AC, 0xFF is U+F8F5; a lead byte 0x81-0xFE with
// a trail byte 0x40-0xFE (not 0x7F) maps through the CP936 table; any other pair gives one "?"
// for both bytes, and a lead byte at the end gives "?".
std::wstring zeb_gbkToWchar(const std::string& gbk);

// Wide to GBK through the CP936 table, best-fit mappings included (U+00B2 gives "2"). An element
// without a mapping (U+0000 among them) gives "?".
std::string zeb_wcharToGbk(const std::wstring& wide);

// UTF-8 to wide. Characters beyond U+FFFF become surrogate pairs. Every byte that does not start
// a valid sequence gives "?" (a 3-byte lead whose second byte is valid but third is not gives one
// "?" for the two); encoded surrogates (ED A0-BF ..) and overlong forms give "?".
std::wstring zeb_utf8ToWchar(const std::string& utf8);

// Wide to UTF-8. A high surrogate followed by a low one becomes one 4-byte sequence; any other
// surrogate becomes EF BF BD. U+0000 is written as a zero byte.
std::string zeb_wcharToUtf8(const std::wstring& wide);

// Narrow to narrow; an all-ASCII input is returned unchanged.
std::string zeb_utf8ToGbk(const std::string& utf8);
std::string zeb_gbkToUtf8(const std::string& gbk);

// URL text: ASCII letters, digits and $ - . _ ! ' ( ) * stay, every other character is its UTF-8
// bytes, each as "%" and two upper-case hex digits (a space is "%20").
std::string zeb_wcharToUrl(const std::wstring& wide);
std::string zeb_gbkToUrl(const std::string& gbk);

// True when no byte before the first zero byte is above 0x7F.
bool zeb_isAscii(const std::string& text);
bool zeb_isAscii(const char* text);

// The UTF-8 to GBK converter for tile-map texts: a tile-map loader runs the whole text of a
// tile-map file through the installed converter before parsing it. Null (the default) means no
// conversion. The framework's start-up installs zeb_utf8ToGbk.
using ZebTextConverter = std::string (*)(const std::string& text);
void zeb_setUTF82GBKFunction(ZebTextConverter converter);
ZebTextConverter zeb_getUTF82GBKFunction();

// ---- String utilities ------------------------------------------------------------------------

// Removes space, TAB, CR and LF from both ends.
std::string zeb_stringTrim(const std::string& text);

// C tolower on every byte.
std::string zeb_stringToLower(const std::string& text);

// The pieces between separators, in order, empty pieces included; the piece after the last
// separator only when it is not empty. Without a separator in the text (or with an empty
// separator) the list holds the text itself.
std::vector<std::string> zeb_stringSplit(const std::string& text, const std::string& separator);

// Replaces every occurrence of from, left to right; inserted text is never searched again. An
// empty search text changes nothing.
std::string zeb_stringReplaceAll(const std::string& text, const std::string& from,
                                 const std::string& to);
std::wstring zeb_stringReplaceAllW(const std::wstring& text, const std::wstring& from,
                                   const std::wstring& to);
// Wide text, GBK search and replacement texts.
std::wstring zeb_stringReplaceAllWA(const std::wstring& text, const std::string& fromGbk,
                                    const std::string& toGbk);

// "{", the items joined by ",", "}".
std::string zeb_toString(const std::vector<std::string>& items);

// ---- Formatting ------------------------------------------------------------------------------

// printf-style formatting into a 4,096-byte buffer: at most 4,095 characters, the rest is cut.
std::string zeb_format(const char* format, ...) ZEB_PRINTF_FORMAT(1, 2);
std::string zeb_vformat(const char* format, va_list arguments) ZEB_PRINTF_FORMAT(1, 0);
// C vsnprintf.
int zeb_snprintf(char* buffer, std::size_t size, const char* format, ...) ZEB_PRINTF_FORMAT(3, 4);

// ---- Message box -----------------------------------------------------------------------------

// Formats the text, converts title and text from GBK and shows them (zeb_osMsgBox): a notice in
// the game's window that never stops the frame loop (one asked for before the first scene shows
// over it). Pass outside text through "%s", never as the format.
void zeb_msgBox(const char* title, const char* format, ...) ZEB_PRINTF_FORMAT(2, 3);
// The same for UTF-8 title and format.
void zeb_msgBoxUTF8(const char* title, const char* format, ...) ZEB_PRINTF_FORMAT(2, 3);
// A fatal error that stops the program before it can show anything (UTF-8 title and format):
// the system's own box (zeb_osFatalMsgBox), which waits to be closed.
void zeb_msgBoxFatalUTF8(const char* title, const char* format, ...) ZEB_PRINTF_FORMAT(2, 3);

// ---- Debug log -------------------------------------------------------------------------------
//
// Every line goes to zeb_osLog (tag "ZEB"). The message, prefix and composed line each live in a
// 65,536-byte buffer; longer lines are cut.

typedef void (*ZebLogFunction)(const char* format, ...) ZEB_PRINTF_FORMAT(1, 2);

// Stores file and line and returns the log function for a GBK format. It writes
// "<file>(<line>):  ★★ZEBLOG输出：<message>\r\n". Use: __ZEBLOG(__FILE__, __LINE__)("%d", n).
ZebLogFunction __ZEBLOG(const char* file, int line);
// The same for a UTF-8 format.
ZebLogFunction __ZEBUTF8LOG(const char* file, int line);

// The formatted message alone, no prefix and no line end; GBK or UTF-8 format.
void __ZEBLOG2(const char* format, ...) ZEB_PRINTF_FORMAT(1, 2);
void __ZEBUTF8LOG2(const char* format, ...) ZEB_PRINTF_FORMAT(1, 2);

// Does nothing on this platform.
void __ZEBLOG_WIN32_ONLY(const char* format, ...) ZEB_PRINTF_FORMAT(1, 2);

// The log switch (initially off), consulted only by the ..._IF_ENABLED forms.
void zeb_logSetEnabled(bool enabled);
bool zeb_logIsEnabled();

// __ZEBLOG while the switch is on; otherwise a function that ignores its arguments.
ZebLogFunction __ZEBLOG_IF_ENABLED(const char* file, int line);
// __ZEBLOG2 while the switch is on; otherwise nothing.
void __ZEBLOG2_IF_ENABLED(const char* format, ...) ZEB_PRINTF_FORMAT(1, 2);
