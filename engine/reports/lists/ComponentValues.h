#pragma once

// What the AUDIOLIST, SUBTITLES, TELETEXT and VBI reports read of the component records of their
// list: each record's name and PID and the counts its stream handler kept, in list order. A
// record of another kind adds nothing.

#include <vector>

#include "engine/model/ComponentLists.h"
#include "engine/reports/lists/HandlerListReports.h"

namespace orv {

std::vector<AudioComponentValues> audioComponentValues(const ComponentList& records);
std::vector<SubtitleComponentValues> subtitleComponentValues(const ComponentList& records);
std::vector<TeletextComponentValues> teletextComponentValues(const ComponentList& records);

}  // namespace orv
