#include "platform/key_decoder.h"

#include <array>
#include <charconv>

#include "platform/cp437.h"
#include "platform/pc_keys.h"

namespace platform {

namespace {

// Bytes inside a sequence arrive together; waiting longer than this means
// the sequence was cut off.
constexpr int kSequenceByteMs = 100;
// Longer sequences are no key of ours; they are read to their end and dropped.
constexpr size_t kMaxSequence = 32;

constexpr uint16_t kEsc = key::Esc;
constexpr uint16_t kF1 = key::F1, kF2 = key::F2, kF3 = key::F3, kF4 = key::F4, kF5 = key::F5;
constexpr uint16_t kF6 = key::F6, kF7 = key::F7, kF8 = key::F8, kF9 = key::F9, kF10 = key::F10;
constexpr uint16_t kHome = key::Home, kUp = key::Up, kPgUp = key::PgUp, kLeft = key::Left;
constexpr uint16_t kRight = key::Right, kEnd = key::End, kDown = key::Down, kPgDn = key::PgDn;
constexpr uint16_t kInsert = key::Insert, kDelete = key::Delete;
constexpr uint16_t kCtrlLeft = key::CtrlLeft, kCtrlRight = key::CtrlRight, kShiftTab = key::ShiftTab;

struct BuiltIn {
  std::string_view bytes;
  uint16_t code;
};

// xterm, vt100/vt220, rxvt and the Linux console, in cursor and keypad mode.
constexpr BuiltIn kBuiltIn[] = {
    {"\x1b[A", kUp},        {"\x1bOA", kUp},         {"\x1b[B", kDown},     {"\x1bOB", kDown},
    {"\x1b[C", kRight},     {"\x1bOC", kRight},      {"\x1b[D", kLeft},     {"\x1bOD", kLeft},
    {"\x1b[H", kHome},      {"\x1bOH", kHome},       {"\x1b[1~", kHome},    {"\x1b[7~", kHome},
    {"\x1b[F", kEnd},       {"\x1bOF", kEnd},        {"\x1b[4~", kEnd},     {"\x1b[8~", kEnd},
    {"\x1b[2~", kInsert},   {"\x1b[3~", kDelete},    {"\x1b[5~", kPgUp},    {"\x1b[6~", kPgDn},
    {"\x1bOP", kF1},        {"\x1bOQ", kF2},         {"\x1bOR", kF3},       {"\x1bOS", kF4},
    {"\x1b[11~", kF1},      {"\x1b[12~", kF2},       {"\x1b[13~", kF3},     {"\x1b[14~", kF4},
    {"\x1b[[A", kF1},       {"\x1b[[B", kF2},        {"\x1b[[C", kF3},      {"\x1b[[D", kF4},
    {"\x1b[[E", kF5},       {"\x1b[15~", kF5},       {"\x1b[17~", kF6},     {"\x1b[18~", kF7},
    {"\x1b[19~", kF8},      {"\x1b[20~", kF9},       {"\x1b[21~", kF10},    {"\x1bOM", key::Enter},
    {"\x1b[5D", kCtrlLeft}, {"\x1b[5C", kCtrlRight}, {"\x1bOd", kCtrlLeft}, {"\x1bOc", kCtrlRight},
    {"\x1b[Z", kShiftTab},
};

// A key with Shift, Ctrl or Alt held, as the PC keyboard reports it.
struct Modded {
  uint16_t base, shift, ctrl, alt;
};

constexpr Modded kModded[] = {
    {kUp, kUp, 0x8D00, 0x9800},           {kDown, kDown, 0x9100, 0xA000}, {kLeft, kLeft, kCtrlLeft, 0x9B00},
    {kRight, kRight, kCtrlRight, 0x9D00}, {kHome, kHome, 0x7700, 0x9700}, {kEnd, kEnd, 0x7500, 0x9F00},
    {kPgUp, kPgUp, 0x8400, 0x9900},       {kPgDn, kPgDn, 0x7600, 0xA100}, {kInsert, kInsert, 0x9200, 0xA200},
    {kDelete, kDelete, 0x9300, 0xA300},   {kF1, 0x5400, 0x5E00, 0x6800},  {kF2, 0x5500, 0x5F00, 0x6900},
    {kF3, 0x5600, 0x6000, 0x6A00},        {kF4, 0x5700, 0x6100, 0x6B00},  {kF5, 0x5800, 0x6200, 0x6C00},
    {kF6, 0x5900, 0x6300, 0x6D00},        {kF7, 0x5A00, 0x6400, 0x6E00},  {kF8, 0x5B00, 0x6500, 0x6F00},
    {kF9, 0x5C00, 0x6600, 0x7000},        {kF10, 0x5D00, 0x6700, 0x7100},
};

// xterm's modifier parameter m: m - 1 holds Shift 1, Alt 2, Ctrl 4.
uint16_t apply_modifier(uint16_t base, int m) {
  int bits = m - 1;
  for (const Modded& k : kModded) {
    if (k.base != base) continue;
    if (bits & 4) return k.ctrl;
    if (bits & 2) return k.alt;
    if (bits & 1) return k.shift;
    return k.base;
  }
  return base;
}

bool parse_int(std::string_view text, int* value) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return ec == std::errc() && end == text.data() + text.size();
}

bool is_continuation(int b) { return (b & 0xC0) == 0x80; }

}  // namespace

uint8_t alt_letter_scan(int ch) {
  // The PC keyboard's letter rows: Q..P, A..L, Z..M.
  static constexpr std::array<uint8_t, 26> kScan = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                                    0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                                    0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  if (ch >= 'a' && ch <= 'z') return kScan[ch - 'a'];
  if (ch >= 'A' && ch <= 'Z') return kScan[ch - 'A'];
  return 0;
}

KeyDecoder::KeyDecoder() {
  for (const BuiltIn& b : kBuiltIn) sequences_.push_back({std::string(b.bytes), b.code});
}

void KeyDecoder::add_sequence(std::string_view bytes, uint16_t code) {
  // The terminal's own description goes before the common defaults.
  sequences_.insert(sequences_.begin(), {std::string(bytes), code});
}

int KeyDecoder::take(ByteSource& src, int timeout_ms) {
  if (pending_ >= 0) {
    int b = pending_;
    pending_ = -1;
    return b;
  }
  return src.next_byte(timeout_ms);
}

uint16_t KeyDecoder::lookup(const std::string& bytes) const {
  for (const Sequence& s : sequences_)
    if (s.bytes == bytes) return s.code;
  return 0;
}

uint16_t KeyDecoder::next_key(ByteSource& src, int timeout_ms) {
  int b = take(src, timeout_ms);
  if (b < 0) return 0;
  if (b == kEsc) return after_esc(src);
  if (b == 127 || b == 8 || b == erase_) return key::Backspace;
  if (b == 13 || b == 10) return key::Enter;
  if (b == 0) return 0;  // Ctrl-Space: no PC character key
  if (b >= 0x80) return utf8_char(src, b);
  return static_cast<uint16_t>(b);
}

uint16_t KeyDecoder::after_esc(ByteSource& src) {
  int b = take(src, esc_delay_ms_);
  if (b < 0) return kEsc;
  if (b == '[' || b == 'O') return control_sequence(src, static_cast<char>(b));
  if (b == kEsc) {
    // Esc pressed twice: the second one starts the next key.
    pending_ = b;
    return kEsc;
  }
  if (uint8_t scan = alt_letter_scan(b)) return static_cast<uint16_t>(scan << 8);
  if (b >= '1' && b <= '9') return static_cast<uint16_t>(kF1 + (b - '1') * 0x100);
  if (b == '0') return kF10;
  return 0;  // Alt with a key the PC gives no code for
}

uint16_t KeyDecoder::control_sequence(ByteSource& src, char introducer) {
  std::string seq = {static_cast<char>(kEsc), introducer};
  int b = take(src, kSequenceByteMs);
  if (b < 0) return introducer == 'O' ? static_cast<uint16_t>(alt_letter_scan('O') << 8) : 0;
  if (introducer == '[' && b == '[') {
    // The Linux console's F1..F5: ESC [ [ A .. E.
    seq += '[';
    b = take(src, kSequenceByteMs);
    if (b < 0) return 0;
    seq += static_cast<char>(b);
    return lookup(seq);
  }
  // Parameters and intermediates, then one final byte.
  while (b >= 0x20 && b <= 0x3F) {
    if (seq.size() < kMaxSequence) seq += static_cast<char>(b);
    b = take(src, kSequenceByteMs);
  }
  if (b < 0x40 || b > 0x7E) {
    // Cut off: drop what came, but an Esc starts the next key.
    if (b == kEsc) pending_ = b;
    return 0;
  }
  if (seq.size() >= kMaxSequence) return 0;
  seq += static_cast<char>(b);
  if (uint16_t code = lookup(seq)) return code;

  // ESC [ 1 ; m X and ESC [ n ; m ~ : a key with modifiers.
  std::string_view params(seq.data() + 2, seq.size() - 3);
  size_t semi = params.find(';');
  if (semi == std::string_view::npos) return 0;
  int n, m;
  if (!parse_int(params.substr(0, semi), &n) || !parse_int(params.substr(semi + 1), &m)) return 0;
  char final_byte = seq.back();
  uint16_t base;
  if (final_byte == '~') {
    base = lookup("\x1b[" + std::to_string(n) + "~");
  } else {
    if (n != 1) return 0;
    base = lookup(std::string("\x1b[") + final_byte);
    if (base == 0) base = lookup(std::string("\x1bO") + final_byte);
  }
  if (base == 0 || m < 1) return 0;
  return apply_modifier(base, m);
}

uint16_t KeyDecoder::utf8_char(ByteSource& src, int lead) {
  if (!utf8_) return cp437_from_unicode(static_cast<char32_t>(lead));
  int more;
  char32_t cp;
  if (lead >= 0xC2 && lead <= 0xDF) {
    more = 1;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    more = 2;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    more = 3;
    cp = lead & 0x07;
  } else {
    return 0;  // not the start of a character
  }
  for (int i = 0; i < more; ++i) {
    int b = take(src, kSequenceByteMs);
    if (b < 0) return 0;
    if (!is_continuation(b)) {
      pending_ = b;
      return 0;
    }
    cp = (cp << 6) | static_cast<char32_t>(b & 0x3F);
  }
  return cp437_from_unicode(cp);
}

}  // namespace platform
