#pragma once

#include <memory>

#include "engine/model/ReportPorts.h"

namespace orv {

class EngineSettings;
class OutputFolders;

// The SI exports of each input, in the demultiplexed folder D: "D/<input>/Pids.txt", the network,
// service, bouquet, program and CRID documents in "D/<input>/SI/", and "PromotionalLinks.xml"
// with its icon files in "D/<input>/RCT/". Every document opens with a comment holding its folder.
//
// Each export opens its file and hands it to its writer; null when there is no input name, no
// demultiplexed folder, a path does not fit 511 characters (refused and reported, never cut: a cut path names
// another file) or the file cannot be created (reported by the output file). The CRID documents
// and the promotional links are written only while the EIT present/following (0x4E) or the EIT
// schedule (0x50) is not excluded; without settings they are not written.
//
// Made once with the engine; keeps only the name of the input. Used on "ScanRunner".
std::unique_ptr<SIExport> newSIExport(const EngineSettings* settings, const OutputFolders* folders);

}  // namespace orv
