// What the session keeps of its Kohonen map's past: the error of every pass
// of the runs made on it since it was loaded, and the map as it was before
// each of the last commands that changed many weights, for undo.
#pragma once

#include <cstddef>

#include "core/pass_errors.h"

// Mean distances to the winner, one per pass, as --log writes them.
extern PassErrors koh_pass_errors;

// How many commands undo reaches back.
constexpr std::size_t kKohUndoLevels = 8;

// Keeps the session's map, every weight block of its storage with it, and
// how many passes its history holds, before a command changes it; the
// oldest kept map goes when there are more.
void koh_keep_for_undo();
// Puts the last kept map back into the session's map and its weight
// blocks, and the history as it was then; false when none is kept.
bool koh_undo();
std::size_t koh_undo_levels();
// A map loaded, or a new session: no history, nothing to undo.
void koh_forget_past();
