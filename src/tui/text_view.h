// A view: a framed window of text lines over part of a screen, shown until
// a key is pressed. The key is taken, so the screen below is left exactly
// as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Opens a window with the outer corners (left, top) and (right, bottom), a
// single-line frame and title, writes the lines at its interior (cut to its
// width, as many as fit), waits for a key, takes it, closes the window and
// returns the key.
uint16_t show_text_view(int left, int top, int right, int bottom, int attr, const char* title,
                        const std::vector<std::string>& lines);

// A line of a view, formatted as printf does; cut at 159 characters, more
// than any view is wide.
std::string view_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
