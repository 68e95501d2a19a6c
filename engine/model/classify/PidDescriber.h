#pragma once

// Words the one-line text that the PID and program lists show for a PID: the EMM PIDs of the CAT,
// the ECM PIDs of a program and every elementary stream of a PMT ("Program 5 HE-AACv2@L4 5.1 Audio
// Stream LATM (eng)", "Shared (2) DVB Subtitles (eng)", "Program 3 MHEG-5 UK Carousel (0x0001)").
// Each model builder owns one.
//
// Every describe call returns the describer's own text, valid until its next call; texts are cut to
// 511 bytes, never inside a UTF-8 character. One owner, one thread.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/model/classify/AudioDescriptionProbe.h"
#include "engine/model/classify/ComponentClassifier.h"

namespace orv {

class DvbNames;
class PmtStream;

class PidDescriber {
public:
    static constexpr std::size_t kMaxTextBytes = 511;

    PidDescriber();
    ~PidDescriber();
    PidDescriber(const PidDescriber&) = delete;
    PidDescriber& operator=(const PidDescriber&) = delete;

    // "EMM %s (0x%04X)": the CA system name and CA_system_id.
    const char* describeEmm(uint16_t caSystemId);
    // "%s ECM %s (0x%04X)": the program label, the CA system name and CA_system_id. sharedCount is
    // the number of programs that listed the PID before.
    const char* describeEcm(uint16_t programNumber, uint32_t sharedCount, uint16_t caSystemId);
    // The text of one elementary stream; empty for a null stream. isPcr: the stream carries the
    // program's PCR (only a stream of no known kind says so).
    const char* describeComponent(uint16_t programNumber, bool isPcr, uint32_t sharedCount, PmtStream* stream);

    // "Shared (%d)" with sharedCount + 1 when the PID serves further programs, else "Program %d".
    static std::string programLabel(uint16_t programNumber, uint32_t sharedCount);

private:
    void format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The texts by kind of stream; each fills text_.
    void privatePesText(const std::string& label, PmtStream* stream);
    void privateSectionsText(const std::string& label, PmtStream* stream);
    void dsmccText(const std::string& label, PmtStream* stream);
    void audioText(const std::string& label, const char* typeText, PmtStream* stream);
    void vbiText(const std::string& label, PmtStream* stream);
    // "HE-AACv2@L4 5.1 Audio Stream LATM" and the like.
    std::string aacDescription(PmtStream* stream) const;
    const char* streamTypeName(uint8_t streamType) const;

    std::unique_ptr<DvbNames> names_;
    ComponentClassifier classifier_;
    AudioDescriptionProbe probe_;
    std::string text_;
};

}  // namespace orv
