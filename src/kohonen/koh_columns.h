// The vector columns of the Kohonen workspace as fields: one column drawn
// or edited line by line, and the F10 editor that moves between them.
#pragma once

#include <cstdint>
#include <vector>

#include "kohonen/koh_screen.h"

// Draws the 22 lines of col through its fields; with edit, edits them from
// vector_line on and returns the key that ended the editor, else 0.
uint16_t koh_column(KohColumn col, bool edit);
// The F10 editor: starts in the In column, ends with Esc.
void koh_column_editor();
// Every key the editor acts on, for the key guide's test.
std::vector<uint16_t> koh_column_keys();
