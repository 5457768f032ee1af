// File > Oper Sys: an interactive shell, then back to the screen.
#pragma once

#include <cstdint>

uint16_t dos_shell();
