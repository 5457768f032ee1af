// The menu bar and pull-down menu drivers, and the small search helpers.
#pragma once

#include <cstdint>

using MenuHandler = uint16_t (*)();

int16_t pull_menu(int col, int row, int16_t* current, int attr_normal, int attr_select,
                  int attr_current, int attr_hot, int interactive, int run_after_close, int esc_ends,
                  int frame, const char* title, const char* const* items, const int16_t* hot,
                  const MenuHandler* handlers, const uint16_t* exit_keys);

int16_t bar_menu(int left, int top, int right, int16_t* current, int attr_normal, int attr_select,
                 int attr_hot, int attr_current, int interactive, int run_after_close, int esc_ends,
                 int frame, int auto_open, const char* const* items, const int16_t* hot,
                 const int16_t* columns, const MenuHandler* handlers, const uint16_t* exit_keys);

int find_key(const uint16_t* list, uint16_t key);
int find_char(const char* text, char ch);
int16_t wrap_value(int16_t* value, int low, int high);
int16_t clamp_value(int16_t* value, int low, int high);
