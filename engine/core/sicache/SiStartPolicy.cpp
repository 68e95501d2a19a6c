#include "engine/core/sicache/SiStartPolicy.h"

#include <cstdio>

#include "engine/core/common/ReceiverProfile.h"
#include "engine/core/sicache/SiFilterOpener.h"
#include "engine/si/descriptors/DescriptorAccessor.h"
#include "engine/si/tables/PmtTable.h"

namespace orv {

namespace {

struct FixedPid {
    uint16_t pid;
    uint8_t tableId;
};

// In opening order. The table_id only chooses the buffer: 0xFF gives the EIT PID the large one.
constexpr FixedPid kFixedPids[] = {
    {0x0000, 0x00}, {0x0001, 0x01}, {0x0010, 0x40}, {0x0011, 0x42}, {0x0014, 0x70}, {0x0012, 0xFF},
};

// The body of the first descriptor of the iterator that has an accessor (empty when none).
std::span<const uint8_t> firstDescriptorBody(DescriptorIterator* descriptors)
{
    while (descriptors != nullptr && descriptors->hasNext()) {
        const DescriptorAccessor* descriptor = descriptors->next();
        if (descriptor == nullptr)
            continue;
        uint16_t length = 0;
        const uint8_t* bytes = descriptor->getBytes(length);
        if (bytes == nullptr || length < 2)
            return {};
        return {bytes + 2, static_cast<size_t>(length - 2)};
    }
    return {};
}

}  // namespace

int StandardSiStarter::start()
{
    for (const FixedPid& fixed : kFixedPids)
        opener_.open(fixed.pid, fixed.tableId);
    return 0;
}

int StandardSiStarter::stop()
{
    for (const FixedPid& fixed : kFixedPids)
        opener_.close(fixed.pid, fixed.tableId);
    return 0;
}

void PrivateSiRunner::openPrivate(uint16_t pid)
{
    if (pid >= opened_.size() || opened_[pid])
        return;
    std::printf("Private SI Table run PID 0x%x\n", pid);
    opener_.open(pid, 0xFF);
    opened_[pid] = true;
    ++openedThisCall_;
    ++total_;
}

int PrivateSiRunner::start()
{
    openPrivate(0x0000);
    return 0;
}

int PrivateSiRunner::stop()
{
    for (size_t pid = 0; pid < opened_.size(); ++pid) {
        if (opened_[pid]) {
            opener_.close(static_cast<uint16_t>(pid), 0xFF);
            opened_[pid] = false;
        }
    }
    return 0;
}

int PrivateSiRunner::onPmt(PmtTable& pmt)
{
    openedThisCall_ = 0;
    // A program-level list of the component tags whose streams carry private SI (2-byte entries,
    // the tag in the second byte): those streams are opened and nothing else is looked at.
    const std::span<const uint8_t> list = firstDescriptorBody(pmt.findProgramDescriptors(kSpecifier, 0xD0, -1));
    if (!list.empty()) {
        for (size_t i = 0; i + 1 < list.size(); i += 2) {
            if (const PmtStream* stream = pmt.findStreamByComponentTag(list[i + 1]))
                openPrivate(stream->getElementaryPid());
        }
    } else {
        // Otherwise private-section streams that carry a non-empty 0xD1 descriptor.
        EntryIterator<PmtStream>* streams = pmt.getStreamLoop();
        while (streams != nullptr && streams->hasNext()) {
            PmtStream* stream = streams->next();
            if (stream == nullptr || stream->getStreamType() != 0x05)
                continue;
            if (!firstDescriptorBody(stream->findDescriptors(kSpecifier, 0xD1, -1)).empty())
                openPrivate(stream->getElementaryPid());
        }
    }
    return openedThisCall_ > 0 ? -1 : 0;
}

SiStartPolicy::SiStartPolicy(ReceiverProfile& profile, SiFilterOpener& opener)
    : profile_(profile), standard_(opener), privateRunner_(opener)
{
}

SiStarter& SiStartPolicy::select()
{
    if (profile_.isPrivateSi())
        return privateRunner_;
    return standard_;
}

}  // namespace orv
