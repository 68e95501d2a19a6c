/*
 * Runs the checks on one PMT and logs the findings. PMTRule::check reads the table, and the
 * previous one of the program if the store has it, into two views kept by the factory, then calls
 * the checks in a fixed order. Most checks only walk the view; a few go back to the table for its
 * descriptor loops, or to the store for the NIT and SDT, and skip quietly when those are absent.
 * One RuleLocation is shared by all of them, and its loop number is set along the way, so moving a
 * call can change the location that later checks start from.
 */
#include "engine/model/rules/tables/PMTRule.h"

#include <algorithm>
#include <array>
#include <set>

#include "engine/model/rules/RuleLocationFactory.h"
#include "engine/model/rules/SIRuleFactory.h"
#include "engine/model/rules/tables/DescriptorPlacement.h"
#include "engine/model/rules/tables/LengthOverrunRow.h"
#include "engine/model/rules/tables/NitView.h"
#include "engine/model/rules/tables/PMTChangeChecks.h"
#include "engine/model/rules/tables/PmtView.h"
#include "engine/model/store/SITableStore.h"
#include "engine/si/registry/DvbRegistry.h"
#include "engine/si/tables/NitTable.h"
#include "engine/si/tables/PmtTable.h"
#include "engine/si/tables/SdtTable.h"

namespace orv {

namespace {

constexpr uint16_t kNoPcr = 0x1FFF;
constexpr uint8_t kStreamTypePrivatePes = 0x06;
constexpr uint8_t kStreamTypeAc3Private = 0x81;
constexpr uint8_t kFirstUserPrivateStreamType = 0x80;
constexpr uint8_t kAudioTypeVisualImpaired = 3;  // audio description
constexpr uint8_t kLinkageSsu = 0x09;
constexpr uint16_t kDataBroadcastMheg5 = 0x0106;
constexpr uint8_t kTagRegistration = 0x05;
constexpr uint8_t kTagLanguage = 0x0A;
constexpr uint8_t kTagCarouselIdentifier = 0x13;
constexpr uint8_t kTagDataBroadcastId = 0x66;
constexpr uint8_t kTagRelatedContent = 0x74;

// Tags program_info may carry.
constexpr std::array<uint8_t, 10> kProgramInfoTags{0x05, 0x09, 0x0B, 0x0C, 0x0E, 0x10, 0x15, 0x5F, 0x60, 0x65};
// Descriptors that say what a private PES stream (stream_type 0x06) carries, or scope one that does.
constexpr std::array<uint8_t, 11> kPrivateSignallingTags{0x0A, 0x45, 0x46, 0x56, 0x59, 0x6A,
                                                         0x7B, 0x7C, 0x5F, 0x0F, 0x05};

// PIDs 0x0017 to 0x001B lie between the two ranges and pass: 0x0016 is reported, 0x0018 is not,
// 0x001C is again.
bool isReservedComponentPid(uint16_t pid)
{
    return pid <= 0x0016 || (pid >= 0x001C && pid <= 0x001F) || pid == 0x1FFF;
}

// The view keeps one audio type for each language descriptor, taken before its entries are walked,
// so one descriptor whose first type is 3 is enough.
bool hasAudioDescriptionLanguage(const PmtStreamView& stream)
{
    return std::find(stream.firstAudioTypes.begin(), stream.firstAudioTypes.end(), kAudioTypeVisualImpaired) !=
           stream.firstAudioTypes.end();
}

// Holds the table, the view and the location by reference, so it must not outlive the
// PMTRule::check call that builds it, and the view must be filled before a check runs. The checks
// keep no results in the object; what they share is the location.
class PmtChecks {
public:
    PmtChecks(PmtTable& pmt, const PmtView& view, RuleLocation& location, ViolationLog* log, SIRuleFactory& factory)
        : pmt_(pmt), view_(view), location_(location), log_(log), factory_(factory), store_(factory.store())
    {
    }

    template <size_t Row, class... Args>
    void report(Args... args)
    {
        reportRow<kPmtFormats, Row>(log_, &location_, args...);
    }

    int program() const { return view_.programNumber; }

    void checkPids()
    {
        for (const PmtStreamView& stream : view_.streams)
            if (stream.elementaryPid == pmt_.getPid())
                report<PmtRows::PidDelivery>(location_.getText(), pmt_.getPid());
    }

    // Types are counted in a first pass because whether a stream needs tag 0x52 depends on the
    // whole PMT: of two 0x03 streams, each one lacking it is reported, while a single 0x03 stream
    // may omit it.
    void checkComponentTags()
    {
        std::array<int, 256> streamsOfType{};
        for (const PmtStreamView& stream : view_.streams)
            ++streamsOfType[stream.streamType];
        // The set spans all streams, so the first use of a component tag is silent and each
        // further use reports: three uses give two findings.
        std::set<uint8_t> seen;
        for (const PmtStreamView& stream : view_.streams) {
            for (uint8_t tag : stream.componentTags)
                if (!seen.insert(tag).second)
                    report<PmtRows::ComponentTagReused>(location_.getText(), tag);
            if (!stream.has(0x52) && streamsOfType[stream.streamType] >= 2)
                report<PmtRows::StreamIdentifierOmitted>(location_.getText(), stream.elementaryPid);
        }
    }

    void checkRelatedContentCount()
    {
        // Summed over the PMT, so two descriptors on one stream exceed the limit just as one on
        // each of two streams does.
        int count = 0;
        for (const PmtStreamView& stream : view_.streams)
            count += stream.relatedContentDescriptors;
        if (count > 1)
            report<PmtRows::RelatedContentCount>(location_.getText(), count);
    }

    void checkReservedPids()
    {
        for (const PmtStreamView& stream : view_.streams)
            if (isReservedComponentPid(stream.elementaryPid))
                report<PmtRows::ReservedPid>(location_.getText(), stream.elementaryPid);
    }

    void checkDualMono()
    {
        // languageEntries adds up the entries of all language descriptors of the stream, so two
        // descriptors with one entry each count like one descriptor with two.
        for (const PmtStreamView& stream : view_.streams)
            if (stream.languageEntries > 1)
                report<PmtRows::DualMonoAudio>(program());
    }

    void checkPrivateStreamTypes()
    {
        for (const PmtStreamView& stream : view_.streams) {
            // Any one of the tags is enough. Supplementary audio has its own flag because
            // readStream recognises it by descriptor class, not by tag.
            const bool signalled =
                stream.hasSupplementaryAudio || std::any_of(kPrivateSignallingTags.begin(), kPrivateSignallingTags.end(),
                                                            [&](uint8_t tag) { return stream.has(tag); });
            // The two branches cannot compete for a stream, as 0x06 lies below 0x80. The types
            // between them are left to checkStreamLoops.
            if (stream.streamType == kStreamTypePrivatePes && !signalled)
                report<PmtRows::PrivateWithoutSignalling>(location_.getText(), stream.elementaryPid, stream.streamType);
            else if (stream.streamType >= kFirstUserPrivateStreamType && !stream.has(kTagRegistration))
                report<PmtRows::PrivateWithoutRegistration>(location_.getText(), stream.elementaryPid,
                       stream.streamType);
        }
    }

    void checkAudioLanguages()
    {
        int audioStreams = 0;
        bool audioDescription = false;
        for (const PmtStreamView& stream : view_.streams) {
            if (!stream.isAudio)
                continue;
            ++audioStreams;
            const bool language = stream.has(kTagLanguage);
            // The language may come from the language descriptor or from the supplementary audio
            // descriptor, but the latter counts only if it says that a language code is present.
            if (!language && !(stream.hasSupplementaryAudio && stream.supplementaryLanguageCodePresent))
                report<PmtRows::AudioWithoutLanguage>(program(), stream.elementaryPid);
            if (language && hasAudioDescriptionLanguage(stream) && !stream.hasSupplementaryAudio)
                report<PmtRows::AdWithoutSupplementaryAudio>(program(), stream.elementaryPid);
            // Either sign marks audio description: audio type 3 in a language descriptor, or a
            // supplementary audio descriptor with mix type 0. The second test needs
            // hasSupplementaryAudio, since mix type is also 0 in a view without that descriptor.
            if (hasAudioDescriptionLanguage(stream) ||
                (stream.hasSupplementaryAudio && stream.supplementaryMixType == 0))
                audioDescription = true;
        }
        // The flag covers the whole PMT, but with exactly one audio stream it can only have been
        // set by that stream, which then has nothing to be mixed with.
        if (audioDescription && audioStreams == 1)
            report<PmtRows::AdWithoutMainAudio>(program());
    }

    void checkAacLabels()
    {
        const auto unlabelled = std::count_if(view_.streams.begin(), view_.streams.end(), [](const PmtStreamView& s) {
            return s.streamType == 0x11 && !s.has(0x7C);
        });
        // One finding carries the count for the whole PMT. The cast is needed because count_if
        // returns a signed type that can be wider than the int that %d reads.
        if (unlabelled > 0)
            report<PmtRows::AacWithoutDescriptor>(program(), static_cast<int>(unlabelled));
    }

    void checkAudioSimulcast()
    {
        // Each stream adds to one counter at most, and stream_type goes before descriptors: a 0x0F
        // stream with tag 0x6A counts as aac, not as ac3.
        int mpeg = 0, aac = 0, ac3 = 0, eac3 = 0, dts = 0;
        for (const PmtStreamView& stream : view_.streams) {
            if (stream.streamType == 0x03 || stream.streamType == 0x04)
                ++mpeg;
            else if (stream.streamType == 0x0F || stream.streamType == 0x11)
                ++aac;
            else if (stream.has(0x6A))
                ++ac3;
            else if (stream.has(0x7A))
                ++eac3;
            else if (stream.has(0x7B))
                ++dts;
        }
        // The order matters: this branch takes each MPEG and AAC mix without AC3, so the next
        // three can rely on ac3 being above 0. With one stream each of mpeg, aac, ac3 and eac3 and
        // no dts, the third branch reports SimulcastWithoutDts. The last branch accepts either ac3
        // or eac3.
        if (mpeg > 0 && aac > 0 && ac3 == 0)
            report<PmtRows::SimulcastMpegAac>(program());
        else if (mpeg > 0 && aac > 0 && eac3 > 0 && dts > 0)
            report<PmtRows::SimulcastAll>(program());
        else if (mpeg > 0 && aac > 0 && eac3 > 0)
            report<PmtRows::SimulcastWithoutDts>(program());
        else if (mpeg > 0 && aac > 0)
            report<PmtRows::SimulcastWithoutEac3>(program());
        else if (mpeg == 0 && aac > 0 && ac3 + eac3 > 0)
            report<PmtRows::SimulcastAacAc3>(program());
    }

    void checkMaximumBitrate()
    {
        if (!view_.maximumBitrate || *view_.maximumBitrate <= 0)
            return;
        // A stream without a rate adds 0, so the sum is a lower bound and exceeding the limit is
        // certain. Both sides are in bit/s: a first loop of 10 units gives 4000, and streams of 6
        // and 5 units give 4400, which is reported.
        int64_t streams = 0;
        for (const PmtStreamView& stream : view_.streams)
            streams += stream.maximumBitrate.value_or(0);
        if (streams > *view_.maximumBitrate)
            report<PmtRows::MaximumBitrateExceeded>(location_.getText(), static_cast<long long>(streams),
                   static_cast<long long>(*view_.maximumBitrate));
    }

    void checkSsuLinkage()
    {
        // Without an actual NIT no linkage can be called omitted, so the check ends without a
        // finding.
        NitTable* nit = store_ != nullptr ? store_->getActualNit() : nullptr;
        if (nit == nullptr)
            return;
        const NitView network = readNitView(*nit);
        const uint16_t current = store_->getPatTransportStreamId();
        // Linkage type, transport stream and service must all match in the same entry. One match
        // covers every SSU carousel of the program; with none, each carousel stream is reported.
        const bool linked = std::any_of(network.firstLoopLinkages.begin(), network.firstLoopLinkages.end(),
                                        [&](const LinkageReference& linkage) {
                                            return linkage.linkageType == kLinkageSsu &&
                                                   linkage.transportStreamId == current &&
                                                   linkage.serviceId == view_.programNumber;
                                        });
        if (linked)
            return;
        for (const PmtStreamView& stream : view_.streams)
            if (stream.isSsuCarousel)
                report<PmtRows::SsuLinkageOmitted>(program(), stream.elementaryPid);
    }

    void checkAudioSignalling()
    {
        for (const PmtStreamView& stream : view_.streams)
            if (stream.streamType == kStreamTypeAc3Private && stream.isPrivateWithLanguage)
                report<PmtRows::AudioSignalling>(location_.getText(), stream.elementaryPid);
    }

    void checkPlacement()
    {
        checkDescriptorPlacement<kPmtFormats, PmtRows::Placement>(pmt_.getProgramDescriptors(), kProgramInfoTags,
                                                                  location_, log_);
    }

    void checkStreamDescriptors()
    {
        for (const PmtStreamView& stream : view_.streams) {
            // A private stream gives one finding for each related content descriptor, not one for
            // the stream. The language test is reached only by streams of other types.
            if (stream.streamType == kStreamTypePrivatePes) {
                for (int i = 0; i < stream.relatedContentDescriptors; ++i)
                    report<PmtRows::RelatedContentOnPrivateStream>(location_.getText(), kTagRelatedContent);
            } else if (stream.isVideo && stream.has(kTagLanguage)) {
                report<PmtRows::LanguageOnVideo>(location_.getText(), kTagLanguage);
            }
        }
    }

    void checkPcr()
    {
        const bool video =
            std::any_of(view_.streams.begin(), view_.streams.end(), [](const PmtStreamView& s) { return s.isVideo; });
        if (view_.pcrPid == kNoPcr && video)
            report<PmtRows::MissingPcrAssociation>(location_.getText());
    }

    // Walks the table itself rather than the view, because the descriptor loop rule needs the live
    // iterator of each stream's descriptors.
    void checkStreamLoops()
    {
        const DvbRegistry* registry = factory_.registry();
        EntryIterator<PmtStream>* streams = pmt_.getStreamLoop();
        while (streams != nullptr && streams->hasNext()) {
            PmtStream* stream = streams->next();
            if (stream == nullptr)
                continue;
            const uint8_t type = stream->getStreamType();
            // Types from 0x80 up are user private and handled by checkPrivateStreamTypes. Without
            // a registry the type is not judged, but the descriptor loop below still runs.
            if (registry != nullptr && type < kFirstUserPrivateStreamType && !registry->isInRange1To67Or127(type))
                report<PmtRows::StreamTypeCoding>(location_.getText(), stream->getElementaryPid(), type);
            // Loop 1 is the elementary stream loop. Nothing in this class sets it back to 0, so
            // checks that need the first loop's location must run before this one or set it
            // themselves.
            location_.setLoop(1);
            runDescriptorLoopRule(factory_, location_, stream->getDescriptors(), log_);
        }
    }

    void checkFreeCa()
    {
        SdtTable* sdt = store_ != nullptr ? store_->getActualSdt() : nullptr;
        SdtService* service = sdt != nullptr ? sdt->findService(0, view_.programNumber) : nullptr;
        // free_CA_mode should be 1 for a scrambled PMT and 0 for a clear one. A program that the
        // SDT does not list gives no finding.
        if (service == nullptr || service->getFreeCaMode() == (view_.scrambled ? 1 : 0))
            return;
        std::unique_ptr<RuleLocation> sdtLocation = factory_.locationFactory()->forSdt(sdt);
        if (!sdtLocation)
            return;
        sdtLocation->setServiceId(view_.programNumber);
        // The message text names the place in the SDT, while the finding is logged at the PMT's
        // location. The modes are known to disagree, so a scrambled PMT selects the row for
        // free_CA 0.
        reportEither<kPmtFormats, PmtRows::FreeCaWithScrambledPmt, PmtRows::FreeCaWithClearPmt>(
            view_.scrambled, log_, &location_, sdtLocation->getLoopText());
    }

    void checkCarousels()
    {
        for (const PmtStreamView& stream : view_.streams) {
            // Only data broadcast id 0x0106 calls for a carousel identifier descriptor; it may
            // stand in any of the stream's data broadcast id descriptors.
            const bool mheg5 = std::find(stream.dataBroadcastIds.begin(), stream.dataBroadcastIds.end(),
                                         kDataBroadcastMheg5) != stream.dataBroadcastIds.end();
            if (mheg5 && !stream.has(kTagCarouselIdentifier))
                report<PmtRows::CarouselIdOmitted>(location_.getText(), stream.elementaryPid, kTagDataBroadcastId,
                       kTagCarouselIdentifier);
        }
    }

private:
    // Not const, because walking the descriptor and stream loops goes through the table's own
    // iterators.
    PmtTable& pmt_;
    const PmtView& view_;
    RuleLocation& location_;
    ViolationLog* log_;
    SIRuleFactory& factory_;
    // May be null, so the checks that use it test it first.
    SITableStore* store_;
};

}  // namespace

int32_t PMTRule::check(ViolationLog* log)
{
    RuleLocation& location = *location_;
    SITableStore* store = factory_.store();
    // Must be looked up while the store still holds the earlier PMT, since every comparison below
    // depends on it.
    PmtTable* previousTable = store != nullptr ? store->findPreviousPmt(table_.getProgramNumber()) : nullptr;
    PmtViews& views = factory_.pmtViews();
    const PmtView& view = views.now;
    // view is another name for views.now, so this read has to come before any check uses it.
    readPmtView(table_, views.now);
    if (previousTable != nullptr)
        readPmtView(*previousTable, views.before);
    // A PMT that came on another PID than the one before it (its program moved) is read afresh
    // there, as a receiver following the program reads it: its other content under the same
    // version_number is no change a receiver misses.
    const bool moved = previousTable != nullptr && previousTable->getPid() != table_.getPid();
    // Without a previous PMT, views.before is not read and may hold values from an earlier call,
    // so the checks get null rather than its address. The table comparisons are guarded in the
    // same way, and previousVersion falls back to the PMT's own version. A PMT that moved to
    // another PID counts as the same content.
    const PmtChangeContext changes{view,
                                   previousTable != nullptr ? &views.before : nullptr,
                                   previousTable != nullptr && table_.equals(previousTable),
                                   previousTable != nullptr && (moved || table_.sameContent(*previousTable)),
                                   table_.getVersionNumber(),
                                   previousTable != nullptr ? previousTable->getVersionNumber() : table_.getVersionNumber(),
                                   location,
                                   log};
    PmtChecks checks(table_, view, location, log, factory_);
    // Set before the first check, so that findings start from the program_info loop.
    location.setLoop(0);
    reportLengthOverrun(table_, location, log);
    checkVersionChange(changes);
    checkScramblingChange(changes);
    checks.checkPids();
    checks.checkComponentTags();
    checks.checkRelatedContentCount();
    checks.checkReservedPids();
    checks.checkDualMono();
    checks.checkPrivateStreamTypes();
    checks.checkAudioLanguages();
    checks.checkAacLabels();
    checks.checkAudioSimulcast();
    checks.checkMaximumBitrate();
    checks.checkSsuLinkage();
    checks.checkAudioSignalling();
    checks.checkPlacement();
    checks.checkStreamDescriptors();
    checkServiceMove(changes);
    checks.checkPcr();
    // The program_info loop goes before the stream loops, so descriptor findings follow the order
    // of the table.
    checkLoop(0, table_.getProgramDescriptors(), log);
    checks.checkStreamLoops();
    checkComponentChanges(changes);
    checks.checkFreeCa();
    checks.checkCarousels();
    // The result is 0 whatever was found; findings go only to the log.
    return 0;
}

}  // namespace orv
