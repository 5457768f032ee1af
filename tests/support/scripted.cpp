/*
 * Puts a scripted backend in place of the real screen and keyboard for the life of a Scripted
 * object, and reads the resulting cells back as text and attributes. Tests queue keys first, run
 * next and look at the cells last.
 */
#include "support/scripted.h"

#include "shell/session.h"
#include "shell/startup.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace testing_support {

Scripted::Scripted() {
  // Installed first, so that the session start and the clearing below work on this backend.
  platform::set_backend(&backend);
  start_session(false);
  clear_screen(' ', Attr_Desktop);
  set_cursor(0, 25);
}

Scripted::~Scripted() { platform::set_backend(nullptr); }

void Scripted::keys(std::initializer_list<uint16_t> list) {
  for (uint16_t k : list) backend.keys.push_back(k);
}

int Scripted::run_program(std::vector<std::string> args) {
  args.insert(args.begin(), "brevilon");
  // The pointers refer to the strings in args, so they are taken after the insert, which may move
  // them. The closing null is not counted in the argument count.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return run([&] { ::run_program(static_cast<int>(args.size()), argv.data()); });
}

std::string text_at(int col, int row, int len) {
  std::string s;
  for (int i = 0; i < len; ++i) s.push_back(static_cast<char>(cell_char(col + i, row)));
  return s;
}

std::string row_text(int row) { return text_at(0, row, 80); }

uint8_t attr_at(int col, int row) { return cell_attr(col, row); }

bool attr_run(int col, int row, int len, uint8_t attr) {
  for (int i = 0; i < len; ++i)
    if (cell_attr(col + i, row) != attr) return false;
  return true;
}

bool find_text(const std::string& text, int* col, int* row) {
  // Searches from the top, one row at a time, so text that runs over a row's end is not found.
  for (int r = 0; r < 25; ++r) {
    auto pos = row_text(r).find(text);
    if (pos != std::string::npos) {
      if (col) *col = static_cast<int>(pos);
      if (row) *row = r;
      return true;
    }
  }
  return false;
}

}  // namespace testing_support
