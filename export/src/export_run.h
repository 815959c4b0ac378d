#pragma once

#include <ostream>

#include "export_options.h"

namespace tarvek::exporter {

/// Exports the dossier as `options` ask: a first reading surveys it (and notes skipped records
/// on `diagnostics`), a second writes the output. Ends with a line on `diagnostics` that counts
/// the records without a position, when there are any. Raises `ExportError` before anything is
/// written for a dossier that cannot be read or holds a position out of range, and for an
/// output that is the dossier itself.
void runExport(const ExportOptions& options, std::ostream& diagnostics);

}  // namespace tarvek::exporter
