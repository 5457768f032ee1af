// The F1 help window, opened from any key request.
#pragma once

#include <cstdint>

uint16_t help_window();
