#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc_keys.h"

using platform::ByteSource;
using platform::KeyDecoder;

namespace {

// Bytes in chunks: the bytes of a chunk arrive together, and between two
// chunks any wait runs out.
class ChunkSource : public ByteSource {
 public:
  explicit ChunkSource(std::vector<std::string> chunks) : chunks_(std::move(chunks)) {}
  int next_byte(int timeout_ms) override {
    waits.push_back(timeout_ms);
    while (chunk_ < chunks_.size() && at_ == chunks_[chunk_].size()) {
      ++chunk_;
      at_ = 0;
      if (timeout_ms >= 0) return -1;  // the gap before the next chunk
    }
    if (chunk_ >= chunks_.size()) return -1;
    return static_cast<uint8_t>(chunks_[chunk_][at_++]);
  }
  bool done() const {
    return chunk_ >= chunks_.size() || (chunk_ + 1 == chunks_.size() && at_ == chunks_[chunk_].size());
  }
  std::vector<int> waits;

 private:
  std::vector<std::string> chunks_;
  size_t chunk_ = 0, at_ = 0;
};

std::vector<uint16_t> decode(KeyDecoder& d, std::vector<std::string> chunks) {
  ChunkSource src(std::move(chunks));
  std::vector<uint16_t> keys;
  for (int guard = 0; guard < 100 && !src.done(); ++guard)
    if (uint16_t k = d.next_key(src, 0)) keys.push_back(k);
  // A key still read ahead (Esc Esc) comes out on the next call.
  if (uint16_t k = d.next_key(src, 0)) keys.push_back(k);
  return keys;
}

std::vector<uint16_t> decode(std::string bytes) {
  KeyDecoder d;
  return decode(d, {bytes});
}

struct Case {
  const char* bytes;
  uint16_t code;
};

// The forms of one key together on a line.
// clang-format off
const Case kSingleKeys[] = {
    // Cursor keys in cursor and keypad mode.
    {"\x1b[A", key::Up}, {"\x1bOA", key::Up}, {"\x1b[B", key::Down}, {"\x1bOB", key::Down},
    {"\x1b[C", key::Right}, {"\x1bOC", key::Right}, {"\x1b[D", key::Left}, {"\x1bOD", key::Left},
    {"\x1b[H", key::Home}, {"\x1bOH", key::Home}, {"\x1b[1~", key::Home}, {"\x1b[7~", key::Home},
    {"\x1b[F", key::End}, {"\x1bOF", key::End}, {"\x1b[4~", key::End}, {"\x1b[8~", key::End},
    {"\x1b[5~", key::PgUp}, {"\x1b[6~", key::PgDn},
    {"\x1b[2~", key::Insert}, {"\x1b[3~", key::Delete},
    // Function keys, xterm, vt220 and Linux console forms.
    {"\x1bOP", key::F1}, {"\x1bOQ", key::F2}, {"\x1bOR", key::F3}, {"\x1bOS", key::F4},
    {"\x1b[11~", key::F1}, {"\x1b[12~", key::F2}, {"\x1b[13~", key::F3}, {"\x1b[14~", key::F4},
    {"\x1b[15~", key::F5}, {"\x1b[17~", key::F6}, {"\x1b[18~", key::F7}, {"\x1b[19~", key::F8},
    {"\x1b[20~", key::F9}, {"\x1b[21~", key::F10}, {"\x1b[[A", key::F1}, {"\x1b[[E", key::F5},
    // Modified keys: xterm's parameter, the old forms, rxvt.
    {"\x1b[1;5D", key::CtrlLeft}, {"\x1b[1;5C", key::CtrlRight},
    {"\x1b[5D", key::CtrlLeft}, {"\x1b[5C", key::CtrlRight},
    {"\x1bOd", key::CtrlLeft}, {"\x1bOc", key::CtrlRight},
    {"\x1b[1;2A", key::Up}, {"\x1b[1;3D", 0x9B00}, {"\x1b[1;5H", 0x7700},
    {"\x1b[5;5~", 0x8400}, {"\x1b[1;2P", 0x5400}, {"\x1b[15;5~", 0x6200},
    {"\x1b[21;3~", 0x7100}, {"\x1b[Z", 0x0F00},
    // Alt-letters as scan codes, Alt-digits as function keys.
    {"\x1bx", key::AltX}, {"\x1bX", key::AltX}, {"\x1br", key::AltR}, {"\x1bn", key::AltN},
    {"\x1bq", 0x1000}, {"\x1bp", 0x1900}, {"\x1b" "a", 0x1E00}, {"\x1bl", 0x2600},
    {"\x1bz", 0x2C00}, {"\x1bm", 0x3200},
    {"\x1b" "1", key::F1}, {"\x1b" "5", key::F5}, {"\x1b" "9", key::F9}, {"\x1b" "0", key::F10},
    // Plain bytes.
    {"\x7f", key::Backspace}, {"\x08", key::Backspace}, {"\r", key::Enter}, {"\n", key::Enter},
    {"\x03", 3}, {"\t", key::Tab}, {"a", 'a'}, {"Z", 'Z'}, {" ", ' '},
    // UTF-8 into code page 437.
    {"\xc3\xa9", 0x82}, {"\xc3\x9c", 0x9A}, {"\xe2\x96\x88", 0xDB}, {"\xc2\xb7", 0xFA},
};
// clang-format on

TEST(KeyDecoder, TurnsEachSequenceIntoItsPcCode) {
  for (const Case& c : kSingleKeys) {
    EXPECT_EQ(decode(c.bytes), std::vector<uint16_t>{c.code})
        << "bytes: " << testing::PrintToString(std::string(c.bytes));
  }
}

TEST(KeyDecoder, DropsUnknownSequencesWhole) {
  const char* unknown[] = {
      "\x1b[200~",                                              // bracketed paste start
      "\x1b[99;5X",                                             // no such key
      "\x1b[38;2;10;20;30;40;50;60;70;80;90;100;110;120;130m",  // too long
      "\x1b\r",                                                 // Alt-Enter: no PC code
      "\x1b[[Z",                                                // not a console function key
      "\xff",                                                   // no UTF-8 start byte
      "\xe2\x82",                                               // a character cut short
      "\xe2\x82\xac",                                           // the euro sign: not in the code page
      "\x00",
  };
  for (const char* u : unknown) {
    std::string bytes = std::string(u, u[0] == 0 ? 1 : std::char_traits<char>::length(u)) + "k";
    std::vector<uint16_t> keys = decode(bytes);
    ASSERT_FALSE(keys.empty()) << testing::PrintToString(bytes);
    EXPECT_EQ(keys.back(), 'k') << testing::PrintToString(bytes);
    EXPECT_EQ(keys.size(), 1u) << testing::PrintToString(bytes);
  }
}

TEST(KeyDecoder, SeveralKeysInOneBurst) {
  EXPECT_EQ(decode("\x1b[A\x1b[1;5D"
                   "ab\x1bOP\r"),
            (std::vector<uint16_t>{key::Up, key::CtrlLeft, 'a', 'b', key::F1, key::Enter}));
}

TEST(KeyDecoder, LoneEscIsToldFromASequenceByTheWait) {
  KeyDecoder d;
  // Esc, then a pause, then x: two keys. Esc and x together: Alt-X.
  EXPECT_EQ(decode(d, {"\x1b", "x"}), (std::vector<uint16_t>{key::Esc, 'x'}));
  EXPECT_EQ(decode(d, {"\x1bx"}), (std::vector<uint16_t>{key::AltX}));
  EXPECT_EQ(decode(d, {"\x1b"}), (std::vector<uint16_t>{key::Esc}));
  // Esc twice quickly is two Escs; the second may still start a sequence.
  EXPECT_EQ(decode(d, {"\x1b\x1b"}), (std::vector<uint16_t>{key::Esc, key::Esc}));
  EXPECT_EQ(decode(d, {"\x1b\x1b[B"}), (std::vector<uint16_t>{key::Esc, key::Down}));
  // Esc O with nothing after it is Alt-O.
  EXPECT_EQ(decode(d, {"\x1bO"}), (std::vector<uint16_t>{0x1800}));
}

TEST(KeyDecoder, WaitsTheEscDelayItIsGiven) {
  KeyDecoder d;
  d.set_esc_delay(40);
  ChunkSource src({"\x1b"});
  EXPECT_EQ(d.next_key(src, -1), key::Esc);
  ASSERT_EQ(src.waits.size(), 2u);
  EXPECT_EQ(src.waits[0], -1);
  EXPECT_EQ(src.waits[1], 40);
}

TEST(KeyDecoder, NothingWithinTheTimeoutIsNoKey) {
  KeyDecoder d;
  ChunkSource src({});
  EXPECT_EQ(d.next_key(src, 0), 0);
}

TEST(KeyDecoder, TheTtyEraseCharacterIsBackspace) {
  KeyDecoder d;
  d.set_erase(0x17);
  EXPECT_EQ(decode(d, {"\x17\x7f\x08"}),
            (std::vector<uint16_t>{key::Backspace, key::Backspace, key::Backspace}));
}

TEST(KeyDecoder, TerminalSequencesFromTerminfoComeFirst) {
  KeyDecoder d;
  d.add_sequence("\x1b[1;9D", key::CtrlLeft);  // a terminal's own kLFT5
  d.add_sequence("\x1b[11~", key::F10);
  EXPECT_EQ(decode(d, {"\x1b[1;9D\x1b[11~\x1b[12~"}),
            (std::vector<uint16_t>{key::CtrlLeft, key::F10, key::F2}));
}

TEST(KeyDecoder, EightBitBytesWithoutUtf8AreLatin1) {
  KeyDecoder d;
  d.set_utf8(false);
  EXPECT_EQ(decode(d, {"\xe9\xfc"}), (std::vector<uint16_t>{0x82, 0x81}));
}

TEST(KeyDecoder, AltLetterScanCodesFollowTheKeyboardRows) {
  const char* rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  const uint8_t first[] = {0x10, 0x1E, 0x2C};
  for (int r = 0; r < 3; ++r)
    for (int i = 0; rows[r][i]; ++i)
      EXPECT_EQ(platform::alt_letter_scan(rows[r][i]), first[r] + i) << rows[r][i];
  EXPECT_EQ(platform::alt_letter_scan('1'), 0);
}

}  // namespace
