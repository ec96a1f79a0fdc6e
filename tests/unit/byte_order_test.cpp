// Little-endian integers in byte buffers, for both byte types the files use.
#include "platform/byte_order.h"

#include <gtest/gtest.h>

#include <string>

namespace karv {
namespace {

TEST(ByteOrder, LowestByteFirstAndHighBytesReadUnsigned) {
  struct Case {
    uint64_t value;
    int bytes;
    std::string stored;
  };
  // The lengths are spelled out because 0x80000001 holds zero bytes, at which a plain C string
  // would end.
  const Case kCases[] = {
      {0x1234, 2, std::string("\x34\x12", 2)},
      {0xFFFF, 2, std::string("\xFF\xFF", 2)},
      {0x80000001, 4, std::string("\x01\x00\x00\x80", 4)},
      {0xFFFFFFFFFFFFFFFF, 8, std::string(8, '\xFF')},
      {0x0102030405060708, 8, std::string("\x08\x07\x06\x05\x04\x03\x02\x01", 8)},
  };
  for (const Case& c : kCases) {
    // The buffer is exactly as wide as the value, so a byte left unwritten stays '?' and fails the
    // comparison.
    std::string chars(static_cast<size_t>(c.bytes), '?');
    PutLe(chars.data(), c.value, c.bytes);
    EXPECT_EQ(chars, c.stored) << std::hex << c.value;
    // Where char is signed, a stored 0xFF widens to -1 unless it is first made unsigned, which
    // would spoil the bytes above it.
    EXPECT_EQ(GetLe(chars.data(), c.bytes), c.value) << std::hex << c.value;

    // Eight bytes hold the widest case in the table.
    uint8_t raw[8] = {};
    PutLe(raw, c.value, c.bytes);
    EXPECT_EQ(GetLe(raw, c.bytes), c.value) << std::hex << c.value;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw), static_cast<size_t>(c.bytes)),
              c.stored);

    std::string appended = "x";
    AppendLe(appended, c.value, c.bytes);
    EXPECT_EQ(appended, "x" + c.stored) << std::hex << c.value;
  }
}

TEST(ByteOrder, PutLeavesTheBytesBeyondTheWidth) {
  // The nines at both ends are guards around the four bytes written at 1 to 4.
  uint8_t raw[6] = {9, 9, 9, 9, 9, 9};
  PutLe(raw + 1, 0xAABBCCDD, 4);
  EXPECT_EQ(raw[0], 9);
  EXPECT_EQ(raw[5], 9);
  EXPECT_EQ(GetLe32(raw + 1), 0xAABBCCDDu);
  // Stored as DD CC BB AA, so the first two bytes give 0xCCDD.
  EXPECT_EQ(GetLe16(raw + 1), 0xCCDDu);
  // A negative number stored in two's complement reads back through a signed cast.
  PutLe(raw, static_cast<uint16_t>(int16_t{-2}), 2);
  // -2 goes in as 0xFFFE, bytes FE FF.
  EXPECT_EQ(static_cast<int16_t>(GetLe16(raw)), -2);
}

}  // namespace
}  // namespace karv
