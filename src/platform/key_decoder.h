// Terminal bytes to PC key codes. Pure: bytes come from a ByteSource, so the
// decoder is tested by feeding it byte strings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Where the decoder's bytes come from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The next byte (0..255), or -1 when none arrives within timeout_ms
  // (a negative timeout waits as long as it takes).
  virtual int next_byte(int timeout_ms) = 0;
};

// A lone Esc is told from the start of a sequence by this long a wait.
constexpr int kDefaultEscDelayMs = 25;

class KeyDecoder {
 public:
  KeyDecoder();

  // The wait after Esc for a following byte.
  void set_esc_delay(int ms) { esc_delay_ms_ = ms; }
  // The tty's erase character, read as Backspace besides 8 and 127.
  void set_erase(int byte) { erase_ = byte; }
  // Whether bytes of 128 and up are UTF-8 (turned into code page 437) or
  // single characters of the terminal's own code page.
  void set_utf8(bool utf8) { utf8_ = utf8; }
  // A sequence this terminal sends (from its terminfo entry) and its key.
  void add_sequence(std::string_view bytes, uint16_t code);

  // Reads one key. 0 when no byte came within timeout_ms, or when the bytes
  // that came make no key (an unknown sequence, dropped whole).
  uint16_t next_key(ByteSource& src, int timeout_ms);

 private:
  struct Sequence {
    std::string bytes;
    uint16_t code;
  };
  int take(ByteSource& src, int timeout_ms);
  uint16_t after_esc(ByteSource& src);
  uint16_t control_sequence(ByteSource& src, char introducer);
  uint16_t utf8_char(ByteSource& src, int lead);
  uint16_t lookup(const std::string& bytes) const;

  std::vector<Sequence> sequences_;
  int esc_delay_ms_ = kDefaultEscDelayMs;
  int erase_ = -1;
  bool utf8_ = true;
  int pending_ = -1;  // a byte read ahead that starts the next key
};

// PC scan code of a letter (either case) for Alt-letter, or 0.
uint8_t alt_letter_scan(int ch);

}  // namespace platform
