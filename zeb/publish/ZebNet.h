#pragma once
// The framework's codec for text payloads exchanged with a server, and its small helpers.
//
// A message, inside out:
//   text    = header (30 ASCII bytes) + zlib stream of the payload. The header holds three
//             "0x%08X" fields: the CRC-32 of the text from byte 10 on, the CRC-32 of the
//             payload, and the payload's length.
//   layer 2 = the text with its first min(L, S) bytes shifted by three bytes taken from
//             h = zeb_netHashString(text), followed by zeb_netSwitchInt(h, L + 4, true) as
//             4 little-endian bytes.
//   wire    = zeb_netBase64Encode(layer 2).
// The fixed values (S, the bit positions, the rotations, the request-id key) are in
// zeb/ZebConfig.h and must match the server's.

#include <cstdint>
#include <string>

// The message of the payload's `length` bytes.
std::string zeb_netEncode(const void* data, int length);

// The payload of a message, or one of the error texts below. Every error text starts with "00":
//   "00zeb_netDecode ERROR=RESPONSE INVALID"  3 bytes or fewer after base64 (or bad base64)
//   "00zeb_netDecode ERROR=DECODE 1"          text of 29 bytes or fewer
//   "00zeb_netDecode ERROR=DECODE 2" .. "4"   a header field is not 8 hex digits
//   "00zeb_netDecode ERROR=DECODE 5"          the text's checksum does not match
//   "00zeb_netDecode ERROR=DECODE 6"          the text is more than 10 MiB beyond the scrambled part
//   "00zeb_netDecode ERROR=DECODE 7"          the body does not inflate to the length field
//   "00zeb_netDecode ERROR=DECODE 8"          the payload's checksum does not match
std::string zeb_netDecode(const void* data, int length);

// Standard base64, "=" padding, no line breaks; empty for length 0.
std::string zeb_netBase64Encode(const void* data, int length);
// Strict base64: TAB, LF, CR and space are skipped anywhere; any other character outside the
// alphabet and "=" gives the empty string. "=" counts as 0; afterwards 2 bytes are dropped when
// the input (as given) is 3 or more characters long and its second-to-last character is "=",
// else 1 byte when its last character is "=".
std::string zeb_netBase64Decode(const void* data, int length);

// CRC-32 of the bytes rotated left by a fixed number of bits.
std::uint32_t zeb_netHashString(const void* data, int length);

// Rotates `value` by r = min + (key & 0x7FFFFFFF) % range bits (1..31) and complements it:
// left when `forward`, right otherwise. The two directions undo each other for the same key.
std::uint32_t zeb_netSwitchInt(std::uint32_t value, std::uint32_t key, bool forward);

// URL form: digits, ASCII letters, ".", "-" and "_" stay, a space becomes "+", every other byte
// "%XX" (upper-case hex).
std::string zeb_netUrlEncode(const void* data, int length);
// The inverse: "%" and two hex digits (either case), "+" as a space. Any other character, a bad
// hex digit or a cut-off "%" makes the result "!error!".
std::string zeb_netUrlDecode(const void* data, int length);

// Escapes a value for line-based INI text: CR as "\r", LF as "\n", "\" as "\\", "=" as "\#".
std::string zeb_netIniEncode(const std::string& text);
// Reverses zeb_netIniEncode. A trailing lone backslash gives "error: zeb_netDecodeForIni() 1",
// a backslash before any other character "error: zeb_netDecodeForIni() 2".
std::string zeb_netIniDecode(const std::string& text);
// True when the text holds LF, CR or a backslash, or, when `withEquals`, "=".
bool zeb_netIniNeedEncode(const std::string& text, bool withEquals);

// The next request id as decimal text: "0", "1", "2", ... from a fresh start; after
// 1,000,000,000 it wraps to "1". The counter is kept scrambled in memory.
std::string zeb_netGetNextRequestID();
// Sets the counter; the next id is value + 1.
void zeb_netSetNextRequestID(std::uint32_t value);

// Parses exactly `count` hex digits (either case), most significant first, into `out`; false at
// the first other character (out is then unchanged).
bool __decode_hex(const char* chars, int count, std::uint32_t& out);
