// Loading a net file from a path.
#pragma once

// 1 when the file holds a net and it was taken over, else 0 with both nets
// as they were. With show set, the loading notice is open meanwhile.
int load_net(const char* path, int show);
