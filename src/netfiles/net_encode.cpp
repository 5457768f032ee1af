/*
 * Builds the file image of either net as a string: the tag, then each field at a fixed width, with
 * no padding or separators. Nothing in the image marks where a field starts, so the order of the
 * append calls is the format itself. net_decode reads the fields back in this same order and
 * net_json walks it too, so a change here has to be made in both.
 */
#include "netfiles/net_encode.h"

#include "core/le_bytes.h"
#include "netfiles/net_layout.h"

namespace {
// Writes all N characters however short the text is, because a shorter field would shift
// everything after it.
template <std::size_t N>
void append_text(std::string& out, const std::array<char, N>& text) {
  out.append(text.data(), N);  // the bytes after the terminator too
}

void append_io_cells(std::string& out, const std::array<IoCell, kBepRows>& cells) {
  for (const IoCell& c : cells) {
    append_text(out, c.id);
    append_le_float(out, c.val);
  }
}
}  // namespace

std::string bep_file_bytes(const BepNet& net) {
  std::string out;
  // Only spares reallocations; the length comes from the appends below.
  out.reserve(kBepFileSize);
  // A net that was loaded from a file with the old tag is written with the current one.
  out.append(kBepTag, kTagSize);
  append_io_cells(out, net.inputs);
  append_io_cells(out, net.targets);
  for (const auto& row : net.pes)
    for (const BepPe& pe : row) {
      append_text(out, pe.id);
      append_le_float(out, pe.out);
      append_le_float(out, pe.err);
      for (float w : pe.w) append_le_float(out, w);
    }
  for (const auto& row : net.cell_text)
    for (const CellText& t : row) append_text(out, t);
  for (const auto& row : net.cell_mask)
    for (int16_t m : row) append_le16(out, m);
  for (int16_t s : net.sel_row) append_le16(out, s);
  for (int16_t off : net.layer_off) append_le16(out, off);
  append_le16(out, net.batch_cycle);
  append_le16(out, net.batch_dbase);
  append_le_float(out, net.sig_gain);
  append_le_float(out, net.eta);
  append_le_float(out, net.rnd_ratio);
  append_le16(out, net.sig_range);
  append_le16(out, net.auto_norm);
  append_le16(out, net.last_layer);
  append_le16(out, net.step_layer);
  append_le16(out, net.step_dir);
  append_le16(out, net.step_at_last);
  append_le16(out, net.step_turned);
  return out;
}

std::string koh_file_bytes(const KohNet& net) {
  std::string out;
  out.append(kKohTag, kTagSize);
  append_io_cells(out, net.inputs);
  for (int16_t m : net.masked) append_le16(out, m);
  for (float rate : net.neighborhood) append_le_float(out, rate);
  // Rows and cols come before the PEs because a reader needs them to know how many PEs follow.
  append_le16(out, net.rows);
  append_le16(out, net.cols);
  append_le16(out, net.cycles);
  append_le16(out, net.dbase_batches);
  append_le_float(out, net.rnd_ratio);
  append_le_float(out, net.alpha);
  append_le16(out, net.auto_pe_norm);
  // The grid limits keep the indexes inside the storage. At 94 bytes a PE, a 2 x 3 net gives 300 +
  // 6 * 94 = 864 bytes.
  for (int r = 0; r < net.rows && r < kKohGridRows; ++r)
    for (int c = 0; c < net.cols && c < kKohGridCols; ++c) {
      const KohPe& pe = net.grid[r][c];
      append_le16(out, pe.winner);
      append_le_float(out, pe.response);
      for (int i = 0; i < kKohLines; ++i) append_le_float(out, pe.weights[i]);
    }
  return out;
}
