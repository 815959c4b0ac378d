#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "basemap.h"
#include "embedded_assets.h"
#include "geojson_feature.h"
#include "map_view.h"
#include "record_writer.h"

namespace tarvek::exporter {
namespace {

/// `json` as it may stand inside a <script> element: every "<" written as \u003c, so no text
/// of a dossier can close the element or open a comment; bytes that are no UTF-8 (a file
/// name's, say) as U+FFFD.
std::string scriptSafeText(std::string_view json) {
  std::string text;
  for (const char c : json) {
    if (c == '<') {
      text += "\\u003c";
    } else {
      text += c;
    }
  }
  return text;
}

std::string scriptSafe(const nlohmann::ordered_json& json) {
  return scriptSafeText(
      json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

/// What the background map may take of the page: with Leaflet and the outlines (about 1 MB)
/// and a town's records, the page stays under 5 MB.
constexpr std::size_t basemapBudget = 3'500'000;

/// The map page: the page's template with Leaflet, the outlines, the background map and the page
/// script built in, and the records as GeoJSON features inside it. Every record is a feature,
/// those without a position with a null geometry; each carries its precision as "class", and
/// those far from the main group "outside". The view is the main group's box.
class MapPageWriter : public RecordWriter {
 public:
  MapPageWriter(const Survey& survey, std::string_view title, const std::string& basemap,
                std::ostream& out)
      : survey_(survey), title_(title), view_(mainView(survey.positions())), out_(out) {
    basemap_ = R"({"lines":[],"areas":[],"places":[]})";
    if (!basemap.empty() && view_.main) {
      // Beyond the view by half of it on each side, so that a step out still shows streets;
      // at least what a window shows at the zoom of a single point.
      const GeoBox area = view_.main->grown(0.5, 0.08);
      basemap_ = scriptSafeText(basemapJson(readBasemap(basemap, area), area, basemapBudget));
    }
  }

  void begin() override {
    writeTemplateUpTo("@@DATA@@");
    out_ << "{\"title\":" << scriptSafe(nlohmann::ordered_json(title_)) << ",\"view\":";
    if (view_.main) {
      const GeoBox& box = *view_.main;
      out_ << nlohmann::json({box.south, box.west, box.north, box.east}).dump();
    } else {
      out_ << "null";
    }
    out_ << ",\"features\":[";
  }

  void write(const ExportRecord& record) override {
    nlohmann::ordered_json feature = geoJsonFeature(record, survey_);
    if (record.position) {
      feature["class"] = precisionName(precisionOf(record.accuracy));
      if (placed_ < view_.outside.size() && view_.outside[placed_]) feature["outside"] = true;
      ++placed_;
    }
    out_ << (first_ ? "\n" : ",\n") << scriptSafe(feature);
    first_ = false;
  }

  void end() override {
    out_ << "\n]}";
    writeTemplateUpTo({});
  }

 private:
  /// Writes the template from where it stopped up to the mark `stop` (to its end when empty),
  /// putting the built-in parts in place of their marks.
  void writeTemplateUpTo(std::string_view stop) {
    std::string_view rest = assets::pageHtml.substr(done_);
    for (;;) {
      const std::size_t mark = rest.find("@@");
      if (mark == std::string_view::npos) {
        out_ << rest;
        done_ = assets::pageHtml.size();
        return;
      }
      const std::size_t markEnd = rest.find("@@", mark + 2) + 2;
      const std::string_view name = rest.substr(mark, markEnd - mark);
      out_ << rest.substr(0, mark);
      done_ += markEnd;
      rest.remove_prefix(markEnd);
      if (name == stop) return;
      out_ << partNamed(name);
    }
  }

  std::string_view partNamed(std::string_view mark) const {
    if (mark == "@@LEAFLET_CSS@@") return assets::leafletCss;
    if (mark == "@@LEAFLET_JS@@") return assets::leafletJs;
    if (mark == "@@TOPOJSON_JS@@") return assets::topojsonJs;
    if (mark == "@@WORLD@@") return assets::worldOutlines;
    if (mark == "@@BASEMAP@@") return basemap_;
    if (mark == "@@PAGE_JS@@") return assets::pageJs;
    return mark;
  }

  const Survey& survey_;
  std::string title_;
  MapView view_;
  std::string basemap_;
  std::ostream& out_;
  std::size_t placed_ = 0;
  std::size_t done_ = 0;
  bool first_ = true;
};

}  // namespace

std::unique_ptr<RecordWriter> makeMapPageWriter(const Survey& survey, std::string_view title,
                                                const std::string& basemap, std::ostream& out) {
  return std::make_unique<MapPageWriter>(survey, title, basemap, out);
}

}  // namespace tarvek::exporter
