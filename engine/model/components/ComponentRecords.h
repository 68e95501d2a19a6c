#pragma once

// The display records of the component entries, one type per result list: made fresh by a
// component's record operation at the end of an input, read by one list report, released before
// the component. Each carries the entry's display name, PID and fixed values, and forwards every
// counter to the entry's stream handler, which has stopped by then; an entry without a handler
// answers 0 and false. Counts are 32-bit.
//
// Names are at most 127 bytes (128 for an audio record), cut on a UTF-8 character boundary.
// Language codes are shown as stored when they are printable ASCII; any other byte, a zero byte
// among them, shows as '?', so a name is always valid UTF-8 and never cut short by a stray byte.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/streams/CarouselLosses.h"
#include "engine/model/ComponentLists.h"
#include "engine/model/classify/PidDescriber.h"

namespace orv {

class AudioHandlerPort;
class CarouselHandlerPort;
class SubtitleHandlerPort;
class TableDumperPort;
class TeletextHandlerPort;

inline constexpr size_t kMaxRecordNameBytes = 127;
inline constexpr size_t kMaxAudioRecordNameBytes = 128;

// The three characters of a language code as a record name shows them.
std::string languageText(const char language[3]);

// What the carousel, software update and metadata records forward of a carousel handler.
class CarouselCountsRecord : public ComponentRecord {
public:
    uint16_t getPid() const override { return pid_; }
    uint32_t getSectionCount() const;
    uint32_t getModuleFileCount() const;
    uint32_t getObjectCount() const;
    bool isSoftwareUpdate() const;
    bool isCarousel() const;
    uint32_t getLastEventCount() const;
    // The number of groups of the last GroupInfoIndication.
    uint32_t getStreamEventCount() const;
    uint32_t getDsiCount() const;
    uint32_t getDiiCount() const;
    uint32_t getBlockCount() const;
    // What the carousel could not keep.
    CarouselLosses getLosses() const;
    // Of the sections counted, those a Stop kept from decoding or whose decoding it cut short.
    uint32_t getNotDecodedCount() const;

protected:
    CarouselCountsRecord(uint16_t pid, CarouselHandlerPort* handler) : pid_(pid), handler_(handler) {}
    CarouselHandlerPort* handler() const { return handler_; }
    // Why the carousel was first refused a PID's sections.
    std::string handlerRefusal() const override;

private:
    uint16_t pid_;
    CarouselHandlerPort* handler_;
};

// An MHEG-5, MHP, GUIDE Plus+ or HbbTV object carousel.
class CarouselRecord final : public CarouselCountsRecord {
public:
    CarouselRecord(uint16_t pid, std::string_view name, CarouselHandlerPort* handler);
    ComponentRecordKind kind() const override { return ComponentRecordKind::Carousel; }
    std::string getName() const override { return name_; }

private:
    std::string name_;
};

// A system software update (SSU) or over-air download (OAD) carousel.
class SoftwareUpdateRecord final : public CarouselCountsRecord {
public:
    SoftwareUpdateRecord(uint16_t pid, uint16_t programNumber, bool oad, uint32_t oui, CarouselHandlerPort* handler);
    ComponentRecordKind kind() const override { return ComponentRecordKind::SoftwareUpdate; }
    // "Program %d DTG UK OAD" or "Program %d SSU".
    std::string getName() const override;
    bool isOad() const { return oad_; }
    // 0 for an OAD entry.
    uint32_t getOui() const { return oui_; }
    // OAD: the handler's last-event count; SSU: the OUI.
    uint32_t getOuiOrLastEventCount() const;
    uint16_t getProgramNumber() const { return programNumber_; }

private:
    uint16_t programNumber_;
    bool oad_;
    uint32_t oui_;
};

// A TV-Anytime metadata carousel.
class MetadataRecord final : public CarouselCountsRecord {
public:
    MetadataRecord(uint16_t pid, uint16_t programNumber, CarouselHandlerPort* handler);
    ComponentRecordKind kind() const override { return ComponentRecordKind::Metadata; }
    // "Program %d Metadata Service".
    std::string getName() const override;
    uint16_t getProgramNumber() const { return programNumber_; }

private:
    uint16_t programNumber_;
};

// An EMM or ECM PID.
class CaRecord final : public ComponentRecord {
public:
    // readFrom: the position in the stream from which the PID was read (where the table that named
    // it was handled); none when not known. fromFirstPat: that was where the input's first PAT was
    // handled (a PMT that came before the first PAT is handled there, after the sections its PIDs
    // carried meanwhile).
    static std::unique_ptr<CaRecord> newEcmRecord(uint16_t caPid, uint16_t programNumber, uint16_t caSystemId,
                                                  TableDumperPort* dumper, std::optional<uint64_t> readFrom = {},
                                                  bool fromFirstPat = false);
    static std::unique_ptr<CaRecord> newEmmRecord(uint16_t caPid, uint16_t caSystemId, TableDumperPort* dumper,
                                                  std::optional<uint64_t> readFrom = {}, bool fromFirstPat = false);

    ComponentRecordKind kind() const override { return ComponentRecordKind::Ca; }
    uint16_t getPid() const override { return caPid_; }
    // ECM: "%s ECM %s (0x%04X)" with the program label; EMM: "EMM %s (0x%04X)".
    std::string getName() const override;
    bool isEcm() const { return ecm_; }
    uint16_t getCaSystemId() const { return caSystemId_; }
    uint16_t getProgramNumber() const { return programNumber_; }
    // Sections received on the PID.
    uint32_t getSectionCount() const;
    // The table_ids received, ascending, at most max; their number.
    int listTableIds(uint8_t* out, int max) const;
    // Where the PID was read from: sections it carried before are not counted.
    std::optional<uint64_t> getReadFrom() const { return readFrom_; }
    // Whether the PID was read from where the input's first PAT was handled.
    bool isReadFromFirstPat() const { return fromFirstPat_; }

protected:
    std::string handlerRefusal() const override;

private:
    CaRecord(bool ecm, uint16_t caPid, uint16_t programNumber, uint16_t caSystemId, TableDumperPort* dumper,
             std::optional<uint64_t> readFrom, bool fromFirstPat);

    bool ecm_;
    uint16_t caPid_;
    uint16_t programNumber_;
    uint16_t caSystemId_;
    TableDumperPort* dumper_;
    std::optional<uint64_t> readFrom_;
    bool fromFirstPat_;
    std::unique_ptr<PidDescriber> describer_;
};

// An audio elementary stream.
class AudioRecord final : public ComponentRecord {
public:
    // codingNamed: the PMT named a coding the handler has a parser for (audio kind 1 to 6); a
    // stream of unnamed coding is one whose handler looks for the coding itself.
    AudioRecord(uint16_t pid, std::string_view name, AudioHandlerPort* handler, bool codingNamed = true);
    ComponentRecordKind kind() const override { return ComponentRecordKind::Audio; }
    uint16_t getPid() const override { return pid_; }
    std::string getName() const override { return name_; }
    uint32_t getPesPacketCount() const;
    uint32_t getPesPacketTotal() const;
    // Audio frames found.
    uint32_t getHeaderCount() const;
    bool isMpegAudio() const;
    uint16_t getProfile() const;
    std::string getCodecName() const;
    uint32_t getSampleRate() const;
    uint32_t getBitRate() const;
    uint8_t hasMpegAudioFrame() const;
    uint32_t getChannels() const;
    uint32_t getPtsErrorCount() const;
    uint8_t getLatePercent() const;
    // Of the PES packets counted, those a Stop kept from decoding.
    uint32_t getNotDecodedCount() const;
    bool isCodingNamed() const { return codingNamed_; }

protected:
    std::string handlerRefusal() const override;

private:
    uint16_t pid_;
    std::string name_;
    AudioHandlerPort* handler_;
    bool codingNamed_;
};

// One entry of a subtitling descriptor.
class SubtitleRecord final : public ComponentRecord {
public:
    SubtitleRecord(uint16_t pid, uint16_t programNumber, uint16_t compositionPageId, uint16_t ancillaryPageId,
                   SubtitleHandlerPort* handler, const char language[3]);
    ComponentRecordKind kind() const override { return ComponentRecordKind::Subtitle; }
    uint16_t getPid() const override { return pid_; }
    // "Program %d (%c%c%c)".
    std::string getName() const override;
    uint16_t getCompositionPageId() const { return compositionPageId_; }
    uint16_t getAncillaryPageId() const { return ancillaryPageId_; }
    uint32_t getPageCompositionCount() const;
    uint8_t getClutDepth() const;
    uint32_t getPesPacketCount() const;
    uint32_t getPesPacketTotal() const;
    uint32_t getSegmentCount() const;
    uint32_t getDisplayDefinitionCount() const;
    uint32_t getReservedCount() const;
    uint32_t getPageStartCount() const;
    uint8_t getLatePercent() const;
    uint32_t getSyncErrorCount() const;
    uint32_t getRefusedBitmapCount() const;
    uint32_t getUndrawnRegionCount() const;
    uint32_t getUndumpedSegmentCount() const;
    uint32_t getPaddingPesCount() const;
    // Of the PES packets counted, those a Stop kept from decoding.
    uint32_t getNotDecodedCount() const;

protected:
    std::string handlerRefusal() const override;

private:
    uint16_t pid_;
    uint16_t programNumber_;
    uint16_t compositionPageId_;
    uint16_t ancillaryPageId_;
    SubtitleHandlerPort* handler_;
    char language_[3];
};

// One entry of a teletext descriptor, or the VBI entry of a VBI data stream (type, magazine and page
// 0, no language).
class TeletextRecord final : public ComponentRecord {
public:
    // language: three bytes, or null for none; a language whose first byte is 0 is none.
    TeletextRecord(uint16_t pid, uint16_t programNumber, uint8_t teletextType, uint8_t magazine, uint8_t page,
                   TeletextHandlerPort* handler, const char* language);
    ComponentRecordKind kind() const override { return ComponentRecordKind::Teletext; }
    uint16_t getPid() const override { return pid_; }
    // Types 2 and 5: "Program %d Subtitles (%c%c%c)"; without a language "Program %d"; otherwise
    // "Program %d (%c%c%c)".
    std::string getName() const override;
    uint8_t getTeletextType() const { return teletextType_; }
    uint8_t getMagazine() const { return magazine_; }
    uint8_t getPage() const { return page_; }
    uint32_t getPesPacketCount() const;
    uint32_t getPesPacketTotal() const;
    uint32_t getTeletextUnitCount() const;
    // Of those, the units of data_unit_id 0x02 or 0x03.
    uint32_t getEbuUnitCount(uint8_t dataUnitId) const;
    // EBU teletext units the PID carried, counted or not.
    uint32_t getEbuUnitsOnPid() const;
    uint32_t getVpsCount() const;
    uint32_t getWssCount() const;
    int listTeletextLines(uint16_t* out, int max) const;
    int listVpsLines(uint16_t* out, int max) const;
    int listWssLines(uint16_t* out, int max) const;
    uint8_t hasParallelMode() const;
    // Of the PES packets counted, those a Stop kept from decoding.
    uint32_t getNotDecodedCount() const;

protected:
    std::string handlerRefusal() const override;

private:
    uint16_t pid_;
    uint16_t programNumber_;
    uint8_t teletextType_;
    uint8_t magazine_;
    uint8_t page_;
    TeletextHandlerPort* handler_;
    char language_[3] = {0, 0, 0};
    bool noLanguage_;
};

}  // namespace orv
