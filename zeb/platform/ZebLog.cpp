// The message box and the debug log.

#include "zeb/platform/ZebText.h"
#include "zeb/zebos/ZebOs.h"

#include <cstdio>

namespace {

// The log's three line buffers, shared by every log call (main thread only).
constexpr std::size_t kLogBufferSize = 65536;
// Static because three buffers of 65536 bytes would weigh on the stack. The next log call
// overwrites them, and longer text is cut to fit with its terminating zero.
char prefixBuffer[kLogBufferSize];
char messageBuffer[kLogBufferSize];
char lineBuffer[kLogBufferSize];

// Carries the location from the first half of a log call, which stores it, to the returned
// function, which prints it.
std::string logFile;
int logLine = 0;
bool logEnabled = false;

// The prefix format, GBK: "%s(%d):  ★★ZEBLOG输出：".
const std::string& prefixFormatGbk() {
    // Converted once and kept in GBK, so the GBK logger can join prefix and message directly.
    static const std::string format = zeb_utf8ToGbk("%s(%d):  ★★ZEBLOG输出：");
    return format;
}

void formatMessage(const char* format, va_list arguments) {
    // A negative result means the formatting failed and the buffer cannot be relied on, so the
    // message becomes empty. Overlong text returns a positive count and is merely truncated.
    if (format == nullptr || std::vsnprintf(messageBuffer, kLogBufferSize, format, arguments) < 0) {
        messageBuffer[0] = '\0';
    }
}

void formatPrefix() {
    std::snprintf(prefixBuffer, kLogBufferSize, prefixFormatGbk().c_str(), logFile.c_str(), logLine);
}

void logGbk(const char* format, ...) ZEB_PRINTF_FORMAT(1, 2);
void logGbk(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    formatMessage(format, arguments);
    va_end(arguments);
    formatPrefix();
    std::snprintf(lineBuffer, kLogBufferSize, "%s%s\r\n", prefixBuffer, messageBuffer);
    zeb_osLog(zeb_gbkToWchar(lineBuffer));
}

void logUtf8(const char* format, ...) ZEB_PRINTF_FORMAT(1, 2);
void logUtf8(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    formatMessage(format, arguments);
    va_end(arguments);
    formatPrefix();
    // The prefix is GBK but the message is UTF-8, so the prefix is converted before they are
    // joined.
    const std::string prefix = zeb_gbkToUtf8(prefixBuffer);
    std::snprintf(lineBuffer, kLogBufferSize, "%s%s\r\n", prefix.c_str(), messageBuffer);
    zeb_osLog(zeb_utf8ToWchar(lineBuffer));
}

// Shares the loggers' signature so that its address can stand in for theirs.
void logNothing(const char*, ...) {}

const char* orEmpty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

// ---- Message box -----------------------------------------------------------------------------

void zeb_msgBox(const char* title, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    // Formats into its own string, leaving the shared log buffers untouched.
    const std::string text = zeb_vformat(format, arguments);
    va_end(arguments);
    zeb_osMsgBox(zeb_gbkToWchar(orEmpty(title)), zeb_gbkToWchar(text));
}

void zeb_msgBoxUTF8(const char* title, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::string text = zeb_vformat(format, arguments);
    va_end(arguments);
    zeb_osMsgBox(zeb_utf8ToWchar(orEmpty(title)), zeb_utf8ToWchar(text));
}

void zeb_msgBoxFatalUTF8(const char* title, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::string text = zeb_vformat(format, arguments);
    va_end(arguments);
    zeb_osFatalMsgBox(zeb_utf8ToWchar(orEmpty(title)), zeb_utf8ToWchar(text));
}

// ---- Debug log -------------------------------------------------------------------------------

ZebLogFunction __ZEBLOG(const char* file, int line) {
    // Used as __ZEBLOG(file, line)(format, ...): this call records the location, the returned
    // function writes the line. Another log call between the two would replace the location.
    logFile = orEmpty(file);
    logLine = line;
    return &logGbk;
}

ZebLogFunction __ZEBUTF8LOG(const char* file, int line) {
    logFile = orEmpty(file);
    logLine = line;
    return &logUtf8;
}

void __ZEBLOG2(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    formatMessage(format, arguments);
    va_end(arguments);
    // Sends the bare message, with neither location prefix nor line end added.
    zeb_osLog(zeb_gbkToWchar(messageBuffer));
}

void __ZEBUTF8LOG2(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    formatMessage(format, arguments);
    va_end(arguments);
    zeb_osLog(zeb_utf8ToWchar(messageBuffer));
}

void __ZEBLOG_WIN32_ONLY(const char*, ...) {}

// Affects only the _IF_ENABLED functions; the others log whatever its value.
void zeb_logSetEnabled(bool enabled) { logEnabled = enabled; }

bool zeb_logIsEnabled() { return logEnabled; }

ZebLogFunction __ZEBLOG_IF_ENABLED(const char* file, int line) {
    // When disabled, the stored location stays as it was, yet the caller's message arguments are
    // still evaluated.
    return logEnabled ? __ZEBLOG(file, line) : &logNothing;
}

void __ZEBLOG2_IF_ENABLED(const char* format, ...) {
    // Leaves before formatting, so a disabled call costs little and keeps the message buffer
    // intact.
    if (!logEnabled) {
        return;
    }
    va_list arguments;
    va_start(arguments, format);
    formatMessage(format, arguments);
    va_end(arguments);
    zeb_osLog(zeb_gbkToWchar(messageBuffer));
}
