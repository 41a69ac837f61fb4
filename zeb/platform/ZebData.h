#pragma once
// Byte-level services of the framework: saved records in the settings store, the "zeb!" byte
// cipher of protected resource files, plain and scrambled base64, CRC-32 and zlib compression.
//
// Everything here is a plain function without state; the cipher key and the scramble constants
// are fixed (zeb/ZebConfig.h). All of it belongs to the main thread, though nothing here locks
// or keeps mutable state.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/ByteBuffer.h"

using ZebBytes = std::vector<std::uint8_t>;

// ---- Saved records ------------------------------------------------------------------------------
//
// A record is kept in the engine's settings store as the standard base64 text of its bytes (no
// line breaks); the empty string means there is no record. There is no length field, version
// or checksum: the reader says how many bytes it expects.

// Stores the base64 text of `length` bytes under the key, or the empty string when length < 1.
// Does not flush the settings store.
void zeb_dataSave(const char* key, const void* data, int length);

// Loads the record under the key into `buffer` (room for `capacity` bytes) and returns its
// length. A missing or empty record writes a zero byte at buffer[0] (when capacity >= 1) and
// returns 0. A record longer than the capacity returns 0 and leaves the buffer untouched. A
// shorter one is followed by a zero byte; one exactly as long as the capacity is not.
// Shows the settings store's notices first (see zeb_dataShowNotices).
int zeb_dataLoad(const char* key, void* buffer, int capacity);

// As zeb_dataLoad, from the settings store's last good generation (its backup file).
int zeb_dataLoadBackup(const char* key, void* buffer, int capacity);
// Whether a non-empty record is stored under the key (a record that does not load as the
// expected size is then damaged, not missing).
bool zeb_dataIsStored(const char* key);
// Moves the key's record aside in the settings store, under "<key>.damaged-N" (never
// overwritten), and saves; returns that key ("" when there was no record).
std::string zeb_dataKeepAside(const char* key);
// Flushes the settings store and shows its notices; true when it saved.
bool zeb_dataFlush();
// Shows every problem the settings store found since the last call (damage salvaged, a second
// copy of the game, a file that cannot be read or saved) in a message box, once each.
void zeb_dataShowNotices();

// ---- Byte cipher ----------------------------------------------------------------------------
//
// A protected blob is "zeb!" followed by the ciphered bytes. The cipher step is its own inverse.

// True when the data holds at least 4 bytes and starts with "zeb!".
bool zeb_cipherIsEncrypted(const void* data, std::size_t length);
bool zeb_cipherIsEncrypted(const ZebBytes& data);
bool zeb_cipherIsEncrypted(const engine::ByteBuffer& data);

// Ciphers `length` bytes in place (no header added or expected); returns data.
void* zeb_cipherEncrypt(void* data, std::size_t length);
void* zeb_cipherDecrypt(void* data, std::size_t length);

// Header plus ciphered copy.
ZebBytes zeb_cipherEncryptC(const void* data, std::size_t length);
ZebBytes zeb_cipherEncryptV(const ZebBytes& data);
engine::ByteBuffer zeb_cipherEncryptD(const engine::ByteBuffer& data);

// The deciphered body without its header; empty when the input is not protected.
ZebBytes zeb_cipherDecryptC(const void* data, std::size_t length);
ZebBytes zeb_cipherDecryptV(const ZebBytes& data);
engine::ByteBuffer zeb_cipherDecryptD(const engine::ByteBuffer& data);

// ---- Base64, low level ----------------------------------------------------------------------

// Buffer size for encoding n bytes: (n + 2) / 3 * 4 + (n / 57) * 2 + 8.
int zeb_base64_encode_len(int n);
// Writes the base64 text of n bytes and a terminating zero into out (zeb_base64_encode_len(n)
// bytes). With lineBreaks, CR LF follows every 57 input bytes (76 characters). Returns the
// number of characters written plus one.
int zeb_base64_encode(char* out, const unsigned char* in, int n, bool lineBreaks);
// Buffer size for decoding the text: (m + 3) / 4 * 3 + 5, m = the number of leading characters
// that are alphabet or whitespace.
int zeb_base64_decode_len(const char* text);
// Decodes the text up to its first character that is neither alphabet nor whitespace ("=" and
// the terminating zero included) and returns the number of bytes written (no terminator).
// Whitespace is skipped between groups of four. It never fails.
int zeb_base64_decode(unsigned char* out, const char* text);

// ---- Base64, high level ---------------------------------------------------------------------
//
// Plain base64 without line breaks over a scrambled copy: byte i is shifted by step * i + base.
// V1 wraps modulo 255, so a byte 255 comes back as 0 (V1 is for text only); V2 wraps modulo 256.

std::string zeb_base64Encode(const void* data, std::size_t length);
std::string zeb_base64EncodeString(const std::string& text);
std::string zeb_base64EncodeV2(const void* data, std::size_t length);
std::string zeb_base64EncodeV2String(const std::string& text);

std::vector<char> zeb_base64Decode(const std::string& text);
std::string zeb_base64DecodeString(const std::string& text);
std::vector<char> zeb_base64DecodeV2(const std::string& text);
std::string zeb_base64DecodeV2String(const std::string& text);

// Plain standard base64 without scrambling or line breaks (the form of saved records).
std::string zeb_base64EncodePlain(const void* data, std::size_t length);
ZebBytes zeb_base64DecodePlain(const std::string& text);

// ---- Checksum and compression ---------------------------------------------------------------

// CRC-32 as in zlib and IEEE 802.3 (the check value of "123456789" is 0xCBF43926).
std::uint32_t zeb_crc32(const void* data, unsigned int length);

// zlib stream of the data at the default level, no length prefix; empty when data is null or
// zlib fails.
std::string zeb_compress(const void* data, unsigned int length);
// Inflates a zlib stream that should give `expectedSize` bytes and returns what it produced;
// empty when data is null, the stream is damaged or it inflates to more than expectedSize.
std::string zeb_uncompress(const void* data, unsigned int length, unsigned int expectedSize);
