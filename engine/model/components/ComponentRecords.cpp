/*
 * Gives a list report the values of one component entry without copying the counters: a getter
 * asks the stream handler at the moment it is called. The record holds that handler by raw pointer
 * and does not own it, so the handler must outlive the record. Getters without arguments go
 * through forward, which deals with a missing handler in one place; those with arguments test the
 * pointer themselves. Names are built from values fixed at construction, so an entry without a
 * handler still has its full name.
 */
#include "engine/model/components/ComponentRecords.h"

#include <cstdio>

#include "engine/core/common/BoundedText.h"
#include "engine/core/streams/StreamHandlers.h"
#include "engine/model/violations/ViolationText.h"

namespace orv {

namespace {

// Forwards to the handler, or answers the type's zero without one.
template <class Handler, class Getter>
auto forward(Handler* handler, Getter getter) -> decltype((handler->*getter)())
{
    using Result = decltype((handler->*getter)());
    // Result{} is value-initialized, which gives 0, false, an empty string or a default
    // CarouselLosses, depending on the getter. A new getter can be forwarded only if it takes no
    // arguments and an empty value of its return type is an acceptable answer for an entry without
    // a handler.
    return handler != nullptr ? (handler->*getter)() : Result{};
}

// The format must hold exactly one conversion, a %d: the number is promoted to int when passed to
// snprintf, and the format arrives as a variable, so a mismatch is easy to miss.
std::string programText(const char* format, uint16_t programNumber)
{
    // One byte more than the name limit, for the terminating zero. snprintf cuts a longer text to
    // fit; the longest format used here, with program 65535, takes 30 bytes.
    char text[kMaxRecordNameBytes + 1];
    std::snprintf(text, sizeof text, format, programNumber);
    return text;
}

}  // namespace

std::string languageText(const char language[3])
{
    // Starting from question marks means that the loop only has to copy the printable bytes; a
    // rejected byte or a null pointer needs no branch of its own.
    std::string text(3, '?');
    for (size_t i = 0; i < 3 && language != nullptr; ++i) {
        const auto byte = static_cast<unsigned char>(language[i]);
        if (byte >= 0x20 && byte <= 0x7E)
            text[i] = static_cast<char>(byte);
    }
    return text;
}

uint32_t CarouselCountsRecord::getSectionCount() const { return forward(handler_, &CarouselHandlerPort::getSectionCount); }
uint32_t CarouselCountsRecord::getModuleFileCount() const { return forward(handler_, &CarouselHandlerPort::getModuleFileCount); }
uint32_t CarouselCountsRecord::getObjectCount() const { return forward(handler_, &CarouselHandlerPort::getObjectCount); }
bool CarouselCountsRecord::isSoftwareUpdate() const { return forward(handler_, &CarouselHandlerPort::isSoftwareUpdate); }
bool CarouselCountsRecord::isCarousel() const { return forward(handler_, &CarouselHandlerPort::isCarousel); }
uint32_t CarouselCountsRecord::getLastEventCount() const { return forward(handler_, &CarouselHandlerPort::getLastEventCount); }
uint32_t CarouselCountsRecord::getStreamEventCount() const { return forward(handler_, &CarouselHandlerPort::getStreamEventCount); }
uint32_t CarouselCountsRecord::getDsiCount() const { return forward(handler_, &CarouselHandlerPort::getDsiCount); }
uint32_t CarouselCountsRecord::getDiiCount() const { return forward(handler_, &CarouselHandlerPort::getDiiCount); }
uint32_t CarouselCountsRecord::getBlockCount() const { return forward(handler_, &CarouselHandlerPort::getBlockCount); }
CarouselLosses CarouselCountsRecord::getLosses() const { return forward(handler_, &CarouselHandlerPort::getLosses); }
// An empty text can mean that nothing was refused or that there is no handler; this method does
// not tell the two apart.
std::string CarouselCountsRecord::handlerRefusal() const { return forward(handler_, &CarouselHandlerPort::getFilterRefusal); }
uint32_t CarouselCountsRecord::getNotDecodedCount() const { return forward(handler_, &CarouselHandlerPort::getNotDecodedCount); }

// The name is cut and stored as the record's own string here, so the caller's view need not live
// longer than this call and getName has nothing left to check.
CarouselRecord::CarouselRecord(uint16_t pid, std::string_view name, CarouselHandlerPort* handler)
    : CarouselCountsRecord(pid, handler), name_(cutUtf8(name, kMaxRecordNameBytes))
{
}

// The OUI is stored as given, also when oad is true; that it is 0 for an OAD entry is up to the
// caller.
SoftwareUpdateRecord::SoftwareUpdateRecord(uint16_t pid, uint16_t programNumber, bool oad, uint32_t oui,
                                           CarouselHandlerPort* handler)
    : CarouselCountsRecord(pid, handler), programNumber_(programNumber), oad_(oad), oui_(oui)
{
}

std::string SoftwareUpdateRecord::getName() const
{
    return programText(oad_ ? "Program %d DTG UK OAD" : "Program %d SSU", programNumber_);
}

uint32_t SoftwareUpdateRecord::getOuiOrLastEventCount() const
{
    // One value with two meanings, so a reader must look at isOad() first. Without a handler an
    // OAD entry answers 0, while an SSU entry still answers its OUI, which does not come from the
    // handler.
    return oad_ ? getLastEventCount() : oui_;
}

MetadataRecord::MetadataRecord(uint16_t pid, uint16_t programNumber, CarouselHandlerPort* handler)
    : CarouselCountsRecord(pid, handler), programNumber_(programNumber)
{
}

std::string MetadataRecord::getName() const
{
    return programText("Program %d Metadata Service", programNumber_);
}

// Private, so that records are made through newEcmRecord and newEmmRecord, which set the ecm flag
// together with the fields that suit it. Each record gets a describer of its own, used by getName.
CaRecord::CaRecord(bool ecm, uint16_t caPid, uint16_t programNumber, uint16_t caSystemId, TableDumperPort* dumper,
                   std::optional<uint64_t> readFrom, bool fromFirstPat)
    : ecm_(ecm),
      caPid_(caPid),
      programNumber_(programNumber),
      caSystemId_(caSystemId),
      dumper_(dumper),
      readFrom_(readFrom),
      fromFirstPat_(fromFirstPat),
      describer_(std::make_unique<PidDescriber>())
{
}

std::unique_ptr<CaRecord> CaRecord::newEcmRecord(uint16_t caPid, uint16_t programNumber, uint16_t caSystemId,
                                                 TableDumperPort* dumper, std::optional<uint64_t> readFrom,
                                                 bool fromFirstPat)
{
    // A plain new, because std::make_unique could not reach the private constructor.
    return std::unique_ptr<CaRecord>(
        new CaRecord(true, caPid, programNumber, caSystemId, dumper, readFrom, fromFirstPat));
}

std::unique_ptr<CaRecord> CaRecord::newEmmRecord(uint16_t caPid, uint16_t caSystemId, TableDumperPort* dumper,
                                                 std::optional<uint64_t> readFrom, bool fromFirstPat)
{
    // An EMM record has no program, so its program number is 0; getName does not use the number
    // for this kind.
    return std::unique_ptr<CaRecord>(new CaRecord(false, caPid, 0, caSystemId, dumper, readFrom, fromFirstPat));
}

std::string CaRecord::getName() const
{
    // The describer returns a plain character pointer; boundedString turns it into a string of the
    // record's name limit, so the caller gets a value and not that pointer.
    const char* text = ecm_ ? describer_->describeEcm(programNumber_, 0, caSystemId_) : describer_->describeEmm(caSystemId_);
    return boundedString(text, kMaxRecordNameBytes);
}

uint32_t CaRecord::getSectionCount() const
{
    return forward(dumper_, &TableDumperPort::getSectionCount);
}

int CaRecord::listTableIds(uint8_t* out, int max) const
{
    // The getter takes arguments, so forward does not fit. Without a dumper the answer is 0 and
    // out is left untouched: read only as many entries as the returned number.
    return dumper_ != nullptr ? dumper_->listTableIds(out, max) : 0;
}

std::string CaRecord::handlerRefusal() const
{
    return forward(dumper_, &TableDumperPort::getFilterRefusal);
}

// Uses the audio limit, which is one byte above that of the other records. The name and
// codingNamed stay valid without a handler, while the figures below then read 0.
AudioRecord::AudioRecord(uint16_t pid, std::string_view name, AudioHandlerPort* handler, bool codingNamed)
    : pid_(pid), name_(cutUtf8(name, kMaxAudioRecordNameBytes)), handler_(handler), codingNamed_(codingNamed)
{
}

uint32_t AudioRecord::getPesPacketCount() const { return forward(handler_, &AudioHandlerPort::getPesPacketCount); }
uint32_t AudioRecord::getPesPacketTotal() const { return forward(handler_, &AudioHandlerPort::getPesPacketTotal); }
uint32_t AudioRecord::getHeaderCount() const { return forward(handler_, &AudioHandlerPort::getHeaderCount); }
bool AudioRecord::isMpegAudio() const { return forward(handler_, &AudioHandlerPort::isMpegAudio); }
uint16_t AudioRecord::getProfile() const { return forward(handler_, &AudioHandlerPort::getProfile); }
std::string AudioRecord::getCodecName() const { return forward(handler_, &AudioHandlerPort::getCodecName); }
uint32_t AudioRecord::getSampleRate() const { return forward(handler_, &AudioHandlerPort::getSampleRate); }
uint32_t AudioRecord::getBitRate() const { return forward(handler_, &AudioHandlerPort::getBitRate); }
uint8_t AudioRecord::hasMpegAudioFrame() const { return forward(handler_, &AudioHandlerPort::hasMpegAudioFrame); }
uint32_t AudioRecord::getChannels() const { return forward(handler_, &AudioHandlerPort::getChannels); }
uint32_t AudioRecord::getPtsErrorCount() const { return forward(handler_, &AudioHandlerPort::getPtsErrorCount); }
uint8_t AudioRecord::getLatePercent() const { return forward(handler_, &AudioHandlerPort::getLatePercent); }
uint32_t AudioRecord::getNotDecodedCount() const { return forward(handler_, &AudioHandlerPort::getNotDecodedCount); }
std::string AudioRecord::handlerRefusal() const { return forward(handler_, &AudioHandlerPort::getFilterRefusal); }

// The language must point to three readable bytes: it is read without a null test, unlike in
// TeletextRecord. The bytes are copied, so the descriptor they came from may go away afterwards.
SubtitleRecord::SubtitleRecord(uint16_t pid, uint16_t programNumber, uint16_t compositionPageId,
                               uint16_t ancillaryPageId, SubtitleHandlerPort* handler, const char language[3])
    : pid_(pid),
      programNumber_(programNumber),
      compositionPageId_(compositionPageId),
      ancillaryPageId_(ancillaryPageId),
      handler_(handler),
      language_{language[0], language[1], language[2]}
{
}

std::string SubtitleRecord::getName() const
{
    return programText("Program %d", programNumber_) + " (" + languageText(language_) + ")";
}

uint32_t SubtitleRecord::getPageCompositionCount() const { return forward(handler_, &SubtitleHandlerPort::getPageCompositionCount); }
uint8_t SubtitleRecord::getClutDepth() const { return forward(handler_, &SubtitleHandlerPort::getClutDepth); }
uint32_t SubtitleRecord::getPesPacketCount() const { return forward(handler_, &SubtitleHandlerPort::getPesPacketCount); }
uint32_t SubtitleRecord::getPesPacketTotal() const { return forward(handler_, &SubtitleHandlerPort::getPesPacketTotal); }
uint32_t SubtitleRecord::getSegmentCount() const { return forward(handler_, &SubtitleHandlerPort::getSegmentCount); }
uint32_t SubtitleRecord::getDisplayDefinitionCount() const { return forward(handler_, &SubtitleHandlerPort::getDisplayDefinitionCount); }
uint32_t SubtitleRecord::getReservedCount() const { return forward(handler_, &SubtitleHandlerPort::getReservedCount); }
uint32_t SubtitleRecord::getPageStartCount() const { return forward(handler_, &SubtitleHandlerPort::getPageStartCount); }
uint8_t SubtitleRecord::getLatePercent() const { return forward(handler_, &SubtitleHandlerPort::getLatePercent); }
uint32_t SubtitleRecord::getSyncErrorCount() const { return forward(handler_, &SubtitleHandlerPort::getSyncErrorCount); }
uint32_t SubtitleRecord::getRefusedBitmapCount() const { return forward(handler_, &SubtitleHandlerPort::getRefusedBitmapCount); }
uint32_t SubtitleRecord::getUndrawnRegionCount() const { return forward(handler_, &SubtitleHandlerPort::getUndrawnRegionCount); }
uint32_t SubtitleRecord::getUndumpedSegmentCount() const { return forward(handler_, &SubtitleHandlerPort::getUndumpedSegmentCount); }
uint32_t SubtitleRecord::getPaddingPesCount() const { return forward(handler_, &SubtitleHandlerPort::getPaddingPesCount); }
uint32_t SubtitleRecord::getNotDecodedCount() const { return forward(handler_, &SubtitleHandlerPort::getNotDecodedCount); }
std::string SubtitleRecord::handlerRefusal() const { return forward(handler_, &SubtitleHandlerPort::getFilterRefusal); }

TeletextRecord::TeletextRecord(uint16_t pid, uint16_t programNumber, uint8_t teletextType, uint8_t magazine,
                               uint8_t page, TeletextHandlerPort* handler, const char* language)
    : pid_(pid),
      programNumber_(programNumber),
      teletextType_(teletextType),
      magazine_(magazine),
      page_(page),
      handler_(handler),
      noLanguage_(language == nullptr || language[0] == '\0')
{
    // Once the first byte is not zero, all three are read, so the caller must supply three even
    // for a shorter code: 'f', 'r', 0 is later shown as "fr?".
    if (!noLanguage_)
        for (size_t i = 0; i < 3; ++i)
            language_[i] = language[i];
}

std::string TeletextRecord::getName() const
{
    const std::string program = programText("Program %d", programNumber_);
    if (teletextType_ == 2 || teletextType_ == 5)
        return program + " Subtitles (" + languageText(language_) + ")";
    if (noLanguage_)
        return program;
    return program + " (" + languageText(language_) + ")";
}

uint32_t TeletextRecord::getPesPacketCount() const { return forward(handler_, &TeletextHandlerPort::getPesPacketCount); }
uint32_t TeletextRecord::getPesPacketTotal() const { return forward(handler_, &TeletextHandlerPort::getPesPacketTotal); }
uint32_t TeletextRecord::getTeletextUnitCount() const { return forward(handler_, &TeletextHandlerPort::getTeletextUnitCount); }
uint32_t TeletextRecord::getEbuUnitsOnPid() const { return forward(handler_, &TeletextHandlerPort::getEbuUnitsOnPid); }
uint32_t TeletextRecord::getVpsCount() const { return forward(handler_, &TeletextHandlerPort::getVpsCount); }

uint32_t TeletextRecord::getEbuUnitCount(uint8_t dataUnitId) const
{
    // The data unit id is passed on unchecked; which ids are counted is up to the handler.
    return handler_ != nullptr ? handler_->getEbuUnitCount(dataUnitId) : 0;
}
uint32_t TeletextRecord::getWssCount() const { return forward(handler_, &TeletextHandlerPort::getWssCount); }
uint8_t TeletextRecord::hasParallelMode() const { return forward(handler_, &TeletextHandlerPort::hasParallelMode); }
uint32_t TeletextRecord::getNotDecodedCount() const { return forward(handler_, &TeletextHandlerPort::getNotDecodedCount); }
std::string TeletextRecord::handlerRefusal() const { return forward(handler_, &TeletextHandlerPort::getFilterRefusal); }

int TeletextRecord::listTeletextLines(uint16_t* out, int max) const
{
    // As with the two listings below, out is not written without a handler, and max is passed on
    // as given, so it must not exceed the room in out.
    return handler_ != nullptr ? handler_->listTeletextLines(out, max) : 0;
}

int TeletextRecord::listVpsLines(uint16_t* out, int max) const
{
    return handler_ != nullptr ? handler_->listVpsLines(out, max) : 0;
}

int TeletextRecord::listWssLines(uint16_t* out, int max) const
{
    return handler_ != nullptr ? handler_->listWssLines(out, max) : 0;
}

}  // namespace orv
