// The Kohonen learning modes on the workspace screen: Trace, Cycle and
// Dbase Batch, drawn around the shared runs.
#pragma once

void koh_trace();
void koh_cycle();
void koh_batch();
