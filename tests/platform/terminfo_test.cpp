#include "platform/terminfo.h"

#include <curses.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <term.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/pc_keys.h"

using platform::ByteSource;
using platform::KeyDecoder;

namespace {

// All the bytes at once, as a key that sends several arrives.
class Burst : public ByteSource {
 public:
  explicit Burst(std::string bytes) : bytes_(std::move(bytes)) {}
  int next_byte(int) override { return at_ < bytes_.size() ? static_cast<uint8_t>(bytes_[at_++]) : -1; }
  bool done() const { return at_ >= bytes_.size(); }

 private:
  std::string bytes_;
  size_t at_ = 0;
};

// The decoder as the program sets it up for the terminal named term: the
// common sequences with the terminfo entry's own in front.
KeyDecoder decoder_for(const char* term) {
  KeyDecoder d;
  int null = open("/dev/null", O_RDWR);
  int error = 0;
  if (setupterm(term, null, &error) == OK) {
    platform::add_terminfo_keys(d);
    del_curterm(cur_term);
  } else {
    ADD_FAILURE() << "no terminfo entry for " << term;
  }
  close(null);
  return d;
}

std::vector<uint16_t> keys_of(KeyDecoder& d, const std::string& bytes) {
  Burst src(bytes);
  std::vector<uint16_t> keys;
  for (int guard = 0; guard < 100 && !src.done(); ++guard)
    if (uint16_t k = d.next_key(src, 0)) keys.push_back(k);
  return keys;
}

struct Case {
  std::string bytes;
  uint16_t code;
};

// The Linux console sends Alt-key as Esc + key (its default meta mode, the
// escape prefix), Shift or Caps Lock giving the capital.
const Case kConsoleAltKeys[] = {
    {"\x1bx", key::AltX},
    {"\x1bX", key::AltX},
    {"\x1br", key::AltR},
    {"\x1bR", key::AltR},
    {"\x1bn", key::AltN},
    {"\x1bN", key::AltN},
    {"\x1b"
     "1",
     key::F1},
    {"\x1b"
     "2",
     key::F2},
    {"\x1b"
     "3",
     key::F3},
    {"\x1b"
     "4",
     key::F4},
    {"\x1b"
     "5",
     key::F5},
    {"\x1b"
     "6",
     key::F6},
    {"\x1b"
     "7",
     key::F7},
    {"\x1b"
     "8",
     key::F8},
    {"\x1b"
     "9",
     key::F9},
    {"\x1b"
     "0",
     key::F10},
};

TEST(TerminfoKeys, LinuxConsoleAltKeysGiveThePcCodes) {
  KeyDecoder d = decoder_for("linux");
  for (const Case& c : kConsoleAltKeys) {
    EXPECT_EQ(keys_of(d, c.bytes), std::vector<uint16_t>{c.code}) << testing::PrintToString(c.bytes);
    // Straight after one of the console's own sequences, and pressed twice.
    EXPECT_EQ(keys_of(d, "\x1b[[A" + c.bytes + c.bytes), (std::vector<uint16_t>{key::F1, c.code, c.code}))
        << testing::PrintToString(c.bytes);
  }
  // Every other letter is an Alt key too, the same in both cases.
  for (char c = 'a'; c <= 'z'; ++c) {
    std::vector<uint16_t> lower = keys_of(d, std::string("\x1b") + c);
    ASSERT_EQ(lower.size(), 1u) << c;
    EXPECT_EQ(lower[0] & 0xFF, 0) << c;
    EXPECT_NE(lower[0], 0) << c;
    EXPECT_EQ(keys_of(d, std::string("\x1b") + static_cast<char>(c - 'a' + 'A')), lower) << c;
  }
}

TEST(TerminfoKeys, LinuxConsoleFunctionKeysComeFromItsEntry) {
  KeyDecoder d = decoder_for("linux");
  EXPECT_EQ(keys_of(d, "\x1b[[A\x1b[[E\x1b[17~\x1b[21~\x1b[1~\x1b[4~"),
            (std::vector<uint16_t>{key::F1, key::F5, key::F6, key::F10, key::Home, key::End}));
}

}  // namespace
