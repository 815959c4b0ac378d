// Writes a dossier for the benchmark: a separator line, then RECORDS records of seven lines in
// code page 437 with CR LF line ends. With "reuse" every record carries its position and the
// geocoded address equal to its address, so a run takes the reuse path for each; with "new" the
// records hold no position, so each one needs the geocoder.
//
//   make_dossier reuse|new RECORDS FILE
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* separator = "--------------------";
// Code page 437: ä 0x84, ü 0x81, ß 0xE1.
constexpr const char* streets[] = {"Hauptstra\341e", "Bahnhofstra\341e", "Am M\x81hlbach",
                                   "Lindenallee",    "Schlo\xE1platz",   "K\204sergasse"};
constexpr const char* towns[] = {"Berlin",       "M\x81nchen",  "K\x94ln",
                                 "G\x94ttingen", "Gro\341bach", "Halle"};

void writeRecord(std::FILE* out, long index, bool geocoded) {
  const char* street = streets[index % 6];
  const char* town = towns[(index / 6) % 6];
  char address[96];
  std::snprintf(address, sizeof address, "%s %ld, %05ld %s", street, index % 200 + 1,
                10000 + index % 89999, town);
  std::fprintf(out, "Name: B\204ckerei M\x81ller %06ld\r\n", index);
  std::fprintf(out, "Adresse: %s\r\n", address);
  std::fprintf(out, "  Telefon: 030 %07ld  \r\n", index * 7 % 10000000);
  if (geocoded) {
    std::fprintf(out, "GeoGenauigkeit: 8\r\n");
    std::fprintf(out, "GeoBreite: %d.%06ld\r\n", 47 + static_cast<int>(index % 8), index % 999983);
    std::fprintf(out, "GeoLaenge: %d.%06ld\r\n", 6 + static_cast<int>(index % 9), index % 999979);
    std::fprintf(out, "GeoAdresse: %s\r\n", address);
  } else {
    std::fprintf(out, "Notiz: seit %ld Kunde\r\n", 1950 + index % 70);
  }
  std::fprintf(out, "%s\r\n", separator);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || (std::strcmp(argv[1], "reuse") != 0 && std::strcmp(argv[1], "new") != 0)) {
    std::fprintf(stderr, "usage: make_dossier reuse|new RECORDS FILE\n");
    return 2;
  }
  const bool geocoded = std::strcmp(argv[1], "reuse") == 0;
  const long records = std::strtol(argv[2], nullptr, 10);
  std::FILE* out = std::fopen(argv[3], "wb");
  if (out == nullptr) {
    std::perror(argv[3]);
    return 1;
  }
  std::fprintf(out, "%s\r\n", separator);
  for (long i = 0; i < records; ++i) writeRecord(out, i, geocoded);
  if (std::fclose(out) != 0) {
    std::perror(argv[3]);
    return 1;
  }
  return 0;
}
