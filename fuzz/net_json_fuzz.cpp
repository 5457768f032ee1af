// Net files as JSON: any text is refused with a reason, or becomes the bytes
// of a net; a net the program takes exports to JSON that imports to the same
// bytes again (JSON, net, JSON, net).
#include <memory>
#include <string>
#include <string_view>

#include "fuzz_session.h"
#include "netfiles/net_json.h"
#include "tools/brevilon-train/train_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string bytes, error;
  if (!net_json_to_file(text, bytes, error)) {
    if (error.empty()) fuzzing::finding("refused JSON without a reason");
    return 0;
  }
  // As import takes it: only a net the program loads is written.
  auto state = std::make_unique<TrainState>();
  if (!load_net_image(*state, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) return 0;
  std::string json, again;
  if (!net_file_to_json(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), json, error))
    fuzzing::finding("an imported net does not export");
  if (!net_json_to_file(json, again, error)) fuzzing::finding("an exported net does not import");
  if (again != bytes) fuzzing::finding("JSON, net, JSON, net gives other bytes");
  return 0;
}
