/*
 * Turns a net file into JSON or CSV text on standard output, and JSON text back into a net file.
 * Both directions load the net into a TrainState that is then dropped: the load only decides
 * whether the net is accepted, and the conversion works on the raw bytes. Writing comes last in
 * both, so a refused input produces no output.
 */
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
#include "tools/companion/standard_input.h"

namespace {
// A JSON net of the largest grid is under a megabyte; far more is no net.
constexpr std::size_t kMaxJsonSize = 64u << 20;
}  // namespace

void export_net(const std::string& net_path, const std::string& format) {
  if (format != "json" && format != "csv") throw BadInput("--format is json or csv, not \"" + format + "\"");
  const std::string bytes = read_net_bytes(net_path);
  TrainState state;
  load_net_bytes(state, bytes, net_path);  // refuses what the program does not load, in its words
  if (bytes.size() > kMaxNetFileSize)
    throw BadInput(stream_name(net_path) + ": is larger than any net (" + std::to_string(kMaxNetFileSize) +
                   " bytes)");
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  std::string text, error;
  const bool ok = format == "json" ? net_file_to_json(data, bytes.size(), text, error)
                                   : net_file_to_csv(data, bytes.size(), text, error);
  if (!ok) throw BadInput(stream_name(net_path) + ": " + error);
  // fwrite can come up short without setting errno, so it is zeroed first; otherwise an older
  // error could be named as the cause.
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    const int err = errno;
    // Clears the stream's error flag, because this failure is reported by the exception and should
    // not be found again when standard output is closed.
    std::clearerr(stdout);
    throw WriteFailure("cannot write standard output: " + file_error_text(err));
  }
}

void import_net(const std::string& json_path, const std::string& out_path) {
  const std::string json = read_whole_file(json_path, kMaxJsonSize);
  std::string bytes, error;
  if (!net_json_to_file(json, bytes, error)) throw BadInput(stream_name(json_path) + ": " + error);
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  TrainState state;
  // Well-formed JSON can still describe a net whose selected row or layers lie out of range, so
  // the built image is loaded once before OUT is replaced.
  if (!load_net_image(state, data, bytes.size()))
    throw BadInput(stream_name(json_path) +
                   ": not a net this program can use (/sel_row, /last_layer or /step_layer lies "
                   "outside the net)");
  if (!replace_file(out_path, bytes, &error)) throw WriteFailure(error);
}
