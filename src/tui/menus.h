// The menu bar and pull-down menu drivers, and the small search helpers.
#pragma once

#include <cstdint>

using MenuHandler = uint16_t (*)();

// The switches of the two drivers, by name: a call site reads as what the
// menu does, and a bare 0 or 1 does not compile.
enum MenuRun { kMenuPaintOnly = 0, kMenuInteractive = 1 };
// Whether a chosen item's handler runs under the open menu or after it closes.
enum MenuChoice { kRunInMenu = 0, kRunAfterClose = 1 };
enum MenuEsc { kEscIgnored = 0, kEscEnds = 1 };
// The window's border: none (a bar of one row), single or double line.
enum MenuFrame { kMenuNoFrame = 0, kMenuSingleFrame = 1, kMenuDoubleFrame = 2 };
// A bar that drops the pull-down of its current item at once.
enum MenuOpen { kWaitForChoice = 0, kAutoOpen = 1 };

int16_t pull_menu(int col, int row, int16_t* current, int attr_normal, int attr_select, int attr_current,
                  int attr_hot, MenuRun interactive, MenuChoice run_after_close, MenuEsc esc_ends,
                  MenuFrame frame, const char* title, const char* const* items, const int16_t* hot,
                  const MenuHandler* handlers, const uint16_t* exit_keys);

int16_t bar_menu(int left, int top, int right, int16_t* current, int attr_normal, int attr_select,
                 int attr_hot, int attr_current, MenuRun interactive, MenuChoice run_after_close,
                 MenuEsc esc_ends, MenuFrame frame, MenuOpen auto_open, const char* const* items,
                 const int16_t* hot, const int16_t* columns, const MenuHandler* handlers,
                 const uint16_t* exit_keys);

int find_key(const uint16_t* list, uint16_t key);
int find_char(const char* text, char ch);
int16_t wrap_value(int16_t* value, int low, int high);
int16_t clamp_value(int16_t* value, int low, int high);
