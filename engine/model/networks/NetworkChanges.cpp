/*
 * Lists the changes a NIT announces, each with its times already written out as text. build()
 * walks the NIT's descriptors twice: first to note which message ids exist, then to make one
 * NetworkChangeEntry per change, which needs those ids to tell whether its message is present. The
 * entry's constructor formats the start time and its distance from the NIT's arrival, so the
 * getters only return stored text.
 */
#include "engine/model/networks/NetworkChanges.h"

#include <bitset>
#include <cstdio>

#include "engine/si/descriptors/DescriptorWalk.h"
#include "engine/si/descriptors/extension/MessageDescriptor.h"
#include "engine/si/descriptors/extension/NetworkChangeNotifyDescriptor.h"
#include "engine/si/tables/NitTable.h"
#include "engine/si/time/UtcTimeHelper.h"

namespace orv {

namespace {

constexpr int kTagExtension = 0x7F;
constexpr int kExtensionNetworkChangeNotify = 0x07;
constexpr int kExtensionMessage = 0x08;
constexpr uint32_t kSecondsPerDay = 86400;
constexpr uint32_t kSecondsPerHour = 3600;

}  // namespace

// Only the two largest units are shown and the rest is cut: 93'600 s is 1 day and 7'200 s, hence
// "1 days, 02 hrs", while 5'400 s gives "1 hrs, 30 m".
std::string NetworkChangeEntry::distanceText(uint32_t seconds)
{
    char text[64];
    const uint32_t days = seconds / kSecondsPerDay;
    if (days > 0)
        std::snprintf(text, sizeof text, "%u days, %02u hrs", days, seconds % kSecondsPerDay / kSecondsPerHour);
    else
        std::snprintf(text, sizeof text, "%u hrs, %02u m", seconds / kSecondsPerHour, seconds % kSecondsPerHour / 60);
    return text;
}

NetworkChangeEntry::NetworkChangeEntry(const UtcTime* start, uint8_t messageId, bool hasMessage, uint16_t cellId,
                                       uint8_t networkChangeId, uint8_t networkChangeVersion,
                                       uint8_t receiverCategory, uint8_t changeType, uint32_t arrivalTime)
    : cellId_(cellId),
      networkChangeId_(networkChangeId),
      networkChangeVersion_(networkChangeVersion),
      receiverCategory_(receiverCategory),
      changeType_(changeType),
      messageId_(messageId),
      hasMessage_(hasMessage),
      arrivalTime_(arrivalTime)
{
    // Without a start time there is nothing to measure from either, so both texts stay empty.
    if (start == nullptr)
        return;
    char text[128];
    std::snprintf(text, sizeof text, "%04u/%02u/%02u %02u:%02u:%02u", start->getYear(), start->getMonth(),
                  start->getDay(), start->getHour(), start->getMinute(), start->getSecond());
    startText_ = text;
    if (arrivalTime == 0)
        return;
    const uint32_t startTime = start->getSecondsSince2000();
    // The smaller time is subtracted from the larger because both are unsigned and a negative
    // difference would wrap. Equal times fall to the second branch and read "(0 hrs, 00 m in
    // past)".
    if (startTime > arrivalTime)
        relativeText_ = "(" + distanceText(startTime - arrivalTime) + " in future)";
    else
        relativeText_ = "(" + distanceText(arrivalTime - startTime) + " in past)";
}

std::vector<NetworkChangeEntry> NetworkChangeListBuilder::build(NitTable* nit) const
{
    std::vector<NetworkChangeEntry> changes;
    if (nit == nullptr)
        return changes;
    // One bit for each value a uint8_t can take, so test() with a change's message id cannot go
    // out of range. Several messages with the same id set the same bit.
    std::bitset<256> messageIds;
    forEachDescriptor<MessageDescriptor>(nit->getNetworkDescriptorsByTag(kTagExtension, kExtensionMessage),
                                         DescriptorKind::Message, [&](MessageDescriptor& message) {
                                             messageIds.set(message.getMessageId());
                                             return true;
                                         });
    // Read once, so the relative texts of all changes of this NIT are measured from the same
    // moment.
    const uint32_t arrivalTime = nit->getStreamTime();
    forEachDescriptor<NetworkChangeNotifyDescriptor>(
        nit->getNetworkDescriptorsByTag(kTagExtension, kExtensionNetworkChangeNotify),
        DescriptorKind::NetworkChangeNotify, [&](NetworkChangeNotifyDescriptor& notify) {
            // The outer loop steps through the cells of the descriptor and the inner one through
            // the changes of that cell; a cell without a change reader adds nothing.
            for (; notify.hasEntry(); notify.next()) {
                NetworkChangeReader* change = notify.getChanges();
                for (; change != nullptr && change->hasEntry(); change->next()) {
                    // Checked before adding, so the list ends at exactly kMaxChanges entries.
                    // Returning false leaves both loops at once and ends the walk over the
                    // descriptors.
                    if (changes.size() >= kMaxChanges)
                        return false;
                    const uint8_t messageId = change->getMessageId();
                    changes.emplace_back(change->getStartTimeOfChange(), messageId, messageIds.test(messageId),
                                         notify.getCellId(), change->getNetworkChangeId(),
                                         change->getNetworkChangeVersion(), change->getReceiverCategory(),
                                         change->getChangeType(), arrivalTime);
                }
            }
            return true;
        });
    return changes;
}

}  // namespace orv
