// Net files as JSON and back: exact to the byte for every file, and every
// damaged or mistyped JSON refused with the path of its field.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/le_bytes.h"
#include "netfiles/net_json.h"
#include "netfiles/net_layout.h"
#include "support/run_tool.h"

using testing_support::file_contents;

namespace {

const std::string kSource = BREVILON_SOURCE_DIR;

// The names are listed by hand, so a new fixture takes part in the round trip only once it is
// added here.
std::vector<std::string> committed_nets() {
  std::vector<std::string> paths;
  for (const char* f : {"bep_old.net", "bep_sample.net", "koh_20x49.net", "koh_3x4.net", "koh_5x5.net",
                        "bep_random1.net", "bep_random2.net", "koh_random1.net", "koh_random2.net"})
    paths.push_back(kSource + "/tests/fixtures/netfiles/" + f);
  for (const char* f : {"bep_start.net", "bep_batch2x2.net", "koh_start.net", "koh_batch2x2.net"})
    paths.push_back(kSource + "/tests/fixtures/train/" + f);
  for (const char* f : {"xor.net", "iris.net", "letters.net"}) paths.push_back(kSource + "/samples/" + f);
  return paths;
}

// The pointer is good only while the string lives unchanged; a temporary made in the same call
// expression lasts long enough.
const uint8_t* data_of(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

::testing::AssertionResult round_trips(const std::string& bytes) {
  // Exports the bytes, imports the JSON again and compares, telling in the failure which of the
  // three stages went wrong. The std::string comparison takes in the length and embedded zero
  // bytes.
  std::string json, back, error;
  if (!net_file_to_json(data_of(bytes), bytes.size(), json, error))
    return ::testing::AssertionFailure() << "export: " << error;
  if (!net_json_to_file(json, back, error)) return ::testing::AssertionFailure() << "import: " << error;
  if (back != bytes) return ::testing::AssertionFailure() << "the bytes differ";
  return ::testing::AssertionSuccess();
}

// The committed nets: the fixture generator's (random ones among them),
// brevilon-train's and the samples.
TEST(NetJson, CommittedNetsAndSamplesRoundTripByteForByte) {
  for (const std::string& path : committed_nets()) {
    const std::string bytes = file_contents(path);
    // ASSERT ends the test at a file that gave no bytes, while the EXPECT below goes on, so that
    // each net failing its round trip is named.
    ASSERT_FALSE(bytes.empty()) << path;
    EXPECT_TRUE(round_trips(bytes)) << path;
  }
}

// Random bytes in every field: texts without terminators or with bytes after
// them, NaNs with payloads, infinities, subnormals, negative zeros.
std::string random_net(std::mt19937& rng, bool koh) {
  std::uniform_int_distribution<int> byte(0, 255);
  std::string bytes;
  if (koh) {
    const int rows = std::uniform_int_distribution<int>(1, kKohGridRows)(rng);
    const int cols = std::uniform_int_distribution<int>(1, kKohGridCols)(rng);
    bytes.resize(kKohFixedSize + kKohPeSize * static_cast<std::size_t>(rows * cols));
    for (char& c : bytes) c = static_cast<char>(byte(rng));
  } else {
    bytes.resize(kBepFileSize);
    for (char& c : bytes) c = static_cast<char>(byte(rng));
    // The tag must have exactly kTagSize characters, or replace would shift all the fields behind
    // it.
    bytes.replace(0, kTagSize, rng() % 2 ? kBepTag : kBepOldTag);
  }
  // Some texts plain, as the program writes them: a short text and zeros.
  for (std::size_t at = kTagSize; at + 3 <= bytes.size(); at += 7 + rng() % 40)
    if (rng() % 2) bytes.replace(at, 3, std::string("A\0\0", 3));
  // The tag and the grid words come last because the noise and the short texts may have
  // overwritten them. Any factoring of the PE count will do: the search takes the smallest number
  // of rows that divides it and leaves no more than kKohGridCols columns. A drawn 3 x 4 grid has
  // 12 PEs and is labelled 1 x 12. The loop ends at the drawn rows at the latest, since these meet
  // both conditions, so the rows stay in range as well.
  if (koh) {
    bytes.replace(0, kTagSize, kKohTag);
    const auto pes = static_cast<int16_t>((bytes.size() - kKohFixedSize) / kKohPeSize);
    int16_t rows = 1;
    while (pes % rows != 0 || pes / rows > kKohGridCols) ++rows;
    put_le16(reinterpret_cast<uint8_t*>(bytes.data()) + 282, rows);
    put_le16(reinterpret_cast<uint8_t*>(bytes.data()) + 284, static_cast<int16_t>(pes / rows));
  }
  return bytes;
}

TEST(NetJson, RandomNetsOfBothParadigmsRoundTrip) {
  std::mt19937 rng(20261220);
  // Even trials are BEP nets and odd ones Kohonen, thirty of each; the fixed seed repeats the same
  // sequence.
  for (int trial = 0; trial < 60; ++trial) {
    const bool koh = trial % 2 == 1;
    const std::string bytes = random_net(rng, koh);
    ASSERT_TRUE(round_trips(bytes)) << "trial " << trial << (koh ? " Kohonen" : " BEP");
  }
}

TEST(NetJson, FieldsReadAsTheyShow) {
  std::string bytes = file_contents(kSource + "/samples/xor.net");
  uint8_t* p = reinterpret_cast<uint8_t*>(bytes.data());
  // An input takes 7 bytes, 3 for its id and 4 for its value, so the four records touched here
  // start 0, 7, 14 and 21 bytes after the tag.
  put_le_float(p + kTagSize + 3, 0.1f);                        // inputs[0].value
  put_le_float(p + kTagSize + 7 + 3, -0.0f);                   // inputs[1].value
  // Written as bits, not as a float, which keeps the NaN's payload exact. JSON has no number for a
  // NaN, so the field is expected as a string of those bits.
  put_le32(p + kTagSize + 14 + 3, 0x7fc00001u);                // inputs[2].value, a NaN
  // Byte 82 is é in code page 437 and becomes C3 A9 in UTF-8. The text ends at the zero, so the Z
  // can survive only through the separate bytes entry.
  bytes.replace(kTagSize + 21, 3, std::string("\x82\0Z", 3));  // inputs[3].id: "é", then a "Z" after it
  std::string json, error;
  ASSERT_TRUE(net_file_to_json(data_of(bytes), bytes.size(), json, error)) << error;
  // The newline straight after 0.1 proves the short form: digits such as 0.10000000149 would not
  // match.
  for (const char* expect : {"\"value\": 0.1\n", "\"value\": -0.0\n", "\"value\": \"bits:7fc00001\"\n",
                             "\"text\": \"\xC3\xA9\",", "\"bytes\": \"82005a\"", "\"tag\": \"BEP v1.1\""})
    EXPECT_NE(json.find(expect), std::string::npos) << expect;
  EXPECT_TRUE(round_trips(bytes));
  std::string csv;
  ASSERT_TRUE(net_file_to_csv(data_of(bytes), bytes.size(), csv, error));
  EXPECT_EQ(csv.rfind("field,value\n/format,brevilon net\n/version,1\n/tag,BEP v1.1\n/inputs/0/id,1\n"
                      "/inputs/0/value,0.1\n",
                      0),
            0u)
      << csv.substr(0, 200);
  EXPECT_NE(csv.find("\n/pes/21/3/weights/21,"), std::string::npos);
}

TEST(NetJson, OnlyWholeNetFilesAreExported) {
  const std::string bytes = file_contents(kSource + "/samples/xor.net");
  std::string json, error;
  // One byte short cuts into the last field. One byte over is refused too, since a net that
  // dropped the tail could not give back the same file.
  EXPECT_FALSE(net_file_to_json(data_of(bytes), bytes.size() - 1, json, error));
  EXPECT_EQ(error, "/step_turned: the file ends before this field");
  const std::string longer = bytes + "x";
  EXPECT_FALSE(net_file_to_json(data_of(longer), longer.size(), json, error));
  EXPECT_EQ(error, "the file has 11995 bytes where its net has 11994; only whole net files are exported");
  EXPECT_FALSE(net_file_to_json(data_of(std::string("Koh v1.0")), 8, json, error));
}

std::string export_json(const std::string& path) {
  const std::string bytes = file_contents(path);
  std::string json, error;
  EXPECT_TRUE(net_file_to_json(data_of(bytes), bytes.size(), json, error)) << error;
  return json;
}

// The text with the first occurrence of from replaced.
std::string edited(std::string text, const std::string& from, const std::string& to) {
  // A search text that is not in the JSON fails the test here; otherwise the case would run on
  // unchanged JSON without testing its damage.
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

std::string without_first_weight(std::string json) {
  // 12 is the length of the searched text, so open is the first character inside the bracket. The
  // erase runs from there through the first comma, which turns 22 weights into 21 and leaves valid
  // JSON.
  const std::size_t open = json.find("\"weights\": [") + 12;
  json.erase(open, json.find(',', open) + 1 - open);
  return json;
}

std::string repeated(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

TEST(NetJson, DamagedOrMistypedJsonIsRefusedWithItsPath) {
  const std::string bep = export_json(kSource + "/samples/xor.net");
  const std::string koh = export_json(kSource + "/tests/fixtures/netfiles/koh_3x4.net");
  struct Case {
    const char* what;
    std::string json;
    // The whole expected message; left empty where any message will do.
    std::string error;
  };
  // The expected messages fix the order of the checks. Nesting depth comes before unknown fields,
  // which is why the forty brackets under eta are reported and the added x is not. Unknown fields
  // come before types: the string given to batch_cycle goes unmentioned while x is named, and etta
  // is named rather than the missing eta. With the top object as level 1 and the array in eta as
  // level 2, /eta followed by 31 times /0 is level 33, the first beyond the limit.
  const Case cases[] = {
      {"not JSON", "{\"format\": ",
       "not JSON: parse error at line 1, column 12: syntax error while parsing value - "
       "unexpected end of input; expected '[', '{', or a literal"},
      {"an array", "[]", "the top level: is not an object"},
      {"cut short", bep.substr(0, bep.size() / 2), ""},
      {"wrong format", edited(bep, "brevilon net", "other net"), "/format: is not \"brevilon net\""},
      {"later version", edited(bep, "\"version\": 1", "\"version\": 2"),
       "/version: is not 1, the version this program reads"},
      {"unknown tag", edited(bep, "BEP v1.1", "BEP v2.0"),
       "/tag: is not \"BEP v1.1\", \"BEP v1.0\" or \"Koh v1.1\""},
      {"misspelt field", edited(bep, "\"eta\"", "\"etta\""), "/etta: is not a field of this net"},
      {"text for a number", edited(bep, "\"batch_cycle\": ", "\"batch_cycle\": \"1\", \"x\": "),
       "/x: is not a field of this net"},
      {"string for an integer", edited(bep, "\"sig_range\": 0", "\"sig_range\": \"0\""),
       "/sig_range: is not an integer"},
      {"fraction for an integer", edited(bep, "\"sig_range\": 0", "\"sig_range\": 0.5"),
       "/sig_range: is not an integer"},
      {"integer too large", edited(bep, "\"sig_range\": 0", "\"sig_range\": 40000"),
       "/sig_range: lies outside -32768..32767"},
      {"float too large", edited(bep, "\"value\": 0.019928232", "\"value\": 1e39"),
       "/inputs/0/value: lies beyond the range of a float"},
      {"bad bits", edited(bep, "\"value\": 0.019928232", "\"value\": \"bits:7fc0000g\""),
       "/inputs/0/value: is neither a number nor \"bits:\" and 8 hex digits"},
      {"text too long", edited(bep, "\"id\": \"1\"", "\"id\": \"123\""),
       "/inputs/0/id: is longer than 2 characters"},
      {"not code page 437", edited(bep, "\"id\": \"1\"", "\"id\": \"\xE2\x82\xAC\""),
       "/inputs/0/id: holds a character that code page 437 does not have"},
      {"number for a text", edited(bep, "\"id\": \"1\"", "\"id\": 1"), "/inputs/0/id: is not a text"},
      {"a weight missing", without_first_weight(bep),
       "/pes/0/0/weights: has 21 elements where the net has 22"},
      {"no eta", edited(bep, "\t\"eta\": ", "\t\"x_eta\": "), "/x_eta: is not a field of this net"},
      {"grid rows", edited(koh, "\"rows\": 3", "\"rows\": 23"), "/rows: lies outside 1..22"},
      {"grid smaller than rows x cols", edited(koh, "\"rows\": 3", "\"rows\": 2"),
       "/grid: has 3 elements where the net has 2"},
      {"a key twice", edited(bep, "\"tag\": \"BEP v1.1\",", "\"tag\": \"BEP v1.1\", \"tag\": \"Koh v1.1\","),
       "/tag: is given twice; a field appears once in its object"},
      {"a key twice inside", edited(bep, "\"id\": \"1\"", "\"id\": \"1\", \"id\": \"2\""),
       "/inputs/0/id: is given twice; a field appears once in its object"},
      {"a key twice, escaped", "{\"a/b~\": 1, \"a/b~\": 2}",
       "/a~1b~0: is given twice; a field appears once in its object"},
      {"deep inside a field",
       edited(bep,
              "\"eta\": ", "\"eta\": " + std::string(40, '[') + "0" + std::string(40, ']') + ", \"x\": "),
       "/eta" + repeated("/0", 31) + ": nests deeper than 32 levels, where a net's JSON nests 5 deep"},
      // Far deeper than the stack would take, were the levels built.
      {"deep beside a field",
       "{\"a\": " + std::string(200000, '[') + std::string(200000, ']') + ", \"b\": 1}",
       "/a" + repeated("/0", 31) + ": nests deeper than 32 levels, where a net's JSON nests 5 deep"},
  };
  for (const Case& c : cases) {
    std::string bytes, error;
    EXPECT_FALSE(net_json_to_file(c.json, bytes, error)) << c.what;
    if (!c.error.empty()) {
      EXPECT_EQ(error, c.error) << c.what;
    }
    EXPECT_FALSE(error.empty()) << c.what;
  }
  // A missing field is named.
  std::string bytes, error;
  const std::string no_alpha = edited(koh, "\t\"alpha\": ", "\t\"alpha_\": ");
  EXPECT_FALSE(net_json_to_file(no_alpha, bytes, error));
  EXPECT_EQ(error, "/alpha_: is not a field of this net");
}

TEST(NetJson, TextObjectsMustAgreeWithTheirBytes) {
  std::string bytes = file_contents(kSource + "/tests/fixtures/netfiles/bep_sample.net");
  std::string json, error, back;
  ASSERT_TRUE(net_file_to_json(data_of(bytes), bytes.size(), json, error));
  const std::size_t at = json.find("\"text\": \"");
  ASSERT_NE(at, std::string::npos) << "the fixture has bytes after a terminator";
  std::string changed = json;
  // 9 is the length of the searched text, so the Q becomes the first character of the text while
  // its bytes stay as they were.
  changed.insert(at + 9, "Q");
  EXPECT_FALSE(net_json_to_file(changed, back, error));
  EXPECT_NE(error.find(": is not the text its bytes hold"), std::string::npos) << error;
  // One more hex digit makes their count odd, which whole bytes cannot give: 82005a would become
  // 082005a.
  changed = edited(json, "\"bytes\": \"", "\"bytes\": \"0");
  EXPECT_FALSE(net_json_to_file(changed, back, error));
  EXPECT_NE(error.find("/bytes: is not"), std::string::npos) << error;
}

// Mutated JSON ends in bytes or an error, never in a crash; what is accepted
// exports again to the same bytes.
TEST(NetJson, MutatedJsonEndsInANetOrAnError) {
#if defined(__SANITIZE_ADDRESS__)
  constexpr int kTrials = 1500;
#else
  constexpr int kTrials = 6000;
#endif
  // The fixture is cut down to a single PE. The grid words must say 1 x 1 along with the new
  // length, because only files of exactly their net's size are exported. The shorter JSON keeps
  // each trial quick.
  std::string small = file_contents(kSource + "/tests/fixtures/netfiles/koh_3x4.net");
  put_le16(reinterpret_cast<uint8_t*>(small.data()) + 282, 1);
  put_le16(reinterpret_cast<uint8_t*>(small.data()) + 284, 1);
  small.resize(kKohFixedSize + kKohPeSize);
  std::string json, error;
  ASSERT_TRUE(net_file_to_json(data_of(small), small.size(), json, error)) << error;
  const std::string alphabet = "{}[]\":,.-+0123456789eEa\\ \n";
  std::mt19937 rng(7);
  int accepted = 0;
  for (int trial = 0; trial < kTrials; ++trial) {
    std::string m = json;
    for (int k = 1 + static_cast<int>(rng() % 4); k > 0; --k) {
      const std::size_t at = rng() % m.size();
      switch (rng() % 4) {
        case 0: m[at] = alphabet[rng() % alphabet.size()]; break;
        case 1: m.erase(at, 1 + rng() % 8); break;
        case 2: m.insert(at, 1, alphabet[rng() % alphabet.size()]); break;
        default: m[at] = static_cast<char>(rng() % 256); break;
      }
      // An erase can take the last character, and the next round's rng() % m.size() needs a length
      // above 0.
      if (m.empty()) m = "x";
    }
    std::string bytes, err;
    if (!net_json_to_file(m, bytes, err)) {
      EXPECT_FALSE(err.empty());
      continue;
    }
    ++accepted;
    // The net is held against its own round trip, not against small, since a changed digit may
    // make a different but valid net.
    ASSERT_TRUE(round_trips(bytes)) << m;
  }
  EXPECT_GT(accepted, 0) << "some mutations (of a number's digits) still make a net";
}

}  // namespace
