#pragma once

// The one place where a carousel produces output and keeps its counts. The download side reports
// each DSM-CC message and each completed module, the object carousel side has it make the folders
// and write the files and stream objects of the object tree, and the PID requester has it report
// taps that lead nowhere. Module and object files go through OutputFile (a temporary renamed when
// complete); the message and stream descriptor documents and the file decoders are the hooks of
// CarouselHooks.h.
//
// Every output path is built from the carousel folder and refused, never cut, when it is longer
// than 511 characters. Refused paths are counted, and so are outputs that could not be written
// where their path leads (a folder whose name a file of the carousel took, a file that could not
// be created), which OutputFile also reports one by one.
//
// Every file it writes (module files, object files, stream objects' text files and the decoded
// forms of object files) is taken whole from the output budget of the scan's carousels before it
// is written: a file the budget has no room for is not written at all and is counted.
//
// A scan being aborted ends promptly: a file (a module of up to 64 MiB) is written a chunk at a
// time, the abort looked at between two chunks; a file cut short is removed, never left under its
// name, and once the abort came nothing more is written or decoded.
//
// Threads: the message operations, writeModuleFile, onStreamDescriptors and reportTapError run on
// the carousel's worker thread (reportFilterRefusal also on the thread that delivers the PMT); the
// object operations, close and release on the thread that stops the handler, after the worker was
// joined. Counters may be read from any thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/handlers/carousel/CarouselHooks.h"
#include "engine/handlers/carousel/DsmccTap.h"
#include "engine/handlers/carousel/StreamEventList.h"

namespace orv {

class OutputBudget;
class ViolationSink;

class CarouselOutputSink {
public:
    static constexpr size_t kMaxPathChars = 511;
    // A file is written in chunks of this many bytes, the abort looked at before each.
    static constexpr size_t kWriteChunkBytes = size_t(1) << 20;

    CarouselOutputSink(uint16_t programNumber, ViolationSink* violationSink, std::string folder,
                       CarouselHooks hooks);
    ~CarouselOutputSink();
    CarouselOutputSink(const CarouselOutputSink&) = delete;
    CarouselOutputSink& operator=(const CarouselOutputSink&) = delete;

    // --- Download messages (worker thread) ---
    // A section handed to the download side (parsed or not), or dropped by an aborted scan.
    void countSection() { sections_.fetch_add(1, std::memory_order_relaxed); }
    // A section whose decoding the scan's abort kept from it or cut short (a section dropped
    // unread, the inflation of the module it completed): what it carried is not known.
    void countNotDecoded() { notDecoded_.fetch_add(1, std::memory_order_relaxed); }
    void onDsi(const DsmccMessageHeader& header, dsmcc::ByteSpan privateData);
    void onServiceGatewayInfo(const ServiceGatewayInfo& info, bool isOad);
    void onGroupInfoIndication(const GroupInfoIndication& groupInfo);
    void onDsiEnd();
    void onDii(const DsmccMessageHeader& header, uint32_t downloadId, const DiiMessage& dii);
    void onDdb(const DsmccMessageHeader& header, uint16_t moduleId, uint8_t moduleVersion, uint16_t blockNumber,
               dsmcc::ByteSpan data);
    // "<folder>/DataCarousel/downloadId.0x<id>/modules/module<n>.ver<v>.bin".
    void writeModuleFile(uint32_t downloadId, uint16_t moduleId, uint8_t moduleVersion, dsmcc::ByteSpan data);
    void onStreamDescriptors(const DsmccSectionView& section);
    // One "Carousel.TapError" row.
    void reportTapError(const DsmccTap& tap);
    // One "Carousel.FilterRefused" row: the carousel was refused a PID's sections, for the reason
    // given ("more than 16 carousels on PID 0x0101").
    void reportFilterRefusal(const std::string& why);

    // --- Object carousel export (stopping thread) ---
    // relativePath below "<folder>/ObjectCarousel/". Each call counts one object. False when the
    // folder's path is refused (nothing can be written below it).
    bool makeDirectory(std::string_view relativePath);
    void writeFile(std::string_view relativeFolder, std::string_view name, dsmcc::ByteSpan data);
    void writeStreamObject(std::string_view relativeFolder, std::string_view name, const StreamEventList* events,
                           const std::vector<StoredTap>* taps);

    // Set before any PID is opened.
    void setDecodeFiles(bool on) { decodeFiles_ = on; }
    // The carousel's memory account, for what the message document keeps of the stream. Set
    // before any PID is opened.
    void setMemory(CarouselMemoryAccount* memory)
    {
        if (hooks_.messages)
            hooks_.messages->setMemory(memory);
    }
    // What the scan's carousels may write (none: no limit). Set before any PID is opened.
    void setOutputBudget(OutputBudget* budget) { output_ = budget; }
    // Whether the scan is being aborted (none: never). Set before any PID is opened.
    void setAborting(std::function<bool()> aborting) { aborting_ = std::move(aborting); }
    // Whether the scan is being aborted now: long work of the carousel (inflating a module) stops.
    bool aborting() const { return aborting_ && aborting_(); }
    // Completes and drops the message and stream descriptor documents.
    void close();

    // --- What the carousel could not keep (counted, never reported row by row) ---
    // A module version refused by a limit or the memory budget, or a module list refused.
    void countRefusedModule() { refusedModules_.fetch_add(1, std::memory_order_relaxed); }
    // A module version whose data did not inflate to exactly its original_size.
    void countInflateFailure() { inflateFailures_.fetch_add(1, std::memory_order_relaxed); }
    void countRefusedPath() { refusedPaths_.fetch_add(1, std::memory_order_relaxed); }
    void countNotExported(uint32_t n = 1) { notExported_.fetch_add(n, std::memory_order_relaxed); }

    uint32_t getSectionCount() const { return sections_.load(std::memory_order_relaxed); }
    uint32_t getNotDecodedCount() const { return notDecoded_.load(std::memory_order_relaxed); }
    uint32_t getDsiCount() const { return dsis_.load(std::memory_order_relaxed); }
    // DIIs and GroupInfoIndications.
    uint32_t getDiiCount() const { return diis_.load(std::memory_order_relaxed); }
    uint32_t getBlockCount() const { return blocks_.load(std::memory_order_relaxed); }
    uint32_t getModuleFileCount() const { return moduleFiles_.load(std::memory_order_relaxed); }
    uint32_t getObjectCount() const { return objects_.load(std::memory_order_relaxed); }
    // NumberOfGroups of the last GroupInfoIndication.
    uint32_t getStreamEventCount() const { return streamEvents_.load(std::memory_order_relaxed); }
    // Nothing sets it.
    uint32_t getLastEventCount() const { return 0; }
    uint32_t getRefusedModuleCount() const { return refusedModules_.load(std::memory_order_relaxed); }
    uint32_t getInflateFailureCount() const { return inflateFailures_.load(std::memory_order_relaxed); }
    uint32_t getRefusedPathCount() const { return refusedPaths_.load(std::memory_order_relaxed); }
    uint32_t getNotExportedCount() const { return notExported_.load(std::memory_order_relaxed); }
    // Files the output budget had no room for.
    uint32_t getFilesNotWrittenCount() const { return filesNotWritten_.load(std::memory_order_relaxed); }
    // Messages and stream descriptor sections the carousel documents had no room for.
    uint32_t getMessagesNotWrittenCount() const;

    const std::string& folder() const { return folder_; }
    uint16_t programNumber() const { return programNumber_; }

private:
    // The folder "<carousel folder>/ObjectCarousel/<relative>" made, or "" when its path is refused.
    std::string objectFolder(std::string_view relativeFolder);
    // "<folder>/<name><suffix>", or "" (counted) when longer than 511 characters.
    std::string filePath(const std::string& folder, std::string_view name, std::string_view suffix = {});
    // Takes a file of bytes bytes from the output budget; false (counted) when it has no room.
    bool admit(uint64_t bytes);
    // Writes a file whose bytes the budget took; false when it could not be written (counted) or
    // the scan is being aborted (not counted: the file is simply not there).
    bool writeWhole(const std::string& path, const void* bytes, size_t size);

    uint16_t programNumber_;
    ViolationSink* violationSink_;
    std::string folder_;
    CarouselHooks hooks_;
    OutputBudget* output_ = nullptr;
    std::function<bool()> aborting_;
    bool decodeFiles_ = false;

    // The DSI in progress.
    std::vector<uint8_t> dsiPrivateData_;
    bool serviceGatewayWritten_ = false;

    std::atomic<uint32_t> sections_{0};
    std::atomic<uint32_t> notDecoded_{0};
    std::atomic<uint32_t> dsis_{0};
    std::atomic<uint32_t> diis_{0};
    std::atomic<uint32_t> blocks_{0};
    std::atomic<uint32_t> moduleFiles_{0};
    std::atomic<uint32_t> objects_{0};
    std::atomic<uint32_t> streamEvents_{0};
    std::atomic<uint32_t> refusedModules_{0};
    std::atomic<uint32_t> inflateFailures_{0};
    std::atomic<uint32_t> refusedPaths_{0};
    std::atomic<uint32_t> notExported_{0};
    std::atomic<uint32_t> filesNotWritten_{0};
    std::atomic<uint32_t> messagesNotWritten_{0};  // of the documents closed
};

// The name of a tap use in a stream object's text file; "" for any other use.
const char* tapUseName(uint16_t use);

}  // namespace orv
