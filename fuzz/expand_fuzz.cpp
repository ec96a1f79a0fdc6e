// libFuzzer entry point for the backup codec. Any input expanded as a backup must end
// in status 0 or -1 without reading or writing out of bounds or hanging; the input
// compressed and expanded again must come back byte for byte.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/files/lzw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);

  karv::MemorySource in(bytes);
  karv::CountingSink nowhere;
  int st = karv::ExpandStream(in, nowhere);
  if (st != karv::status::Ok && st != karv::status::Failed) std::abort();

  std::string stream = karv::CompressBytes(bytes);
  std::string back;
  if (karv::ExpandBytes(stream, back) != karv::status::Ok || back != bytes) std::abort();
  return 0;
}
