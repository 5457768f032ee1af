// The BEP workspace screen.
#pragma once

#include <cstdint>
#include <vector>

uint16_t bep_workspace();
// Every key the workspace acts on, for the key guide's test.
std::vector<uint16_t> bep_workspace_keys();
