/*
 * Turns each PMT into a program entry with a name, a logical channel and a list of components. The
 * SDT and NIT are only remembered when they come; addPmt reads them at once to settle name and
 * channel, so they must be added before the PMTs they describe and stay alive until the last of
 * those is added. makeEntry collects the components in a fixed order: ECM PIDs of the program,
 * then each stream followed by its own ECM PIDs, then the PCR PID. takeList hands over the result
 * and leaves the builder usable.
 */
#include "engine/model/store/ProgramListBuilder.h"

#include <cstdio>
#include <string_view>

#include "engine/core/demux/PidStatistics.h"
#include "engine/model/classify/ClassifierDescriptors.h"
#include "engine/model/store/TableReading.h"
#include "engine/si/descriptors/dvb/StreamIdentifierDescriptor.h"
#include "engine/si/descriptors/mpeg/AssociationTagDescriptor.h"
#include "engine/si/descriptors/mpeg/CADescriptor.h"
#include "engine/si/descriptors/private/LogicalChannelDescriptor.h"
#include "engine/si/tables/NitTable.h"
#include "engine/si/tables/PmtTable.h"
#include "engine/si/tables/SdtTable.h"
#include "engine/si/text/DvbTextDecoder.h"

namespace orv {

namespace {

using namespace classify;


// The PCR_PID value of a program that has no PCR; makeEntry adds no PCR component for it.
constexpr uint16_t kNoPcrPid = 0x1FFF;

bool hasCaDescriptor(DescriptorIterator* descriptors)
{
    return descriptors != nullptr && descriptors->hasNext();
}

// The component tags of a stream: every stream_identifier's component_tag, then the low byte of
// every association_tag, in loop order.
void addTags(ComponentEntry& component, PmtStream& stream)
{
    // These go first because addTag ignores repeats and keeps only eight tags: when a stream has
    // more, the stream_identifier tags win over the association tags.
    forEachOf<StreamIdentifierDescriptor>(stream.getDescriptorsByTag(kTagStreamIdentifier, 0),
                                          DescriptorKind::StreamIdentifier, [&](StreamIdentifierDescriptor& id) {
                                              const int tag = id.getComponentTag();
                                              if (tag >= 0)
                                                  component.addTag(static_cast<uint8_t>(tag));
                                              return true;
                                          });
    forEachOf<AssociationTagDescriptor>(stream.getDescriptorsByTag(kTagAssociationTag, 0),
                                        DescriptorKind::AssociationTag, [&](AssociationTagDescriptor& association) {
                                            // A descriptor of fewer than 7 bytes in all gives no
                                            // tag. Of a longer one only the low byte counts:
                                            // association_tag 0x0123 gives tag 0x23.
                                            if (association.getWholeLength() >= 7)
                                                component.addTag(
                                                    static_cast<uint8_t>(association.getAssociationTag() & 0xFF));
                                            return true;
                                        });
}

}  // namespace

// The statistics are borrowed and must outlive the builder; with null, no stream is marked as
// having scrambled packets.
ProgramListBuilder::ProgramListBuilder(const PidStatistics* pidStatistics)
    : pidStatistics_(pidStatistics), list_(std::make_unique<ProgramList>())
{
}

ProgramListBuilder::~ProgramListBuilder() = default;

void ProgramListBuilder::reset()
{
    list_->clear();
    sdt_ = nullptr;
    nit_ = nullptr;
}

std::unique_ptr<ProgramList> ProgramListBuilder::takeList()
{
    std::unique_ptr<ProgramList> built = std::move(list_);
    // The move left list_ null, and reset and addPmt use it unchecked, so a new list must take its
    // place. The remembered SDT and NIT stay until reset.
    list_ = std::make_unique<ProgramList>();
    return built;
}

void ProgramListBuilder::addSdt(const SdtTable* sdt)
{
    // A later table replaces the earlier one, for the PMTs added from then on; null leaves the
    // earlier one in force.
    if (sdt != nullptr)
        sdt_ = sdt;
}

void ProgramListBuilder::addNit(const NitTable* nit)
{
    if (nit != nullptr)
        nit_ = nit;
}

uint16_t ProgramListBuilder::logicalChannel(uint16_t transportStreamId, uint16_t programNumber) const
{
    if (nit_ == nullptr)
        return 0;
    EntryIterator<TransportStreamEntry>* streams = readable(nit_)->getTransportStreamLoop();
    while (streams != nullptr && streams->hasNext()) {
        TransportStreamEntry* stream = streams->next();
        if (stream == nullptr || stream->getTransportStreamId() != transportStreamId)
            continue;
        uint16_t channel = 0;
        forEachOf<LogicalChannelDescriptor>(stream->getDescriptorsByTag(kTagLogicalChannel, 0),
                                            DescriptorKind::LogicalChannel, [&](LogicalChannelDescriptor& lcn) {
                                                uint8_t reserved1 = 0;
                                                uint8_t reserved2 = 0;
                                                return lcn.getLogicalChannel(programNumber, channel, reserved1,
                                                                             reserved2) != 0;
                                            });
        // The first entry with this transport_stream_id decides, even when it gives no channel
        // (0); later entries with the same id are not read.
        return channel;
    }
    return 0;
}

void ProgramListBuilder::addEcms(ProgramEntry& entry, DescriptorIterator* caDescriptors)
{
    forEachOf<CADescriptor>(caDescriptors, DescriptorKind::CA, [&](CADescriptor& ca) {
        const uint16_t pid = ca.getCaPid();
        // A PID the program already holds gets no second entry, so several CA descriptors naming
        // one ECM PID add it once, and the first one's CA system words it.
        if (pid == CADescriptor::kAbsent || entry.hasComponent(pid))
            return true;
        const char* name = describer_.describeEcm(entry.getProgramNumber(), 0, ca.getCaSystemId());
        entry.addComponent(std::make_unique<ComponentEntry>(pid, name, ComponentEntry::Flags{}));
        return true;
    });
}

std::unique_ptr<ProgramEntry> ProgramListBuilder::makeEntry(PmtTable& pmt, uint16_t channel)
{
    const uint16_t programNumber = pmt.getProgramNumber();
    const uint16_t pcrPid = pmt.getPcrPid();
    auto entry = std::make_unique<ProgramEntry>(programNumber, pcrPid, channel);
    const bool programScrambled = hasCaDescriptor(pmt.getProgramDescriptorsByTag(kTagCa, 0));
    // Run before the streams, so these ECM PIDs head the component list. The streams are added
    // without a hasComponent check, so one on the same PID still gets its own entry.
    addEcms(*entry, pmt.getProgramDescriptorsByTag(kTagCa, 0));

    bool pcrOnStream = false;
    EntryIterator<PmtStream>* streams = pmt.getStreamLoop();
    while (streams != nullptr && streams->hasNext()) {
        PmtStream* stream = streams->next();
        if (stream == nullptr)
            continue;
        const uint16_t pid = stream->getElementaryPid();
        pcrOnStream = pcrOnStream || pid == pcrPid;
        ComponentEntry::Flags flags;
        flags.elementaryStream = true;
        // A CA descriptor in the program_info loop covers every stream, so each carries the flag;
        // the ECM and PCR entries leave it unset and never count as scrambled.
        flags.programScrambled = programScrambled;
        flags.streamScrambled = hasCaDescriptor(stream->getDescriptorsByTag(kTagCa, 0));
        flags.scrambledPackets = pidStatistics_ != nullptr && pidStatistics_->isScrambled(pid);
        auto component = std::make_unique<ComponentEntry>(
            pid, describer_.describeComponent(programNumber, false, 0, stream), flags);
        addTags(*component, *stream);
        entry->addComponent(std::move(component));
        // Follows the stream's own entry, which keeps each stream's ECM PIDs right behind it
        // unless an earlier component has the PID.
        addEcms(*entry, stream->getDescriptorsByTag(kTagCa, 0));
    }

    if (pcrPid != kNoPcrPid) {
        ComponentEntry::Flags flags;
        // The PCR PID is listed even when a stream has it: with PCR_PID 0x0100 and a video stream
        // on 0x0100, the program holds two components for 0x0100, and this flag on the second
        // tells that they coincide.
        flags.pcrSharesStream = pcrOnStream;
        entry->addComponent(std::make_unique<ComponentEntry>(pcrPid, "PCR PID", flags));
    }
    return entry;
}

void ProgramListBuilder::addPmt(uint16_t transportStreamId, const PmtTable* table)
{
    if (table == nullptr || list_->size() >= kMaxPrograms)
        return;
    PmtTable* pmt = readable(table);
    const uint16_t programNumber = pmt->getProgramNumber();
    const uint16_t channel = logicalChannel(transportStreamId, programNumber);
    std::unique_ptr<ProgramEntry> entry = makeEntry(*pmt, channel);

    // The name: the actual SDT's service_name for the program, else its number (and channel).
    SdtService* service = sdt_ != nullptr ? readable(sdt_)->findService(0, programNumber) : nullptr;
    if (service != nullptr) {
        DvbString* name = service->getServiceName();
        uint16_t bytesWithNul = 0;
        const char* text = name != nullptr ? name->getTextAndLength(bytesWithNul) : nullptr;
        // The length counts the NUL, so 1 means an empty text, while "News" comes as 5 and 4 bytes
        // are kept. A service listed without a usable name is marked as such and does not fall
        // back to its number.
        if (text != nullptr && bytesWithNul > 1)
            entry->setName(std::string_view(text, bytesWithNul - 1u));
        else
            entry->setName("(empty name)");
    } else {
        // The longest text, "65535 (LCN 65535)", takes 18 bytes with its NUL.
        char number[32];
        if (channel > 0)
            std::snprintf(number, sizeof number, "%d (LCN %d)", programNumber, channel);
        else
            std::snprintf(number, sizeof number, "%d", programNumber);
        entry->setName(number);
    }
    list_->push_back(std::move(entry));
}

std::unique_ptr<ProgramListBuilder> newProgramListBuilder(const PidStatistics* pidStatistics)
{
    return std::make_unique<ProgramListBuilder>(pidStatistics);
}

}  // namespace orv
