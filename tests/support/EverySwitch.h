#pragma once

// Every analysis of a scan switched on, as a caller that wants everything sets the engine: every
// stream handler kind (DVB subtitles, teletext, VBI, software update, MHEG-5 and the other object
// carousels, TV-Anytime metadata, audio), both carousel file options, EIT schedules, the SDT and
// NIT of other transport streams, hidden PIDs, raw descriptor bytes in the SI tree and every table
// kind the engine can exclude. The whole-road benchmark and the whole-road tests share it, so that
// both exercise the same engine.

#include <cstdint>
#include <optional>

#include "engine/app/Engine.h"

namespace orv::test {

// program: the program to copy into its own file as well, if any.
inline void switchEverythingOn(Orvane& engine, std::optional<uint16_t> program = {})
{
    engine.setRawDescriptors(1);
    engine.setCrossCarried(1);
    engine.setHiddenPIDs(1);
    engine.setScanSubsDVB(1);
    engine.setScanTeletext(1);
    engine.setScanVBI(1);
    engine.setScanSSU(1);
    engine.setScanMHEG5(1);
    engine.setScanEITSch(1);
    engine.setBroadcastRecordLists(1);
    engine.setAudioCodec(1);
    engine.setAppCarouselOption(1);
    engine.setMetadataCarouselOption(1);
    for (const char* table : {"BAT", "EITPF", "SDT", "EITSCH", "RCT", "AIT"})
        engine.enableTable(table);
    if (program) {
        const uint16_t number = *program;
        engine.setPidFilter(&number, 1);
    }
}

}  // namespace orv::test
