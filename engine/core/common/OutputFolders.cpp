/*
 * Turns the folders a caller has set into the paths of the outputs, and creates the directories of
 * those below the demultiplexed folder. Each builder of that tree formats only the tail of its
 * path and hands it to demuxFolder(), directly or through demuxPath(), which puts the folder and
 * the input's base name before it. The three documents beside the tree go through besidePath() and
 * create nothing. Both routes end in fitting(), so "" means there is no path. The setters write
 * plain strings that the builders read without a lock, so the folders must be set before other
 * threads build paths.
 */
#include "engine/core/common/OutputFolders.h"

#include <cstdarg>
#include <cstdio>

#include "engine/core/common/BoundedText.h"
#include "engine/core/common/FormattedText.h"
#include "engine/core/common/PathHelpers.h"

namespace orv {

namespace {

// Compares plain ranges instead of calling isalnum(), which depends on the locale and is undefined
// for a negative char. '.' and '/' fail the test, so a language code can form neither ".." nor a
// further folder level.
bool isPathSafe(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// A path that does not fit becomes "".
std::string fitting(std::string path)
{
    // A path of exactly kMaxPathChars still passes. makeDirectoryPath() applies the same limit, so
    // it refuses no path for its length that got through here.
    if (path.size() > kMaxPathChars)
        return {};
    return path;
}

} // namespace

std::string languageForPath(const char* language)
{
    // Starting from three underscores pads a short code: "fr" gives "fr_", "e/g" gives "e_g" and
    // null gives "___". The result is three characters long whatever comes in, so the folder level
    // is never empty.
    std::string out(3, '_');
    if (language == nullptr)
        return out;
    for (std::size_t i = 0; i < 3 && language[i] != '\0'; ++i)
        out[i] = isPathSafe(language[i]) ? language[i] : '_';
    return out;
}

OutputFolders::OutputFolders(DiskSpaceMonitor::FreeSpaceQuery query) : diskSpaceMonitor_(std::move(query)) {}

// A null folder is stored as "". The folder is neither checked nor created here.
int32_t OutputFolders::setFolder(std::string& field, const char* folder)
{
    field = normalizePath(folder);
    // The size test keeps the root "/" from becoming "". The builders add their own '/', so
    // "C:\out\" is kept as "C:/out".
    if (field.size() > 1 && field.back() == '/')
        field.pop_back();
    diskSpaceMonitor_.setPath(field);
    return 0;
}

std::string OutputFolders::besidePath(const std::string& folder, std::string_view inputName, const char* suffix) const
{
    if (inputName.empty())
        return {};
    std::string path = folder;
    path += '/';
    // The base name keeps its extension: "in/a.ts" with the suffix ".xml" ends in "/a.ts.xml", so
    // inputs that differ only in extension get separate documents.
    path += inputBaseName(inputName);
    path += suffix;
    return fitting(std::move(path));
}

std::string OutputFolders::siXmlPath(std::string_view inputName) const
{
    return besidePath(siFolder_, inputName, ".xml");
}

std::string OutputFolders::violationsXmlPath(std::string_view inputName) const
{
    return besidePath(reportFolder_, inputName, "-violations.xml");
}

std::string OutputFolders::htmlPath(std::string_view inputName) const
{
    return besidePath(htmlFolder_, inputName, ".html");
}

std::string OutputFolders::demuxPath(std::string_view inputName, const char* tailFormat, ...) const
{
    va_list args;
    va_start(args, tailFormat);
    const std::string tail = vformatString(tailFormat, args);
    va_end(args);
    return demuxFolder(inputName, tail, nullptr);
}

// With the folder "/out", the input "in/a.ts" and the tail "SI/", the result is "/out/a.ts/SI/".
std::string OutputFolders::demuxFolder(std::string_view inputName, const std::string& tail,
                                       std::string* firstMade) const
{
    // Cleared before the early return, so a value left from an earlier call cannot make
    // removeMadeFolders() take away folders this call did not make.
    if (firstMade != nullptr)
        firstMade->clear();
    if (inputName.empty())
        return {};
    std::string path = demultiplexedFolder_;
    path += '/';
    path += inputBaseName(inputName);
    path += '/';
    path += tail;
    path = fitting(std::move(path));
    // The last component becomes a directory too, with or without a '/' after it. The result is
    // not looked at: the path is returned even when a directory could not be created.
    if (!path.empty())
        makeDirectoryPath(path, firstMade);
    return path;
}

// Program 5, page 1, "eng" and PID 500 give "SUBS/program5/page0x1/eng/pid0x1f4". The subtitling
// type is not part of the path, so calls that differ only in it share a folder.
std::string OutputFolders::subtitlesPath(std::string_view inputName, uint16_t pid, uint16_t program,
                                         const char* language, uint32_t /*subtitlingType*/, uint16_t page,
                                         std::string* firstMade) const
{
    const std::string lang = languageForPath(language);
    return demuxFolder(inputName, formatString("SUBS/program%d/page0x%x/%s/pid0x%x", program, page, lang.c_str(), pid),
                       firstMade);
}

std::string OutputFolders::teletextPath(std::string_view inputName, uint16_t pid, uint16_t program,
                                        const char* language, std::string* firstMade) const
{
    const std::string lang = languageForPath(language);
    return demuxFolder(inputName, formatString("TXT/program%d/%s/pid0x%x", program, lang.c_str(), pid), firstMade);
}

std::string OutputFolders::vbiPath(std::string_view inputName, uint16_t pid, uint16_t program,
                                   std::string* firstMade) const
{
    return demuxFolder(inputName, formatString("VBI/program%d/pid0x%x", program, pid), firstMade);
}

std::string OutputFolders::emmPath(std::string_view inputName, uint16_t pid, uint16_t caSystemId,
                                   std::string* firstMade) const
{
    return demuxFolder(inputName, formatString("EMM/ca_system_id0x%x/pid0x%x", caSystemId, pid), firstMade);
}

std::string OutputFolders::ecmPath(std::string_view inputName, uint16_t pid, uint16_t program, uint16_t caSystemId,
                                   std::string* firstMade) const
{
    return demuxFolder(inputName, formatString("ECM/program%d/ca_system_id0x%x/pid0x%x", program, caSystemId, pid),
                       firstMade);
}

std::string OutputFolders::ssuPath(std::string_view inputName, uint16_t pid, uint16_t program, uint32_t oui,
                                   std::string* firstMade) const
{
    return demuxFolder(inputName, formatString("SSU/program%d/oui0x%x/pid0x%x", program, oui, pid), firstMade);
}

std::string OutputFolders::oadPath(std::string_view inputName, uint16_t pid, uint16_t program,
                                   std::string* firstMade) const
{
    return demuxFolder(inputName, formatString("OAD/program%d/pid0x%x", program, pid), firstMade);
}

std::string OutputFolders::brlPath(std::string_view inputName, uint16_t pid, uint16_t program,
                                   std::string* firstMade) const
{
    return demuxFolder(inputName, formatString("BRL/program%d/pid0x%x", program, pid), firstMade);
}

// The unnamed number is ignored: program and carousel id alone choose the folder. The id is
// hexadecimal without "0x", so 31 ends in "carouselId.1f".
std::string OutputFolders::mheg5Path(std::string_view inputName, uint32_t, uint16_t program, uint32_t carouselId,
                                     std::string* firstMade) const
{
    return demuxFolder(inputName, formatString("MHEG5/program%d/carouselId.%x", program, carouselId), firstMade);
}

std::string OutputFolders::mhpPath(std::string_view inputName, uint32_t, uint16_t program, uint32_t carouselId,
                                   std::string* firstMade) const
{
    return demuxFolder(inputName, formatString("MHP/program%d/carouselId.%x", program, carouselId), firstMade);
}

std::string OutputFolders::hiddenPidPath(std::string_view inputName, uint16_t pid, std::string* firstMade) const
{
    return demuxFolder(inputName, formatString("HIDDEN/pid0x%x", pid), firstMade);
}

std::string OutputFolders::videoPath(std::string_view inputName, uint16_t pid) const
{
    return demuxPath(inputName, "VID/pid0x%x", pid);
}

// When "/out/a.ts" is there already, PID 100 makes "AUDIO" and "AUDIO/pid0x64" below it, and
// firstMade becomes "/out/a.ts/AUDIO".
std::string OutputFolders::audioPath(std::string_view inputName, uint16_t pid, std::string* firstMade) const
{
    return demuxFolder(inputName, formatString("AUDIO/pid0x%x", pid), firstMade);
}

std::string OutputFolders::guidePlusPath(std::string_view inputName, uint32_t, uint16_t program,
                                         uint32_t carouselId, std::string* firstMade) const
{
    return demuxFolder(inputName, formatString("GUIDEPLUS/program%d/carouselId.%x", program, carouselId), firstMade);
}

std::string OutputFolders::hbbtvPath(std::string_view inputName, uint32_t, uint16_t program, uint32_t carouselId,
                                     std::string* firstMade) const
{
    return demuxFolder(inputName, formatString("HBBTV/program%d/carouselId.%x", program, carouselId), firstMade);
}

// Ends in '/', unlike the other PID folders, so a file name can be appended directly.
std::string OutputFolders::pcrPath(std::string_view inputName, uint16_t pid) const
{
    return demuxPath(inputName, "PCR/pid0x%x/", pid);
}

std::string OutputFolders::eitPath(std::string_view inputName, uint16_t first, uint16_t second) const
{
    return demuxPath(inputName, "EIT/0x%x/0x%x", first, second);
}

std::string OutputFolders::siPath(std::string_view inputName) const
{
    return demuxPath(inputName, "%s", "SI/");
}

std::string OutputFolders::rctPath(std::string_view inputName) const
{
    return demuxPath(inputName, "%s", "RCT/");
}

std::string OutputFolders::streamPath(std::string_view inputName) const
{
    return demuxPath(inputName, "%s", "");
}

std::string OutputFolders::extractPath(std::string_view inputName) const
{
    return demuxPath(inputName, "%s", "EXTRACT/");
}

} // namespace orv
