// Writes a small seed corpus of real backup streams into the directory given.
#include <cstdio>
#include <random>
#include <string>

#include "common/files/lzw.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_seeds DIR\n", stderr);
    return 64;
  }
  std::mt19937 rng(1);
  std::string all, text, random(3000, '\0');
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  for (int i = 0; i < 300; ++i) text += "invoice " + std::to_string(i) + " paid\r\n";
  for (char& c : random) c = static_cast<char>(rng());
  const std::string inputs[] = {
      "", "A", "AAA", all, text, std::string(20000, ' '), random, text + random + text};
  int n = 0;
  for (const std::string& in : inputs) {
    std::string path = std::string(argv[1]) + "/seed" + std::to_string(n++) + ".bak";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 1;
    std::string stream = karv::CompressBytes(in);
    std::fwrite(stream.data(), 1, stream.size(), f);
    std::fclose(f);
  }
  return 0;
}
