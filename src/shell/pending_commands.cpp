// Commands whose screens are not built yet: each returns to its menu and
// does nothing. An entry leaves this file when its real command lands.
#include <cstdint>

#include "bep/bep_commands.h"
#include "bep/bep_dialog.h"
#include "bep/bep_workspace.h"
#include "dbase/training_db.h"
#include "kohonen/koh_commands.h"
#include "kohonen/koh_dialogs.h"
#include "kohonen/koh_workspace.h"
#include "netfiles/netfile_commands.h"


uint16_t bep_randomize_all() { return 0; }
uint16_t bep_normalize_all() { return 0; }
uint16_t bep_ids_alpha() { return 0; }
uint16_t bep_ids_numbers() { return 0; }
uint16_t bep_randomize_inputs() { return 0; }
uint16_t bep_normalize_inputs() { return 0; }
uint16_t bep_randomize_layer() { return 0; }
uint16_t bep_normalize_layer() { return 0; }
uint16_t bep_layer_ids() { return 0; }
uint16_t bep_toggle_layer() { return 0; }
uint16_t bep_randomize_targets() { return 0; }
uint16_t bep_normalize_targets() { return 0; }
uint16_t bep_workspace() { return 0; }
uint16_t bep_standard() { return 0; }

uint16_t koh_workspace() { return 0; }

