/*
 * Presents the records of one distinct CRID as a walk over the events that carried it, completing
 * each CRID with a default authority and decoding event names on request. CridGroup starts a walk,
 * whose iterator re-aims a single CridOccurrence at the next borrowed record; the occurrence then
 * reads that record and asks the authority table. Records and table must outlive the group, its
 * walks and their occurrences.
 */
#include "engine/model/crids/CridGroup.h"

#include <cstring>

#include "engine/model/crids/DefaultAuthorityTable.h"
#include "engine/si/text/DvbTextDecoder.h"

namespace orv {

namespace {
constexpr std::string_view kFullCridPrefix = "crid://";
}  // namespace

CridOccurrence::CridOccurrence(const DefaultAuthorityTable* authorities) : authorities_(authorities) {}
CridOccurrence::~CridOccurrence() = default;
CridOccurrence::CridOccurrence(CridOccurrence&&) noexcept = default;
CridOccurrence& CridOccurrence::operator=(CridOccurrence&&) noexcept = default;

bool CridOccurrence::namesItsAuthority() const
{
    // Needs a record: both callers test record_ first. The size test keeps memcmp inside a CRID
    // shorter than the prefix, an empty one included.
    const std::span<const uint8_t> crid = record_->getCridBytes();
    return crid.size() >= kFullCridPrefix.size() &&
           std::memcmp(crid.data(), kFullCridPrefix.data(), kFullCridPrefix.size()) == 0;
}

bool CridOccurrence::hasAuthority() const
{
    if (record_ == nullptr)
        return false;
    if (namesItsAuthority())
        return true;
    return !getAuthority().empty();
}

std::string_view CridOccurrence::getAuthority() const
{
    if (record_ == nullptr || authorities_ == nullptr || namesItsAuthority())
        return {};
    return authorities_->lookup(record_->getOriginalNetworkId(), record_->getTransportStreamId(),
                                record_->getServiceId());
}

DvbString* CridOccurrence::getEventName()
{
    if (record_ == nullptr || !record_->hasEventName())
        return nullptr;
    if (!decoder_)
        decoder_ = newDvbTextDecoder();
    return decoder_ ? decoder_->decode(record_->getEventNameBytes()) : nullptr;
}

CridOccurrence* CridOccurrenceIterator::next()
{
    if (index_ >= count_)
        return nullptr;
    // The same object goes out again, so a pointer from an earlier call now shows this record; its
    // decoder is reused along the walk.
    occurrence_.aim((*records_)[index_++].get());
    return &occurrence_;
}

const char* CridGroup::getCrid() const
{
    return records_->empty() ? nullptr : records_->front()->getCrid();
}

std::span<const uint8_t> CridGroup::getCridBytes() const
{
    return records_->empty() ? std::span<const uint8_t>{} : records_->front()->getCridBytes();
}

}  // namespace orv
