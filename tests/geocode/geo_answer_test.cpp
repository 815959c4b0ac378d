/*
 * Checks how a comma-separated answer line is cut into fields and judged as accepted, inaccurate
 * or not found. The line is put into answerLine, cutAnswer fills the other fields from it, and
 * classifyAnswer then gives the outcome, so the calls come in this order.
 */
#include "geocode/geo_answer.h"

#include <gtest/gtest.h>

#include "failure/fatal_error.h"

namespace tarvek {
namespace {

struct AnswerCase {
  std::string_view line;
  GeoOutcome outcome;
  std::string_view remainder;
  std::string_view latitude;
  std::string_view longitude;
};

TEST(GeoAnswer, CutsAndClassifiesTheAnswerLine) {
  // The first field must be exactly 200, without blanks, or the outcome is notFound. The accuracy
  // after it must be above 5: 5 is inaccurate, 5.0001 is accepted, and an empty one or abc is
  // inaccurate too. The longitude takes everything after the third comma, further commas included.
  const AnswerCase cases[] = {
      {"200,8,52.52,13.41", GeoOutcome::accepted, "8,52.52,13.41", "52.52", "13.41"},
      {"200,5,52.52,13.41", GeoOutcome::inaccurate, "5,52.52,13.41", "52.52", "13.41"},
      {"200,5.5,52.52,13.41", GeoOutcome::accepted, "5.5,52.52,13.41", "52.52", "13.41"},
      {"200,5.0001,1,2", GeoOutcome::accepted, "5.0001,1,2", "1", "2"},
      {"602", GeoOutcome::notFound, "", "", ""},
      {"602,0,0,0", GeoOutcome::notFound, "", "", ""},
      {"200", GeoOutcome::inaccurate, "", "", ""},
      {"200,9,52.52", GeoOutcome::accepted, "9,52.52", "52.52", ""},
      {"200,9,52.52,13.41,x", GeoOutcome::accepted, "9,52.52,13.41,x", "52.52", "13.41,x"},
      {"", GeoOutcome::notFound, "", "", ""},
      {" 200,9,1,2", GeoOutcome::notFound, "", "", ""},
      {"200 ,9,1,2", GeoOutcome::notFound, "", "", ""},
      {"200,abc,1,2", GeoOutcome::inaccurate, "abc,1,2", "1", "2"},
      {"200, 6 ,1,2", GeoOutcome::accepted, " 6 ,1,2", "1", "2"},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(std::string(c.line));
    StringPool pool;
    GeoAnswer answer(pool);
    answer.answerLine.assign(c.line);
    cutAnswer(answer);
    EXPECT_EQ(classifyAnswer(answer), c.outcome);
    EXPECT_EQ(answer.remainder.view(), c.remainder);
    EXPECT_EQ(answer.latitude.view(), c.latitude);
    EXPECT_EQ(answer.longitude.view(), c.longitude);
  }
}

TEST(GeoAnswer, AnAccuracyTheNumberReaderRejectsEndsTheRun) {
  // Neither text passes for a low accuracy the way abc does. The failure comes from
  // classifyAnswer; cutAnswer only divides the line.
  for (const auto& [line, number] : {std::pair{"200,1e999,1,2", failure::overflow},
                                     std::pair{"200,6.5%,1,2", failure::typeMismatch}}) {
    StringPool pool;
    GeoAnswer answer(pool);
    answer.answerLine.assign(line);
    cutAnswer(answer);
    try {
      classifyAnswer(answer);
      ADD_FAILURE() << line << " was classified";
    } catch (const FatalError& error) {
      EXPECT_EQ(error.number(), number) << line;
    }
  }
}

}  // namespace
}  // namespace tarvek
