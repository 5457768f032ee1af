// The current record of the open table into the Kohonen input vector.
#pragma once

void koh_load_record();
