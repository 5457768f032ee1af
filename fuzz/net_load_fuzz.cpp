// Net files: any bytes either load or change nothing; a net that loads is
// saved, loaded again and saved again to the same bytes.
#include <cstring>
#include <string>

#include "bep/bep_session.h"
#include "core/app_state.h"
#include "fuzz_session.h"
#include "kohonen/koh_session.h"
#include "netfiles/net_decode.h"
#include "netfiles/net_encode.h"

namespace {
std::string saved_bytes() { return app.paradigm == 0 ? bep_file_bytes(bep_net) : koh_file_bytes(koh_net); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::FuzzBackend backend;
  fuzzing::fresh_session(backend);
  const std::string before_bep = bep_file_bytes(bep_net), before_koh = koh_file_bytes(koh_net);
  if (load_net_bytes(data, size, 0) != 1) {
    if (bep_file_bytes(bep_net) != before_bep || koh_file_bytes(koh_net) != before_koh)
      fuzzing::finding("a net file that did not load changed a net");
    return 0;
  }
  const std::string first = saved_bytes();
  const int paradigm = app.paradigm;
  if (load_net_bytes(reinterpret_cast<const uint8_t*>(first.data()), first.size(), 0) != 1)
    fuzzing::finding("a saved net does not load");
  if (app.paradigm != paradigm) fuzzing::finding("a saved net loads as the other paradigm");
  if (saved_bytes() != first) fuzzing::finding("load, save, load, save gives other bytes");
  return 0;
}
