#include "geocode/record_geocoder.h"

#include "driver/run_files.h"
#include "geocode/geocoder_call.h"
#include "failure/fatal_error.h"
#include "text/text.h"

namespace tarvek {

Geocoder::Geocoder(const RunSettings& settings, RunCounters& counters, FileTable& files,
                   Console& console, ProcessLauncher& launcher, Interrupts& interrupts,
                   StringPool& pool)
    : settings_(settings), counters_(counters), files_(files), console_(console),
      launcher_(launcher), interrupts_(interrupts), pool_(pool), lists_(files) {}

void Geocoder::geocodeRecord(RecordFields& record) {
  if (sameBytes(record.geocodedAddress.view(), record.address.view())) {
    console_.showText(progressMark(GeoOutcome::Reused));
  } else {
    askGeocoder(record);
  }
  counters_.totalEntries += 1;
  if (!record.storedLatitude.empty()) {
    lists_.writePoiLine(record.storedLongitude, record.storedLatitude, record.description,
                        record.geocodedAddress);
    lists_.writeBlLine(record.storedLatitude, record.storedLongitude, record.description);
  }
}

void Geocoder::askGeocoder(RecordFields& record) {
  const bool started = runGeocoder(launcher_, interrupts_, files_, record.address);
  try {
    files_.openInput(runFile::answer, runFile::answerName);
  } catch (const FatalError& error) {
    if (error.number() != failure::fileNotFound) throw;
    throw FatalError(error.number(), error.diagnostic() +
                                         (started ? " (the geocoder wrote no answer)"
                                                  : " (the geocoder was not found on PATH)"));
  }

  GeoAnswer answer(pool_);
  files_.readLine(runFile::answer, answer.answerLine);
  answer.answerLine.assign(endAtLineFeed(answer.answerLine));
  cutAnswer(answer);
  const GeoOutcome outcome = classifyAnswer(answer);
  if (outcome == GeoOutcome::Accepted) {
    lists_.writePositionLines(answer.accuracy, answer.latitude, answer.longitude,
                              settings_.column, record.address);
    counters_.newEntries += 1;
  } else {
    // A too inaccurate answer is listed without its status, any other with the whole line.
    lists_.writeFailureLine(record.description, record.address,
                            outcome == GeoOutcome::Inaccurate ? answer.remainder.view()
                                                              : answer.answerLine.view());
    counters_.notFoundEntries += 1;
  }
  console_.showText(progressMark(outcome));

  files_.closeFile(runFile::answer);
  record.storedLatitude.assign(answer.latitude);
  record.storedLongitude.assign(answer.longitude);
  record.geocodedAddress.assign(record.address);
}

}  // namespace tarvek
