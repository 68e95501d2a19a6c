#pragma once

#include <memory>

#include "engine/reports/exports/ExportParts.h"

namespace orv {

// "Bouquets.xml": every bouquet of the network list with the services of its multiplexes. Null
// without a document.
std::unique_ptr<SIExportWriter> newBouquetsXmlWriter(const NetworkList* networks, TreeDocPtr doc);

}  // namespace orv
