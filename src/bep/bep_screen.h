// Drawing the BEP workspace: its colours, the column geometry, the title
// line, the key line, the status messages of the runs, and the cells.
#pragma once

#include <cstdint>

// Colours of the workspace, with the monochrome value where it differs.
int bep_attr_background();  // the full-screen window
int bep_attr_cell();        // cells and separators
int bep_attr_highlight();   // the edited cell, selected PEs, messages, windows
int bep_attr_title();
int bep_attr_key_line();  // also the layer bar while it is not running

// Left edge and width of workspace column col (0..11); col 12 gives the
// edge just past the Out ID column.
int bep_col_x(int col);
int bep_col_width(int col);

void bep_draw_title();
// The title as it reads at record number record (what a run showed last).
void bep_draw_title_at(int32_t record);
void bep_draw_key_line();
// Row 24 blanked in the cell colour, then text at x 0 in the highlight.
void bep_status_message(const char* text);
void bep_clear_status();

// A blank of the column's width, then the cell text, in the cell colour.
void bep_draw_cell(int row, int col);
// Every cell of one net row, separators included.
void bep_draw_row(int row);
void bep_draw_cells();
// The In and Out columns only (0, 1, 10, 11), which no run window covers.
void bep_draw_io_columns();
// The ID cell of the selected PE of each enabled layer in the highlight.
void bep_highlight_selected();
// The whole screen: title, layer bar, every cell, highlights, key line.
void bep_draw_workspace();
