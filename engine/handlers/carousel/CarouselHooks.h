#pragma once

// Where the carousel's further outputs plug into its CarouselOutputSink:
// - CarouselMessageWriter: every new DSI, DII and DDB, decoded into "UserNetworkMessages.xml";
// - StreamDescriptorWriter: each new version of a stream descriptor section (table_id 0x3D) into
//   "StreamEvents.xml";
// - CarouselFileDumperFactory: the decoders of written object files (MHEG-5 text trees through the
//   MHEG-5 decoder, TV-Anytime fragments), offered every completely written file when the
//   carousel's decode-files flag is set.
// makeCarouselHooks builds the set a carousel of a mode gets; a member left null is skipped.
//
// Threads: the message and stream descriptor writers are called on the carousel's worker thread;
// the file dumpers on the thread that stops the handler, after the worker has been joined.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/handlers/carousel/CarouselBytes.h"

namespace orv {

class CarouselMemoryAccount;
class DiiMessage;
class OutputBudget;
class DsmccMessageHeader;
class DsmccSectionView;
class GroupInfoIndication;
class ServiceGatewayInfo;

class CarouselMessageWriter {
public:
    virtual ~CarouselMessageWriter() = default;
    // The carousel's memory account, for what the writer keeps of the stream (set before the first
    // message).
    virtual void setMemory(CarouselMemoryAccount*) {}
    // Opens the DSI element; the private data's elements follow until endDsi.
    virtual void beginDsi(const DsmccMessageHeader& header, uint16_t privateDataLength) = 0;
    // decodeManufacturerInfo: the carousel is an over-air download.
    virtual void writeServiceGatewayInfo(const ServiceGatewayInfo& info, bool decodeManufacturerInfo) = 0;
    virtual void writeGroupInfoIndication(const GroupInfoIndication& groupInfo) = 0;
    // The DSI's private data as bytes, when no ServiceGatewayInfo was written for it.
    virtual void writePrivateData(dsmcc::ByteSpan privateData) = 0;
    virtual void endDsi() = 0;
    virtual void writeDii(const DsmccMessageHeader& header, uint32_t downloadId, const DiiMessage& dii) = 0;
    virtual void writeDdb(const DsmccMessageHeader& header, uint16_t moduleId, uint8_t moduleVersion,
                          uint16_t blockNumber, dsmcc::ByteSpan data) = 0;
    // Completes the document; nothing is written afterwards.
    virtual void close() = 0;
    // Messages the document had no room for (its byte budget was spent).
    virtual uint32_t messagesNotWritten() const { return 0; }
};

class StreamDescriptorWriter {
public:
    virtual ~StreamDescriptorWriter() = default;
    virtual void writeSection(const DsmccSectionView& section) = 0;
    virtual void close() = 0;
    // Sections the document had no room for (its byte budget was spent).
    virtual uint32_t sectionsNotWritten() const { return 0; }
};

// The outputs of a decoded file that were not written; the sink counts them.
struct CarouselDumpLosses {
    uint32_t refusedPaths = 0;     // a path that does not fit, a place already taken
    uint32_t filesNotWritten = 0;  // past the scan's carousel output budget
};

class CarouselFileDumper {
public:
    virtual ~CarouselFileDumper() = default;
    // carouselFolder: the carousel's folder; relativeFolder: the written file's folder below its
    // "ObjectCarousel" folder; the bytes stay the caller's. budget: what the scan's carousels may
    // still write (none: no limit); each output is taken from it whole, and one it has no room
    // for is not put in place.
    virtual CarouselDumpLosses process(const std::string& carouselFolder, std::string_view relativeFolder,
                                       std::string_view name, dsmcc::ByteSpan data, OutputBudget* budget) = 0;
};

class CarouselFileDumperFactory {
public:
    virtual ~CarouselFileDumperFactory() = default;
    // A dumper for a file of that name, or null when such files are not decoded.
    virtual std::unique_ptr<CarouselFileDumper> create(std::string_view name) = 0;
};

struct CarouselHooks {
    std::unique_ptr<CarouselMessageWriter> messages;
    std::unique_ptr<StreamDescriptorWriter> streamDescriptors;
    std::unique_ptr<CarouselFileDumperFactory> fileDumpers;
};

// The outputs a carousel of this mode gets, writing into its folder. documentBytes: the byte
// budget of the scan's carousel documents (none: no limit).
CarouselHooks makeCarouselHooks(uint32_t mode, const std::string& folder, OutputBudget* documentBytes = nullptr);

}  // namespace orv
