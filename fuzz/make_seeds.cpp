// Writes the seed corpora into the two directories given: real backup streams for the
// codec's target, and whole files of the suite (ZMR.CNF, MORETAX.DAT, INVNTORY.DAT,
// *.PKL, DATA.CHK) for the data-file readers, so that fuzzing starts from full tables.
#include <cstdio>
#include <random>
#include <string>

#include "common/files/backup_files.h"
#include "common/files/lzw.h"
#include "common/records/inventory_file.h"
#include "common/records/packing_file.h"
#include "common/suite/settings_table.h"
#include "common/suite/tax_codes.h"

namespace {

bool Write(const std::string& path, const std::string& bytes) {
  // Binary mode matters: the contents hold bare CR, 0x1A and arbitrary bytes that a text-mode
  // stream may translate on some platforms.
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  return std::fclose(f) == 0;
}

// Spans the extremes of compression: nothing, one byte, short and long runs, every byte value,
// repetitive text, noise, and text that turns into noise and back.
std::vector<std::string> BackupStreams() {
  // The fixed seed makes mt19937 yield the same sequence on each run, so the noise does not change
  // between runs.
  std::mt19937 rng(1);
  std::string all, text, random(3000, '\0');
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  for (int i = 0; i < 300; ++i) text += "invoice " + std::to_string(i) + " paid\r\n";
  for (char& c : random) c = static_cast<char>(rng());
  std::vector<std::string> streams;
  for (const std::string& in : {std::string(), std::string("A"), std::string("AAA"), all, text,
                                std::string(20000, ' '), random, text + random + text})
    streams.push_back(karv::CompressBytes(in));
  return streams;
}

std::vector<std::string> DataFiles() {
  karv::SettingsTable settings;
  karv::PutDefaults(settings);
  const std::string cnf = karv::WriteSettingsText(settings);
  std::string crOnly = cnf, endOfText = cnf + "\x1a" + "after the end";
  // Drops the LF of each CR LF pair, so "a\r\nb" becomes "a\rb"; each pass shortens the string, so
  // the search must run out.
  for (size_t at; (at = crOnly.find("\r\n")) != std::string::npos;) crOnly.erase(at + 1, 1);

  karv::TaxCodeTable codes{};
  for (int k = 0; k < karv::kTaxCodes; ++k) {
    const std::string name = "CODE " + std::to_string(k + 1);
    // The name field has a fixed width, so each position is written: the rest is blanks, and a
    // longer name would be cut.
    for (size_t i = 0; i < codes[size_t(k)].name.size(); ++i)
      codes[size_t(k)].name[i] = i < name.size() ? name[i] : ' ';
    for (int c = 0; c < karv::kTaxCategories; ++c) codes[size_t(k)].rates[size_t(c)] = 625 * c;
  }
  const std::string tax = karv::WriteTaxCodeImage(codes, "");

  karv::InventoryTable inventory;
  karv::PackingList list;
  // Each packing line reuses the description and retail price of the inventory entry with its
  // number. Quantities go up in halves, which a float holds exactly: n = 2 gives quantity 1, price
  // 374, total 374.
  for (int n = 1; n <= 40; ++n) {
    karv::InventoryEntry e;
    e.Description = "ARTICLE " + std::to_string(n);
    e.Description.resize(karv::kDescriptionWidth, ' ');
    e.Wholesale = 125 * n;
    e.MarkUp = 0.5f;
    e.Retail = 187 * n;
    // Cycles through 1 to 10, starting at 2: n = 9 gives 10 and n = 10 gives 1.
    e.Category = static_cast<int16_t>(n % 10 + 1);
    inventory.Set(n, e);
    karv::PackingLine line;
    line.Quantity = float(n) / 2;
    line.Description = e.Description;
    line.Price = e.Retail;
    line.Total = e.Retail * n / 2;
    list.Set(n, line);
  }
  // The check text pairs the sums of this stream with those of the bytes it was made from, in that
  // order.
  const std::string bak = karv::CompressBytes("records");
  return {cnf,
          crOnly,
          endOfText,
          tax,
          tax + "the bytes behind record 96",
          karv::InventoryImage(inventory),
          karv::PackingImage(list),
          karv::WriteCheckText({karv::SumsOf(bak), karv::SumsOf("records")})};
}

// Numbers the files from 0, as in stream0 to stream7. The directory must already exist, and a
// failure leaves the earlier files in place.
bool WriteAll(const std::string& dir, const char* stem, const std::vector<std::string>& files) {
  int n = 0;
  for (const std::string& bytes : files)
    if (!Write(dir + "/" + stem + std::to_string(n++), bytes)) return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: make_seeds BACKUP-SEEDS-DIR DATA-SEEDS-DIR\n", stderr);
    return 64;
  }
  // If a stream cannot be written, the data files are not even built.
  return WriteAll(argv[1], "stream", BackupStreams()) && WriteAll(argv[2], "file", DataFiles()) ? 0
                                                                                                : 1;
}
