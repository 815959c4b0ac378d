// The objects of an XML extract that the reader would refuse the whole extract for are left
// out, one by one; every other byte passes as it is, however the bytes come.
#include "builder/xml_object_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelsund {
namespace {

struct Filtered {
  std::string kept;
  std::vector<std::string> skipped;  // "LINE: WHAT"
};

Filtered filter(const std::string& document, std::size_t piece) {
  Filtered out;
  XmlObjectFilter filter([&](std::string_view bytes) { out.kept += bytes; },
                         [&](std::uint64_t line, const std::string& what) {
                           out.skipped.push_back(std::to_string(line) + ": " + what);
                         });
  for (std::size_t at = 0; at < document.size(); at += piece) {
    filter.feed(std::string_view(document).substr(at, piece));
  }
  filter.finish();
  return out;
}

std::string repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

const std::string head = "<?xml version='1.0' encoding='UTF-8'?>\n<osm version=\"0.6\">\n";
const std::string good =
    "  <!-- a comment with <node> in it -->\n"
    "  <node id=\"2\" lat=\"47.001\" lon='9.001' user=\"a > b\">\n"
    "    <tag k=\"addr:street\" v=\"Kirchweg\"/>\n"
    "  </node>\n"
    "  <way id=\"5\"><nd ref=\"2\"/><tag k=\"name\" v=\"" +
    std::string(1024, 'x') + "\"/></way>\n";

TEST(XmlObjectFilter, LeavesOutOnlyTheObjectsTheReaderWouldRefuse) {
  const struct {
    const char* label;
    std::string object;  // on line 3, after the head
    const char* skipped;
  } cases[] = {
      {"coordinate", "<node id=\"1\" lat=\"-1e10\" lon=\"9.5\"/>\n",
       "node 1: a coordinate off the earth"},
      {"latitude", "<node id=\"1\" lat=\"91\" lon=\"9.5\"></node>\n",
       "node 1: a coordinate off the earth"},
      {"no number", "<node id=\"1\" lat=\"47\" lon=\"east\"/>\n",
       "node 1: a coordinate off the earth"},
      {"value",
       "<node id=\"1\" lat=\"47\" lon=\"9\">\n<tag k=\"name\" v=\"" + std::string(1025, 'x') +
           "\"/>\n</node>\n",
       "node 1: a tag longer than 1024 bytes"},
      {"key", "<way id=\"7\"><tag k=\"" + std::string(2000, 'k') + "\" v=\"1\"/></way>\n",
       "way 7: a tag longer than 1024 bytes"},
      {"umlauts", "<way id=\"7\"><tag k=\"name\" v=\"" + repeat("\xC3\xBC", 513) + "\"/></way>\n",
       "way 7: a tag longer than 1024 bytes"},
      {"references",
       "<way id=\"7\"><tag k=\"name\" v=\"" + repeat("&#x20AC;", 342) + "\"/></way>\n",
       "way 7: a tag longer than 1024 bytes"},
      {"node location", "<way id=\"7\"><nd ref=\"2\" lat=\"47\" lon=\"-1e10\"/></way>\n",
       "way 7: a coordinate off the earth"},
      {"role",
       "<relation id=\"9\"><member type=\"way\" ref=\"5\" role=\"" + std::string(1100, 'r') +
           "\"/></relation>\n",
       "relation 9: a member role longer than 1024 bytes"},
  };
  for (const auto& c : cases) {
    const std::string document = head + c.object + good + "</osm>\n";
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, document.size()}) {
      const Filtered out = filter(document, piece);
      // The line end after it stays, and so the lines of all that follows.
      EXPECT_EQ(out.kept, head + "\n" + good + "</osm>\n") << c.label << ", pieces of " << piece;
      ASSERT_EQ(out.skipped.size(), 1u) << c.label;
      EXPECT_EQ(out.skipped[0], std::string("3: ") + c.skipped) << c.label;
    }
  }
  // Entities count as the bytes they stand for: 1024 of them is no longer than 1024 bytes.
  const std::string ampersands = repeat("&amp;", 1024);
  const std::string kept = head + "<node id=\"1\" lat=\"0.5\" lon=\"-0.5e1\"><tag k=\"a\" v=\"" +
                           ampersands + "\"/></node>\n<way id=\"8\"><nd ref=\"1\" lat=\"0.5\" " +
                           "lon=\"-0.5e1\"/></way>\n" + good + "</osm>\n";
  EXPECT_EQ(filter(kept, 3).kept, kept);
  EXPECT_TRUE(filter(kept, 3).skipped.empty());
}

}  // namespace
}  // namespace pelsund
