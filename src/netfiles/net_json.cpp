/*
 * Turns a net file's bytes into JSON or CSV, and JSON text back into the file's bytes. Both
 * directions run the same templates, bep_layout and koh_layout, over a walker: ToJson takes bytes
 * from the file and fills a document, while ToBytes looks fields up in a document and appends
 * bytes. The order of calls in the templates is therefore the order of fields in the file. A
 * walker reports a bad field by throwing Failure, which to_json and net_json_to_file turn into
 * false and an error text, leaving the output unassigned. Incoming text first passes through
 * NetJsonReader, which builds the document the second walk reads.
 */
#include "netfiles/net_json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "bep/bep_net.h"
#include "core/le_bytes.h"
#include "kohonen/koh_net.h"
#include "netfiles/net_decode.h"
#include "netfiles/net_layout.h"
#include "platform/cp437.h"

namespace {
using Json = nlohmann::ordered_json;
using Keys = std::initializer_list<const char*>;

// Written on export and required on import, so changing it or kVersion makes earlier exports
// unreadable.
constexpr const char* kFormat = "brevilon net";
constexpr int kVersion = 1;
// ToBytes::f32 counts on this being 5 characters long: it wants 13 in all and reads the digits
// from index 5.
constexpr const char* kBitsPrefix = "bits:";
// Halfway between the largest float and 2^128: doubles below it round to a
// float, the rest would overflow.
constexpr double kFloatLimit = 0x1.ffffffp+127;

std::string at(const std::string& path, std::size_t i) { return path + "/" + std::to_string(i); }

// The JSON pointer token of an object's key.
std::string pointer_token(const std::string& key) {
  std::string t;
  // Going character by character keeps the new ~ from being escaped again: "a/b~" becomes
  // "a~1b~0".
  for (char c : key) t += c == '~' ? std::string("~0") : c == '/' ? std::string("~1") : std::string(1, c);
  return t;
}

// ---- texts: code page 437 characters as Unicode, so a text reads as it shows

std::string utf8(char32_t c) {
  // The lead byte holds the length and the top bits, each later byte 6 more bits: U+00E9 gives C3
  // A9.
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

// The next character of valid UTF-8 (the JSON reader has checked it).
char32_t next_utf8(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  // The lead byte alone gives the length, which holds because i moves on by whole characters and
  // so never stops inside one. C3 A9 has n = 2 and gives 3 << 6 | 0x29 = 0xE9.
  const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
  for (int k = 1; k < n && i + static_cast<std::size_t>(k) < s.size(); ++k)
    c = (c << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
  i += static_cast<std::size_t>(n);
  return c;
}

// Bytes 1..255 of the code page by their Unicode character.
const std::map<char32_t, uint8_t>& cp437_bytes() {
  static const std::map<char32_t, uint8_t> bytes = [] {
    std::map<char32_t, uint8_t> m;
    // Byte 0 is left out because it ends a text; it cannot stand for a character inside one.
    for (int b = 1; b < 256; ++b)
      m.emplace(platform::cp437_to_unicode(static_cast<uint8_t>(b)), static_cast<uint8_t>(b));
    return m;
  }();
  return bytes;
}

// Stops at the first zero byte or after n bytes, so a field without a terminator gives all its
// characters. ToBytes::text uses it too, to compare a text with its bytes.
std::string text_of(const uint8_t* p, std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n && p[i] != 0; ++i) s += utf8(platform::cp437_to_unicode(p[i]));
  return s;
}

// High half first, so 0x4A gives "4a"; ToBytes::text joins the digits in the same order.
std::string hex_of(const uint8_t* p, std::size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (std::size_t i = 0; i < n; ++i) {
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
  }
  return s;
}

// Callers test every character for -1 before they combine digits, since a -1 shifted in would
// spoil the value.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// ---- floats: a number that reads back to the same bits, else the bits

Json float_json(float f) {
  // JSON has no number for infinity or NaN, so these go out as text: +infinity becomes
  // "bits:7f800000". The bits also keep which NaN it was.
  if (!std::isfinite(f)) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%s%08x", kBitsPrefix, std::bit_cast<uint32_t>(f));
    return buf;
  }
  // The shortest text of the float, when the double it reads as comes back
  // to the float; else the float's exact double value.
  char buf[64];
  // For the float nearest 0.1 this gives "0.1", so the JSON shows 0.1 and not 0.10000000149011612.
  // to_chars writes no terminator, and strtod needs one.
  const auto r = std::to_chars(buf, buf + sizeof buf, f);
  *r.ptr = '\0';
  const double shortest = std::strtod(buf, nullptr);
  // Comparing bits and not values keeps -0.0 apart from 0.0.
  if (std::bit_cast<uint32_t>(static_cast<float>(shortest)) == std::bit_cast<uint32_t>(f)) return shortest;
  return static_cast<double>(f);
}

// ---- the two walks over one description of the layouts

struct Failure {
  std::string message;
};

// An empty path is the pointer of the whole document, hence the words put in its place. A message
// reads like "/cols: is not an integer".
[[noreturn]] void fail(const std::string& path, const std::string& what) {
  throw Failure{(path.empty() ? std::string("the top level") : path) + ": " + what};
}

// File bytes in, JSON out.
struct ToJson {
  const uint8_t* data;
  std::size_t size;
  // The next unread byte. take() never lets it pass size, and to_json compares the two after the
  // walk.
  std::size_t pos;
  Json json;

  const uint8_t* take(std::size_t n, const std::string& path) {
    if (pos + n > size) fail(path, "the file ends before this field");
    const uint8_t* p = data + pos;
    pos += n;
    return p;
  }
  // Indexing by pointer creates what is missing on the way: a number in the path makes an array, a
  // name makes an object. That is why object() and array() have nothing to do in this walker.
  Json& node(const std::string& path) { return json[Json::json_pointer(path)]; }
  void object(const std::string&, Keys) {}
  void array(const std::string&, std::size_t) {}
  // The value is returned as well as stored because koh_layout sizes the grid by it.
  int16_t i16(const std::string& path) {
    const int16_t v = get_le16(take(2, path));
    node(path) = v;
    return v;
  }
  void f32(const std::string& path) { node(path) = float_json(get_le_float(take(4, path))); }
  void text(const std::string& path, std::size_t n) {
    const uint8_t* p = take(n, path);
    const auto end = static_cast<std::size_t>(std::find(p, p + n, 0) - p);
    // A plain string is enough only when zeros alone follow the text, as ToBytes::text pads with
    // zeros. With n = 3, the bytes 41 00 00 become "A", but 41 00 42 become the text "A" with the
    // bytes "410042".
    const bool plain = end < n && std::all_of(p + end, p + n, [](uint8_t b) { return b == 0; });
    if (plain) {
      node(path) = text_of(p, n);
    } else {
      node(path + "/text") = text_of(p, n);
      node(path + "/bytes") = hex_of(p, n);
    }
  }
};

// JSON in, file bytes out.
struct ToBytes {
  // A reference, so the document must outlive the walker.
  const Json& json;
  std::string bytes;

  const Json& node(const std::string& path) {
    const Json::json_pointer ptr(path);
    // Testing first turns an absent field into a Failure with its path instead of a library
    // exception.
    if (!json.contains(ptr)) fail(path, "missing");
    return json.at(ptr);
  }
  void object(const std::string& path, Keys keys) {
    const Json& j = node(path);
    if (!j.is_object()) fail(path, "is not an object");
    // Only unknown keys are refused here; a missing one comes to light when the layout asks node()
    // for it.
    for (const auto& item : j.items()) {
      const bool known = std::any_of(keys.begin(), keys.end(),
                                     [&](const char* k) { return item.key() == k; });
      if (!known) fail(path + "/" + pointer_token(item.key()), "is not a field of this net");
    }
  }
  void array(const std::string& path, std::size_t n) {
    const Json& j = node(path);
    if (!j.is_array()) fail(path, "is not an array");
    // The length must match exactly, or surplus elements would be dropped without a word.
    if (j.size() != n)
      fail(path, "has " + std::to_string(j.size()) + " elements where the net has " + std::to_string(n));
  }
  int16_t i16(const std::string& path) {
    const Json& j = node(path);
    if (!j.is_number_integer()) fail(path, "is not an integer");
    // A large unsigned number would wrap when read as int64_t: 18446744073709551615 would become
    // -1 and pass the range test. INT64_MAX stands in for it and fails.
    const int64_t v = j.is_number_unsigned() && j.get<uint64_t>() > INT16_MAX ? INT64_MAX : j.get<int64_t>();
    if (v < INT16_MIN || v > INT16_MAX) fail(path, "lies outside -32768..32767");
    append_le16(bytes, static_cast<int16_t>(v));
    return static_cast<int16_t>(v);
  }
  void f32(const std::string& path) {
    const Json& j = node(path);
    if (j.is_string()) {
      const std::string s = j.get<std::string>();
      uint32_t u = 0;
      const bool bits = s.size() == 13 && s.rfind(kBitsPrefix, 0) == 0 &&
                        std::all_of(s.begin() + 5, s.end(), [](char c) { return hex_digit(c) >= 0; });
      if (!bits) fail(path, "is neither a number nor \"bits:\" and 8 hex digits");
      // Each digit shifts in 4 bits, so "bits:3f800000" gives 0x3F800000, the float 1.0.
      for (std::size_t i = 5; i < s.size(); ++i) u = u << 4 | static_cast<uint32_t>(hex_digit(s[i]));
      append_le32(bytes, u);
      return;
    }
    if (!j.is_number()) fail(path, "is not a number");
    const double d = j.get<double>();
    // Written as a negated "less than" so that a NaN would fail too.
    if (!(std::fabs(d) < kFloatLimit)) fail(path, "lies beyond the range of a float");
    append_le_float(bytes, static_cast<float>(d));
  }
  void text(const std::string& path, std::size_t n) {
    const Json& j = node(path);
    if (j.is_object()) {
      object(path, {"text", "bytes"});
      const Json& hex = node(path + "/bytes");
      if (!hex.is_string()) fail(path + "/bytes", "is not a string");
      const std::string h = hex.get<std::string>();
      // The length is checked before the loop below, which reads h up to index 2 * n - 1.
      if (h.size() != 2 * n || !std::all_of(h.begin(), h.end(), [](char c) { return hex_digit(c) >= 0; }))
        fail(path + "/bytes", "is not " + std::to_string(2 * n) + " hex digits");
      // Must hold the longest text field of the layouts, which is 9 bytes; a field of more than 16
      // needs a larger buffer.
      uint8_t raw[16] = {};
      for (std::size_t i = 0; i < n; ++i)
        raw[i] = static_cast<uint8_t>(hex_digit(h[2 * i]) << 4 | hex_digit(h[2 * i + 1]));
      const Json& shown = node(path + "/text");
      if (!shown.is_string()) fail(path + "/text", "is not a string");
      // Someone who edits the text but not the bytes gets an error here; otherwise the edit would
      // be lost, since the bytes are what is stored.
      if (shown.get<std::string>() != text_of(raw, n)) fail(path + "/text", "is not the text its bytes hold");
      bytes.append(reinterpret_cast<const char*>(raw), n);
      return;
    }
    if (!j.is_string()) fail(path, "is not a text");
    const std::string s = j.get<std::string>();
    std::string raw;
    for (std::size_t i = 0; i < s.size();) {
      const char32_t c = next_utf8(s, i);
      const auto found = cp437_bytes().find(c);
      if (found == cp437_bytes().end()) fail(path, "holds a character that code page 437 does not have");
      raw += static_cast<char>(found->second);
    }
    // One byte stays free for the terminator, so a 9 byte field takes 8 characters. A text that
    // fills its field needs the form with "bytes".
    if (raw.size() >= n) fail(path, "is longer than " + std::to_string(n - 1) + " characters");
    raw.resize(n, '\0');
    bytes += raw;
  }
};

// W is ToJson or ToBytes; a walker has to offer object, array, i16, f32 and text. A cell takes 3 +
// 4 = 7 bytes in the file.
template <typename W>
void io_cells(W& w, const std::string& path) {
  w.array(path, kBepRows);
  for (std::size_t i = 0; i < kBepRows; ++i) {
    w.object(at(path, i), {"id", "value"});
    w.text(at(path, i) + "/id", 3);
    w.f32(at(path, i) + "/value");
  }
}

template <typename W>
void i16_array(W& w, const std::string& path, std::size_t n) {
  w.array(path, n);
  for (std::size_t i = 0; i < n; ++i) w.i16(at(path, i));
}

template <typename W>
void bep_layout(W& w) {
  // A new field needs both its name in this list and a call below: without the name ToBytes
  // refuses the key, without the call no bytes are read or written. The format, version and tag
  // are listed but handled outside the layout.
  w.object("", {"format",     "version",   "tag",          "inputs",     "targets",     "pes",
                "cell_text",  "cell_mask", "sel_row",      "layer_off",  "batch_cycle", "batch_dbase",
                "sig_gain",   "eta",       "rnd_ratio",    "sig_range",  "auto_norm",   "last_layer",
                "step_layer", "step_dir",  "step_at_last", "step_turned"});
  io_cells(w, "/inputs");
  io_cells(w, "/targets");
  w.array("/pes", kBepRows);
  for (std::size_t r = 0; r < kBepRows; ++r) {
    w.array(at("/pes", r), kBepLayers);
    for (std::size_t layer = 0; layer < kBepLayers; ++layer) {
      // Row first, then layer: /pes/3/1 is row 3 of layer 1, and the file stores all layers of a
      // row together.
      const std::string pe = at(at("/pes", r), layer);
      w.object(pe, {"id", "out", "err", "weights"});
      w.text(pe + "/id", 3);
      w.f32(pe + "/out");
      w.f32(pe + "/err");
      w.array(pe + "/weights", kBepRows);
      for (std::size_t j = 0; j < kBepRows; ++j) w.f32(at(pe + "/weights", j));
    }
  }
  w.array("/cell_text", kBepRows);
  for (std::size_t r = 0; r < kBepRows; ++r) {
    w.array(at("/cell_text", r), kBepCols);
    for (std::size_t c = 0; c < kBepCols; ++c) w.text(at(at("/cell_text", r), c), 9);
  }
  w.array("/cell_mask", kBepRows);
  for (std::size_t r = 0; r < kBepRows; ++r) i16_array(w, at("/cell_mask", r), kBepCols);
  i16_array(w, "/sel_row", kBepCols);
  i16_array(w, "/layer_off", kBepLayers);
  w.i16("/batch_cycle");
  w.i16("/batch_dbase");
  w.f32("/sig_gain");
  w.f32("/eta");
  w.f32("/rnd_ratio");
  // The order of these names is the order of the fields in the file.
  for (const char* name : {"/sig_range", "/auto_norm", "/last_layer", "/step_layer", "/step_dir",
                           "/step_at_last", "/step_turned"})
    w.i16(name);
}

template <typename W>
void koh_layout(W& w) {
  w.object("", {"format", "version", "tag", "inputs", "masked", "neighborhood", "rows", "cols", "cycles",
                "dbase_batches", "rnd_ratio", "alpha", "auto_pe_norm", "grid"});
  io_cells(w, "/inputs");
  i16_array(w, "/masked", kKohLines);
  w.array("/neighborhood", kKohRates);
  for (std::size_t i = 0; i < kKohRates; ++i) w.f32(at("/neighborhood", i));
  // Read ahead of the grid because they give its size. In JSON the grid must then have exactly
  // that many rows and columns, so changing /rows alone is refused.
  const int rows = w.i16("/rows");
  const int cols = w.i16("/cols");
  // Only the PEs inside rows x cols are stored, and the grid holds 22 x 50.
  if (rows < 1 || rows > kKohGridRows) fail("/rows", "lies outside 1.." + std::to_string(kKohGridRows));
  // Both checks come before the casts to size_t below, where a negative count would turn into a
  // huge one.
  if (cols < 1 || cols > kKohGridCols) fail("/cols", "lies outside 1.." + std::to_string(kKohGridCols));
  w.i16("/cycles");
  w.i16("/dbase_batches");
  w.f32("/rnd_ratio");
  w.f32("/alpha");
  w.i16("/auto_pe_norm");
  w.array("/grid", static_cast<std::size_t>(rows));
  for (std::size_t r = 0; r < static_cast<std::size_t>(rows); ++r) {
    w.array(at("/grid", r), static_cast<std::size_t>(cols));
    for (std::size_t c = 0; c < static_cast<std::size_t>(cols); ++c) {
      const std::string pe = at(at("/grid", r), c);
      w.object(pe, {"winner", "response", "weights"});
      w.i16(pe + "/winner");
      w.f32(pe + "/response");
      w.array(pe + "/weights", kKohLines);
      for (std::size_t j = 0; j < kKohLines; ++j) w.f32(at(pe + "/weights", j));
    }
  }
}

bool to_json(const uint8_t* data, std::size_t size, Json& json, std::string& error) {
  const NetKind kind = net_kind(data, size);
  if (kind == NetKind::None) {
    error = "not a net file (it does not start with \"BEP v1.1\", \"BEP v1.0\" or \"Koh v1.1\")";
    return false;
  }
  // Starts behind the tag, which is put into the document here and not by the layouts.
  ToJson w{data, size, static_cast<std::size_t>(kTagSize), Json::object()};
  w.json["format"] = kFormat;
  w.json["version"] = kVersion;
  // The tag is kept as found, so a "BEP v1.0" file keeps its old tag on the way back.
  w.json["tag"] = std::string(reinterpret_cast<const char*>(data), kTagSize);
  try {
    if (kind == NetKind::Bep)
      bep_layout(w);
    else
      koh_layout(w);
  } catch (const Failure& f) {
    error = f.message;
    return false;
  }
  // A file that is too short has already failed in take(), so a difference here means bytes left
  // over.
  if (w.pos != size) {
    error = "the file has " + std::to_string(size) + " bytes where its net has " + std::to_string(w.pos) +
            "; only whole net files are exported";
    return false;
  }
  json = std::move(w.json);
  return true;
}

std::string csv_cell(const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string q = "\"";
  // Quotes inside are doubled, so a"b,c becomes "a""b,c".
  for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

// Recurses down to single values and writes one row for each. Keys go into the path unescaped,
// which works because the layouts' names hold no slash, tilde or comma.
void flatten(const Json& j, const std::string& path, std::string& csv) {
  if (j.is_object()) {
    for (const auto& item : j.items()) flatten(item.value(), path + "/" + item.key(), csv);
  } else if (j.is_array()) {
    for (std::size_t i = 0; i < j.size(); ++i) flatten(j[i], at(path, i), csv);
  } else {
    csv += path + "," + csv_cell(j.is_string() ? j.get<std::string>() : j.dump()) + "\n";
  }
}

// Builds the document as the library's own reader would, refusing on the
// way what no net holds: a key given twice in one object (which would
// otherwise let the last one win unseen) and nesting deeper than any net's.
// The depth is refused before it is built, since copying or destroying a
// deep document recurses once per level and would exhaust the stack.
class NetJsonReader : public nlohmann::json_sax<Json> {
 public:
  // The handlers return false to stop the parse; those for values share add(), those for
  // containers open() and close().
  explicit NetJsonReader(Json& root) : root_(root) {}
  std::string error;

  bool null() override { return add(Json(nullptr)); }
  bool boolean(bool v) override { return add(Json(v)); }
  bool number_integer(number_integer_t v) override { return add(Json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return add(Json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return add(Json(v)); }
  bool string(string_t& v) override { return add(Json(std::move(v))); }
  bool binary(binary_t&) override { return false; }  // only binary formats have them
  bool start_object(std::size_t) override { return open(Json::object()); }
  bool start_array(std::size_t) override { return open(Json::array()); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool key(string_t& k) override {
    Frame& f = frames_.back();
    if (!f.keys.insert(k).second) {
      // The last frame is left out of the path because its key still names the member before this
      // one.
      error = path(frames_.size() - 1) + "/" + pointer_token(k) +
              ": is given twice; a field appears once in its object";
      return false;
    }
    f.key = std::move(k);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    // "[json.exception.parse_error.101] parse error at line 1, column 2: ..."
    const std::string what = e.what();
    const std::size_t cut = what.find("] ");
    error = "not JSON: " + (cut == std::string::npos ? what : what.substr(cut + 2));
    return false;
  }

 private:
  struct Frame {
    // Points into the document being built. It stays valid because values are appended only to the
    // innermost open container, so the one holding this node does not grow until the node is
    // closed.
    Json* node;
    std::set<std::string> keys;  // of an object, so far
    std::string key;             // the key of the value that comes next
    std::size_t index = 0;       // of an array, the element being read
  };

  // The pointer of the value that comes next inside the first n frames.
  std::string path(std::size_t n) const {
    std::string p;
    for (std::size_t i = 0; i < n; ++i) {
      const Frame& f = frames_[i];
      p += "/" + (f.node->is_object() ? pointer_token(f.key) : std::to_string(f.index));
    }
    return p;
  }

  Json* place(Json&& v) {
    if (frames_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Frame& f = frames_.back();
    if (f.node->is_array()) {
      f.node->push_back(std::move(v));
      return &f.node->back();
    }
    // The key is new (key() has seen to it): no search of the object.
    auto& members = static_cast<Json::object_t::Container&>(f.node->get_ref<Json::object_t&>());
    members.emplace_back(f.key, std::move(v));
    return &members.back().second;
  }

  // One more element of the array the value went into.
  bool placed() {
    // Runs when a value is complete, for a container on close(). Inside the second element of an
    // array the index is thus still 1, and error paths name the right element.
    if (!frames_.empty() && frames_.back().node->is_array()) ++frames_.back().index;
    return true;
  }

  bool add(Json&& v) {
    place(std::move(v));
    return placed();
  }

  bool open(Json&& container) {
    // With 32 containers open the next one is refused, and the path names the place it would have
    // taken.
    if (frames_.size() == kMaxDepth) {
      error = path(frames_.size()) + ": nests deeper than " + std::to_string(kMaxDepth) +
              " levels, where a net's JSON nests " + std::to_string(kNetDepth) + " deep";
      return false;
    }
    Json* node = place(std::move(container));
    frames_.push_back(Frame{node, {}, {}, 0});
    return true;
  }

  bool close() {
    // The frame goes first, so that placed() counts the element in the parent and not in the
    // container just closed.
    frames_.pop_back();
    return placed();
  }

  // A net's JSON nests 5 deep (/pes/0/0/weights/0); far deeper is no net.
  static constexpr std::size_t kNetDepth = 5;
  // Well above the real depth, so a slightly misshapen document is still built and the walk can
  // name the wrong field.
  static constexpr std::size_t kMaxDepth = 32;
  Json& root_;
  // The open containers, outermost first; empty before the first value and again after the last.
  std::vector<Frame> frames_;
};

// On failure json may hold the part built so far, so callers must not use it.
bool read_json(std::string_view text, Json& json, std::string& error) {
  NetJsonReader reader(json);
  if (Json::sax_parse(text.begin(), text.end(), &reader)) return true;
  error = reader.error.empty() ? "not JSON" : reader.error;
  return false;
}
}  // namespace

bool net_file_to_json(const uint8_t* data, std::size_t size, std::string& json, std::string& error) {
  Json j;
  if (!to_json(data, size, j, error)) return false;
  // Doubles are written so that they read back unchanged, which float_json relies on. Indentation
  // is one tab per level.
  json = j.dump(1, '\t') + "\n";
  return true;
}

bool net_file_to_csv(const uint8_t* data, std::size_t size, std::string& csv, std::string& error) {
  Json j;
  if (!to_json(data, size, j, error)) return false;
  csv = "field,value\n";
  flatten(j, "", csv);
  return true;
}

bool net_json_to_file(std::string_view text, std::string& bytes, std::string& error) {
  Json json;
  if (!read_json(text, json, error)) return false;
  try {
    if (!json.is_object()) fail("", "is not an object");
    ToBytes w{json, {}};
    // The three header fields are checked before the layout, so a foreign document is told its
    // format is wrong and not that some field is unknown.
    const Json& format = w.node("/format");
    if (!format.is_string() || format.get<std::string>() != kFormat)
      fail("/format", std::string("is not \"") + kFormat + "\"");
    const Json& version = w.node("/version");
    if (!version.is_number_integer() || version.get<int64_t>() != kVersion)
      fail("/version", "is not " + std::to_string(kVersion) + ", the version this program reads");
    const Json& tag = w.node("/tag");
    const std::string t = tag.is_string() ? tag.get<std::string>() : "";
    if (t != kBepTag && t != kBepOldTag && t != kKohTag)
      fail("/tag", std::string("is not \"") + kBepTag + "\", \"" + kBepOldTag + "\" or \"" + kKohTag + "\"");
    // The tag is the file's first 8 bytes, and the layout appends the rest behind it.
    w.bytes = t;
    if (t == kKohTag)
      koh_layout(w);
    else
      bep_layout(w);
    // Reached only after the whole walk, so a refused document leaves the caller's bytes alone.
    bytes = std::move(w.bytes);
  } catch (const Failure& f) {
    error = f.message;
    return false;
  } catch (const Json::exception& e) {
    error = std::string("unreadable JSON: ") + e.what();
    return false;
  }
  return true;
}
