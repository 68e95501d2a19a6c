#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/model/ModelIterator.h"
#include "engine/model/icons/ImageIcon.h"

namespace orv {

class RctLink;

// One promotional link of an RCT as the model keeps it: its fields, its media_uri and its icon.
class RctLinkRecord {
public:
    static constexpr std::size_t kMaxMediaUriBytes = 255;

    struct Fields {
        uint8_t linkType = 0;
        uint8_t howRelatedSchemeId = 0;
        uint16_t termId = 0;
        uint8_t groupId = 0;
        uint8_t precedence = 0;
        uint8_t defaultIconFlag = 0;
        uint8_t iconId = 0;
        std::vector<uint8_t> mediaUri;  // at most kMaxMediaUriBytes kept
    };

    RctLinkRecord(Fields fields, std::unique_ptr<ImageIcon> icon);
    // The link's fields as the RCT gives them.
    static Fields fieldsOf(RctLink& link);

    uint8_t getLinkType() const { return fields_.linkType; }
    uint8_t getHowRelatedSchemeId() const { return fields_.howRelatedSchemeId; }
    uint16_t getTermId() const { return fields_.termId; }
    uint8_t getGroupId() const { return fields_.groupId; }
    uint8_t getPrecedence() const { return fields_.precedence; }
    std::span<const uint8_t> getMediaUri() const { return fields_.mediaUri; }
    uint8_t getDefaultIconFlag() const { return fields_.defaultIconFlag; }
    uint8_t getIconId() const { return fields_.iconId; }
    // The icon of the link's icon_id; null only when it could not be made.
    const ImageIcon* getIcon() const { return icon_.get(); }

private:
    Fields fields_;
    std::unique_ptr<ImageIcon> icon_;
};

// One RCT received during an input: its identity, its links with their icons and the table's own
// icons (ascending icon_id).
class RctRecord {
public:
    // Most links and most table icons a record keeps; the rest of a larger table is dropped.
    static constexpr std::size_t kMaxLinks = 127;
    static constexpr std::size_t kMaxIcons = 127;

    struct Identity {
        uint32_t arrivalTime = 0;  // stream time of the latest TDT or TOT, seconds since 2000-01-01
        uint16_t pid = 0;
        uint8_t tableIdExtensionFlag = 0;
        uint16_t programNumber = 0;  // the service the RCT was requested for
        uint8_t version = 0;
    };

    RctRecord(const Identity& identity, std::vector<std::unique_ptr<RctLinkRecord>> links,
              std::vector<std::unique_ptr<ImageIcon>> icons);

    uint32_t getArrivalTime() const { return identity_.arrivalTime; }
    uint16_t getPid() const { return identity_.pid; }
    uint16_t getProgramNumber() const { return identity_.programNumber; }
    uint8_t getTableIdExtensionFlag() const { return identity_.tableIdExtensionFlag; }
    uint8_t getVersion() const { return identity_.version; }
    std::size_t countLinks() const { return links_.size(); }
    ModelIterator<RctLinkRecord> links() const { return ModelIterator<RctLinkRecord>(links_); }
    ModelIterator<ImageIcon> icons() const { return ModelIterator<ImageIcon>(icons_); }

private:
    Identity identity_;
    std::vector<std::unique_ptr<RctLinkRecord>> links_;
    std::vector<std::unique_ptr<ImageIcon>> icons_;
};

// The RCTs of one input, one record each, in arrival order.
using ImageIconList = std::vector<std::unique_ptr<RctRecord>>;

// The record of an RCT: its identity, a link record per link (at most kMaxLinks) with the
// link's icon, and the icons of the table's own descriptors. The table's iterators move; it is
// not kept.
std::unique_ptr<RctRecord> makeRctRecord(RctTable& rct, ImageIconStore& store);

}  // namespace orv
