// The notice windows and message boxes every command reports through, and
// the speaker's tone.
#pragma once

#include <cstdint>

void busy_notice();
void close_notice();
void show_notice(const char* msg);
void message_box(const char* msg, int take);
void tone(int freq, int ms);
