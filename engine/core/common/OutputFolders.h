#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/common/DiskSpaceMonitor.h"

namespace orv {

// The output folders the caller sets and the builders of every output path.
// Below the demultiplexed folder each input gets a folder named after its base
// name, with one sub-folder per kind of output; the builders of that tree create
// the directories of the path they return. Every builder returns its own string
// (the engine's threads call them at the same time), at most 511 characters; a
// path that does not fit is not cut (it would name another file, or collide with
// another output) but returned as "", which opens nothing and creates nothing.
// A builder also returns "" when the input name is empty. Texts taken from a stream (language codes) only
// reach a path as [A-Za-z0-9], every other byte becoming '_', so nothing a stream
// carries can leave the folder or cut the path short.
class OutputFolders {
public:
    explicit OutputFolders(DiskSpaceMonitor::FreeSpaceQuery query = DiskSpaceMonitor::statvfsFreeBytes);

    // Less than 2048 MiB free on the drive of the folder set last.
    bool isDiskSpaceLow() const { return diskSpaceMonitor_.isDiskSpaceLow(); }

    // Each setter keeps the folder in '/' form without one trailing '/', and points
    // the disk-space monitor at it; 0. A folder too long for any path to fit makes
    // every builder of that folder return "".
    int32_t setSIFolder(const char* folder) { return setFolder(siFolder_, folder); }
    const std::string& getSIFolder() const { return siFolder_; }
    int32_t setReportFolder(const char* folder) { return setFolder(reportFolder_, folder); }
    const std::string& getReportFolder() const { return reportFolder_; }
    int32_t setHtmlFolder(const char* folder) { return setFolder(htmlFolder_, folder); }
    const std::string& getHtmlFolder() const { return htmlFolder_; }
    int32_t setDemultiplexedFolder(const char* folder) { return setFolder(demultiplexedFolder_, folder); }
    const std::string& getDemultiplexedFolder() const { return demultiplexedFolder_; }

    // Paths beside the demultiplexed tree; no directory is created.
    std::string siXmlPath(std::string_view inputName) const;          // <si>/<name>.xml
    std::string violationsXmlPath(std::string_view inputName) const;  // <report>/<name>-violations.xml
    std::string htmlPath(std::string_view inputName) const;           // <html>/<name>.html

    // Paths of the demultiplexed tree; their directories are created. firstMade (may be null), for
    // the folders of the handlers a filter may be refused to (section dumpers, subtitle, teletext,
    // VBI and audio handlers), which take back what was made for them when they have no filter
    // (removeMadeFolders): the shallowest folder the call made, "" when it made none.
    std::string subtitlesPath(std::string_view inputName, uint16_t pid, uint16_t program, const char* language,
                              uint32_t subtitlingType, uint16_t page, std::string* firstMade = nullptr) const;
    std::string teletextPath(std::string_view inputName, uint16_t pid, uint16_t program, const char* language,
                             std::string* firstMade = nullptr) const;
    std::string vbiPath(std::string_view inputName, uint16_t pid, uint16_t program,
                        std::string* firstMade = nullptr) const;
    std::string emmPath(std::string_view inputName, uint16_t pid, uint16_t caSystemId,
                        std::string* firstMade = nullptr) const;
    std::string ecmPath(std::string_view inputName, uint16_t pid, uint16_t program, uint16_t caSystemId,
                        std::string* firstMade = nullptr) const;
    std::string ssuPath(std::string_view inputName, uint16_t pid, uint16_t program, uint32_t oui,
                        std::string* firstMade = nullptr) const;
    std::string oadPath(std::string_view inputName, uint16_t pid, uint16_t program,
                        std::string* firstMade = nullptr) const;
    std::string brlPath(std::string_view inputName, uint16_t pid, uint16_t program,
                        std::string* firstMade = nullptr) const;
    std::string mheg5Path(std::string_view inputName, uint32_t unused, uint16_t program, uint32_t carouselId,
                        std::string* firstMade = nullptr) const;
    std::string mhpPath(std::string_view inputName, uint32_t unused, uint16_t program, uint32_t carouselId,
                        std::string* firstMade = nullptr) const;
    std::string hiddenPidPath(std::string_view inputName, uint16_t pid, std::string* firstMade = nullptr) const;
    std::string videoPath(std::string_view inputName, uint16_t pid) const;
    std::string audioPath(std::string_view inputName, uint16_t pid, std::string* firstMade = nullptr) const;
    std::string guidePlusPath(std::string_view inputName, uint32_t unused, uint16_t program, uint32_t carouselId,
                        std::string* firstMade = nullptr) const;
    std::string hbbtvPath(std::string_view inputName, uint32_t unused, uint16_t program, uint32_t carouselId,
                        std::string* firstMade = nullptr) const;
    std::string pcrPath(std::string_view inputName, uint16_t pid) const;
    // The per-service EIT documents pass original_network_id and transport_stream_id.
    std::string eitPath(std::string_view inputName, uint16_t first, uint16_t second) const;
    std::string siPath(std::string_view inputName) const;       // <demux>/<name>/SI/
    std::string rctPath(std::string_view inputName) const;      // <demux>/<name>/RCT/
    std::string streamPath(std::string_view inputName) const;   // <demux>/<name>/
    std::string extractPath(std::string_view inputName) const;  // <demux>/<name>/EXTRACT/

    DiskSpaceMonitor& diskSpaceMonitor() { return diskSpaceMonitor_; }

private:
    int32_t setFolder(std::string& field, const char* folder);
    // <demux>/<base name>/ followed by the formatted tail; directories created.
    std::string demuxPath(std::string_view inputName, const char* tailFormat, ...) const
#if defined(__GNUC__) || defined(__clang__)
        __attribute__((format(printf, 3, 4)))
#endif
        ;
    // The same with the tail given; firstMade (may be null): the shallowest folder the call made.
    std::string demuxFolder(std::string_view inputName, const std::string& tail, std::string* firstMade) const;
    std::string besidePath(const std::string& folder, std::string_view inputName, const char* suffix) const;

    DiskSpaceMonitor diskSpaceMonitor_;
    std::string siFolder_;
    std::string reportFolder_;
    std::string htmlFolder_;
    std::string demultiplexedFolder_;
};

// The three bytes of an ISO 639 language code as they may appear in a path: each
// byte outside [A-Za-z0-9] (a NUL included, which ends the reading) becomes '_'.
std::string languageForPath(const char* language);

} // namespace orv
