/*
 * Settles one record at a time, with or without a call to the geocoder, and keeps the counts and
 * lists in step. Control runs from `geocodeRecord` to `geocodeAddress` when the address has
 * changed, and the answer's position is stored in the record. The list entries are then written
 * from the record, so a reused position and a new one take the same path.
 */
#include "geocode/record_geocoder.h"

#include "failure/fatal_error.h"

namespace tarvek {

RecordGeocoder::RecordGeocoder(std::string_view column, const AnswerFile& answer,
                               EntryCounts& counts, ListWriter& lists, FileTable& files,
                               Console& console, ProcessLauncher& launcher, Interrupts& interrupts,
                               StringPool& pool)
    : column_(column),
      answer_(answer),
      counts_(counts),
      lists_(lists),
      files_(files),
      console_(console),
      launcher_(launcher),
      interrupts_(interrupts),
      pool_(pool) {}

void RecordGeocoder::geocodeRecord(RecordFields& record) {
  if (record.geocodedAddress.view() == record.address.view()) {
    console_.showText(progressMark(GeoOutcome::reused));
  } else {
    geocodeAddress(record);
  }
  counts_.totalEntries += 1;
  // An empty latitude means there is no position to list. An inaccurate answer that holds one is
  // listed here too, although it counts as not found.
  if (!record.storedLatitude.empty()) {
    const Position stored{record.storedLatitude, record.storedLongitude};
    lists_.writePoiLine(stored, record.description, record.geocodedAddress);
    lists_.writeBlLine(stored, record.description);
  }
}

void RecordGeocoder::geocodeAddress(RecordFields& record) {
  // A failed start is not raised at once: the old answer file has been removed, so the open below
  // fails and `started` only selects the explanation.
  const bool started = runGeocoder(launcher_, interrupts_, files_, answer_.name, record.address);
  try {
    files_.openInput(answer_.number, answer_.name);
  } catch (const FatalError& error) {
    if (error.number() != failure::fileNotFound) throw;
    throw FatalError(error.number(),
                     error.diagnostic() + (started ? " (the geocoder wrote no answer)"
                                                   : " (the geocoder was not found on PATH)"));
  }

  // Only the first line is read; a file larger than any answer is refused unread.
  if (const std::int64_t size = files_.requireRegularFile(answer_.number).size;
      size > maxAnswerSize) {
    raiseFatal(failure::illegalFunctionCall, answer_.name + ": " + std::to_string(size) +
                                                 " bytes, more than an answer holds (" +
                                                 std::to_string(maxAnswerSize) + " at most)");
  }
  GeoAnswer answer(pool_);
  files_.readLine(answer_.number, answer.answerLine);
  answer.answerLine.assign(endAtLineFeed(answer.answerLine));
  cutAnswer(answer);
  const GeoOutcome outcome = classifyAnswer(answer);
  counts_.geocoderCalls += 1;
  // A failed call is also counted in `notFoundEntries` below, since its status is not "200".
  if (answer.status.view() == "500" || answer.answerLine.empty()) counts_.geocoderFailures += 1;
  if (outcome == GeoOutcome::accepted) {
    lists_.writePositionLines(answer.accuracy, {answer.latitude, answer.longitude}, column_,
                              record.address);
    counts_.newEntries += 1;
  } else {
    // A too inaccurate answer is listed without its status, any other with the whole line.
    lists_.writeFailureLine(
        record.description, record.address,
        outcome == GeoOutcome::inaccurate ? answer.remainder.view() : answer.answerLine.view());
    counts_.notFoundEntries += 1;
  }
  console_.showText(progressMark(outcome));

  // The file number has to be free again before the next record opens its answer under it.
  files_.closeFile(answer_.number);
  // Without status "200" both fields are empty, which clears a position kept from an earlier
  // address.
  record.storedLatitude.assign(answer.latitude);
  record.storedLongitude.assign(answer.longitude);
  // The address is stored even when nothing was found, so the same record with the same address is
  // afterwards treated as reused and causes no new call.
  record.geocodedAddress.assign(record.address);
}

}  // namespace tarvek
