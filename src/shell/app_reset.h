// The reset of the application state, with the switches of the nets and
// menus that the main menu edits, and the palette of the program.
#pragma once

void init_bv();
void reset_app_state();
void install_app_palette();
