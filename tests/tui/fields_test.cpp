#include <gtest/gtest.h>

#include <algorithm>

#include "support/scripted.h"
#include "tui/fields.h"
#include "tui/screen.h"

using namespace testing_support;

namespace {
const uint16_t kNoExit[] = {0};
const uint16_t kF5Exit[] = {key::F5, 0};

struct Edit {
  Scripted s;
  uint16_t result = 0;
  int beeps() const {
    return static_cast<int>(std::count(s.backend.tones.begin(), s.backend.tones.end(), 2000));
  }
  // A field of width 8 at (10, 5) holding text, edited until the keys run out.
  int run(const std::string& text, std::initializer_list<uint16_t> keys, int pad = 1,
          const uint16_t* exit_keys = kNoExit, bool grows = false) {
    open_field(10, 5, 8, 0x2F, 0x70, 1, pad, exit_keys);
    if (grows) let_field_grow(0);
    set_field_text(0, text);
    s.keys(keys);
    return s.run([&] { result = edit_field(0); });
  }
  std::string text() const { return Fld_Table[0].text; }
};
}  // namespace

TEST(FieldEditor, FirstKeyReplacesTheTextAndBackspaceKeepsIt) {
  Edit a;
  a.run("0.500000", {'7', key::Enter});
  EXPECT_EQ(a.text(), "7");
  Edit b;
  b.run("0.500000", {key::Backspace, '7', key::Enter});
  EXPECT_EQ(b.text(), "0.500007");
  EXPECT_EQ(b.beeps(), 0);
}

TEST(FieldEditor, FullFieldBeepsAndReplacesTheLastCharacter) {
  Edit e;
  e.run("12345678", {key::Backspace, '8', '9', 'x', key::Enter});
  EXPECT_EQ(e.text(), "1234567x");
  EXPECT_EQ(e.beeps(), 2);
}

TEST(FieldEditor, BackspaceOnAnEmptyTextBeeps) {
  Edit e;
  e.run("ab", {key::Backspace, key::Backspace, key::Backspace, key::Enter});
  EXPECT_EQ(e.text(), "");
  EXPECT_EQ(e.beeps(), 1);
}

TEST(FieldEditor, NonPrintableKeyFirstEmptiesTheCopyThenIsIgnored) {
  for (uint16_t k : {key::Home, key::End, key::Delete, key::F5, key::Tab}) {
    SCOPED_TRACE(k);
    Edit e;
    EXPECT_EQ(e.run("0.5", {k}), -1);  // still editing
    EXPECT_EQ(text_at(10, 5, 8), "        ");
    Edit later;
    later.run("0.5", {'1', k, '2', key::Enter});
    EXPECT_EQ(later.text(), "12");
  }
}

TEST(FieldEditor, EndingKeysStoreTheTypedTextAndEscDropsIt) {
  for (uint16_t k : {key::Enter, key::Up, key::Down, key::Left, key::Right, key::F5}) {
    SCOPED_TRACE(k);
    Edit e;
    e.run("old", {'n', 'e', 'w', k}, 1, kF5Exit);
    EXPECT_EQ(e.result, k);
    EXPECT_EQ(e.text(), "new");
    EXPECT_EQ(Last_Key, k);
    EXPECT_EQ(text_at(10, 5, 3), "new");
    EXPECT_TRUE(attr_run(9, 5, 10, 0x70));
  }
  Edit esc;
  esc.run("old", {'n', 'e', 'w', key::Esc});
  EXPECT_EQ(esc.result, key::Esc);
  EXPECT_EQ(esc.text(), "old");
  EXPECT_EQ(text_at(9, 5, 10), " old      ");
  EXPECT_TRUE(attr_run(9, 5, 10, 0x70));
  // F5 without the exit list empties the copy and does not end the edit.
  Edit no_exit;
  EXPECT_EQ(no_exit.run("old", {key::F5}), -1);
}

TEST(FieldEditor, PadOneBarCoversTenCellsWithTheCursorAfterTheText) {
  Edit e;
  e.run("0.5", {key::Backspace});
  EXPECT_TRUE(attr_run(9, 5, 10, 0x2F));
  EXPECT_EQ(attr_at(8, 5), 0x1F);
  EXPECT_EQ(attr_at(19, 5), 0x1F);
  EXPECT_EQ(text_at(9, 5, 10), " 0.       ");
  EXPECT_EQ(e.s.backend.cursor_col, 12);
  EXPECT_EQ(e.s.backend.cursor_row, 5);
  Edit full;
  full.run("12345678", {key::Backspace, '9'});
  EXPECT_EQ(full.s.backend.cursor_col, 18);  // after the text, in the pad
}

TEST(FieldEditor, FullFieldWithoutPadPutsTheCursorOnItsLastCharacter) {
  Edit e;
  e.run("12345678", {key::Backspace, '8'}, 0);
  EXPECT_TRUE(attr_run(10, 5, 8, 0x2F));
  EXPECT_EQ(attr_at(9, 5), 0x1F);
  EXPECT_EQ(attr_at(18, 5), 0x1F);
  EXPECT_EQ(e.s.backend.cursor_col, 17);
}

TEST(FieldEditor, CursorIsHiddenAfterEveryEdit) {
  for (uint16_t k : {key::Enter, key::Esc, key::F5}) {
    Edit e;
    e.run("1", {'2', k}, 1, kF5Exit);
    EXPECT_EQ(e.s.backend.cursor_row, 25);
    EXPECT_EQ(e.s.backend.cursor_col, 0);
  }
}

TEST(FieldEditor, CancelWithoutPadLeavesTypedCharactersBeyondTheOldText) {
  Edit e;
  e.run("ab", {'1', '2', '3', '4', key::Esc}, 0);
  EXPECT_EQ(e.text(), "ab");
  EXPECT_EQ(text_at(10, 5, 4), "ab34");
}

TEST(FieldTable, ThirtyNineFieldsOpenAndTheFortiethIsFatal) {
  Scripted s;
  int status = s.run([] {
    for (int i = 0; i < 39; ++i) open_field(0, 0, 8, 0x70, 0x70, 0, 0, kNoExit);
    EXPECT_EQ(Fld_Avail, 39);
    open_field(0, 0, 8, 0x70, 0x70, 0, 0, kNoExit);
  });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(s.backend.console, "\nerror in opening field limit : Fld_Avail = 40");
  EXPECT_EQ(attr_at(40, 12), 0x07);
}

TEST(FieldTable, ClosingWithNoFieldOpenIsFatal) {
  Scripted s;
  EXPECT_EQ(s.run([] { close_field(); }), 1);
  EXPECT_EQ(s.backend.console, "\nerror in closing field limits : Fld_Avail = -1");
}

TEST(FieldTable, ShowFieldDrawsTheBarInTheAskedAttribute) {
  Scripted s;
  open_field(10, 5, 8, 0x2F, 0x70, 1, 1, kNoExit);
  set_field_text(0, "abc");
  show_field(0, 1);
  EXPECT_TRUE(attr_run(9, 5, 10, 0x2F));
  EXPECT_EQ(text_at(9, 5, 10), " abc      ");
  show_field(0, 0);
  EXPECT_TRUE(attr_run(9, 5, 10, 0x70));
  EXPECT_TRUE(is_printable(' ') && is_printable('~'));
  EXPECT_FALSE(is_printable(31) || is_printable(127));
}

// A proposal longer than the field is shown up to the field's right edge
// only, so nothing outside the field changes.
TEST(FieldEditor, LongTextStaysWithinTheField) {
  Edit e;
  put_str(9, 5, "############", 0x1F);
  e.run("abcdefghijkl", {key::Backspace});
  EXPECT_EQ(text_at(9, 5, 12), " abcdefghi##");
  EXPECT_EQ(e.s.backend.cursor_col, 18);
  Edit kept;
  put_str(9, 5, "############", 0x1F);
  kept.run("abcdefghijkl", {key::Enter});
  EXPECT_EQ(kept.text(), "abcdefghijkl");
  EXPECT_EQ(text_at(9, 5, 12), " abcdefghi##");
  Edit cancelled;
  put_str(9, 5, "############", 0x1F);
  cancelled.run("abcdefghijkl", {key::Esc});
  EXPECT_EQ(text_at(9, 5, 12), " abcdefghi##");
}

// A path or file name field takes a text of any length and shows its end,
// the part nearest the file name, after a mark that more lies to the left.
TEST(GrowingField, ShowsTheEndOfALongTextAfterAMark) {
  const std::string mark(1, static_cast<char>(kFieldMoreMark));
  Edit e;
  put_str(9, 5, "############", 0x1F);
  e.run("/home/user/nets/xor.net", {}, 1, kNoExit, true);
  EXPECT_EQ(text_at(9, 5, 12), " " + mark + "xor.net ##");
  EXPECT_EQ(e.s.backend.cursor_col, 18);  // after the last character, in the pad
  Edit typed;
  typed.run("/home/user/nets/", {key::Backspace, 'z', '/', 'a', 'b', key::Enter}, 1, kNoExit, true);
  EXPECT_EQ(typed.text(), "/home/user/netsz/ab");
  EXPECT_EQ(text_at(10, 5, 8), mark + "etsz/ab");
  EXPECT_EQ(typed.beeps(), 0);
  Edit replaced;
  replaced.run(std::string(300, 'd') + "/", {'n', key::Enter}, 1, kNoExit, true);
  EXPECT_EQ(replaced.text(), "n");
  EXPECT_EQ(text_at(9, 5, 10), " n        ");
  Edit cancelled;
  cancelled.run(std::string(300, 'd') + "/x.net", {key::Backspace, 'y', key::Esc}, 1, kNoExit, true);
  EXPECT_EQ(cancelled.text(), std::string(300, 'd') + "/x.net");
  EXPECT_EQ(text_at(10, 5, 8), mark + "d/x.net");
}

// Backspace walks back through a long text; once it fits, it shows as a
// fixed field shows it, without the mark.
TEST(GrowingField, BackspaceBackToAFittingText) {
  Edit e;
  e.run("abcdefghij", {key::Backspace, key::Backspace, key::Enter}, 1, kNoExit, true);
  EXPECT_EQ(e.text(), "abcdefgh");
  EXPECT_EQ(text_at(9, 5, 10), " abcdefgh ");
  Edit one_over;
  one_over.run("abcdefghij", {key::Backspace}, 1, kNoExit, true);
  EXPECT_EQ(text_at(10, 5, 8), std::string(1, static_cast<char>(kFieldMoreMark)) + "cdefghi");
}

// Typing goes on past the width up to the longest path the system takes;
// there it beeps and replaces the last character, as a full fixed field does.
TEST(GrowingField, TakesTextUpToTheLongestPath) {
  Edit e;
  std::string text(kFieldTextMax - 1, 'p');
  e.run(text, {key::Backspace, 'q', 'r', 's', key::Enter}, 1, kNoExit, true);
  EXPECT_EQ(e.text(), std::string(kFieldTextMax - 2, 'p') + "qs");
  EXPECT_EQ(e.text().size(), static_cast<size_t>(kFieldTextMax));
  EXPECT_EQ(e.beeps(), 1);
  // The same keys in a fixed field of the same width stop at the width.
  Edit fixed;
  fixed.run("12345678", {key::Backspace, 'q', 'r', key::Enter});
  EXPECT_EQ(fixed.text(), "1234567r");
}
