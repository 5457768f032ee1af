// The program's entry: start-up in its order, then the main loop.
#pragma once

[[noreturn]] void run_program(int argc, char** argv);
