/*
 * Turns checked sections into download messages and dispatches them by message id. A DSI passes
 * its private data to the sink and then to either the group info reader or the DSI callback. A DII
 * creates or updates assemblers through the router, which is what lets later DDBs through; a DDB
 * that comes too early is copied aside and run through processDdb() again after the DII that lists
 * its module. The held copies, their keys and their byte count must change together, and so must
 * the memory account.
 */
#include "engine/handlers/carousel/DownloadProcessor.h"

#include <algorithm>

#include "engine/handlers/carousel/CarouselOutputSink.h"
#include "engine/handlers/carousel/CompatibilityDescriptor.h"
#include "engine/handlers/carousel/DiiMessage.h"
#include "engine/handlers/carousel/DsmccSectionView.h"
#include "engine/handlers/carousel/GroupInfoIndication.h"

namespace orv {

using namespace dsmcc;

namespace {

// Runs while context_ is being initialized and fills the two owning pointers on the way. They must
// therefore stay declared before context_ in the class: declared after it, they would be
// initialized later, and context_ would refer to an account no longer owned properly.
CarouselMemoryAccount& accountOf(CarouselMemoryAccount* given, std::unique_ptr<CarouselMemoryBudget>& ownBudget,
                                 std::unique_ptr<CarouselMemoryAccount>& ownAccount)
{
    if (given != nullptr)
        return *given;
    ownBudget = std::make_unique<CarouselMemoryBudget>();
    ownAccount = std::make_unique<CarouselMemoryAccount>(*ownBudget);
    return *ownAccount;
}

}  // namespace

DownloadProcessor::DownloadProcessor(TapRequester* requester, CarouselOutputSink* sink, const CarouselMode& mode,
                                     const CarouselLimits& limits, CarouselMemoryAccount* memory)
    : sink_(sink), mode_(mode), context_(sink, limits, accountOf(memory, ownBudget_, ownMemory_)),
      router_(context_, requester)
{
}

void DownloadProcessor::take(const DsmccSectionView& section, bool decode)
{
    if (section.getTableId() == kStreamDescriptorTableId)
        return;
    // A section whose CRC_32 failed carries damaged bytes: a receiver drops it, and so does the
    // carousel, rather than build a module from them.
    if (section.crcChecked()) {
        if (decode)
            processPayload(section.getPayload());
        else if (sink_ != nullptr)
            sink_->countNotDecoded();
    }
    // Reached for a failed CRC_32 too, so the section count includes damaged sections.
    if (sink_ != nullptr)
        sink_->countSection();
}

void DownloadProcessor::processPayload(ByteSpan payload)
{
    if (payload.empty() || header_.parse(payload) != 0)
        return;
    switch (header_.getMessageId()) {
    case kDsmccMessageDsi:
        processDsi(header_, payload);
        break;
    case kDsmccMessageDii:
        processDii(header_, payload);
        break;
    case kDsmccMessageDdb:
        processDdb(header_, payload);
        break;
    default:
        break;
    }
}

void DownloadProcessor::processDsi(const DsmccMessageHeader& header, ByteSpan payload)
{
    const TransactionIdFields fields = header.getTransactionIdFields();
    if (lastDsi_ && TransactionIdFields(*lastDsi_).sameVersion(fields))
        return;
    // Stored before the body is read, so a repeat of a DSI with a short body is skipped like any
    // other repeat.
    lastDsi_ = fields.getValue();

    uint64_t position = uint64_t(header.getHeaderLength()) + kServerIdBytes;
    if (const std::optional<CompatibilityDescriptor> compatibility =
            CompatibilityDescriptor::parse(tailFrom(payload, position)))
        position += compatibility->getTotalLength();
    uint16_t privateDataLength = 0;
    // Asks for the 2 length bytes and at least one byte of data after them; otherwise the length
    // stays 0.
    if (fitsAt(payload, position, 3)) {
        privateDataLength = u16At(payload, position);
        position += 2;
    }
    const ByteSpan privateData = clampedAt(payload, position, privateDataLength);

    // onDsi and onDsiEnd bracket whatever the group info or the callback reports in between, so
    // their order matters to the sink.
    if (sink_ != nullptr)
        sink_->onDsi(header, privateData);
    if (mode_.isNone()) {
        if (const std::optional<GroupInfoIndication> groups = GroupInfoIndication::parse(privateData)) {
            if (sink_ != nullptr)
                sink_->onGroupInfoIndication(*groups);
        }
    } else if (dsiCallback_) {
        dsiCallback_(0, privateData);
    }
    if (sink_ != nullptr)
        sink_->onDsiEnd();
}

void DownloadProcessor::processDii(const DsmccMessageHeader& header, ByteSpan payload)
{
    const TransactionIdFields fields = header.getTransactionIdFields();
    const uint16_t identification = fields.getIdentification();
    auto known = diiVersions_.find(identification);
    if (known != diiVersions_.end() && known->second == fields.getVersion())
        return;
    // A DII of an identification not seen before that the memory budget cannot remember is not
    // processed: its module list is counted as refused, once per identification.
    if (known == diiVersions_.end() && !context_.memory.take(kDiiVersionBytes)) {
        if (!refusedDiis_.test(identification) && sink_ != nullptr)
            sink_->countRefusedModule();
        // The version is not stored here, so a repeat of this DII tries the budget again. The
        // bitset throws for an index of 0x8000 or more, so identifications must stay below that.
        refusedDiis_.set(identification);
        return;
    }
    diiVersions_[identification] = fields.getVersion();

    uint64_t position = header.getHeaderLength();
    uint32_t downloadId = 0;
    if (fitsAt(payload, position, 5)) {
        downloadId = u32At(payload, position);
        position += 4;
    }
    ModuleRegistry* registry = router_.getOrCreate(downloadId);
    const DiiMessage dii(mode_, downloadId, identification, tailFrom(payload, position));
    // The assemblers must exist before the replay below, which releases only blocks of modules
    // that have one. The sink also hears of the DII before it hears of the replayed DDBs.
    if (registry != nullptr)
        registry->addDii(dii);
    if (sink_ != nullptr)
        sink_->onDii(header, downloadId, dii);
    if (!held_.empty())
        replayHeldBlocks(downloadId, dii);
}

void DownloadProcessor::processDdb(const DsmccMessageHeader& header, ByteSpan payload)
{
    const uint64_t position = header.getHeaderLength();
    // moduleId (2), moduleVersion (1), a byte that is skipped, blockNumber (2). holdBlock() and
    // the replay read these 6 bytes without checking again.
    if (!fitsAt(payload, position, 6))
        return;
    const uint16_t moduleId = u16At(payload, position);
    ModuleRegistry* registry = router_.get(header.getDownloadId());
    if (registry == nullptr || registry->assembler(moduleId) == nullptr) {
        holdBlock(header.getDownloadId(), position, payload);
        return;
    }
    const uint8_t moduleVersion = u8At(payload, position + 2);
    const uint16_t blockNumber = u16At(payload, position + 4);
    const ByteSpan data = tailFrom(payload, position + 6);
    registry->addBlock(moduleId, moduleVersion, blockNumber, data);
    if (sink_ != nullptr)
        sink_->onDdb(header, moduleId, moduleVersion, blockNumber, data);
}

}  // namespace orv

namespace orv {

void DownloadProcessor::holdBlock(uint32_t downloadId, uint64_t position, ByteSpan payload)
{
    const uint16_t moduleId = u16At(payload, position);
    const auto key = std::make_tuple(downloadId, moduleId, u8At(payload, position + 2), u16At(payload, position + 4));
    // heldBytes_ never exceeds the limit, so the subtraction cannot wrap. The account is asked
    // last, so a block that is too large or already held takes no memory.
    if (payload.size() > context_.limits.earlyBlockBudget - heldBytes_ || heldKeys_.count(key) != 0 ||
        !context_.memory.take(payload.size() + kHeldBlockBytes))
        return;
    heldKeys_.insert(key);
    // The whole message is copied, header included, because the replay parses it from the start.
    held_[{downloadId, moduleId}].push_back({arrivals_++, std::vector<uint8_t>(payload.begin(), payload.end())});
    heldBytes_ += payload.size();
}

void DownloadProcessor::replayHeldBlocks(uint32_t downloadId, const DiiMessage& dii)
{
    const ModuleRegistry* registry = router_.get(downloadId);
    if (registry == nullptr)
        return;
    std::vector<HeldBlock> replay;
    for (const DiiModule& module : dii.getModules()) {
        auto held = held_.find({downloadId, module.getModuleId()});
        // Blocks of a module whose assembler was refused stay held, and a later DII that lists the
        // module can still free them.
        if (held == held_.end() || registry->assembler(module.getModuleId()) == nullptr)
            continue;
        for (HeldBlock& block : held->second)
            replay.push_back(std::move(block));
        held_.erase(held);
    }
    // Blocks were gathered module by module: arrivals 0 and 2 of one module and 1 of another
    // become 0, 1, 2 again.
    std::sort(replay.begin(), replay.end(),
              [](const HeldBlock& a, const HeldBlock& b) { return a.arrival < b.arrival; });
    DsmccMessageHeader header;
    for (const HeldBlock& block : replay) {
        const ByteSpan message(block.message.data(), block.message.size());
        // Mirrors holdBlock(): a message of 1000 bytes lowers heldBytes_ by 1000 and gives back
        // 1096 to the account. This comes before processDdb(), so the assembly can draw on the
        // freed memory.
        heldBytes_ -= message.size();
        context_.memory.give(message.size() + kHeldBlockBytes);
        if (header.parse(message) != 0)
            continue;
        const uint64_t position = header.getHeaderLength();
        heldKeys_.erase(std::make_tuple(downloadId, u16At(message, position), u8At(message, position + 2),
                                        u16At(message, position + 4)));
        processDdb(header, message);
    }
}

}  // namespace orv
