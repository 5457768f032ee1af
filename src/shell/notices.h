// The notice windows every command reports through, the help, the shell.
#pragma once

#include <cstdint>

void busy_notice();
void close_notice();
void show_notice(const char* msg);
void message_box(const char* msg, int take);
uint16_t help_window();
uint16_t dos_shell();
void tone(int freq, int ms);
