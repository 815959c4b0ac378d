// Writes a dossier for the benchmark: a separator line, then RECORDS records in code page 437
// with CR LF line ends. With "reuse" every record carries its position and the geocoded address
// equal to its address, so a run takes the reuse path for each; with "new" the records hold no
// position, so each one needs the geocoder; with "extract" they hold no position either, and
// their addresses are addresses of the synthetic extract of that size (bench/make_extract), spread
// over all its streets, so a real geocoder finds each one.
//
//   make_dossier reuse|new RECORDS FILE
//   make_dossier extract RECORDS FILE TOWNS STREETS_PER_TOWN
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "extract_layout.h"
#include "text/cp437.h"

namespace {

constexpr const char* separator = "--------------------";
// Code page 437: ä 0x84, ü 0x81, ß 0xE1.
constexpr const char* streets[] = {"Hauptstra\341e", "Bahnhofstra\341e", "Am M\x81hlbach",
                                   "Lindenallee",    "Schlo\xE1platz",   "K\204sergasse"};
constexpr const char* towns[] = {"Berlin",       "M\x81nchen",  "K\x94ln",
                                 "G\x94ttingen", "Gro\341bach", "Halle"};

std::string inventedAddress(long index) {
  char address[96];
  std::snprintf(address, sizeof address, "%s %ld, %05ld %s", streets[index % 6], index % 200 + 1,
                10000 + index % 89999, towns[(index / 6) % 6]);
  return address;
}

// `utf8` in code page 437, by the table that reading a dossier decodes with; the extract's names
// hold only letters that code page 437 has.
std::string toCp437(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    if (static_cast<unsigned char>(utf8[i]) < 0x80) {
      out += utf8[i++];
      continue;
    }
    bool found = false;
    for (int byte = 0x80; byte <= 0xFF && !found; ++byte) {
      const std::string form = tarvek::cp437ToUtf8(std::string(1, static_cast<char>(byte)));
      if (utf8.compare(i, form.size(), form) == 0) {
        out += static_cast<char>(byte);
        i += form.size();
        found = true;
      }
    }
    if (!found) std::abort();  // a name outside code page 437
  }
  return out;
}

// The `index`th of `records` addresses of the extract: the records go over the streets evenly,
// with the numbers that buildings and address nodes carry (1 to 16).
std::string extractAddress(const bench::Layout& layout, long index, long records) {
  const std::int64_t street = static_cast<std::int64_t>(static_cast<__int128>(index) *
                                                        layout.streets() / std::max(records, 1L));
  const std::int64_t town = street / layout.streetsPerTown;
  return toCp437(bench::streetName(street % layout.streetsPerTown) + ' ' +
                 std::to_string(1 + index % 16) + ", " + bench::postcode(town) + ' ' +
                 bench::townName(town));
}

void writeRecord(std::FILE* out, long index, const std::string& address, bool geocoded) {
  std::fprintf(out, "Name: B\204ckerei M\x81ller %06ld\r\n", index);
  std::fprintf(out, "Adresse: %s\r\n", address.c_str());
  std::fprintf(out, "  Telefon: 030 %07ld  \r\n", index * 7 % 10000000);
  if (geocoded) {
    std::fprintf(out, "GeoGenauigkeit: 8\r\n");
    std::fprintf(out, "GeoBreite: %d.%06ld\r\n", 47 + static_cast<int>(index % 8), index % 999983);
    std::fprintf(out, "GeoLaenge: %d.%06ld\r\n", 6 + static_cast<int>(index % 9), index % 999979);
    std::fprintf(out, "GeoAdresse: %s\r\n", address.c_str());
  } else {
    std::fprintf(out, "Notiz: seit %ld Kunde\r\n", 1950 + index % 70);
  }
  std::fprintf(out, "%s\r\n", separator);
}

int usage() {
  std::fprintf(stderr,
               "usage: make_dossier reuse|new RECORDS FILE\n"
               "       make_dossier extract RECORDS FILE TOWNS STREETS_PER_TOWN\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return usage();
  const std::string kind = argv[1];
  const bool fromExtract = kind == "extract";
  if (fromExtract ? argc != 6 : argc != 4 || (kind != "reuse" && kind != "new")) return usage();
  const long records = std::strtol(argv[2], nullptr, 10);
  const bench::Layout layout{fromExtract ? std::atoll(argv[4]) : 1,
                             fromExtract ? std::atoll(argv[5]) : 1};
  if (records < 0 || layout.towns < 1 || layout.streetsPerTown < 1) return usage();
  std::FILE* out = std::fopen(argv[3], "wb");
  if (out == nullptr) {
    std::perror(argv[3]);
    return 1;
  }
  std::fprintf(out, "%s\r\n", separator);
  for (long i = 0; i < records; ++i) {
    const std::string address =
        fromExtract ? extractAddress(layout, i, records) : inventedAddress(i);
    writeRecord(out, i, address, kind == "reuse");
  }
  if (std::fclose(out) != 0) {
    std::perror(argv[3]);
    return 1;
  }
  return 0;
}
