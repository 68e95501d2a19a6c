#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/si/descriptors/DescriptorLoop.h"
#include "engine/si/tables/SectionSet.h"
#include "engine/si/tables/TableCache.h"
#include "engine/si/tables/TableObject.h"
#include "engine/si/text/DvbTextDecoder.h"

namespace orv {

class RctLink;
class RctTable;
class StreamTimeHolder;

// The DVB binary locator of one link (TS 102 323), refilled by RctLink::getDvbBinaryLocator.
class DvbBinaryLocator {
public:
    uint8_t getIdentifierType() const;
    uint8_t getScheduledTimeReliability() const;
    uint8_t getInlineService() const;
    uint16_t getStartDate() const;
    // Only with inline_service 0, else 0xFF.
    uint16_t getDvbServiceTripletId() const;
    // These three only with inline_service 1, else 0.
    uint16_t getTransportStreamId() const;
    uint16_t getOriginalNetworkId() const;
    uint16_t getServiceId() const;
    uint16_t getStartTime() const;
    uint16_t getDuration() const;
    // identifier_type 1, else 0.
    uint16_t getEventId() const;
    // identifier_type 2 or 3, else 0.
    uint16_t getTvaId() const;
    // identifier_type 3, else 0.
    uint8_t getComponentTag() const;
    // identifier_type 0 with scheduled_time_reliability 1, else 0.
    uint8_t getEarlyStartWindow() const;
    uint8_t getLateEndWindow() const;

private:
    friend class RctLink;

    bool present_ = false;
    uint8_t identifierType_ = 0;
    uint8_t scheduledTimeReliability_ = 0;
    uint8_t inlineService_ = 0;
    uint16_t startDate_ = 0;
    uint16_t dvbServiceTripletId_ = 0;
    uint16_t transportStreamId_ = 0;
    uint16_t originalNetworkId_ = 0;
    uint16_t serviceId_ = 0;
    uint16_t startTime_ = 0;
    uint16_t duration_ = 0;
    uint16_t eventId_ = 0;
    uint16_t tvaId_ = 0;
    uint8_t componentTag_ = 0;
    uint8_t earlyStartWindow_ = 0;
    uint8_t lateEndWindow_ = 0;
};

// One promotional link of an RCT, filled by the link loop.
class RctLink {
public:
    uint8_t getLinkType() const { return linkType_; }
    uint8_t getHowRelatedSchemeId() const { return howRelatedSchemeId_; }
    uint16_t getTermId() const { return termId_; }
    uint8_t getGroupId() const { return groupId_; }
    uint8_t getPrecedence() const { return precedence_; }
    // The URI bytes (null when absent); length = media_uri_length.
    const uint8_t* getMediaUri(uint16_t& length) const;
    // Only for link_type 1 or 2, else null.
    DvbBinaryLocator* getDvbBinaryLocator();
    // A promotional item starts at the cursor.
    bool hasPromotionalText() const { return cursor_ + 4u < itemsLength_; }
    // Moves the cursor past the current item; false.
    bool nextPromotionalText();
    // 0 and the current item's ISO_639_language_code, or -1 past the items.
    int getPromotionalTextLanguage(char* code) const;
    // The current item's text (valid until the table's next text decode); null past the items.
    DvbString* getPromotionalText();
    // default_icon_flag is 0.
    bool isDefaultIcon() const { return defaultIconFlag_ == 0; }
    uint8_t getIconId() const { return iconId_; }
    // The link's descriptors; null when its descriptor_loop_length is below 2.
    DescriptorIterator* getDescriptorsByTag(int tag, int extensionTag);
    uint8_t getNumberItems() const { return numberItems_; }

private:
    friend class RctTable;

    // Reads the locator at link offset p with r bytes; the bytes it used.
    int readLocator(std::span<const uint8_t> link, size_t p, int r);
    std::span<const uint8_t> items() const;

    RctTable* table_ = nullptr;
    uint32_t linkPosition_ = 0;  // of the link_info_length field in the link buffer
    uint16_t linkLength_ = 0;
    uint8_t linkType_ = 0;
    uint8_t howRelatedSchemeId_ = 0;
    uint16_t termId_ = 0;
    uint8_t groupId_ = 0;
    uint8_t precedence_ = 0;
    uint8_t mediaUriLength_ = 0;
    int32_t mediaUriPosition_ = -1;  // in the link
    DvbBinaryLocator locatorFields_;
    DvbBinaryLocator locator_;
    uint8_t numberItems_ = 0;
    uint32_t itemsPosition_ = 0;  // in the link
    uint16_t itemsLength_ = 0;
    uint16_t cursor_ = 0;
    uint8_t defaultIconFlag_ = 0;
    uint8_t iconId_ = 0;
    uint16_t descriptorLoopLength_ = 0;
    int32_t descriptorLoopPosition_ = -1;  // of the loop field in the link
    DescriptorIterator iterator_;
};

// The related content table (table_id 0x76, TS 102 323) of one RCT PID: promotional links with
// media URIs or DVB binary locators, promotional texts, icons and descriptors. Every length read
// from the sections is checked against the bytes there: a link that does not fit ends the
// section, a field that does not fit ends the link.
class RctTable : public SectionTable, private EntryReader<RctLink> {
public:
    static constexpr size_t kBufferSize = 8192;

    RctTable(const StreamTimeHolder* streamTime, const SectionSet& sections, uint16_t programNumber,
             TableCache* cache);
    RctTable(const RctTable& other);

    std::unique_ptr<TableObject> clone() const override;
    bool equals(const TableObject*) const override { return false; }
    bool sameContent(const TableObject& other) const override;

    uint32_t getStreamTime() const { return streamTime_; }
    // 0 shared service, 1 single service.
    uint8_t getTableIdExtensionFlag() const { return tableIdExtensionFlag_; }
    uint16_t getProgramNumber() const { return programNumber_; }
    uint16_t getServiceId() const { return serviceId_; }
    uint8_t getLinkCount() const { return linkCount_; }
    uint16_t getYearOffset() const { return yearOffset_; }
    EntryIterator<RctLink>* getLinkLoop();
    DescriptorIterator* getDescriptorsByTag(int tag, int extensionTag);

private:
    friend class RctLink;

    void addSection(std::span<const uint8_t> section);
    RctLink* readEntryAt(uint32_t& position) override;

    TableCache* cache_;
    std::unique_ptr<DescriptorLoop> loop_;
    std::unique_ptr<DvbTextDecoder> textDecoder_;
    EntryIterator<RctLink> links_;
    RctLink link_;
    DescriptorIterator iterator_;
    uint16_t programNumber_ = 0;
    uint32_t streamTime_ = 0;
    uint8_t tableIdExtensionFlag_ = 0;
    uint16_t yearOffset_ = 0;
    uint8_t linkCount_ = 0;
    uint16_t serviceId_ = 0;
    std::vector<uint8_t> linkBuffer_;        // each kept link_info with its 2-byte length field
    std::vector<uint8_t> descriptorLoop_;    // the descriptor loop field: 2-byte length, descriptors
};

std::unique_ptr<RctTable> newRctTable(const StreamTimeHolder* streamTime, const SectionSet& sections,
                                      uint16_t programNumber, TableCache* cache);

}  // namespace orv
