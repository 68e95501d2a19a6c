#include "engine/handlers/audio/AudioPesAnalyser.h"

#include "engine/core/demux/PtsSpacing.h"
#include "engine/core/filters/PesHeader.h"
#include "engine/handlers/audio/AudioEsBuffer.h"
#include "engine/handlers/audio/AudioFrameParser.h"
#include "engine/handlers/audio/AudioStreamInfo.h"
#include "engine/handlers/common/PtsPcrFormatter.h"
#include "orvane/TreeDoc.h"

namespace orv {

namespace {
constexpr uint64_t kTicksPerMs = 90;
}  // namespace

AudioPesAnalyser::AudioPesAnalyser(FilterFacility* facility, AudioEsBuffer& buffer, AudioStreamInfo& info)
    : buffer_(buffer), info_(info), worker_(facility)
{
}

int AudioPesAnalyser::start(uint16_t pid, uint16_t pcrPid)
{
    worker_.setCallback([this](const PesHeader& packet) {
        onPesPacket(packet);
        info_.addPesPacket(1);
    });
    // A packet an aborted scan drops is counted, not analysed: Stop stays prompt.
    worker_.setDroppedCallback([this](const PesHeader&) {
        info_.addPesPacket(1);
        info_.countNotDecoded();
    });
    return worker_.start(pid, pcrPid);
}

int AudioPesAnalyser::stop()
{
    worker_.stop();
    return 0;
}

bool AudioPesAnalyser::isAudioStreamId(uint8_t streamId)
{
    return (streamId >= 0xC0 && streamId <= 0xDF) || streamId == 0xBD || streamId == 0xFD;
}

bool AudioPesAnalyser::hasStartCode(const PesHeader& packet)
{
    uint32_t length = 0;
    const uint8_t* bytes = packet.getBytes(length);
    return bytes != nullptr && length >= 4 && bytes[0] == 0x00 && bytes[1] == 0x00 && bytes[2] == 0x01;
}

void AudioPesAnalyser::onPesPacket(const PesHeader& packet)
{
    // The packet's element is opened in the first entry of the log and closed whatever the later
    // entries find (a frame the budget refuses ends the log, not this element).
    const bool logged = info_.beginLogEntry();
    TreeDoc* doc = logged ? info_.getLogDoc() : nullptr;
    if (!logged && info_.hasLog())
        info_.notePesNotLogged();
    const bool hasPts = packet.hasPts();
    const uint64_t pts = packet.getPts();
    // The demultiplexer measures the spacing over every PTS that arrived, also in the header of a
    // PES packet it could not deliver; a packet that came another way is measured from the one
    // before it.
    const PtsSpacing& spacing = packet.ptsSpacing();
    uint64_t distance = 0;
    if (hasPts && spacing.said)
        distance = spacing.ticks;
    else if (hasPts && hasPreviousPts_)
        distance = ptsDistance(previousPts_, pts);
    const uint32_t milliseconds = uint32_t(distance / kTicksPerMs);
    const bool ptsError = distance > kPtsErrorTicks;

    if (doc != nullptr) {
        doc->startElement(0, 0, "PES");
        doc->writeFormattedElement("PacketLength", "%d", int(packet.getPacketLength()));
        formatPtsVsPcr(doc, &packet);
        doc->writeFormattedElement("PTS Interval", ptsError ? "%llu (+%dms) *PTS_Error*" : "%llu (+%dms)",
                                   static_cast<unsigned long long>(distance), int(milliseconds));
        doc->writeFormattedElement("StreamID", "0x%02X", packet.getStreamId());
        doc->writeFormattedElement("ScramblingControl", "%d", packet.getScramblingControl());
        const uint8_t aligned = packet.getDataAlignmentIndicator();
        doc->writeFormattedElement("DataAlignmentIndicator", "%s (%d)", aligned != 0 ? "Present" : "Not defined",
                                   aligned);
    }
    if (logged)
        info_.endLogEntry();
    if (ptsError)
        info_.notePtsError(milliseconds);

    if (hasStartCode(packet) && isAudioStreamId(packet.getStreamId())) {
        uint32_t length = 0;
        const uint8_t* payload = packet.getPayload(length);
        if (payload == nullptr)
            length = 0;
        buffer_.writeTrack(payload, length);
        // A payload larger than the ring's room goes in piece by piece, each after the frames
        // of the one before have been taken; the search makes room whenever the ring is full.
        size_t stored = 0;
        do {
            if (stored < length)
                stored += buffer_.store(payload + stored, length - stored);
            findFrames();
        } while (stored < length);
    }
    if (hasPts) {
        previousPts_ = pts;
        hasPreviousPts_ = true;
    }
    if (doc != nullptr)
        doc->endElement();
}

void AudioPesAnalyser::findFrames()
{
    for (;;) {
        AudioFrameParser* parser = buffer_.nextFrame();
        if (buffer_.wasSkipping() && info_.beginLogEntry()) {
            TreeDoc* doc = info_.getLogDoc();
            doc->startElement(0, 0, "FrameSyncError");
            doc->writeFormattedElement("SkippedBytes", "%s", "");
            doc->endElement();
            info_.endLogEntry();
        }
        if (parser == nullptr)
            return;
        // The parser writes its frame into the log while the log takes the entry, and reports it
        // to the stream information in every case.
        const bool logged = info_.beginLogEntry();
        parser->report();
        if (logged)
            info_.endLogEntry();
    }
}

}  // namespace orv
