#pragma once
// The fixed values of the framework's data formats, in one place.
//
// Every writer and reader of these formats must use the same values: the framework, the content
// generator that protects resource files and writes the resource list, the Java side that reads
// scrambled identifiers, and the publishing server that speaks the net codec. Data made with one
// set cannot be read with another. This header has no dependencies beyond <cstdint>, so any tool
// can include it.
//
// The keys are settings with the defaults below. A build may override any of them with a
// compiler definition of the macro named beside it (for example
// -DZEB_CONFIG_CIPHER_KEY="0x11,0x22,0x33,0x44,0x55,0x66,0x77,0x88"). They are never logged.

#include <cstdint>

// The framework release, "V3.406": checked by every page factory and reported to the publishing
// server with each heartbeat.
constexpr int ZEB_VERSION_MAJOR = 3;
constexpr int ZEB_VERSION_MINOR = 406;

// ---- Defaults (overridable by the build) -------------------------------------------------------

// Byte cipher of protected blobs ("zeb!" header): eight key values, used by byte index mod 8.
#ifndef ZEB_CONFIG_CIPHER_KEY
#define ZEB_CONFIG_CIPHER_KEY 0x5B, 0xC3, 0x27, 0x9E, 0x41, 0xD6, 0x8A, 0x1F
#endif

// Scrambled base64, variant V1 (text: ad identifiers, heartbeat endpoint, quit-switch key).
#ifndef ZEB_CONFIG_BASE64_V1_STEP
#define ZEB_CONFIG_BASE64_V1_STEP 7
#endif
#ifndef ZEB_CONFIG_BASE64_V1_BASE
#define ZEB_CONFIG_BASE64_V1_BASE 29
#endif

// Scrambled base64, variant V2 (binary: the embedded privacy button picture).
#ifndef ZEB_CONFIG_BASE64_V2_STEP
#define ZEB_CONFIG_BASE64_V2_STEP 13
#endif
#ifndef ZEB_CONFIG_BASE64_V2_BASE
#define ZEB_CONFIG_BASE64_V2_BASE 101
#endif

// Net codec.
#ifndef ZEB_CONFIG_NET_HASH_ROTATION
#define ZEB_CONFIG_NET_HASH_ROTATION 7
#endif
#ifndef ZEB_CONFIG_NET_SHIFT_BIT_A
#define ZEB_CONFIG_NET_SHIFT_BIT_A 3
#endif
#ifndef ZEB_CONFIG_NET_SHIFT_BIT_B
#define ZEB_CONFIG_NET_SHIFT_BIT_B 12
#endif
#ifndef ZEB_CONFIG_NET_SHIFT_BIT_C
#define ZEB_CONFIG_NET_SHIFT_BIT_C 21
#endif
#ifndef ZEB_CONFIG_NET_SCRAMBLED_COUNT
#define ZEB_CONFIG_NET_SCRAMBLED_COUNT 48
#endif
#ifndef ZEB_CONFIG_NET_SWITCH_MIN
#define ZEB_CONFIG_NET_SWITCH_MIN 3
#endif
#ifndef ZEB_CONFIG_NET_SWITCH_RANGE
#define ZEB_CONFIG_NET_SWITCH_RANGE 27
#endif
#ifndef ZEB_CONFIG_NET_REQUEST_ID_KEY
#define ZEB_CONFIG_NET_REQUEST_ID_KEY 0x6D2B79F5u
#endif

// ---- The values as the code uses them ------------------------------------------------------------

namespace ZebConfig {

// Cipher: c = 255 - ((b + key[i mod 8]) mod 256) for the body byte b at index i. Only the low 8
// bits of each entry take part.
inline constexpr std::uint8_t kCipherKey[8] = {ZEB_CONFIG_CIPHER_KEY};
// The 4 ASCII bytes in front of every protected blob.
inline constexpr char kCipherHeader[4] = {'z', 'e', 'b', '!'};

// Scrambled base64: byte i is shifted by step * i + base before plain base64 encoding. V1 wraps
// modulo 255 (a byte 255 does not survive), V2 modulo 256. The base of V1 must be at least 1.
inline constexpr std::uint32_t kBase64V1Step = ZEB_CONFIG_BASE64_V1_STEP;
inline constexpr std::uint32_t kBase64V1Base = ZEB_CONFIG_BASE64_V1_BASE;
inline constexpr std::uint32_t kBase64V2Step = ZEB_CONFIG_BASE64_V2_STEP;
inline constexpr std::uint32_t kBase64V2Base = ZEB_CONFIG_BASE64_V2_BASE;

// Net codec: zeb_netHashString is the CRC-32 rotated left by this many bits (1-31).
inline constexpr unsigned kNetHashRotation = ZEB_CONFIG_NET_HASH_ROTATION;
// The three shift bytes of a message are (h >> bit) & 0xFF for these bit positions (0-24).
inline constexpr unsigned kNetShiftBitA = ZEB_CONFIG_NET_SHIFT_BIT_A;
inline constexpr unsigned kNetShiftBitB = ZEB_CONFIG_NET_SHIFT_BIT_B;
inline constexpr unsigned kNetShiftBitC = ZEB_CONFIG_NET_SHIFT_BIT_C;
// How many leading bytes of the message text are scrambled: the 30-byte header and the first
// bytes of the compressed body.
inline constexpr std::uint32_t kNetScrambledCount = ZEB_CONFIG_NET_SCRAMBLED_COUNT;
// zeb_netSwitchInt rotates by min + (key & 0x7FFFFFFF) % range bits.
inline constexpr std::uint32_t kNetSwitchMin = ZEB_CONFIG_NET_SWITCH_MIN;
inline constexpr std::uint32_t kNetSwitchRange = ZEB_CONFIG_NET_SWITCH_RANGE;
// The key under which the request-id counter is kept scrambled in memory.
inline constexpr std::uint32_t kNetRequestIdKey = ZEB_CONFIG_NET_REQUEST_ID_KEY;

static_assert(kBase64V1Base >= 1, "V1 base 0 would let a leading byte 255 survive unchanged");
static_assert(kNetHashRotation >= 1 && kNetHashRotation <= 31, "rotation must be 1-31 bits");
static_assert(kNetShiftBitA <= 24 && kNetShiftBitB <= 24 && kNetShiftBitC <= 24,
              "a shift byte must lie inside the 32-bit hash");
static_assert(kNetScrambledCount > 30, "the scrambled part must cover the 30-byte header");
static_assert(kNetSwitchMin >= 1 && kNetSwitchRange >= 1 && kNetSwitchMin + kNetSwitchRange - 1 <= 31,
              "the switch rotation must stay between 1 and 31 bits");

}  // namespace ZebConfig
