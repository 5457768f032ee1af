// The File menu's commands that save the BEP or the Kohonen net.
#pragma once

#include <cstdint>

uint16_t save_bep_command();
uint16_t save_koh_command();
