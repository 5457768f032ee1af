// Drawing the Kohonen workspace: the status, header and key lines, the
// three vector columns, the PE grid and its cursor, and the mode messages.
#pragma once

#include <cstdint>

// The three vector columns, in the order Left and Right move between them.
enum class KohColumn { In = 0, Id = 1, Weights = 2 };

constexpr uint8_t kKohCursorWaiting = 0x2A;  // "*"
constexpr uint8_t kKohCursorBusy = 0x78;     // "x"
constexpr uint8_t kKohPeDot = 0xFA;
constexpr uint8_t kKohPeWinner = 0xDB;
constexpr uint8_t kKohPeMark = 0xB1;

// The PE at grid row r, column c is the cell (kKohGridX + c, kKohGridY + r);
// the grid's frame lies one cell outside them.
constexpr int kKohGridX = 28, kKohGridY = 3;

int koh_col_x(KohColumn col);
int koh_col_width(KohColumn col);
const char* koh_dash_text(KohColumn col);
// What line k of a column shows when it is unmasked ("%8.5f" or the ID).
void koh_line_text(KohColumn col, int k, char (&out)[16]);

void koh_draw_status();
void koh_draw_header();
void koh_draw_key_legend();
// Row 24 cleared in Attr_Current, then text at x 0 in Attr_Select.
void koh_clear_row24();
void koh_write_row24(const char* text);

// The full-block separator at x 10 on rows 2..23.
void koh_draw_separator();
// The 22 lines of a column, dash texts on masked lines.
void koh_draw_column(KohColumn col);

// Keeps the cursor on the grid in use (clamping), redraws the header, then
// shows c at the cursor; 0xFA on the winner shows the full block.
void koh_draw_cursor(uint8_t c);
// Every PE cell, then the cursor as "x"; with_frame first opens the grid
// window, which stays open until the workspace closes.
void koh_draw_grid(bool with_frame);
// The grid as koh_draw_grid(false) leaves it right after a winner search
// that found (win_row, win_col), which clears every other winner.
void koh_draw_grid_won(int win_row, int win_col);
// The light-shade mark of a PE of the neighbourhood just updated.
void koh_mark_pe(int row, int col);
// Masks line k and shows the dash texts across all three columns.
void koh_mask_line(int k);
// Unmasks line k and shows its values across all three columns.
void koh_unmask_line(int k);
