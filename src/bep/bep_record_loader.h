// The current record of the open table into the BEP inputs and targets.
#pragma once

void bep_load_record();
