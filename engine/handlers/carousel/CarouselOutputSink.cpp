/*
 * Passes download messages on to the optional document hooks while counting them, and writes
 * module files, object files and stream object texts below the carousel folder. Each file goes the
 * same way: filePath builds or refuses the path, admit takes the size from the output budget, and
 * writeWhole writes it in chunks and commits it. The three DSI callbacks share state and must come
 * in order, from onDsi to onDsiEnd. close moves the loss counts of the documents into this object
 * before it drops them.
 */
#include "engine/handlers/carousel/CarouselOutputSink.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

#include "engine/core/common/FormattedText.h"
#include "engine/core/common/OutputBudget.h"
#include "engine/core/common/OutputFile.h"
#include "engine/core/common/PathHelpers.h"
#include "engine/handlers/carousel/CarouselNames.h"
#include "engine/handlers/carousel/GroupInfoIndication.h"
#include "engine/model/violations/ViolationSink.h"

namespace orv {

namespace {

// Makes a folder whose parent normally exists already (the export walks the tree from the top);
// falls back to making every missing parent. False when there is no folder at the path afterwards
// (a file of the carousel took the name).
bool makeFolder(const std::string& path)
{
    // EEXIST does not prove that a folder is there, since a plain file may hold the name. The stat
    // below therefore decides in every case, also after the fallback.
    if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
        makeDirectoryPath(path);
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string hexNumber(uint32_t value)
{
    // A 32-bit value needs at most 8 hex digits and the terminator, so 16 characters always
    // suffice. 0x1A2B gives "1a2b", without prefix or padding.
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

}  // namespace

const char* tapUseName(uint16_t use)
{
    return lookupName(kStreamObjectTapUseNames, use);
}

CarouselOutputSink::CarouselOutputSink(uint16_t programNumber, ViolationSink* violationSink, std::string folder,
                                       CarouselHooks hooks)
    : programNumber_(programNumber), violationSink_(violationSink), folder_(std::move(folder)),
      hooks_(std::move(hooks))
{
}

CarouselOutputSink::~CarouselOutputSink()
{
    // Covers an owner that never called close; after an explicit close the hooks are gone and this
    // does nothing.
    close();
}

void CarouselOutputSink::onDsi(const DsmccMessageHeader& header, dsmcc::ByteSpan privateData)
{
    if (hooks_.messages)
        hooks_.messages->beginDsi(header, uint16_t(privateData.size()));
    dsis_.fetch_add(1, std::memory_order_relaxed);
    // Copied because the span is only a view, and whether the raw bytes are written is not settled
    // until onDsiEnd. The flag is reset here so that a gateway seen in the previous DSI does not
    // suppress the private data of this one.
    dsiPrivateData_.assign(privateData.begin(), privateData.end());
    serviceGatewayWritten_ = false;
}

void CarouselOutputSink::onServiceGatewayInfo(const ServiceGatewayInfo& info, bool isOad)
{
    serviceGatewayWritten_ = true;
    if (hooks_.messages)
        hooks_.messages->writeServiceGatewayInfo(info, isOad);
}

void CarouselOutputSink::onGroupInfoIndication(const GroupInfoIndication& groupInfo)
{
    if (hooks_.messages)
        hooks_.messages->writeGroupInfoIndication(groupInfo);
    // Stored, not added: the value is that of the latest indication, while the message counters
    // accumulate.
    streamEvents_.store(groupInfo.getNumberOfGroups(), std::memory_order_relaxed);
    diis_.fetch_add(1, std::memory_order_relaxed);
}

void CarouselOutputSink::onDsiEnd()
{
    if (hooks_.messages) {
        // The raw private data is written only when no service gateway info came since onDsi, and
        // it has to precede endDsi, which ends the entry that beginDsi opened.
        if (!serviceGatewayWritten_)
            hooks_.messages->writePrivateData(dsmcc::ByteSpan(dsiPrivateData_.data(), dsiPrivateData_.size()));
        hooks_.messages->endDsi();
    }
    dsiPrivateData_.clear();
}

void CarouselOutputSink::onDii(const DsmccMessageHeader& header, uint32_t downloadId, const DiiMessage& dii)
{
    if (hooks_.messages)
        hooks_.messages->writeDii(header, downloadId, dii);
    diis_.fetch_add(1, std::memory_order_relaxed);
}

void CarouselOutputSink::onDdb(const DsmccMessageHeader& header, uint16_t moduleId, uint8_t moduleVersion,
                               uint16_t blockNumber, dsmcc::ByteSpan data)
{
    if (hooks_.messages)
        hooks_.messages->writeDdb(header, moduleId, moduleVersion, blockNumber, data);
    blocks_.fetch_add(1, std::memory_order_relaxed);
}

void CarouselOutputSink::writeModuleFile(uint32_t downloadId, uint16_t moduleId, uint8_t moduleVersion,
                                         dsmcc::ByteSpan data)
{
    // Counted before the path and budget checks, so the number covers completed modules, including
    // those whose file is then refused.
    moduleFiles_.fetch_add(1, std::memory_order_relaxed);
    // Numbers only below the carousel folder: no name from the stream reaches this path.
    const std::string folder = folder_ + "/DataCarousel/downloadId.0x" + hexNumber(downloadId) + "/modules";
    // Download 0x1A, module 5, version 2 ends in "downloadId.0x1a/modules/module5.ver2.bin". The
    // version is part of the name, so a new version does not replace the file of the one before.
    const std::string name =
        "module" + std::to_string(moduleId) + ".ver" + std::to_string(unsigned(moduleVersion)) + ".bin";
    const std::string path = filePath(folder, name);
    // The path is tested first so that a refused one takes nothing from the budget. The folder is
    // made only after both tests, which avoids leaving empty folders for refused files.
    if (path.empty() || !admit(data.size()))
        return;
    makeDirectoryPath(folder);
    writeWhole(path, data.data(), data.size());
}

void CarouselOutputSink::onStreamDescriptors(const DsmccSectionView& section)
{
    if (hooks_.streamDescriptors)
        hooks_.streamDescriptors->writeSection(section);
}

void CarouselOutputSink::reportTapError(const DsmccTap& tap)
{
    if (violationSink_ != nullptr)
        violationSink_->report("Carousel.TapError", 0, "Program %d carousel unresolved Tap ID(%d), use=0x%X, tag(%d)",
                               int(programNumber_), int(tap.id), unsigned(tap.use), int(tap.associationTag));
}

void CarouselOutputSink::reportFilterRefusal(const std::string& why)
{
    // A limit of the engine, not a fault of the stream alone: a warning, as a table that could not
    // be looked for.
    if (violationSink_ != nullptr)
        violationSink_->report("Carousel.FilterRefused", 1, "Program %d carousel not served: %s", int(programNumber_),
                               why.c_str());
}

std::string CarouselOutputSink::filePath(const std::string& folder, std::string_view name, std::string_view suffix)
{
    // The 1 stands for the slash. A folder of 500 characters, a name of 7 and the suffix ".txt"
    // make 512 and are refused; a name of 6 makes 511 and passes.
    if (folder.size() + 1 + name.size() + suffix.size() > kMaxPathChars) {
        countRefusedPath();
        return {};
    }
    std::string path;
    path.reserve(folder.size() + 1 + name.size() + suffix.size());
    path.append(folder).append("/").append(name).append(suffix);
    return path;
}

bool CarouselOutputSink::admit(uint64_t bytes)
{
    // Without a budget everything is admitted. Bytes taken here are not returned if the write
    // fails later.
    if (output_ == nullptr || output_->take(bytes))
        return true;
    filesNotWritten_.fetch_add(1, std::memory_order_relaxed);
    return false;
}

bool CarouselOutputSink::writeWhole(const std::string& path, const void* bytes, size_t size)
{
    // Looked at before create, so an aborted scan does not even start a temporary file.
    if (aborting())
        return false;
    auto file = OutputFile::create(path);
    if (file) {
        const auto* data = static_cast<const uint8_t*>(bytes);
        // A file of 2.5 MiB goes out as 1, 1 and 0.5 MiB. An empty one skips the loop and is still
        // committed, so an empty object yields an empty file. A write failure ends the loop early
        // and leaves the verdict to commit.
        for (size_t done = 0; done < size && !file->failed();) {
            // Dropped uncommitted, the file cut short takes its temporary with it.
            if (aborting())
                return false;
            const size_t chunk = std::min(kWriteChunkBytes, size - done);
            file->write(data + done, chunk);
            done += chunk;
        }
        if (file->commit())
            return true;
    }
    // Reached when the file could not be created or not committed; the abort returns above do not
    // pass here and stay uncounted.
    countRefusedPath();
    return false;
}

std::string CarouselOutputSink::objectFolder(std::string_view relativeFolder)
{
    std::string folder = folder_ + "/ObjectCarousel/";
    folder.append(relativeFolder);
    // The length is tested first so that an overlong path never reaches the file system. Both
    // failures count as one refused path, and callers only test for the empty string.
    if (folder.size() > kMaxPathChars || !makeFolder(folder)) {
        countRefusedPath();
        return {};
    }
    return folder;
}

bool CarouselOutputSink::makeDirectory(std::string_view relativePath)
{
    objects_.fetch_add(1, std::memory_order_relaxed);
    // Nothing below a folder is written once the scan is being aborted: the walk ends here.
    return !aborting() && !objectFolder(relativePath).empty();
}

void CarouselOutputSink::writeFile(std::string_view relativeFolder, std::string_view name, dsmcc::ByteSpan data)
{
    // Counts the object whether or not its file gets written, as makeDirectory and
    // writeStreamObject do, so the total describes the tree rather than the disk.
    objects_.fetch_add(1, std::memory_order_relaxed);
    const std::string folder = objectFolder(relativeFolder);
    if (folder.empty())
        return;
    const std::string path = filePath(folder, name);
    // Each step counts its own failure, and the order matters: no budget is spent on a refused
    // path, and nothing is written that the budget did not admit.
    if (path.empty() || !admit(data.size()) || !writeWhole(path, data.data(), data.size()))
        return;
    // Decoding starts only after the object's own file is complete. The decoder draws on the same
    // output budget and returns its losses, which are added to the counters here because it has no
    // access to them.
    if (decodeFiles_ && hooks_.fileDumpers && !aborting()) {
        if (std::unique_ptr<CarouselFileDumper> dumper = hooks_.fileDumpers->create(name)) {
            const CarouselDumpLosses losses = dumper->process(folder_, relativeFolder, name, data, output_);
            refusedPaths_.fetch_add(losses.refusedPaths, std::memory_order_relaxed);
            filesNotWritten_.fetch_add(losses.filesNotWritten, std::memory_order_relaxed);
        }
    }
}

void CarouselOutputSink::writeStreamObject(std::string_view relativeFolder, std::string_view name,
                                           const StreamEventList* events, const std::vector<StoredTap>* taps)
{
    objects_.fetch_add(1, std::memory_order_relaxed);
    const std::string folder = objectFolder(relativeFolder);
    if (folder.empty())
        return;
    // The suffix is passed in so that it counts towards the length limit.
    const std::string path = filePath(folder, name, ".txt");
    if (path.empty())
        return;
    // Made whole first: the budget takes the file by its size.
    std::string text;
    text += "This is a Orvane text representation of a StreamObject\n\n";
    text += "\n************ List of Taps: *****************\n";
    // A null list is written as a total of 0, so the text keeps the same sections for a stream
    // object without taps or events.
    text += formatString("Total = %d\n", taps != nullptr ? int(taps->size()) : 0);
    if (taps != nullptr) {
        for (const StoredTap& tap : *taps)
            text += formatString("    TAP: ID=%x, USE=0x%x (%s), assocTag = %d\n", unsigned(tap.id), unsigned(tap.use),
                                 tapUseName(tap.use), int(tap.associationTag));
    }
    text += "\n*******************************************\n";
    text += "\n************ Stream Events: *****************\n";
    text += formatString("Total = %d\n", events != nullptr ? int(events->names.size()) : 0);
    if (events != nullptr) {
        for (const StreamEventName& event : events->names)
            text += formatString("EventId %d, name = %s\n", int(event.eventId), event.name.c_str());
    }
    text += "\n**********************************************\n";
    // Only now is the size known, so the budget is asked for exactly what will be written.
    if (admit(text.size()))
        writeWhole(path, text.data(), text.size());
}

uint32_t CarouselOutputSink::getMessagesNotWrittenCount() const
{
    // Closed documents are covered by the stored counter and open ones are asked directly. As
    // close resets each hook after adding its count, a document is not counted twice once close
    // has returned.
    uint32_t count = messagesNotWritten_.load(std::memory_order_relaxed);
    if (hooks_.messages)
        count += hooks_.messages->messagesNotWritten();
    if (hooks_.streamDescriptors)
        count += hooks_.streamDescriptors->sectionsNotWritten();
    return count;
}

void CarouselOutputSink::close()
{
    // The count is read after the document is closed, so losses during closing are included. The
    // reset makes a second close harmless.
    if (hooks_.messages) {
        hooks_.messages->close();
        messagesNotWritten_.fetch_add(hooks_.messages->messagesNotWritten(), std::memory_order_relaxed);
        hooks_.messages.reset();
    }
    if (hooks_.streamDescriptors) {
        hooks_.streamDescriptors->close();
        messagesNotWritten_.fetch_add(hooks_.streamDescriptors->sectionsNotWritten(), std::memory_order_relaxed);
        hooks_.streamDescriptors.reset();
    }
}

}  // namespace orv
