// What the session keeps of its BEP net's past: the error of every pass of
// the runs made on it since it was loaded, and the net as it was before
// each of the last commands that changed many weights, for undo.
#pragma once

#include <cstddef>

#include "bep/bep_net.h"
#include "core/pass_errors.h"

// Summed squared output errors, one per pass, as --log writes them.
extern PassErrors bep_pass_errors;

// How many commands undo reaches back.
constexpr std::size_t kBepUndoLevels = 8;

// Keeps the session's net (and how many passes its history holds) before a
// command changes it; the oldest kept net goes when there are more.
void bep_keep_for_undo();
// The same with the net as it was before a command that has already run.
void bep_keep_for_undo(const BepNet& before);
// Puts the last kept net back, and the history as it was then; false when
// none is kept.
bool bep_undo();
std::size_t bep_undo_levels();
// A net loaded, or a new session: no history, nothing to undo.
void bep_forget_past();
