// Commands whose screens are not built yet: each returns to its menu and
// does nothing. An entry leaves this file when its real command lands.
#include <cstdint>

#include "bep/bep_commands.h"
#include "bep/bep_dialog.h"
#include "dbase/training_db.h"
#include "kohonen/koh_commands.h"
#include "kohonen/koh_dialogs.h"
#include "kohonen/koh_workspace.h"
#include "netfiles/netfile_commands.h"

uint16_t koh_workspace() { return 0; }

