// The BEP simulation modes on the workspace screen.
#pragma once

void bep_respond();
void bep_trace();
void bep_cycle();
void bep_batch();
