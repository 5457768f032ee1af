// The File menu's commands that load and save nets and tables.
#pragma once

#include <cstdint>

uint16_t load_net_command();
uint16_t load_dbf_command();
uint16_t save_bep_command();
uint16_t save_koh_command();
