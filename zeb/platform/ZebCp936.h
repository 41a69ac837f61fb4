#pragma once
// The CP936 (GBK) conversion tables, generated at build time by zeb/tools/cp936_gen.cc.

#include <cstddef>
#include <cstdint>

// Index of a lead/trail byte pair in the decoding table: lead 0x81-0xFE, trail 0x40-0xFE
// without 0x7F.
constexpr std::size_t zeb_cp936PairIndex(unsigned lead, unsigned trail) {
    return (lead - 0x81) * 190 + (trail < 0x7F ? trail - 0x40 : trail - 0x41);
}

// UTF-16 code unit of every byte pair, "?" where the pair has no mapping.
extern const std::uint16_t zeb_cp936DecodeTable[126 * 190];

// Encoding of every UTF-16 code unit: one byte (up to 0x80, or 0xFF) or a byte pair with the lead
// byte high; "?" where the code unit has no mapping, U+0000 included. A pair's value is at least
// 0x8140, so a value up to 0xFF is one byte.
extern const std::uint16_t zeb_cp936EncodeTable[0x10000];

// The CJK unified ideographs U+4E00-U+9FA5 all encode as byte pairs (cp936_gen checks it), so a
// run of them needs no look at the table to know its length.
constexpr std::uint32_t zeb_cp936IdeographFirst = 0x4E00;
constexpr std::uint32_t zeb_cp936IdeographLast = 0x9FA5;
