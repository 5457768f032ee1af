#include "netfiles/net_decode.h"

#include <cstring>
#include <memory>
#include <vector>

#include "bep/bep_net_history.h"
#include "bep/bep_session.h"
#include "core/app_state.h"
#include "core/le_bytes.h"
#include "kohonen/koh_net_history.h"
#include "kohonen/koh_session.h"
#include "netfiles/net_layout.h"
#include "tui/notices.h"

namespace {
// Reads the fields of a file image one after the other. A field that the
// image does not hold whole keeps its value, so a file that ends early
// loads up to its end.
struct FieldReader {
  const uint8_t* data;
  std::size_t size;
  std::size_t at;

  const uint8_t* take(std::size_t n) {
    const uint8_t* p = at + n <= size ? data + at : nullptr;
    at += n;
    return p;
  }
  void read(int16_t& v) {
    if (const uint8_t* p = take(2)) v = get_le16(p);
  }
  void read(float& v) {
    if (const uint8_t* p = take(4)) v = get_le_float(p);
  }
  // The bytes after the terminator are kept as the file has them; a text
  // without a terminator is ended within its field.
  template <std::size_t N>
  void read(std::array<char, N>& text) {
    const uint8_t* p = take(N);
    if (p == nullptr) return;
    std::memcpy(text.data(), p, N);
    if (std::memchr(text.data(), '\0', N) == nullptr) text[N - 1] = '\0';
  }
  void read(std::array<IoCell, kBepRows>& cells) {
    for (IoCell& c : cells) {
      read(c.id);
      read(c.val);
    }
  }
};

void read_bep(FieldReader& in, BepNet& net) {
  in.read(net.inputs);
  in.read(net.targets);
  for (auto& row : net.pes)
    for (BepPe& pe : row) {
      in.read(pe.id);
      in.read(pe.out);
      in.read(pe.err);
      for (float& w : pe.w) in.read(w);
    }
  for (auto& row : net.cell_text)
    for (CellText& t : row) in.read(t);
  for (auto& row : net.cell_mask)
    for (int16_t& m : row) in.read(m);
  for (int16_t& s : net.sel_row) in.read(s);
  for (int16_t& off : net.layer_off) in.read(off);
  in.read(net.batch_cycle);
  in.read(net.batch_dbase);
  in.read(net.sig_gain);
  in.read(net.eta);
  in.read(net.rnd_ratio);
  in.read(net.sig_range);
  in.read(net.auto_norm);
  in.read(net.last_layer);
  in.read(net.step_layer);
  in.read(net.step_dir);
  in.read(net.step_at_last);
  in.read(net.step_turned);
}

// The words the workspace and the engine use as indexes must lie where
// they can index: a file that says otherwise is no net this program wrote.
bool bep_indexes_valid(const BepNet& net) {
  for (int16_t s : net.sel_row)
    if (s < 0 || s >= kBepRows) return false;
  if (net.last_layer < 0 || net.last_layer >= kBepLayers) return false;
  return net.step_layer >= -1 && net.step_layer < kBepLayers;
}

// The fields of the image onto a copy of net, committed only when they
// make a net; show opens the loading notice for the commit.
bool load_bep(FieldReader& in, BepNet& net, int show) {
  auto copy = std::make_unique<BepNet>(net);
  read_bep(in, *copy);
  if (!bep_indexes_valid(*copy)) return false;
  if (show) show_notice("Loading BEP File...");
  net = *copy;
  if (show) close_notice();
  return true;
}

void read_koh_fixed(FieldReader& in, KohNet& net) {
  in.read(net.inputs);
  for (int16_t& m : net.masked) in.read(m);
  for (float& rate : net.neighborhood) in.read(rate);
  in.read(net.rows);
  in.read(net.cols);
  in.read(net.cycles);
  in.read(net.dbase_batches);
  in.read(net.rnd_ratio);
  in.read(net.alpha);
  in.read(net.auto_pe_norm);
}

bool load_koh(FieldReader& in, KohNet& net, int show) {
  // The copy shares the weight blocks, so weights are gathered apart and
  // copied into the blocks only at the commit.
  auto copy = std::make_unique<KohNet>(net);
  std::vector<std::array<float, kKohLines>> weights(kKohGridRows * kKohGridCols);
  read_koh_fixed(in, *copy);
  // The grid's storage bounds every loop over it.
  if (copy->rows < 1 || copy->rows > kKohGridRows || copy->cols < 1 || copy->cols > kKohGridCols)
    return false;
  for (int r = 0; r < copy->rows; ++r)
    for (int c = 0; c < copy->cols; ++c) {
      KohPe& pe = copy->grid[r][c];
      auto& w = weights[r * kKohGridCols + c];
      std::memcpy(w.data(), pe.weights, sizeof(float) * kKohLines);
      in.read(pe.winner);
      in.read(pe.response);
      for (float& x : w) in.read(x);
    }
  if (show) show_notice("Loading Kohonen File...");
  net = *copy;
  for (int r = 0; r < copy->rows; ++r)
    for (int c = 0; c < copy->cols; ++c)
      std::memcpy(net.grid[r][c].weights, weights[r * kKohGridCols + c].data(), sizeof(float) * kKohLines);
  if (show) close_notice();
  return true;
}

FieldReader reader_of(const uint8_t* data, std::size_t size) {
  return FieldReader{data, size, static_cast<std::size_t>(kTagSize)};
}
}  // namespace

NetKind net_kind(const uint8_t* data, std::size_t size) {
  if (size < static_cast<std::size_t>(kTagSize)) return NetKind::None;
  if (std::memcmp(data, kBepTag, kTagSize) == 0 || std::memcmp(data, kBepOldTag, kTagSize) == 0)
    return NetKind::Bep;
  if (std::memcmp(data, kKohTag, kTagSize) == 0) return NetKind::Koh;
  return NetKind::None;
}

bool bep_net_from_bytes(const uint8_t* data, std::size_t size, BepNet& net) {
  if (net_kind(data, size) != NetKind::Bep) return false;
  FieldReader in = reader_of(data, size);
  return load_bep(in, net, 0);
}

bool koh_net_from_bytes(const uint8_t* data, std::size_t size, KohNet& net) {
  if (net_kind(data, size) != NetKind::Koh) return false;
  FieldReader in = reader_of(data, size);
  return load_koh(in, net, 0);
}

int load_net_bytes(const uint8_t* data, std::size_t size, int show) {
  NetKind kind = net_kind(data, size);
  if (kind == NetKind::None) return 0;
  FieldReader in = reader_of(data, size);
  if (kind == NetKind::Bep) {
    if (!load_bep(in, bep_net, show)) return 0;
    app.paradigm = 0;
    // The runs and commands before were those of another net.
    bep_forget_past();
  } else {
    if (!load_koh(in, koh_net, show)) return 0;
    app.paradigm = 1;
    koh_forget_past();
  }
  return 1;
}
