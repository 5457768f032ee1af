#include "tools/brevilon-train/train_json.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/regular_file.h"
#include "core/replace_file.h"
#include "netfiles/net_json.h"
#include "netfiles/net_layout.h"
#include "tools/brevilon-train/train_args.h"
#include "tools/brevilon-train/train_files.h"

namespace {
// A JSON net of the largest grid is under a megabyte; far more is no net.
constexpr std::size_t kMaxJsonSize = 64u << 20;
}  // namespace

void export_net(const std::string& net_path, const std::string& format) {
  if (format != "json" && format != "csv") throw BadInput("--format is json or csv, not \"" + format + "\"");
  TrainState state;
  load_net_file(state, net_path);  // refuses what the program does not load, in its words
  const std::string bytes = read_whole_file(net_path, kMaxNetFileSize);
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  std::string text, error;
  const bool ok = format == "json" ? net_file_to_json(data, bytes.size(), text, error)
                                   : net_file_to_csv(data, bytes.size(), text, error);
  if (!ok) throw BadInput(net_path + ": " + error);
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
    throw BadInput("standard output cannot be written: " + std::string(std::strerror(errno)));
}

void import_net(const std::string& json_path, const std::string& out_path) {
  const std::string json = read_whole_file(json_path, kMaxJsonSize);
  std::string bytes, error;
  if (!net_json_to_file(json, bytes, error)) throw BadInput(json_path + ": " + error);
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  TrainState state;
  if (!load_net_image(state, data, bytes.size()))
    throw BadInput(json_path +
                   ": not a net this program can use (/sel_row, /last_layer or /step_layer lies "
                   "outside the net)");
  if (replace_file(out_path, bytes) == 0)
    throw BadInput(out_path + ": cannot be written: " + std::strerror(errno));
}
