// The key decoder: any bytes from the terminal decode to keys, each key
// taking its bytes, and the decoder never waits past the end.
#include <cstddef>
#include <cstdint>

#include "fuzz_session.h"
#include "platform/key_decoder.h"

namespace {
struct Bytes : platform::ByteSource {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  int next_byte(int timeout_ms) override {
    if (at < size) return data[at++];
    if (timeout_ms < 0) fuzzing::finding("the decoder waits for ever after the last byte");
    return -1;
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  platform::KeyDecoder decoder;
  // The first byte sets the decoder up as a terminal would.
  decoder.set_utf8((data[0] & 1) != 0);
  if (data[0] & 2) decoder.set_erase(data[0] & 4 ? 8 : 127);
  if (data[0] & 8) decoder.add_sequence("\x1bOP", 0x3B00);
  Bytes src;
  src.data = data + 1;
  src.size = size - 1;
  // Each key takes at least one byte, though one may be read ahead for the
  // next: twice as many keys as bytes means no progress.
  size_t keys = 0;
  while (src.at < src.size) {
    decoder.next_key(src, 0);
    if (++keys > 2 * src.size + 2) fuzzing::finding("the decoder makes no progress");
  }
  // Whatever was read ahead comes out, then nothing.
  for (int i = 0; i < 4 && decoder.next_key(src, 0) != 0; ++i) {
  }
  return 0;
}
