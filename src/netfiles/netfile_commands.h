// Loading and saving nets from the File menu and the command line.
#pragma once

#include <cstdint>

int load_net(const char* path, int show);
uint16_t load_net_command();
uint16_t load_dbf_command();
uint16_t save_bep_command();
uint16_t save_koh_command();
