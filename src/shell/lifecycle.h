// The start-up banner shown before the first key, and the way out.
#pragma once

void before_key_hook();
[[noreturn]] void quit_program();
