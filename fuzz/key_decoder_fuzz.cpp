// The key decoder over any bytes, arriving in pieces, with the Esc wait running out and
// pastes left without their end mark: it never crashes, never types a control byte
// from a paste, keeps a paste to its bound, and holds nothing once everything is settled.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/terminal/key_decoder.h"

namespace {

void Check(const karv::term::Decoded& d) {
  using karv::term::Decoded;
  if (d.kind == Decoded::Pasted) {
    if (d.paste.text.size() > karv::term::kMaxPasteBytes) std::abort();
    for (char c : d.paste.text)
      if (static_cast<uint8_t>(c) < 32) std::abort();
  }
  if (d.kind == Decoded::Key && d.key.ch == 0 && d.key.scan == 0) std::abort();
  if (d.kind == Decoded::Reply && d.reply.empty()) std::abort();
}

}  // namespace

// The first byte chooses how the rest is cut into reads and when the waits run out.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t plan = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  karv::term::KeyDecoder decoder;
  const size_t piece = 1 + (plan & 15);
  for (size_t at = 0, n = 0; at < rest.size(); at += piece, ++n) {
    decoder.Feed(rest.substr(at, piece));
    while (auto d = decoder.Next()) Check(*d);
    if ((plan & 16) && n % 3 == 0)
      while (auto d = decoder.Expire()) Check(*d);
    if ((plan & 32) && n % 7 == 0)
      if (auto d = decoder.EndPaste()) Check(*d);
  }
  if (auto d = decoder.EndPaste()) Check(*d);
  while (auto d = decoder.Expire()) Check(*d);
  if (decoder.Waiting()) std::abort();
  return 0;
}
