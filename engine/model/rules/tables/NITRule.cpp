/*
 * Checks one network information table (NIT) against the DVB rules and writes what it finds to the
 * log. The table is read once into a view, and the steps compare that view with the tables in the
 * store and with the registry of identifiers. NitChecks holds these shared inputs for its own
 * steps and hands the same ones, as a context, to the service checks. The earlier table of the
 * same network feeds the steps about changes, which do nothing without one. The order of the steps
 * sets the order of the rows, and some steps depend on the loop that the location holds when they
 * run.
 */
#include "engine/model/rules/tables/NITRule.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>

#include "engine/model/rules/SIRuleFactory.h"
#include "engine/model/rules/tables/DescriptorPlacement.h"
#include "engine/model/rules/tables/LengthOverrunRow.h"
#include "engine/model/rules/tables/NITServiceChecks.h"
#include "engine/model/rules/tables/NitView.h"
#include "engine/model/rules/tables/PmtView.h"
#include "engine/model/rules/tables/VersionChange.h"
#include "engine/model/store/SITableStore.h"
#include "engine/si/names/NameTable.h"
#include "engine/si/registry/DvbRegistry.h"
#include "engine/si/tables/NitTable.h"
#include "engine/si/tables/PatTable.h"
#include "engine/si/text/DvbTextDecoder.h"

namespace orv {

namespace {


// A NIT with any other table_id is treated as one of another network. That decides which side of
// the store is searched for its predecessor, and it skips the checks that the received transport
// stream is listed and that its software downloads are linked.
constexpr uint8_t kTableIdNitActual = 0x40;
// The linkage_type of a System Software Update service, the one type that is followed into the PMT
// of its target.
constexpr uint8_t kLinkageSsu = 0x09;
// These values have to agree with what DvbRegistry::networkIdClass returns, because
// checkDeliverySystems compares the kind of a descriptor with that class directly. The constructor
// uses 0, which is none of the three, when there is no registry.
constexpr int kClassTerrestrial = 1;
constexpr int kClassCable = 2;
constexpr int kClassSatellite = 3;

// The names the NIT messages give linkage types.
constexpr NameRow kLinkageTypeRows[] = {
    nameRow(0x00, "Reserved"),     nameRow(0x01, "Info Service"),   nameRow(0x02, "EPG"),
    nameRow(0x03, "CA replacement"), nameRow(0x04, "TS"),            nameRow(0x05, "Service replacement"),
    nameRow(0x06, "Data service"), nameRow(0x07, "RCS"),            nameRow(0x08, "mobile"),
    nameRow(0x09, "SSU"),          nameRow(0x0A, "TS"),             nameRow(0x0B, "IP/MAC"),
    nameRow(0x0C, "TS"),           nameRow(0x0D, "Event"),          nameRow(0x0E, "Extended event"),
    nameRange(0x80, 0xFE, "User Defined"),
};
constexpr NameTable kLinkageTypeNames{kLinkageTypeRows, "unknown"};

// Names of the network_id classes (and of the kind of a delivery system descriptor).
constexpr NameRow kNetworkClassRows[] = {
    nameRow(kClassTerrestrial, "Terrestrial"),
    nameRow(kClassCable, "Cable"),
    nameRow(kClassSatellite, "Satellite"),
};
constexpr NameTable kNetworkClassNames{kNetworkClassRows, "Unknown"};

// The letters of the Countries Of Colour network_id ranges.
constexpr NameRow kColourRows[] = {
    nameRow(1, "A"), nameRow(2, "B"), nameRow(3, "C"), nameRow(4, "D"), nameRow(5, "E"), nameRow(6, "F"),
};
constexpr NameTable kColourNames{kColourRows, "Unknown"};

// One matching stream is enough. A PMT without any stream gives false, so a software update
// linkage to it is reported like one to a program that has only other streams.
bool hasSsuCarousel(const PmtView& pmt)
{
    return std::any_of(pmt.streams.begin(), pmt.streams.end(),
                       [](const PmtStreamView& stream) { return stream.isSsuCarousel; });
}

// Linkage types whose target is a transport stream of the network.
bool linksTransportStream(uint8_t linkageType)
{
    // These three types are checked for their transport stream alone. Any other type, even one
    // that has no name in the rows above, is checked for its service as well.
    return linkageType == 0x04 || linkageType == 0x0A || linkageType == 0x0C;
}

// Tags a NIT loop may carry.
constexpr std::array<uint8_t, 12> kFirstLoopTags{0x40, 0x42, 0x4A, 0x5B, 0x5F, 0x6C,
                                                 0x6D, 0x73, 0x77, 0x7D, 0x7E, 0x7F};
// Compared with the first loop, this list adds 0x41, 0x43, 0x44, 0x5A, 0x62 and 0x79 and drops
// 0x40, which gives 12 + 6 - 1 = 17 tags. The size has to change with the list: one too small does
// not compile, while one too large would fill up with tag 0.
constexpr std::array<uint8_t, 17> kSecondLoopTags{0x41, 0x42, 0x43, 0x44, 0x4A, 0x5A, 0x5B, 0x5F, 0x62,
                                                  0x6C, 0x6D, 0x73, 0x77, 0x79, 0x7D, 0x7E, 0x7F};

// One run of the checks over one NIT.
class NitChecks {
public:
    // Both the store and the registry may be null. Without a store there is no previous table, and
    // without a registry the network class is 0; the steps test for these cases themselves.
    NitChecks(NitTable& nit, RuleLocation& location, ViolationLog* log, SITableStore* store,
              const DvbRegistry* registry, WorkAfterAbort* work)
        : nit_(nit),
          location_(location),
          log_(log),
          store_(store),
          registry_(registry),
          work_(work),
          view_(readNitView(nit)),
          // The previous NIT of the same kind (actual or other) and network.
          previousTable_(store != nullptr ? store->findNit(nit.getNetworkId(), nit.getTableId() == kTableIdNitActual
                                                                                   ? SITableStore::Side::Actual
                                                                                   : SITableStore::Side::Other)
                                          : nullptr),
          networkId_(nit.getNetworkId()),
          networkClass_(registry != nullptr ? registry->networkIdClass(networkId_) : 0)
    {
        // The previous table is read into a view here, once, so that each later comparison works
        // on two views of the same form.
        if (previousTable_ != nullptr)
            previous_ = readNitView(*previousTable_);
    }

    // The previous view is handed over as a pointer into this object, so the context must not be
    // used after the NitChecks that made it is gone.
    NitServiceCheckContext services()
    {
        return {view_, previous_ ? &*previous_ : nullptr, location_, log_, store_, networkClass_, work_};
    }

    // Row selects the format at compile time, and args have to fill the placeholders of its
    // message in order and type. The %s that some rule names begin with is not among them:
    // LinkageToTransport has four placeholders in its message and is given four arguments.
    template <size_t Row, class... Args>
    void report(Args... args)
    {
        reportRow<kNitFormats, Row>(log_, &location_, args...);
    }

    // This compares the tables themselves rather than the views, since sameContent works on the
    // whole table. The first NIT received for a network has nothing to be compared with and is
    // passed over.
    void checkVersionChange()
    {
        if (previousTable_ != nullptr)
            reportVersionChange(log_, location_, versionSubject(location_.getTableName(), networkId_),
                                {.previousVersion = previousTable_->getVersionNumber(),
                                 .version = nit_.getVersionNumber(),
                                 .sameContent = nit_.sameContent(*previousTable_),
                                 .contentsUnchanged = std::nullopt});
    }

    void checkSubTableDelivery()
    {
        // Only equal counts pass. With 2 sections received of 3 expected, the row gives both
        // numbers.
        const int received = nit_.getSectionCount();
        const int expected = nit_.getExpectedSectionCount();
        if (received == expected)
            return;
        // A stored table with another version number, such as 4 after 3, means that a version
        // change is under way. The same number, or no stored table, selects the other message.
        const bool nextVersion =
            previousTable_ != nullptr && previousTable_->getVersionNumber() != nit_.getVersionNumber();
        reportEither<kNitFormats, NitRows::SubTableBeforeNextVersion, NitRows::SubTableBeforeNextSubTable>(
            nextVersion, log_, &location_, location_.getText(), received, expected);
    }

    void checkDeliverySystems()
    {
        for (const NitEntryView& entry : view_.entries) {
            // Each descriptor is judged by itself, so an entry with two bad satellite descriptors
            // gives two rows. This happens before the test for a missing descriptor and does not
            // stop the comparison of kinds below.
            for (const NitEntryView::Satellite& satellite : entry.satellites) {
                if (satellite.frequency < 1000 || satellite.symbolRate == 0)
                    report<NitRows::SatelliteDeliveryInvalid>(location_.getText());
            }
            // Without a delivery system descriptor there is no kind to compare with the network,
            // so the entry gets this row and no other from here on.
            if (!entry.hasDeliverySystem()) {
                report<NitRows::DeliveryOmitted>(location_.getText(), entry.transportStreamId);
                continue;
            }
            // Satellite goes before cable, and terrestrial is what remains once hasDeliverySystem
            // holds and neither of the others is present. An entry that carries both a satellite
            // and a cable descriptor is therefore judged as satellite alone.
            const int kind = !entry.satellites.empty() ? kClassSatellite
                             : entry.hasCable          ? kClassCable
                                                       : kClassTerrestrial;
            if (kind != networkClass_)
                report<NitRows::DeliveryAgainstNetworkId>(location_.getText(), entry.transportStreamId,
                       lookupName(kNetworkClassNames, kind), lookupName(kNetworkClassNames, networkClass_),
                       networkId_);
        }
    }

    void checkEmptyLoop()
    {
        if (nit_.getTransportStreamCount() == 0)
            report<NitRows::NoMultiplexes>();
    }

    void checkTransportStreamClash()
    {
        // The insertion fails for a key already met, so a row is written for each occurrence after
        // the first: a key used three times gives two rows.
        std::set<uint32_t> seen;
        for (const NitEntryView& entry : view_.entries) {
            if (!seen.insert(entry.key()).second)
                report<NitRows::TransportStreamClash>(location_.getText(), entry.transportStreamId);
        }
    }

    void checkOriginalNetworkIds()
    {
        // Zero ids are only counted in the loop and share one row after it, so three such entries
        // give one row with the count 3. Any other id that the registry does not know gives a row
        // for each entry that uses it. Without a registry just the zero ids are found.
        int zero = 0;
        for (const NitEntryView& entry : view_.entries) {
            if (entry.originalNetworkId == 0)
                ++zero;
            else if (registry_ != nullptr && !registry_->isKnownOriginalNetworkId(entry.originalNetworkId))
                report<NitRows::OriginalNetworkIdReserved>(location_.getText(), entry.originalNetworkId);
        }
        if (zero > 0)
            report<NitRows::OriginalNetworkIdZero>(location_.getText(), 0, zero);
    }

    void checkCurrentTransport()
    {
        PatTable* pat = store_ != nullptr ? store_->getPat() : nullptr;
        // A NIT of another network need not list the transport stream being received, and without
        // a PAT the id of that stream is not known.
        if (nit_.getTableId() != kTableIdNitActual || pat == nullptr)
            return;
        const uint16_t current = pat->getTransportStreamId();
        // The match is on transport_stream_id alone, because a PAT carries no original_network_id
        // to compare.
        const bool listed = std::any_of(view_.entries.begin(), view_.entries.end(),
                                        [&](const NitEntryView& entry) { return entry.transportStreamId == current; });
        if (!listed)
            report<NitRows::CurrentTransportMissing>(location_.getText(), current);
    }

    // Every linkage_descriptor of the first loop, then of each entry in entry order.
    std::vector<LinkageReference> linkageReferences() const
    {
        // This has to be a copy: the linkages of the entries are appended to it, while the list in
        // the view must stay limited to the first loop for checkSsuLinkage.
        std::vector<LinkageReference> all = view_.firstLoopLinkages;
        for (const NitEntryView& entry : view_.entries)
            all.insert(all.end(), entry.linkages.begin(), entry.linkages.end());
        return all;
    }

    // False both when the NIT lacks the transport stream and when that stream is present but none
    // of its service lists has the service. The caller reports the two cases with the same row.
    // One list that has the service is enough.
    bool listsService(const LinkageReference& linkage) const
    {
        const NitEntryView* entry = view_.findTransportStream(linkage.originalNetworkId, linkage.transportStreamId);
        if (entry == nullptr)
            return false;
        return std::any_of(entry->serviceLists.begin(), entry->serviceLists.end(), [&](const auto& list) {
            return std::any_of(list.begin(), list.end(),
                               [&](const ListedService& listed) { return listed.serviceId == linkage.serviceId; });
        });
    }

    // Works in two passes over the same linkages. The first compares each with the entries of this
    // NIT and needs no store; the second follows software update linkages into the stored PMTs.
    // One linkage can get a row from each pass, when its service is not listed and its program has
    // no carousel.
    void checkLinkageReferences()
    {
        const std::vector<LinkageReference> linkages = linkageReferences();
        for (const LinkageReference& linkage : linkages) {
            const char* name = lookupName(kLinkageTypeNames, linkage.linkageType);
            if (linksTransportStream(linkage.linkageType)) {
                if (view_.findTransportStream(linkage.originalNetworkId, linkage.transportStreamId) == nullptr)
                    report<NitRows::LinkageToTransport>(location_.getLoopText(), name, linkage.originalNetworkId,
                           linkage.transportStreamId);
            } else if (!listsService(linkage)) {
                report<NitRows::LinkageToService>(location_.getLoopText(), name, linkage.originalNetworkId,
                       linkage.transportStreamId, linkage.serviceId);
            }
        }
        // Only the second pass needs the PAT, so the return stands here and not at the top.
        if (store_ == nullptr || store_->getPat() == nullptr)
            return;
        const uint16_t current = store_->getPatTransportStreamId();
        for (const LinkageReference& linkage : linkages) {
            // Only a software update linkage points at a component (its carousel); a linkage of
            // another type into this transport stream names a service, which has no such stream.
            if (linkage.linkageType != kLinkageSsu || linkage.transportStreamId != current)
                continue;
            // In DVB the service_id equals the program_number, which is why it can be used to find
            // the PMT. When no PMT is stored nothing is reported, because that does not show that
            // the carousel is missing.
            PmtTable* pmt = store_->findPmt(linkage.serviceId);
            if (pmt != nullptr && !hasSsuCarousel(readPmtView(*pmt)))
                report<NitRows::LinkageToComponent>(location_.getLoopText(),
                       lookupName(kLinkageTypeNames, linkage.linkageType), linkage.serviceId);
        }
    }

    // Matches the network changes with the messages by message id in both directions, and on the
    // way looks up the invariant transport stream that a change may name.
    void checkNetworkChanges()
    {
        // Both arrays are indexed by message id, so an id has to stay below 256. The empty braces
        // start each count at zero.
        std::array<uint32_t, 256> changed{};
        std::array<uint32_t, 256> messages{};
        bool anyChangeMessage = false;
        for (const NetworkChange& change : view_.networkChanges) {
            // The two ids are looked up only when both flags hold. This test does not depend on
            // the message id, so a change with id 0 gets it as well.
            if (change.invariantTsPresent && change.invariantTsReadable &&
                view_.findTransportStream(change.invariantOriginalNetworkId, change.invariantTransportStreamId) ==
                    nullptr)
                report<NitRows::InvariantTransportMissing>(location_.getLoopText(), change.messageId,
                       change.invariantOriginalNetworkId, change.invariantTransportStreamId);
            // An id of 0 is taken as a change that has no message. It stays out of the counts, or
            // it would be reported below as lacking one.
            if (change.messageId != 0) {
                ++changed[change.messageId];
                anyChangeMessage = true;
            }
        }
        for (uint8_t messageId : view_.messageIds)
            ++messages[messageId];
        // The guard in the loop condition ends the loop at once when no change names a message. An
        // id gives one row however many changes share it: changes with ids 5, 5 and 7 and a
        // message with id 7 give a single row, for 5.
        for (int id = 0; anyChangeMessage && id < 256; ++id) {
            if (changed[id] != 0 && messages[id] == 0)
                report<NitRows::ChangeWithoutMessage>(location_.getLoopText(), id);
        }
        // The same match the other way round: messages 7 and 9 with a change for 7 alone give one
        // row, for 9.
        for (int id = 0; !view_.messageIds.empty() && id < 256; ++id) {
            if (messages[id] != 0 && changed[id] == 0)
                report<NitRows::MessageWithoutChange>(location_.getLoopText(), id);
        }
    }

    // Goes from the programs of the PAT to their stored PMTs and reports carousels that no linkage
    // announces, the opposite direction to checkLinkageReferences. Only linkages of the first loop
    // count here; one in an entry of the second loop does not satisfy the check.
    void checkSsuLinkage()
    {
        PatTable* pat = store_ != nullptr ? store_->getPat() : nullptr;
        if (nit_.getTableId() != kTableIdNitActual || pat == nullptr)
            return;
        const uint16_t current = pat->getTransportStreamId();
        EntryIterator<PatProgram>* programs = pat->getProgramLoop();
        while (programs != nullptr && programs->hasNext()) {
            const PatProgram* program = programs->next();
            // In a PAT, program number 0 gives the network PID and not a PMT, so there is nothing
            // to look up for it.
            if (program == nullptr || program->getProgramNumber() == 0)
                continue;
            const uint16_t number = program->getProgramNumber();
            PmtTable* pmt = store_->findPmt(number);
            if (pmt == nullptr)
                continue;
            const bool linked = std::any_of(
                view_.firstLoopLinkages.begin(), view_.firstLoopLinkages.end(), [&](const LinkageReference& linkage) {
                    // Type, transport stream and program must all agree. A linkage to the same
                    // program number on another transport stream is not enough, while its
                    // original_network_id is not compared.
                    return linkage.linkageType == kLinkageSsu && linkage.transportStreamId == current &&
                           linkage.serviceId == number;
                });
            if (linked)
                continue;
            // One linkage would cover the whole program, but without it each carousel stream gets
            // its own row. Two such streams give two rows with the same program number and their
            // own PIDs.
            for (const PmtStreamView& stream : readPmtView(*pmt).streams)
                if (stream.isSsuCarousel)
                    report<NitRows::SsuLinkageOmitted>(location_.getText(), number, stream.elementaryPid);
        }
    }

    void checkNetworkId()
    {
        // The value 0 is tested directly, so this row does not need the registry.
        if (networkId_ == 0)
            report<NitRows::NetworkIdReserved>(location_.getText(), networkId_);
        if (registry_ != nullptr && registry_->isPrivateUseNetworkId(networkId_))
            report<NitRows::NetworkIdTemporary>(location_.getText(), networkId_);
        if (registry_ == nullptr)
            return;
        for (const NitEntryView& entry : view_.entries) {
            const int operatorClass = registry_->isKnownNetworkId(entry.originalNetworkId) ? kClassTerrestrial : 0;
            if (operatorClass != 0 && networkClass_ != 0 && operatorClass != networkClass_)
                report<NitRows::OperatorAgainstNetworkId>(location_.getText(), entry.transportStreamId,
                       lookupName(kNetworkClassNames, operatorClass), lookupName(kNetworkClassNames, networkClass_),
                       networkId_);
        }
        for (const NitEntryView& entry : view_.entries) {
            const int colour = registry_->isCountryNetworkId(entry.originalNetworkId) ? 1 : 0;
            if (networkClass_ == kClassTerrestrial && colour != 0 && colour != registry_->networkIdRange(networkId_)) {
                report<NitRows::CountriesOfColour>(location_.getText(), lookupName(kColourNames, colour));
                break;
            }
        }
        // A NIT of another network must not carry the network id of the stored actual NIT. The
        // test of the table_id keeps an actual NIT from being reported as in conflict with itself.
        NitTable* actual = store_ != nullptr ? store_->getActualNit() : nullptr;
        if (nit_.getTableId() != kTableIdNitActual && actual != nullptr && actual->getNetworkId() == networkId_)
            report<NitRows::NetworkIdConflict>(location_.getText(), networkId_);
    }

    void checkNameChange()
    {
        if (previousTable_ == nullptr)
            return;
        DvbString* before = previousTable_->getNetworkName();
        DvbString* now = nit_.getNetworkName();
        // Both names must be there for a comparison. A network that gains its first name, or loses
        // the one it had, gives no row.
        if (before != nullptr && now != nullptr && !now->equals(*before))
            report<NitRows::NameChange>(location_.getText(), now->getText());
    }

    // Serves the network descriptors and those of each entry alike. The place in the row comes
    // from the location's loop text, so the caller has to set the loop first.
    void reportContentManagement(const ContentManagementSignalling& before, const ContentManagementSignalling& now)
    {
        switch (compareContentManagement(before, now)) {
        case ContentManagementChange::Added:
            report<NitRows::ContentManagementAdded>(location_.getLoopText());
            break;
        case ContentManagementChange::Removed:
            report<NitRows::ContentManagementRemoved>(location_.getLoopText());
            break;
        case ContentManagementChange::Changed:
            report<NitRows::ContentManagementChanged>(location_.getLoopText());
            break;
        case ContentManagementChange::None:
            break;
        }
    }

    void checkContentManagement()
    {
        if (!previous_)
            return;
        location_.setLoop(0);
        reportContentManagement(previous_->contentManagement, view_.contentManagement);
        location_.setLoop(1);
        for (const NitEntryView& entry : view_.entries) {
            // Entries are paired by key and not by position, so a changed order alone gives no
            // rows. An entry without a partner is skipped here; added and removed multiplexes have
            // checks of their own.
            if (const NitEntryView* before = previous_->findByKey(entry.key()))
                reportContentManagement(before->contentManagement, entry.contentManagement);
        }
    }

    void checkPlacement()
    {
        // checkContentManagement can leave the location at loop 1, so the loop is set again before
        // the network descriptors are tested. Each setLoop has to come before the placement check
        // it belongs to.
        location_.setLoop(0);
        checkDescriptorPlacement<kNitFormats, NitRows::FirstLoopPlacement>(nit_.getNetworkDescriptors(),
                                                                            kFirstLoopTags, location_, log_);
        location_.setLoop(1);
        EntryIterator<TransportStreamEntry>* entries = nit_.getTransportStreamLoop();
        while (entries != nullptr && entries->hasNext()) {
            if (TransportStreamEntry* entry = entries->next())
                checkDescriptorPlacement<kNitFormats, NitRows::SecondLoopPlacement>(entry->getDescriptors(),
                                                                                     kSecondLoopTags, location_, log_);
        }
    }

private:
    // The references and plain pointers down to work_ are borrowed. Their targets have to outlive
    // this object, which exists for one call of NITRule::check.
    NitTable& nit_;
    RuleLocation& location_;
    ViolationLog* log_;
    SITableStore* store_;
    const DvbRegistry* registry_;
    WorkAfterAbort* work_;
    NitView view_;
    NitTable* previousTable_;
    // Empty exactly when previousTable_ is null, so a step may test whichever of the two it uses.
    std::optional<NitView> previous_;
    // Has to be declared before networkClass_. Members are initialised in the order of
    // declaration, and the initialiser of networkClass_ reads this one.
    uint16_t networkId_;
    int networkClass_;
};

}  // namespace

// Runs the steps in a fixed order and returns 0 whatever they find; the findings reach the caller
// only through the log.
int32_t NITRule::check(ViolationLog* log)
{
    reportLengthOverrun(table_, *location_, log);
    // The constructor looks up the previous NIT and reads both views, so all the steps below work
    // on the same state.
    NitChecks checks(table_, *location_, log, factory_.store(), factory_.registry(), factory_.work());
    const NitServiceCheckContext services = checks.services();
    checks.checkVersionChange();
    // The network descriptors are checked here, near the start, while those of the transport
    // streams wait until the service checks are done. The rows in the log follow that order.
    checkLoop(0, table_.getNetworkDescriptors(), log);
    checks.checkSubTableDelivery();
    checkMultiplexRemovals(services);
    checkMultiplexAdditions(services);
    checks.checkDeliverySystems();
    checks.checkEmptyLoop();
    checks.checkTransportStreamClash();
    checkLcnDescriptorPresence(services);
    checkLcnValues(services);
    checks.checkOriginalNetworkIds();
    checks.checkCurrentTransport();
    checkServiceAttributes(services);
    // The linkage and network change steps use the location's loop text without setting the loop
    // themselves. Moving them behind a step that calls setLoop could change the place that their
    // rows name.
    checks.checkLinkageReferences();
    checks.checkNetworkChanges();
    checks.checkSsuLinkage();
    checkLcnsAgainstServiceLists(services);
    checkServiceMoves(services);
    checks.checkNetworkId();
    checkStandardLcns(services);
    EntryIterator<TransportStreamEntry>* entries = table_.getTransportStreamLoop();
    while (entries != nullptr && entries->hasNext()) {
        if (TransportStreamEntry* entry = entries->next())
            checkLoop(1, entry->getDescriptors(), log);
    }
    checks.checkNameChange();
    checks.checkContentManagement();
    checks.checkPlacement();
    return 0;
}

}  // namespace orv
