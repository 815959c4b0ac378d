/*
 * Pins the message text of failure numbers and checks that raiseFatal throws a FatalError carrying
 * its number and diagnostic unchanged.
 */
#include "failure/fatal_error.h"

#include <gtest/gtest.h>

namespace tarvek {
namespace {

TEST(FatalError, MessagesAreCp437Bytes) {
  EXPECT_EQ(fatalMessage(failure::illegalFunctionCall), "Unzul\x84ssiger Funktionsaufruf");
  // Octal, because a hex escape takes every hex digit that follows: \x9a before "berlauf" would
  // swallow the b and the e as well.
  EXPECT_EQ(fatalMessage(failure::overflow), "\232berlauf");
  EXPECT_EQ(fatalMessage(failure::typeMismatch), "Unvertr\x84gliche Datentypen");
  EXPECT_EQ(fatalMessage(failure::outOfStringSpace), "Platz f\x81r Zeichenkette nicht ausreichend");
  EXPECT_EQ(fatalMessage(failure::fileAlreadyOpen), "Datei bereits ge\224ffnet");
  EXPECT_EQ(fatalMessage(failure::fileNotFound), "Datei nicht gefunden");
}

TEST(FatalError, ANumberWithoutAMessageOfItsOwnSaysSo) {
  for (int number : {0, 1, 8, 58, 999}) {
    EXPECT_EQ(fatalMessage(number), "Fehler kann nicht ausgegeben werden") << "for " << number;
  }
}

TEST(FatalError, RaiseCarriesTheNumberAndTheDiagnostic) {
  try {
    raiseFatal(failure::diskFull, "tarvek.out: No space left on device");
    // Reached only if raiseFatal returns; without it the test would then pass unnoticed.
    FAIL() << "no failure raised";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.number(), failure::diskFull);
    EXPECT_EQ(error.diagnostic(), "tarvek.out: No space left on device");
    EXPECT_STREQ(error.what(), "tarvek.out: No space left on device");
  }
}

}  // namespace
}  // namespace tarvek
