#pragma once

// "UserNetworkMessages.xml" of one carousel: every new DSI, DII and DDB decoded field by field
// (ISO/IEC 13818-6, EN 301 192, TR 101 202). The carousel's output sink forwards the download
// side's message events here: a DSI or DII when the download side processes it (once per
// version), a DDB the first time its (download, module, version, block) arrives, however often the
// carousel repeats it. Each message is one entry of the document, taken from the byte budget of
// the scan's carousel documents (CarouselDocument); a message the budget has no room for is not
// written, and counted. Stream bytes reach the document only through writeHex and writeHexDump, and
// the document (an XmlTreeDoc) sanitises every text, so the file is well-formed whatever the
// stream holds.
//
// Threads: written on the carousel's worker thread; made and closed on the threads that make and
// stop the handler.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/handlers/carousel/CarouselDocument.h"
#include "engine/handlers/carousel/CarouselHooks.h"
#include "engine/handlers/carousel/DownloadBlockSet.h"
#include "engine/handlers/carousel/DsmccDescriptors.h"

namespace orv {

class BiopIor;
class DiiModule;
struct DsmccTap;

// "descriptorLoop" with one empty "Descriptor" per descriptor of the loop (none when the loop does
// not fit).
void writeDescriptorLoop(TreeDoc& doc, const DsmccDescriptorLoop& loop);

class UserNetworkMessagesWriter final : public CarouselMessageWriter {
public:
    static constexpr const char* kFileName = "UserNetworkMessages.xml";
    // The serverId every DSI element shows.
    static constexpr uint8_t kServerIdByte = 0xFF;
    static constexpr int kServerIdBytes = 20;

    // Opens the document in folder (made when missing) and starts its root. Without a document
    // the writer still exists and writes nothing. bytes: the byte budget of the scan's carousel
    // documents (none: no limit).
    explicit UserNetworkMessagesWriter(const std::string& folder, OutputBudget* bytes = nullptr);
    ~UserNetworkMessagesWriter() override { close(); }

    // The record of blocks already written takes its memory from the account.
    void setMemory(CarouselMemoryAccount* memory) override { blocks_.setMemory(memory); }
    void beginDsi(const DsmccMessageHeader& header, uint16_t privateDataLength) override;
    void writeServiceGatewayInfo(const ServiceGatewayInfo& info, bool decodeManufacturerInfo) override;
    void writeGroupInfoIndication(const GroupInfoIndication& groupInfo) override;
    void writePrivateData(dsmcc::ByteSpan privateData) override;
    // Ends the DSI that beginDsi opened; nothing without one.
    void endDsi() override;
    void writeDii(const DsmccMessageHeader& header, uint32_t downloadId, const DiiMessage& dii) override;
    // Nothing for a block written before.
    void writeDdb(const DsmccMessageHeader& header, uint16_t moduleId, uint8_t moduleVersion, uint16_t blockNumber,
                  dsmcc::ByteSpan data) override;
    void close() override;
    uint32_t messagesNotWritten() const override { return notWritten_.load(std::memory_order_relaxed); }

    // A whole DSI in one element: the header, the fixed part and "privateData" when there is
    // private data.
    void writeDsi(const DsmccMessageHeader& header, dsmcc::ByteSpan privateData);
    // A DSI element with the header and the fixed part only.
    void writeDsiHeader(const DsmccMessageHeader& header);

    bool hasDocument() const { return doc_ != nullptr; }
    uint32_t dsiCount() const { return dsis_; }
    uint32_t diiCount() const { return diis_; }
    uint32_t ddbCount() const { return ddbs_; }
    const DownloadBlockSet& blocks() const { return blocks_; }

private:
    // Begins one message's entry: false (counted) when the document takes none any more.
    bool beginEntry();
    // "dsmccMessageHeader"; a DDB names its transactionId "DownloadId".
    void writeHeader(const DsmccMessageHeader& header, bool isDdb);
    // serverId and the compatibility descriptor of a DSI.
    void writeDsiFixedPart();
    // "Taps" with one "Tap" per tap (a tap that does not fit its slot has nothing to show).
    void writeTaps(const std::vector<DsmccTap>& taps);
    void writeTaps(const std::vector<std::optional<DsmccTap>>& taps);
    void writeTap(const DsmccTap& tap);
    void writeObjectReference(const BiopIor& ior);
    void writeUserInfo(dsmcc::ByteSpan userInfo, bool decodeManufacturerInfo);
    void writeModule(const DiiModule& module);

    CarouselDocumentPtr doc_;
    uint32_t openDsis_ = 0;
    bool skippingDsi_ = false;  // the open DSI's entry was not begun
    std::atomic<uint32_t> notWritten_{0};
    uint32_t dsis_ = 0;
    uint32_t diis_ = 0;
    uint32_t ddbs_ = 0;
    DownloadBlockSet blocks_;
};

}  // namespace orv
