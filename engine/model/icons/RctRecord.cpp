/*
 * Copies an RCT into a record that owns its data, so the record does not depend on the table
 * afterwards. makeRctRecord loads the store with the table's descriptors, makes a link record with
 * its icon per link, takes the table's icons and empties the store again. The constructors cut
 * oversized input to the limits.
 */
#include "engine/model/icons/RctRecord.h"

#include <algorithm>

#include "engine/si/tables/RctTable.h"

namespace orv {

RctLinkRecord::RctLinkRecord(Fields fields, std::unique_ptr<ImageIcon> icon)
    : fields_(std::move(fields)), icon_(std::move(icon))
{
    if (fields_.mediaUri.size() > kMaxMediaUriBytes)
        fields_.mediaUri.resize(kMaxMediaUriBytes);
}

RctLinkRecord::Fields RctLinkRecord::fieldsOf(RctLink& link)
{
    Fields fields;
    fields.linkType = link.getLinkType();
    fields.howRelatedSchemeId = link.getHowRelatedSchemeId();
    fields.termId = link.getTermId();
    fields.groupId = link.getGroupId();
    fields.precedence = link.getPrecedence();
    // The inverse of isDefaultIcon: 0 when that is true, 1 when it is false.
    fields.defaultIconFlag = link.isDefaultIcon() ? 0 : 1;
    fields.iconId = link.getIconId();
    uint16_t length = 0;
    // When the getter gives null, mediaUri stays empty.
    if (const uint8_t* uri = link.getMediaUri(length))
        fields.mediaUri.assign(uri, uri + std::min<std::size_t>(length, kMaxMediaUriBytes));
    return fields;
}

RctRecord::RctRecord(const Identity& identity, std::vector<std::unique_ptr<RctLinkRecord>> links,
                     std::vector<std::unique_ptr<ImageIcon>> icons)
    : identity_(identity), links_(std::move(links)), icons_(std::move(icons))
{
    // makeRctRecord already stops at these limits; the cut holds them for other callers.
    if (links_.size() > kMaxLinks)
        links_.resize(kMaxLinks);
    if (icons_.size() > kMaxIcons)
        icons_.resize(kMaxIcons);
}

std::unique_ptr<RctRecord> makeRctRecord(RctTable& rct, ImageIconStore& store)
{
    RctRecord::Identity identity;
    identity.arrivalTime = rct.getStreamTime();
    identity.pid = rct.getPid();
    identity.tableIdExtensionFlag = rct.getTableIdExtensionFlag();
    identity.programNumber = rct.getProgramNumber();
    identity.version = rct.getVersionNumber();

    // The table's own descriptors are read first, so the link walk below reads only the links.
    store.setRct(rct);
    std::vector<std::unique_ptr<RctLinkRecord>> links;
    EntryIterator<RctLink>* loop = rct.getLinkLoop();
    // A null loop gives a record without links, and a null link is skipped without using up one of
    // the kMaxLinks places.
    while (loop != nullptr && loop->hasNext() && links.size() < RctRecord::kMaxLinks) {
        RctLink* link = loop->next();
        if (link == nullptr)
            continue;
        links.push_back(std::make_unique<RctLinkRecord>(RctLinkRecord::fieldsOf(*link), store.makeLinkIcon(*link)));
    }
    std::vector<std::unique_ptr<ImageIcon>> icons;
    for (std::size_t i = 0; i < store.getIconCount() && icons.size() < RctRecord::kMaxIcons; ++i)
        if (auto icon = store.makeIcon(i))
            icons.push_back(std::move(icon));
    // Has to come after the icons are made; they survive it because their bytes are held by
    // shared_ptr.
    store.reset();
    return std::make_unique<RctRecord>(identity, std::move(links), std::move(icons));
}

}  // namespace orv
