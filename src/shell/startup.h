// The program's entry: start-up in its order, then the main loop.
#pragma once

// With figures, the run figures are on from the start (--figures).
[[noreturn]] void run_program(int argc, char** argv, bool figures = false);
