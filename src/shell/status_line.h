// Row 24's status line and the save proposals that follow the current net.
#pragma once

void status_line();
void sync_save_names();
