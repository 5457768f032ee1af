/*
 * Runs a two-level menu: the bar picks a column, and its handler opens a pull-down whose handlers
 * are the commands. The two levels share bep_run.menu_layer, which the bar is given to update and
 * run_layer_pull reads to place the pull-down. Painting uses the same tables as running, so both
 * show the same bar.
 */
#include "bep/layer_bar.h"

#include "bep/bep_commands.h"
#include "bep/bep_session.h"
#include "core/app_state.h"
#include "tui/menus.h"
#include "tui/screen.h"

namespace {
const uint16_t kF10[] = {key::F10, 0};
// One start column per bar item, 13 apart, used by the bar and the pull-downs alike.
const int16_t kLayerColumns[] = {2, 15, 28, 41, 54, 67};

// menu_layer indexes kLayerColumns unchecked, so it must be 0 to 5; 3 opens the pull-down at
// column 41, under Layer3.
uint16_t run_layer_pull(int16_t* current, const char* const* items, const int16_t* hot,
                        const MenuHandler* handlers) {
  return static_cast<uint16_t>(pull_menu(kLayerColumns[bep_run.menu_layer], 2, current, Attr_Normal,
                                         Attr_Select, Attr_Current, Attr_HotKey, kMenuInteractive, kRunInMenu,
                                         kEscEnds, kMenuSingleFrame, "", items, hot, handlers, kF10));
}

// The names, hot positions, columns and handlers go by the same index; an item added to one table
// needs its entry in the others.
const char* const kBarItems[] = {"In", "Layer1", "Layer2", "Layer3", "Layer4", "Out", nullptr};
// Position 5 is the digit in "Layer1" to "Layer4", as their first letters are alike.
const int16_t kBarHot[] = {0, 5, 5, 5, 5, 0};
const MenuHandler kBarHandlers[] = {in_menu, layer_menu, layer_menu, layer_menu, layer_menu, out_menu};
}  // namespace

uint16_t run_layer_bar() {
  return static_cast<uint16_t>(bar_menu(0, 1, 79, &bep_run.menu_layer, Attr_Normal, Attr_Select, Attr_HotKey,
                                        Attr_Current, kMenuInteractive, kRunInMenu, kEscEnds, kMenuNoFrame,
                                        kAutoOpen, kBarItems, kBarHot, kLayerColumns, kBarHandlers, kF10));
}

void paint_layer_bar(int attr) {
  bar_menu(0, 1, 79, &bep_run.menu_layer, attr, attr, attr, attr, kMenuPaintOnly, kRunInMenu, kEscEnds,
           kMenuNoFrame, kAutoOpen, kBarItems, kBarHot, kLayerColumns, kBarHandlers, kF10);
}

uint16_t in_menu() {
  static const char* const items[] = {"Randomize", "Normalize", nullptr};
  static const int16_t hot[] = {0, 0};
  static const MenuHandler handlers[] = {bep_randomize_inputs, bep_normalize_inputs};
  return run_layer_pull(&menu_words.in_pick, items, hot, handlers);
}

// The four layers share this handler and one layer_pick, so the item remembered on one layer comes
// up on the next.
uint16_t layer_menu() {
  static const char* const items[] = {"Randomize", "Normalize", "Alphabet", "Numbers", "Disable", nullptr};
  static const int16_t hot[] = {0, 0, 3, 1, 0};
  // Alphabet and Numbers set the pick themselves: a hot letter runs its item
  // before the menu has recorded which one is highlighted.
  static const MenuHandler handlers[] = {bep_randomize_layer, bep_normalize_layer, bep_layer_alpha_ids,
                                         bep_layer_number_ids, bep_toggle_layer};
  return run_layer_pull(&bep_run.layer_pick, items, hot, handlers);
}

uint16_t out_menu() {
  static const char* const items[] = {"Randomize", "Normalize", nullptr};
  static const int16_t hot[] = {0, 0};
  static const MenuHandler handlers[] = {bep_randomize_targets, bep_normalize_targets};
  return run_layer_pull(&menu_words.out_pick, items, hot, handlers);
}
