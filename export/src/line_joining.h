#pragma once

#include <osmium/osm/types.hpp>

#include <vector>

#include "basemap.h"

namespace tarvek::exporter {

/// The nodes a line of the background map begins and ends at.
struct LineEnds {
  osmium::object_id_type first;
  osmium::object_id_type last;
};

/// `lines` with those that meet end to end joined into one line each, `ends[i]` being the
/// end nodes of `lines[i]`: two lines are joined at a node where they are the only lines that
/// end, and only when they are of one kind and name. So a road that the extract splits into
/// many ways is drawn as one line, which a coarse view can simplify as a whole, and no line
/// is led on past a junction.
std::vector<BaseShape> joinedLines(std::vector<BaseShape> lines, const std::vector<LineEnds>& ends);

}  // namespace tarvek::exporter
