// What each key of the BEP workspace does, for its key guide (Alt-K).
#pragma once

#include "tui/key_guide.h"

const KeyGuide& bep_workspace_guide();
