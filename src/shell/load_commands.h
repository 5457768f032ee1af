// The File menu's commands that load a net or a table.
#pragma once

#include <cstdint>

uint16_t load_net_command();
uint16_t load_dbf_command();
