// Test support: run the program, or one screen of it, on the scripted
// backend, then read the cells.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/script_backend.h"

namespace testing_support {

// A fresh scripted backend installed for the test, with the toolkit started
// and the application's hooks, palette and nets at their start-up values.
class Scripted {
 public:
  Scripted();
  ~Scripted();
  platform::ScriptBackend backend;

  void keys(std::initializer_list<uint16_t> list);
  void type(const std::string& text) { backend.type(text); }

  // Runs the whole program with these arguments until the script runs out
  // (returns -1) or the program exits (returns its status).
  int run_program(std::vector<std::string> args = {});
  // Runs fn until the script runs out (returns -1) or the program exits.
  template <typename Fn>
  int run(Fn fn) {
    try {
      fn();
    } catch (const platform::ScriptEnd&) {
      return -1;
    } catch (const platform::ProgramExit& e) {
      return e.status;
    }
    return -2;  // fn came back by itself
  }
};

// The text of cells (col .. col + len - 1, row), as code page 437 bytes.
std::string text_at(int col, int row, int len);
// A whole row of 80 cells.
std::string row_text(int row);
uint8_t attr_at(int col, int row);
// True when every cell of (col .. col + len - 1, row) has attr.
bool attr_run(int col, int row, int len, uint8_t attr);
// Finds text on the screen; returns false when it is not shown.
bool find_text(const std::string& text, int* col = nullptr, int* row = nullptr);

}  // namespace testing_support
