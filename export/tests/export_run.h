#pragma once

#include <string>
#include <vector>

#include "support/process_run.h"
#include "support/temp_dir.h"

namespace tarvek::exporter::testing {

/// A small dossier as Tarvek writes it (CP437, CR LF) that holds what an export must carry
/// safely: umlauts, double quotes, "<", "&", a comma in a field, a name that tries to end the
/// map page's script, a control byte, a key written twice, and two records without a position
/// (one never geocoded, one whose address changed since).
inline const std::string smallDossier =
    "----\r\n"
    "Name: J\x94rg \"Jo\" Wei\xE1m\x81ller\r\n"
    "Adresse: Marienplatz 8, 80331 M\x81nchen\r\n"
    "Kategorie: Kunde <A&B>\r\n"
    "GeoGenauigkeit: 9\r\n"
    "GeoBreite: 48.137340\r\n"
    "GeoLaenge: 11.575980\r\n"
    "Geoadresse: Marienplatz 8, 80331 M\x81nchen\r\n"
    "----\r\n"
    "Name: </script><b>Gerold</b>\r\n"
    "Adresse: Frauenplan 1, 99423 Weimar\r\n"
    "Telefon: 03643\x07 545400\r\n"
    "KATEGORIE: Presse\r\n"
    "Kategorie: Verlag\r\n"
    "GeoGenauigkeit: 6\r\n"
    "GeoBreite: 50.980300\r\n"
    "GeoLaenge: 11.329030\r\n"
    "Geoadresse: Frauenplan 1, 99423 Weimar\r\n"
    "----\r\n"
    "Name: Volkmar H\x81nninghaus\r\n"
    "Adresse: Hauptstra\341e 47, 25596 Wacken\r\n"
    "----\r\n"
    "Name: Umgezogen\r\n"
    "Adresse: Neue Gasse 2, 99423 Weimar\r\n"
    "GeoGenauigkeit: 9\r\n"
    "GeoBreite: 50.1\r\n"
    "GeoLaenge: 11.1\r\n"
    "Geoadresse: Alte Gasse 1, 99423 Weimar\r\n"
    "----\r\n";

/// The names of the two positioned records of `smallDossier`, in UTF-8.
inline const std::string firstName = "J\u00f6rg \"Jo\" Wei\u00dfm\u00fcller";
inline const std::string secondName = "</script><b>Gerold</b>";

/// Runs tarvek-export with `arguments` in `dir`.
inline testsupport::ProcessResult runExport(const testsupport::TempDir& dir,
                                            std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), TARVEK_EXPORT_BINARY);
  return testsupport::runProcess(arguments, dir.path().string(), {"PATH=/usr/bin:/bin"});
}

}  // namespace tarvek::exporter::testing
