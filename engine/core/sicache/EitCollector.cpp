#include "engine/core/sicache/EitCollector.h"

#include "engine/core/common/ReceiverProfile.h"
#include "engine/core/common/StreamClock.h"
#include "engine/core/runtime/DateTime.h"
#include "engine/core/sicache/SIDatabase.h"

namespace orv {

namespace {

constexpr uint8_t kPresentFollowingActual = 0x4E;
constexpr uint8_t kPresentFollowingOther = 0x4F;
constexpr uint8_t kFirstSchedule = 0x50;
constexpr uint8_t kLastSchedule = 0x6F;

// A section shorter than this carries no event (14 header bytes, 12 of an event, 4 of CRC): one of
// exactly this length holds one event without descriptors.
constexpr size_t kFirstEventSectionLength = 30;
constexpr size_t kEventLoopOffset = 14;
constexpr size_t kCrcSize = 4;
constexpr size_t kEventHeaderSize = 12;

bool isPresentFollowing(uint8_t tableId)
{
    return tableId == kPresentFollowingActual || tableId == kPresentFollowingOther;
}

uint16_t read16(std::span<const uint8_t> bytes, size_t offset)
{
    return static_cast<uint16_t>(bytes[offset] << 8 | bytes[offset + 1]);
}

// Schedule nodes sort by day (a wide MJD, at most 17 bits), then by segment slot.
uint32_t nodeKey(uint32_t day, uint8_t slot)
{
    return day << 8 | slot;
}

}  // namespace

EitServiceStore::EitServiceStore(uint16_t originalNetworkId, uint16_t transportStreamId, uint16_t serviceId)
    : originalNetworkId_(originalNetworkId), transportStreamId_(transportStreamId), serviceId_(serviceId)
{
}

uint8_t EitServiceStore::getLastKind() const
{
    if (lastTableId_ == kPresentFollowingActual)
        return 0;
    if (lastTableId_ == kPresentFollowingOther)
        return 1;
    if (lastTableId_ >= kFirstSchedule && lastTableId_ <= 0x5F)
        return 2;
    if (lastTableId_ >= 0x60 && lastTableId_ <= kLastSchedule)
        return 3;
    return 4;
}

void EitServiceStore::moveBaseDay(uint32_t base)
{
    if (base != baseDay_ && baseDay_ != 0) {
        // Days before the schedule's first day are over: free them.
        const auto end = schedule_.lower_bound(nodeKey(base, 0));
        for (auto it = schedule_.begin(); it != end; ++it)
            totalBytes_ -= static_cast<uint32_t>(it->second.eventLoop.size());
        schedule_.erase(schedule_.begin(), end);
    }
    baseDay_ = base;
}

std::span<const uint8_t> EitServiceStore::ownBytes(const RoutedSection& section)
{
    std::span<const uint8_t> bytes = section.bytes;
    if (size_t{section.sectionLength} + 3 < bytes.size())
        bytes = bytes.first(size_t{section.sectionLength} + 3);
    return bytes;
}

size_t EitServiceStore::eventLoopBytes(std::span<const uint8_t> bytes)
{
    return bytes.size() >= kFirstEventSectionLength ? bytes.size() - kEventLoopOffset - kCrcSize : 0;
}

std::optional<uint32_t> EitServiceStore::nodeKeyOf(const RoutedSection& section, std::span<const uint8_t> bytes)
{
    if (isPresentFollowing(section.tableId))
        return nodeKey(0, section.sectionNumber);
    // The first event's start day, widened: days after 2038-04-22 (field 0 again) sort after the
    // days before.
    const uint32_t day = bytes.size() >= kFirstEventSectionLength ? DateTime::widenMjd(read16(bytes, 16)) : 0;
    if (day == 0)
        return std::nullopt;
    return nodeKey(day, static_cast<uint8_t>(section.sectionNumber & 0x3F));
}

uint64_t EitServiceStore::bytesOfNewStore(const RoutedSection& section)
{
    const std::span<const uint8_t> bytes = ownBytes(section);
    if (!nodeKeyOf(section, bytes))
        return kStoreBytes;
    return kStoreBytes + kNodeBytes + eventLoopBytes(bytes);
}

uint64_t EitServiceStore::mostBytesAdded(const RoutedSection& section) const
{
    // Nodes the section frees (an earlier day, the sections of an earlier table) are not
    // counted: this is the most it can add.
    const std::span<const uint8_t> bytes = ownBytes(section);
    const std::optional<uint32_t> key = nodeKeyOf(section, bytes);
    if (!key)
        return 0;
    const NodeList& list = isPresentFollowing(section.tableId) ? presentFollowing_ : schedule_;
    const size_t loop = eventLoopBytes(bytes);
    const auto found = list.find(*key);
    if (found == list.end())
        return kNodeBytes + loop;
    const size_t held = found->second.eventLoop.size();
    return loop > held ? loop - held : 0;
}

void EitServiceStore::addSection(const RoutedSection& section)
{
    updated_ = false;
    lastTableId_ = section.tableId;
    pid_ = section.pid;
    const std::span<const uint8_t> bytes = ownBytes(section);
    const bool hasEvents = bytes.size() >= kFirstEventSectionLength;

    Node* node = nullptr;
    // Whether the service's present/following table before this section's one was stored, and
    // whether both sections of this section's table were stored before it came.
    bool followsEarlierTable = false;
    bool wasComplete = false;
    if (isPresentFollowing(section.tableId)) {
        const uint16_t table = tableOf(section.tableId, section.versionNumber);
        if (table != presentFollowingTable_) {
            // The sections stored are of the table before (another version, or the other
            // table_id): a table made of both would show events that never went out together.
            dropPresentFollowing();
            replacedTable_ = presentFollowingTable_;
            presentFollowingTable_ = table;
            presentFollowingSince_ = section.position;
            heldAtEndMs_.reset();
        }
        followsEarlierTable = replacedTable_ != kNoTable;
        wasComplete = isComplete(0);
        node = &presentFollowing_[nodeKey(0, section.sectionNumber)];
    } else {
        const std::optional<uint32_t> key = nodeKeyOf(section, bytes);
        if (!key)
            return;
        node = &schedule_[*key];
        const uint32_t day = *key >> 8;
        const int index = section.tableId >= kFirstSchedule && section.tableId <= kLastSchedule
                              ? (section.tableId & 0x0F) * 4 + (section.sectionNumber >> 6)
                              : 0;
        moveBaseDay(day - static_cast<uint32_t>(index));
        // The node itself may have been before the new first day.
        auto found = schedule_.find(*key);
        if (found == schedule_.end())
            return;
        node = &found->second;
    }

    if (node->sectionNumber != 0xFF && node->versionNumber == section.versionNumber &&
        node->tableId == section.tableId && node->sectionNumber == section.sectionNumber)
        return;
    const bool replaced = node->sectionNumber != 0xFF;
    if (!replaced) {
        ++nodeCount_;
        if (isPresentFollowing(section.tableId))
            ++presentFollowingCount_;
    }
    node->tableId = section.tableId;
    node->sectionNumber = section.sectionNumber;
    node->versionNumber = section.versionNumber;
    node->lastSectionNumber = section.lastSectionNumber;
    totalBytes_ -= static_cast<uint32_t>(node->eventLoop.size());
    node->eventLoop.clear();
    if (hasEvents) {
        node->eventLoop.assign(bytes.begin() + kEventLoopOffset, bytes.end() - kCrcSize);
        node->eventLoop.shrink_to_fit();
        totalBytes_ += static_cast<uint32_t>(node->eventLoop.size());
    } else {
        node->eventLoop.shrink_to_fit();
    }
    // A schedule node holds the latest version of its section; a present/following table is new
    // once both of its sections are there (a section alone has nothing to hand on yet).
    updated_ = isPresentFollowing(section.tableId) ? followsEarlierTable && !wasComplete && isComplete(0) : replaced;
}

void EitServiceStore::dropPresentFollowing()
{
    for (const auto& [key, node] : presentFollowing_) {
        (void)key;
        totalBytes_ -= static_cast<uint32_t>(node.eventLoop.size());
    }
    presentFollowing_.clear();
}

bool EitServiceStore::isComplete(uint8_t kind) const
{
    if (kind != 0)
        return true;
    return presentFollowing_.count(nodeKey(0, 0)) != 0 && presentFollowing_.count(nodeKey(0, 1)) != 0;
}

const EitServiceStore::Node* EitServiceStore::loneSection() const
{
    const auto present = presentFollowing_.find(nodeKey(0, 0));
    const auto following = presentFollowing_.find(nodeKey(0, 1));
    const bool hasPresent = present != presentFollowing_.end();
    const bool hasFollowing = following != presentFollowing_.end();
    if (hasPresent == hasFollowing)
        return nullptr;
    const Node& node = hasPresent ? present->second : following->second;
    // A section that says its table has only itself lacks nothing.
    return node.lastSectionNumber == 1 ? &node : nullptr;
}

bool EitServiceStore::isHeldIncomplete() const
{
    return loneSection() != nullptr && heldOffered_ != presentFollowingTable_;
}

bool EitServiceStore::isOtherTable(uint8_t tableId, uint8_t versionNumber) const
{
    return presentFollowingTable_ != kNoTable && presentFollowingTable_ != tableOf(tableId, versionNumber);
}

bool EitServiceStore::isSuperseded(uint8_t tableId, uint8_t versionNumber) const
{
    return replacedTable_ != kNoTable && replacedTable_ == tableOf(tableId, versionNumber) && !isComplete(0);
}

void EitServiceStore::markHeldOffered()
{
    if (loneSection() != nullptr)
        heldOffered_ = presentFollowingTable_;
}

void EitServiceStore::forEachSection(uint8_t kind, const std::function<void(const StoredEitSection&)>& visit) const
{
    const NodeList& list = kind == 2 ? schedule_ : presentFollowing_;
    for (const auto& [key, node] : list) {
        (void)key;
        visit(StoredEitSection{node.tableId, node.sectionNumber, node.versionNumber, node.eventLoop});
    }
}

std::span<const uint8_t> EitServiceStore::findEvent(uint16_t eventId) const
{
    for (const auto& [key, node] : schedule_) {
        (void)key;
        std::span<const uint8_t> loop = node.eventLoop;
        size_t position = 0;
        while (position + kEventHeaderSize <= loop.size()) {
            const size_t length = kEventHeaderSize + (read16(loop, position + 10) & 0x0FFFu);
            if (position + length > loop.size())
                break;
            if (read16(loop, position) == eventId)
                return loop.subspan(position, length);
            position += length;
        }
    }
    return {};
}

// The schedule tables of the stores present when the walk began, in key order; a store dropped
// since is passed over. Released before its end (the scan was stopped), it marks the stores it did
// not come to.
class EitCollector::Walk final : public EitTableWalk {
public:
    Walk(EitCollector& collector, std::vector<uint32_t> keys) : collector_(collector), keys_(std::move(keys)) {}
    ~Walk() override { collector_.markUndelivered(std::span<const uint32_t>(keys_).subspan(index_)); }

    EitTable* next() override
    {
        while (index_ < keys_.size()) {
            const EitServiceStore* store = collector_.findStore(keys_[index_++]);
            if (store == nullptr)
                continue;
            if (std::unique_ptr<EitTable> table =
                    newEitTable(*store, store->getOriginalNetworkId(), store->getTransportStreamId(),
                                store->getServiceId(), 2, collector_.profile_))
                return table.release();
        }
        return nullptr;
    }
    void release() override { delete this; }

private:
    EitCollector& collector_;
    std::vector<uint32_t> keys_;
    size_t index_ = 0;
};

void EitCollector::TurnedAway::add(uint32_t key)
{
    if (contains(key))
        return;
    if (count_ >= kCountedServices) {
        full_ = true;
        return;
    }
    if (keys_.empty()) {
        keys_.assign(kSlots, 0);
        used_.assign(kSlots, false);
    }
    const size_t slot = slotOf(key);
    keys_[slot] = key;
    used_[slot] = true;
    ++count_;
}

bool EitCollector::TurnedAway::contains(uint32_t key) const
{
    if (keys_.empty())
        return false;
    const size_t slot = slotOf(key);
    return used_[slot] && keys_[slot] == key;
}

size_t EitCollector::TurnedAway::slotOf(uint32_t key) const
{
    // Open addressing, never more than three quarters full: the key's slot, or the first free one
    // after its hash.
    size_t slot = static_cast<size_t>((key * 0x9E3779B1u) >> 14) & (kSlots - 1);
    while (used_[slot] && keys_[slot] != key)
        slot = (slot + 1) & (kSlots - 1);
    return slot;
}

void EitCollector::TurnedAway::clear()
{
    // The table goes with the input that needed it.
    keys_ = {};
    used_ = {};
    count_ = 0;
    full_ = false;
}

EitCollector::EitCollector(const ReceiverProfile* profile, EitStoreLimits limits) : profile_(profile), limits_(limits)
{
}

EitCollector::~EitCollector() = default;

int EitCollector::removeListener(PendingTableListener* listener)
{
    lists_.remove(listener);
    return -1;
}

int EitCollector::addSection(const RoutedSection& section)
{
    if (section.currentNextIndicator != 1)
        return 0;
    if (section.tableId >= kFirstSchedule && (profile_ == nullptr || !profile_->isEitSchedule()))
        return -1;
    if (section.bytes.size() < kEventLoopOffset)
        return -1;
    const uint16_t transportStreamId = read16(section.bytes, 8);
    const uint16_t originalNetworkId = read16(section.bytes, 10);
    const uint32_t key = keyOf(transportStreamId, section.tableIdExtension);
    auto found = stores_.find(key);
    if (found == stores_.end()) {
        // The first services are kept: a service that comes once the stores are full is not.
        if (stores_.size() >= limits_.services ||
            heldBytes_ + EitServiceStore::bytesOfNewStore(section) > limits_.bytes) {
            turnAway(key, nullptr);
            return -1;
        }
        found = stores_
                    .emplace(key, std::make_unique<EitServiceStore>(originalNetworkId, transportStreamId,
                                                                    section.tableIdExtension))
                    .first;
        heldBytes_ += found->second->heldBytes();
    }
    const std::unique_ptr<EitServiceStore>& store = found->second;
    if (isPresentFollowing(section.tableId) && store->isSuperseded(section.tableId, section.versionNumber))
        return 0;
    if (heldBytes_ + store->mostBytesAdded(section) > limits_.bytes) {
        turnAway(key, store.get());
        return -1;
    }
    // A new version begins while a section of the last one still waits for its partner: that one
    // will not come, and the section that did goes as it was held (it is dropped from the store
    // next), with how long its version ran: its partner is missing only when that was long
    // enough for the partner to be due.
    if (isPresentFollowing(section.tableId) && store->isOtherTable(section.tableId, section.versionNumber) &&
        store->isHeldIncomplete()) {
        store->setHeldAtEnd(clock_ != nullptr ? clock_->msBetween(store->getPresentFollowingSince(), section.position)
                                              : std::nullopt);
        offerHeld(*store);
    }
    this->store(*store, section);

    if (isPresentFollowing(section.tableId)) {
        // A listener moved over by this completion has just had the table: it is not told again.
        const ListenerLists::Mark delivered = lists_.deliveredEnd();
        if (store->isComplete(0))
            lists_.notifyWaiting(0, kNotifiedTableId, section.tableIdExtension, 0);
        if (store->isUpdated())
            lists_.notifyDelivered(0, kNotifiedTableId, section.tableIdExtension, 0, delivered);
    }
    return 0;
}

void EitCollector::store(EitServiceStore& store, const RoutedSection& section)
{
    heldBytes_ -= store.heldBytes();
    store.addSection(section);
    heldBytes_ += store.heldBytes();
}

void EitCollector::turnAway(uint32_t key, EitServiceStore* store)
{
    ++sectionsLeftOut_;
    if (store == nullptr) {
        turnedAway_.add(key);
    } else if (!store->isCut()) {
        store->markCut();
        ++storesCut_;
    }
}

void EitCollector::markUndelivered(std::span<const uint32_t> keys)
{
    for (uint32_t key : keys) {
        if (auto found = stores_.find(key); found != stores_.end()) {
            found->second->markUndelivered();
            storeUndelivered_ = true;
        }
    }
}

void EitCollector::markUndelivered(uint16_t transportStreamId, uint16_t serviceId)
{
    const uint32_t key = keyOf(transportStreamId, serviceId);
    if (stores_.count(key) == 0)
        undelivered_.add(key);
    markUndelivered(std::span<const uint32_t>(&key, 1));
}

EitLeftOut EitCollector::leftOut() const
{
    EitLeftOut out;
    out.services = turnedAway_.count() + storesCut_;
    out.uncounted = turnedAway_.isFull();
    out.sections = sectionsLeftOut_;
    out.unasked = unasked_.count();
    out.unaskedUncounted = unasked_.isFull();
    out.notHandedOn = storeUndelivered_ || undelivered_.count() != 0 || undelivered_.isFull();
    out.limits = limits_;
    return out;
}

void EitCollector::noteUnasked(uint16_t transportStreamId, uint16_t serviceId)
{
    unasked_.add(keyOf(transportStreamId, serviceId));
}

bool EitCollector::mayBeMissing(uint16_t transportStreamId, uint16_t serviceId) const
{
    const uint32_t key = keyOf(transportStreamId, serviceId);
    if (unasked_.contains(key) || unasked_.isFull() || undelivered_.contains(key) || undelivered_.isFull())
        return true;
    if (const EitServiceStore* store = findStore(key))
        return store->isCut() || store->isUndelivered();
    return turnedAway_.contains(key) || turnedAway_.isFull();
}

int EitCollector::reset()
{
    stores_.clear();
    heldBytes_ = 0;
    turnedAway_.clear();
    unasked_.clear();
    undelivered_.clear();
    storeUndelivered_ = false;
    storesCut_ = 0;
    sectionsLeftOut_ = 0;
    return 0;
}

int EitCollector::dropSubTable(uint32_t key)
{
    const auto found = stores_.find(key);
    if (found == stores_.end())
        return -1;
    heldBytes_ -= found->second->heldBytes();
    stores_.erase(found);
    return 0;
}

const EitServiceStore* EitCollector::findStore(uint32_t key) const
{
    const auto it = stores_.find(key);
    return it != stores_.end() ? it->second.get() : nullptr;
}

uint64_t EitCollector::totalBytes() const
{
    uint64_t total = 0;
    for (const auto& [key, store] : stores_) {
        (void)key;
        total += store->getTotalBytes();
    }
    return total;
}

std::unique_ptr<TableObject> EitCollector::getEit(uint16_t originalNetworkId, uint16_t transportStreamId,
                                                  uint16_t serviceId, uint8_t kind)
{
    const EitServiceStore* store = findStore(keyOf(transportStreamId, serviceId));
    if (store == nullptr || !store->isComplete(kind))
        return nullptr;
    return newEitTable(*store, originalNetworkId, transportStreamId, serviceId, kind == 2 ? 1 : 0, profile_);
}

void EitCollector::offerHeld(EitServiceStore& store)
{
    // Marked first: whatever a listener does while it is told, this version is not offered again.
    store.markHeldOffered();
    lists_.notifyHeld(store.getTransportStreamId(), store.getServiceId());
}

int EitCollector::offerHeld(const StreamClock* clock, const std::function<bool()>& stopped)
{
    int offered = 0;
    for (auto& [key, store] : stores_) {
        (void)key;
        if (store->isHeldIncomplete() && stopped && stopped()) {
            store->markUndelivered();
            storeUndelivered_ = true;
        } else if (store->isHeldIncomplete()) {
            // Its missing section is evidence only when the stream ran long enough for it to
            // come: the rule is told how long that was.
            store->setHeldAtEnd(clock != nullptr ? clock->msSince(store->getPresentFollowingSince()) : std::nullopt);
            offerHeld(*store);
            ++offered;
        }
    }
    return offered;
}

EitTableWalk* EitCollector::eitTables()
{
    std::vector<uint32_t> keys;
    keys.reserve(stores_.size());
    for (const auto& [key, store] : stores_) {
        (void)store;
        keys.push_back(key);
    }
    return new Walk(*this, std::move(keys));
}

}  // namespace orv
