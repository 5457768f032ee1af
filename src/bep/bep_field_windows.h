// The "[ DB FLD ]" windows of the BEP inputs and desired outputs.
#pragma once

void show_bep_in_fields();
void show_bep_out_fields();
