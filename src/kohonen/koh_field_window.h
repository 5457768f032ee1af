// The "[ DB FLD ]" window of the Kohonen input vector.
#pragma once

void show_koh_fields();
