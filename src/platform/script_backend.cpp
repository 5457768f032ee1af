/*
 * Serves keys from the front of the scripted list: waiting reads offer the screen for recording,
 * drop pauses and throw ScriptEnd once nothing is left, while a peek never throws.
 */
#include "platform/script_backend.h"

namespace platform {

namespace {
void skip_pauses(std::deque<uint16_t>& keys) {
  while (!keys.empty() && keys.front() == kNoKeyYet) keys.pop_front();
}
}  // namespace

uint16_t ScriptBackend::read_key() {
  keep_screen(false);
  skip_pauses(keys);
  if (keys.empty()) throw ScriptEnd{};
  uint16_t key = keys.front();
  keys.pop_front();
  return key;
}

uint16_t ScriptBackend::peek_key() {
  if (keys.empty()) return 0;
  if (keys.front() == kNoKeyYet) {
    keys.pop_front();
    return 0;
  }
  return keys.front();
}

uint16_t ScriptBackend::wait_for_key() {
  keep_screen(false);
  skip_pauses(keys);
  if (keys.empty()) throw ScriptEnd{};
  return keys.front();
}

void ScriptBackend::type(std::string_view text) {
  // Without the cast a signed char of 0xFF would widen to 0xFFFF, which is kNoKeyYet.
  for (char c : text) keys.push_back(static_cast<uint8_t>(c));
}

}  // namespace platform
