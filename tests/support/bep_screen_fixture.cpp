/*
 * Fills the shared net with numbers computed from each cell's own indices, so a value seen on a
 * screen tells which cell it came from, and formats floats for comparison with screen text.
 */
#include "support/bep_screen_fixture.h"

#include <cstdio>

#include "bep/bep_cells.h"
#include "bep/bep_commands.h"
#include "bep/bep_session.h"
#include "core/value_text.h"

namespace testing_support {

void set_known_bep_net() {
  BepNet& n = bep_net;
  bep_ids_standard();
  for (int r = 0; r < kBepRows; ++r) {
    n.inputs[r].val = static_cast<float>(r) / 100.0f;
    n.targets[r].val = -static_cast<float>(r) / 100.0f;
    // Layer 1, row 2, j 3 gives 0.2 + 0.02 + 0.0003 = 0.2203.
    for (int L = 0; L < kBepLayers; ++L)
      for (int j = 0; j < kBepRows; ++j)
        n.pes[r][L].w[j] = static_cast<float>(L + 1) / 10.0f + static_cast<float>(r) / 100.0f +
                           static_cast<float>(j) / 10000.0f;
  }
  // The texts are derived from the numbers, so this must follow the loops above.
  bep_rebuild_text(bep_net);
  bep_run.need_rebuild = 0;
  bep_run.io_refresh = 0;
  bep_run.cur_row = 0;
  bep_run.cur_col = 0;
  bep_run.menu_layer = 0;
}

std::string xor_table() { return std::string(BREVILON_SOURCE_DIR) + "/samples/xor.dbf"; }

std::string value_text(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%8.5f", static_cast<double>(v));
  return text;
}

}  // namespace testing_support
