#pragma once

#include <memory>

#include "engine/reports/exports/ExportParts.h"

namespace orv {

// "Networks.xml" (listServices false) and "Services.xml" (true): every entry of the network list
// with its multiplexes; in "Services.xml" every multiplex also lists its services, those of the
// actual transport stream with the components of their program. Null without a document.
std::unique_ptr<SIExportWriter> newNetworksXmlWriter(bool listServices, const NetworkList* networks,
                                                     const ProgramList* programs, TreeDocPtr doc);

}  // namespace orv
