#pragma once

#include "dossier/record_scanner.h"

namespace tarvek {

/// The run's files: fixed names in the current directory, and the file numbers they are
/// opened under.
namespace runFile {
inline constexpr int dossier = 1;
inline constexpr int copy = RecordScanner::copyFile;
inline constexpr int blList = 6;
inline constexpr int answer = 7;
inline constexpr int poiList = 8;
inline constexpr int failureList = 9;

inline constexpr const char* dossierName = "tarvek.ein";
inline constexpr const char* copyName = "tarvek.out";
inline constexpr const char* blListName = "tarvek.bl";
inline constexpr const char* answerName = "PELSUND.SNG";
inline constexpr const char* poiListName = "tarvek.poi";
inline constexpr const char* failureListName = "tarvek.non";
/// Locked while a run works in the directory; it holds the run's process id.
inline constexpr const char* lockName = "tarvek.lck";
}  // namespace runFile

}  // namespace tarvek
