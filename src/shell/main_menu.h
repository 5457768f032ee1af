// The main loop and the menu tree.
#pragma once

#include <cstdint>

[[noreturn]] void main_loop();
uint16_t run_main_bar();

uint16_t file_menu();
uint16_t bep_menu();
uint16_t koh_menu();
uint16_t bam_menu();
uint16_t model_to_save_menu();
uint16_t sigmoid_range_menu();
uint16_t auto_layer_norm_menu();
uint16_t auto_pe_norm_menu();
uint16_t close_picker();
uint16_t bam_notice();

// The BEP workspace's layer bar on row 1: painted (interactive 0) or run.
uint16_t run_layer_bar(int interactive);
// The layer bar painted with every item in one colour (the workspace's
// passive bar).
void paint_layer_bar(int attr);
uint16_t in_menu();
uint16_t layer_menu();
uint16_t out_menu();
