/*
 * Builds the numbered exception that ends a run and supplies the German text for its number.
 * `raiseFatal` only throws; `fatalMessage` is a separate lookup by number, so the English
 * diagnostic carried in the exception is not part of the CP437 message. The returned views point
 * at string literals and stay valid for the whole run.
 */
#include "failure/fatal_error.h"

#include <utility>

namespace tarvek {

FatalError::FatalError(int number, std::string diagnostic)
    : number_(number), diagnostic_(std::move(diagnostic)) {}

void raiseFatal(int number, std::string diagnostic) {
  throw FatalError(number, std::move(diagnostic));
}

std::string_view fatalMessage(int number) {
  // CP437: ä 0x84, ö 0x94, ü 0x81, Ü 0x9A.
  switch (number) {
    case failure::illegalFunctionCall:
      return "Unzul\x84ssiger Funktionsaufruf";
    case failure::overflow:
      // The byte 0x9A is written in octal because an octal escape ends after three digits; a hex
      // escape would also swallow the following `be`, which are hex digits. `ge\224ffnet` below is
      // in octal for its `ff`.
      return "\232berlauf";
    case failure::outOfMemory:
      return "Speicherkapazit\x84t reicht nicht aus";
    case failure::typeMismatch:
      return "Unvertr\x84gliche Datentypen";
    case failure::outOfStringSpace:
      return "Platz f\x81r Zeichenkette nicht ausreichend";
    case failure::badFileNameOrNumber:
      return "Falscher Dateiname oder Dateinummer";
    case failure::fileNotFound:
      return "Datei nicht gefunden";
    case failure::badFileMode:
      return "Falscher Dateimodus";
    case failure::fileAlreadyOpen:
      return "Datei bereits ge\224ffnet";
    case failure::deviceIoError:
      return "Ger\x84te-E/A-Fehler";
    case failure::diskFull:
      return "Diskette/Festplatte voll";
    case failure::inputPastEnd:
      return "Eingabe nach Dateiende";
    case failure::tooManyFiles:
      return "Zu viele Dateien";
    case failure::permissionDenied:
      return "Zugriff nicht gestattet";
    case failure::diskNotReady:
      return "Diskette nicht bereit";
    case failure::diskMediaError:
      return "Datentr\x84gerfehler";
    case failure::pathFileAccessError:
      return "Pfad-/Datei-Zugriffsfehler";
    case failure::pathNotFound:
      return "Pfad nicht gefunden";
    default:
      return "Fehler kann nicht ausgegeben werden";
  }
}

}  // namespace tarvek
