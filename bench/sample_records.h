#pragma once

#include <string>

namespace tarvek::bench {

/// A dossier of `records` geocoded records as the benchmark's dossiers hold them: the separator
/// line, then seven CR LF lines per record in code page 437.
inline std::string sampleDossier(int records) {
  std::string dossier = "--------------------\r\n";
  for (int i = 0; i < records; ++i) {
    const std::string number = std::to_string(100000 + i);
    const std::string address = "Hauptstra\341e " + std::to_string(i % 200 + 1) + ", 10115 Berlin";
    dossier += "Name: B\204ckerei M\x81ller " + number + "\r\n";
    dossier += "Adresse: " + address + "\r\n";
    dossier += "  Telefon: 030 " + number + "  \r\n";
    dossier += "GeoGenauigkeit: 8\r\n";
    dossier += "GeoBreite: 52." + number + "\r\n";
    dossier += "GeoLaenge: 13." + number + "\r\n";
    dossier += "GeoAdresse: " + address + "\r\n";
    dossier += "--------------------\r\n";
  }
  return dossier;
}

}  // namespace tarvek::bench
