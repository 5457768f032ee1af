/*
 * Drives the file dialog with scripted keys and checks the screen it draws, the beep and the
 * directory and name it hands back. Picker holds the strings that file_picker changes in place,
 * and its run method starts the dialog under a Scripted whose keys must be queued beforehand. The
 * tests expect -1 from run where the keys end with the dialog still open, so that its screen can
 * be read, and -2 where the picker has returned, with 1 for a choice or 0 for a cancel.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "netfiles/file_picker.h"
#include "support/scripted.h"
#include "support/temp_dir.h"
#include "tui/fields.h"
#include "tui/screen.h"
#include "tui/windows.h"

using namespace testing_support;

namespace {
// The dialog at (20, 4): Path field at (28, 5), File field at (28, 6),
// each a 39-cell bar from column 27. The list at (20, 8): items from row 9,
// their texts from column 22.
constexpr int kFieldCol = 28, kPathRow = 5, kFileRow = 6;
constexpr int kListText = 22, kListTop = 9;

struct Picker {
  std::string dir;
  std::string name;
  int result = -1;
  Picker(const std::string& d, const std::string& n) {
    dir = d;
    name = n;
  }
  int run(Scripted& s, const char* ext = "") {
    return s.run([&] { result = file_picker(dir, name, ext, 20, 4, 20, 8); });
  }
};

// The text may not be longer than len, because the unsigned subtraction would wrap to a huge
// count. padded("a.net", 9) appends four blanks, so a comparison also proves that nothing else
// stands behind the name.
std::string padded(const std::string& text, size_t len) { return text + std::string(len - text.size(), ' '); }

bool beeped(const Scripted& s) {
  return std::count(s.backend.tones.begin(), s.backend.tones.end(), 2000) > 0;
}

// The red notice centred on the screen.
void expect_refusal(const std::string& line) {
  int col, row;
  ASSERT_TRUE(find_text(line, &col, &row)) << line;
  // Both notices tested here have 24 characters, so the text starts at column (80 - 24) / 2 + 1 =
  // 29 in row 13; the coloured run takes one more cell on each side, 28 to 53.
  EXPECT_EQ(col, (80 - static_cast<int>(line.size())) / 2 + 1);
  EXPECT_EQ(row, (25 - 1) / 2 + 1);
  EXPECT_TRUE(attr_run(col - 1, row, static_cast<int>(line.size()) + 2, 0x4F));
}

// b.net is written before a.net, yet the list is expected in sorted order. The upper-case
// extension of iris.DBF serves the extension tests, and sub/deep.net may turn up only when the
// name asks for that directory.
struct PickerTest : ::testing::Test {
  Scripted s;
  TempDir d;
  PickerTest() {
    for (const char* n : {"b.net", "a.net", "c.net", "iris.DBF", "notes.txt"}) d.write(n, "x");
    d.make_dir("sub");
    d.write("sub/deep.net", "x");
  }
};
}  // namespace

TEST_F(PickerTest, OpensOnTheFileFieldWithTheProposal) {
  Picker p(d.path(), "*.*");
  EXPECT_EQ(p.run(s), -1);
  EXPECT_EQ(text_at(20, 4, 3), "\xDA\xC4\xC4");
  EXPECT_EQ(text_at(21, kPathRow, 6), " Path ");
  EXPECT_EQ(text_at(21, kFileRow, 6), " File ");
  EXPECT_EQ(cell_char(67, kPathRow), 0xB3);  // 46 characters wide inside
  EXPECT_EQ(text_at(kFieldCol, kPathRow, static_cast<int>(d.path().size())), d.path());
  EXPECT_TRUE(attr_run(27, kPathRow, 39, Attr_Dialog));
  EXPECT_EQ(text_at(kFieldCol, kFileRow, 4), "*.* ");
  EXPECT_TRUE(attr_run(27, kFileRow, 39, Attr_Select));
}

TEST_F(PickerTest, EnterAtOnceListsTheDirectoryAndPicksFromIt) {
  Picker p(d.path(), "*.*");
  s.keys({key::Enter});
  EXPECT_EQ(p.run(s), -1);
  EXPECT_EQ(text_at(20, 8, 14), "\xDA\xC4[ Select ]\xC4\xBF");
  const char* const shown[] = {"a.net", "b.net", "c.net", "iris.DBF", "notes.txt"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(text_at(kListText, kListTop + i, 9), padded(shown[i], 9));
  EXPECT_EQ(text_at(kListText, kListTop + 5, 9), std::string(9, ' '));
  EXPECT_TRUE(attr_run(21, kListTop, 11, Attr_Select));

  Scripted again;
  Picker q(d.path(), "*.*");
  // The two counters have to come back to the values they had before the run, so a picker that
  // returns leaves no window or field taken.
  int wins = Win_Avail, fields = Fld_Avail;
  again.keys({key::Enter, key::Down, key::Enter});
  EXPECT_EQ(q.run(again), -2);
  EXPECT_EQ(q.result, 1);
  EXPECT_EQ(std::string(q.dir), d.path());
  EXPECT_EQ(q.name, "b.net");
  EXPECT_EQ(Win_Avail, wins);
  EXPECT_EQ(Fld_Avail, fields);
}

TEST_F(PickerTest, AnEmptyPathIsTheCurrentDirectory) {
  InDir in(d.path());
  // The upper-case pattern still finds the lower-case names, and two steps down from a.net reach
  // c.net. The directory comes back empty rather than as a full path.
  Picker p("", "*.NET");
  s.keys({key::Enter, key::Down, key::Down, key::Enter});
  p.run(s);
  EXPECT_EQ(p.result, 1);
  EXPECT_EQ(p.dir, "");
  EXPECT_EQ(p.name, "c.net");
}

TEST_F(PickerTest, NoMatchBeepsAndGoesBackToTheFields) {
  const std::string patterns[] = {"*.xyz", "nowhere/*.*"};
  for (const auto& pattern : patterns) {
    Scripted t;
    Picker p(d.path(), pattern);
    t.keys({key::Enter});
    EXPECT_EQ(p.run(t), -1);
    EXPECT_TRUE(beeped(t));
    expect_refusal("  No Such Files Exist.  ");
  }
  Scripted t;
  Picker p(d.path(), "*.xyz");
  int wins = Win_Avail;
  // The key that closes the notice is taken; the fields are edited again.
  t.keys({key::Enter, 'q', key::Esc});
  EXPECT_EQ(p.run(t), -2);
  EXPECT_EQ(p.result, 0);
  EXPECT_FALSE(find_text("No Such Files"));
  EXPECT_EQ(Win_Avail, wins);
  EXPECT_EQ(std::string(p.name), "*.xyz");
}

TEST_F(PickerTest, EscInTheListBackToTheFieldsAndEnterReopensWhereItWas) {
  Picker p(d.path(), "*.*");
  // Enter in the File field moves to Path: the second Enter, there, moves
  // back and lists again.
  s.keys({key::Enter, key::Down, key::Down, key::Esc, key::Enter});
  EXPECT_EQ(p.run(s), -1);
  EXPECT_TRUE(attr_run(21, kListTop + 2, 11, Attr_Select));
  EXPECT_EQ(text_at(kListText, kListTop + 2, 5), "c.net");

  Scripted t;
  Picker q(d.path(), "*.*");
  t.keys({key::Enter, key::Down, key::Down, key::Esc, key::Enter, key::Enter});
  q.run(t);
  EXPECT_EQ(q.result, 1);
  EXPECT_EQ(q.name, "c.net");
}

TEST_F(PickerTest, LeftOrRightInTheListBackToTheFieldsInAFieldCancels) {
  const uint16_t sides[] = {key::Left, key::Right};
  for (uint16_t side : sides) {
    Scripted t;
    Picker p(d.path(), "*.*");
    int wins = Win_Avail, fields = Fld_Avail;
    t.keys({key::Enter, side});
    EXPECT_EQ(p.run(t), -1);  // back in the Path field
    EXPECT_FALSE(find_text("[ Select ]"));
    EXPECT_TRUE(attr_run(27, kPathRow, 39, Attr_Select));

    Scripted u;
    Picker q(d.path(), "*.*");
    // The first side key closes the list and the second, now in the Path field, cancels; both
    // strings keep the values they came with.
    u.keys({key::Enter, side, side});
    EXPECT_EQ(q.run(u), -2);
    EXPECT_EQ(q.result, 0);
    EXPECT_EQ(std::string(q.dir), d.path());
    EXPECT_EQ(q.name, "*.*");
    EXPECT_EQ(Win_Avail, wins);
    EXPECT_EQ(Fld_Avail, fields);
  }
}

TEST_F(PickerTest, ANameWithoutExtensionGetsTheDefaultOne) {
  Picker p(d.path(), "*.DBF");
  // Typing replaces the proposed pattern instead of adding to it, so the name ends as iris.DBF.
  s.type("iris");
  s.keys({key::Enter});
  EXPECT_EQ(p.run(s, ".DBF"), -2);
  EXPECT_EQ(p.result, 1);
  EXPECT_EQ(p.name, "iris.DBF");
  EXPECT_EQ(std::string(p.dir), d.path());
}

// A table is named without its extension, and on this system the
// extension may be in lower case: the load opens NAME.dbf, so the picker
// must not refuse it.
TEST_F(PickerTest, ANameWithoutExtensionFindsTheDefaultOneInLowerCase) {
  d.write("wine.dbf", "x");
  Picker p(d.path(), "*.DBF");
  s.type("wine");
  s.keys({key::Enter});
  EXPECT_EQ(p.run(s, ".DBF"), -2);
  EXPECT_EQ(p.result, 1);
  EXPECT_EQ(p.name, "wine.dbf");
  EXPECT_FALSE(beeped(s));
}

TEST_F(PickerTest, AMissingNameIsRefusedAndTheFieldKeepsTheTypedText) {
  // iris.dbf is refused although iris.DBF exists, so a typed extension has to match in case,
  // unlike the default one that the picker adds. The bare nope is still shown as typed, without
  // .DBF behind it.
  const char* const names[] = {"nope.net", "nope", "iris.dbf"};
  for (const char* n : names) {
    Scripted t;
    Picker p(d.path(), "*.*");
    t.type(n);
    t.keys({key::Enter});
    EXPECT_EQ(p.run(t, ".DBF"), -1) << n;
    EXPECT_TRUE(beeped(t));
    expect_refusal("  File does not Exist.  ");
    EXPECT_EQ(text_at(kFieldCol, kFileRow, 10), padded(n, 10));
  }
}

TEST_F(PickerTest, APathWithoutItsSlashIsReturnedWithOne) {
  std::string bare = d.path().substr(0, d.path().size() - 1);
  Picker p("", "a.net");
  // Up to the Path field, type it, and Enter there takes both fields.
  s.keys({key::Up});
  s.type(bare);
  s.keys({key::Enter});
  EXPECT_EQ(p.run(s), -2);
  EXPECT_EQ(p.result, 1);
  EXPECT_EQ(std::string(p.dir), d.path());
  EXPECT_EQ(p.name, "a.net");
}

TEST_F(PickerTest, ThePathFieldShowsWhatWasTyped) {
  // a.net lies one directory higher, so the name is refused and the dialog stays open to be read.
  // The blank expected after the path shows that no slash was added on the screen.
  std::string bare = d.path() + "sub";
  Picker p("", "a.net");
  s.keys({key::Up});
  s.type(bare);
  s.keys({key::Enter});
  EXPECT_EQ(p.run(s), -1);
  expect_refusal("  File does not Exist.  ");
  EXPECT_EQ(text_at(kFieldCol, kPathRow, static_cast<int>(bare.size()) + 1), bare + " ");
}

TEST_F(PickerTest, AListedFileInADirectoryTypedWithTheNameComesWithIt) {
  // On return the sub/ given before the pattern has moved from the name to the end of dir.
  Picker p(d.path(), "sub/*.net");
  s.keys({key::Enter, key::Enter});
  p.run(s);
  EXPECT_EQ(p.result, 1);
  EXPECT_EQ(std::string(p.dir), d.path() + "sub/");
  EXPECT_EQ(p.name, "deep.net");
}

// More names than the 99 of a DOS table: the list holds them all and
// scrolls to the last, under its usual title.
TEST(FilePicker, ListsEveryMatchingNameAndScrollsToTheLast) {
  Scripted s;
  TempDir d;
  // Adding 1000 gives the numbers equal width, so that sorting by text is also sorting by number
  // and n1130.net comes last.
  for (int i = 1; i <= 130; ++i) d.write("n" + std::to_string(1000 + i) + ".net", "x");
  Picker p(d.path(), "*.net");
  s.keys({key::Enter});
  // The last name is 129 steps from the first, so twelve pages suffice only if each moves about 11
  // names.
  for (int i = 0; i < 12; ++i) s.keys({key::PgDn});
  s.keys({key::Enter});
  EXPECT_EQ(p.run(s), -2);
  EXPECT_EQ(p.result, 1);
  EXPECT_EQ(p.name, "n1130.net");
  Picker again(d.path(), "*.net");
  s.keys({key::Enter});
  again.run(s);
  EXPECT_EQ(text_at(20, 8, 14), "\xDA\xC4[ Select ]\xC4\xBF");
}
