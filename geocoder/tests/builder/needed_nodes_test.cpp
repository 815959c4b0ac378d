#include "builder/needed_nodes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "builder/file_seam.h"
#include "support/scratch_directory.h"

namespace pelsund {
namespace {

// Nodes that fit their share alone are split into chunks once what the third pass holds beside
// them takes part of it; each node is then in one chunk, and found there.
TEST(NeededNodes, WhatIsHeldBesideThemSplitsThemIntoChunks) {
  const testing::ScratchDirectory dir("needed-nodes");
  FileSeam seam;
  // A share of 1,024 bytes: 40 nodes of 16 bytes fit, and not beside 800 bytes more.
  const BuildLimits limits{2048, (dir.path() / "index").string(), &seam};
  std::vector<std::uint64_t> ids;
  for (std::uint64_t n = 1; n <= 40; ++n) ids.push_back(n * 7919 + (std::uint64_t{1} << 40));

  NeededNodes alone(limits);
  for (auto it = ids.rbegin(); it != ids.rend(); ++it) alone.add(*it);
  EXPECT_EQ(alone.seal(0), 1u);

  NeededNodes beside(limits);
  for (auto it = ids.rbegin(); it != ids.rend(); ++it) beside.add(*it);
  const std::size_t chunks = beside.seal(800);
  ASSERT_GT(chunks, 1u);
  std::vector<int> found(ids.size(), 0);
  for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
    if (chunk > 0) beside.load(chunk);
    for (std::size_t i = 0; i < ids.size(); ++i) {
      beside.note(ids[i], osmium::Location{static_cast<std::int32_t>(i), 0});
      if (beside.locationOf(ids[i]).valid()) ++found[i];
    }
  }
  EXPECT_EQ(found, std::vector<int>(ids.size(), 1));
}

}  // namespace
}  // namespace pelsund
