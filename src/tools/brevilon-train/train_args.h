// The values brevilon-train's options carry: whole numbers in a range and
// decimal numbers a float holds.
#pragma once

#include <string>

#include "tools/companion/command_errors.h"
#include "tools/companion/command_table.h"

// A command's arguments, checked against its entry of the command table.
using TrainArgs = CommandArgs;

// A decimal integer within lo..hi, else BadInput naming the option.
long parse_int(const std::string& text, const std::string& name, long lo, long hi);
// A decimal number within the range of a float, else BadInput.
double parse_number(const std::string& text, const std::string& name);
