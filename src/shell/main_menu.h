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
