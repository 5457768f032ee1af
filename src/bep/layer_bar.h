// The BEP workspace's layer bar and its In, Layer and Out pull-downs.
#pragma once

#include <cstdint>

// The layer bar on row 1, run until F10 or Esc leaves it.
uint16_t run_layer_bar();
// The layer bar painted with every item in one colour (the workspace's
// passive bar).
void paint_layer_bar(int attr);
uint16_t in_menu();
uint16_t layer_menu();
uint16_t out_menu();
