// The start of a session, before anything is loaded or drawn: the one
// sequence that the program, the tests' scripted screen and brevilon-train
// all go through.
#pragma once

// Application state, key hooks, toolkit, application state reset (with the
// weight blocks), the defaults of both nets and the record number. With
// banner set, the start-up banner shows at the first key request. Safe to
// call again in the same process: a table left open is closed and both nets
// come back to what a new process holds.
void start_session(bool banner);
