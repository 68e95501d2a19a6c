#pragma once

// What the audio handler tests share: a bit writer for hand-built frame headers (laid out as the
// public standards give them), PES packets with a PTS, the analysis of one handler driven without
// threads, the real filter road for whole handlers, and the log "AudioStream.log" read back.

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/engine/TempFolder.h"
#include "engine/core/filters/PesHeader.h"
#include "engine/handlers/audio/AudioEsBuffer.h"
#include "engine/handlers/audio/AudioFrameParserSelector.h"
#include "engine/handlers/audio/AudioPesAnalyser.h"
#include "engine/handlers/audio/AudioStreamInfo.h"
#include "engine/handlers/audio/EsFileSink.h"
#include "orvane/TreeDoc.h"
#include "support/BitWriter.h"
#include "support/RecordingViolationSink.h"
#include "support/SectionBuilder.h"

namespace orv::test {

// ---- MPEG audio (ISO/IEC 11172-3, 13818-3) ----

struct MpegHeaderFields {
    uint8_t id = 3;  // MPEG-1
    uint8_t layer = 2;  // Layer II
    uint8_t protectionBit = 1;
    uint8_t bitrateIndex = 10;  // 192 kbit/s in Layer II
    uint8_t samplingFrequency = 1;  // 48 kHz
    uint8_t paddingBit = 0;
    uint8_t mode = 0;
    uint16_t crc = 0;
};

inline Bytes mpegHeader(const MpegHeaderFields& f)
{
    BitWriter w;
    w.put(0x7FF, 11).put(f.id, 2).put(f.layer, 2).put(f.protectionBit, 1).put(f.bitrateIndex, 4)
        .put(f.samplingFrequency, 2).put(f.paddingBit, 1).put(0, 1).put(f.mode, 2).put(0, 2).put(0, 1).put(1, 1)
        .put(0, 2);
    if (f.protectionBit == 0)
        w.put(f.crc, 16);
    return w.bytes();
}

// A whole frame: the header, then `fill` up to length bytes.
inline Bytes mpegFrame(const MpegHeaderFields& f, size_t length, uint8_t fill = 0x55)
{
    Bytes frame = mpegHeader(f);
    frame.resize(length, fill);
    return frame;
}

// Layer II, 192 kbit/s, 48 kHz: 576 bytes.
inline Bytes layer2Frame(uint8_t fill = 0x55) { return mpegFrame({}, 576, fill); }

// ---- AC-3 and Enhanced AC-3 (ETSI TS 102 366) ----

struct Ac3Fields {
    uint8_t fscod = 0;
    uint8_t frmsizecod = 30;
    uint8_t bsid = 8;
    uint8_t bsmod = 0;
    uint8_t acmod = 2;
    uint8_t dialnorm = 27;
};

// A whole AC-3 syncframe (size from the frame size code table, or `length` bytes when given).
inline Bytes ac3Frame(const Ac3Fields& f, size_t length)
{
    BitWriter w;
    w.put(0x0B77, 16).put(0x1234, 16).put(f.fscod, 2).put(f.frmsizecod, 6).put(f.bsid, 5).put(f.bsmod, 3)
        .put(f.acmod, 3);
    if ((f.acmod & 1) && f.acmod != 1)
        w.put(1, 2);  // cmixlev
    if (f.acmod & 4)
        w.put(1, 2);  // surmixlev
    if (f.acmod == 2)
        w.put(0, 2);  // dsurmod
    w.put(0, 1).put(f.dialnorm, 5).put(0, 1).put(0, 1).put(0, 1);  // lfeon, dialnorm, compre, langcode, audprodie
    if (f.acmod == 0)
        w.put(f.dialnorm, 5).put(0, 1).put(0, 1).put(0, 1);  // dialnorm2, compr2e, langcod2e, audprodi2e
    w.put(0, 1).put(1, 1).put(0, 1).put(0, 1).put(0, 1);  // copyrightb, origbs, timecod1e, timecod2e, addbsie
    return w.padded(length);
}

inline Bytes eac3Frame(uint16_t frmsiz, uint8_t fscod = 0, uint8_t bsid = 16)
{
    BitWriter w;
    w.put(0x0B77, 16).put(0, 2).put(0, 3).put(frmsiz, 11).put(fscod, 2).put(3, 2).put(2, 3).put(0, 1).put(bsid, 5)
        .put(31, 5).put(0, 1);
    return w.padded((size_t(frmsiz) + 1) * 2);
}

// ---- AAC in ADTS (ISO/IEC 13818-7) ----

// A whole ADTS frame of `length` bytes (header without CRC, then fill).
inline Bytes adtsFrame(uint16_t length, uint8_t samplingFrequencyIndex = 3, uint8_t channels = 2,
                       uint8_t fill = 0x21)
{
    BitWriter w;
    w.put(0xFFF, 12).put(0, 1).put(0, 2).put(1, 1).put(1, 2).put(samplingFrequencyIndex, 4).put(0, 1)
        .put(channels, 3).put(0, 4).put(length, 13).put(0x7FF, 11).put(0, 2);
    Bytes frame = w.bytes();
    frame.resize(std::max<size_t>(length, frame.size()), fill);
    return frame;
}

// ---- AAC in LATM/LOAS (ISO/IEC 14496-3) ----

struct LoasFields {
    bool useSameStreamMux = false;
    uint8_t audioMuxVersion = 0;
    uint8_t audioObjectType = 2;       // AAC LC; 5 for explicit HE-AAC
    uint8_t samplingFrequencyIndex = 3;
    uint32_t samplingFrequency = 0;    // written when the index is 15
    uint8_t coreObjectType = 2;        // after an extension (object type 5 or 29)
    uint8_t extensionIndex = 3;
    uint8_t numProgram = 1;            // count
    uint8_t latmBufferFullness = 0xFF;
    // otherData: the escape bytes as coded (each byte preceded by its escape bit).
    std::vector<std::pair<bool, uint8_t>> otherDataLength{};
};

// LatmGetValue with the value in the fewest bytes.
inline void putLatmValue(BitWriter& w, uint32_t value)
{
    int bytes = 1;
    while (bytes < 4 && (value >> (8 * bytes)) != 0)
        ++bytes;
    w.put(uint32_t(bytes - 1), 2).put(value, unsigned(8 * bytes));
}

inline void putAudioSpecificConfig(BitWriter& w, const LoasFields& f)
{
    w.put(f.audioObjectType, 5).put(f.samplingFrequencyIndex, 4);
    if (f.samplingFrequencyIndex == 15)
        w.put(f.samplingFrequency, 24);
    w.put(2, 4);  // channelConfiguration
    uint8_t type = f.audioObjectType;
    if (type == 5 || type == 29) {
        w.put(f.extensionIndex, 4).put(f.coreObjectType, 5);
        type = f.coreObjectType;
    }
    if (type == 2)
        w.put(0, 1).put(0, 1).put(0, 1);  // GASpecificConfig: frameLengthFlag, dependsOnCoreCoder, extensionFlag
}

// A whole LOAS frame whose AudioMuxElement carries one payload of `payload` bytes.
inline Bytes loasFrame(const LoasFields& f, size_t payload, uint8_t fill = 0x33)
{
    BitWriter w;
    w.put(f.useSameStreamMux ? 1 : 0, 1);
    if (!f.useSameStreamMux) {
        w.put(f.audioMuxVersion, 1);
        if (f.audioMuxVersion == 1)
            w.put(0, 1);  // audioMuxVersionA
        if (f.audioMuxVersion == 1)
            putLatmValue(w, 0x1234);  // taraBufferFullness
        w.put(1, 1).put(0, 6).put(uint32_t(f.numProgram - 1), 4);
        for (int program = 0; program < f.numProgram; ++program) {
            w.put(0, 3);  // numLayer 1
            if (program >= 8)
                continue;
            if (program > 0)
                w.put(1, 1);  // useSameConfig
            if (program == 0) {
                if (f.audioMuxVersion == 1) {
                    BitWriter asc;
                    putAudioSpecificConfig(asc, f);
                    putLatmValue(w, uint32_t(asc.bitCount()));
                }
                putAudioSpecificConfig(w, f);
            }
            w.put(0, 3).put(f.latmBufferFullness, 8);  // frameLengthType 0
        }
        w.put(f.otherDataLength.empty() ? 0 : 1, 1);
        for (const auto& [escape, byte] : f.otherDataLength)
            w.put(escape ? 1 : 0, 1).put(byte, 8);
        w.put(0, 1);  // crcCheckPresent
    }
    size_t left = payload;  // PayloadLengthInfo: MuxSlotLengthBytes
    while (left >= 255) {
        w.put(255, 8);
        left -= 255;
    }
    w.put(left, 8);
    for (size_t i = 0; i < payload; ++i)
        w.put(fill, 8);
    Bytes body = w.bytes();
    Bytes frame = {uint8_t(0x56), uint8_t(0xE0 | (body.size() >> 8)), uint8_t(body.size())};
    frame.insert(frame.end(), body.begin(), body.end());
    return frame;
}

// ---- DTS (ETSI TS 102 114) ----

struct DtsCoreFields {
    uint16_t fsize = 2047;
    uint8_t amode = 2;
    uint8_t sfreq = 13;
    uint8_t rate = 15;
    uint8_t cpf = 0;
    uint8_t vernum = 7;
    uint8_t pcmr = 0;
    uint8_t dialnorm = 5;
};

// A whole core frame: FSIZE + 1 bytes.
inline Bytes dtsCoreFrame(const DtsCoreFields& f, uint8_t fill = 0x3C)
{
    BitWriter w;
    w.put(0x7FFE8001, 32).put(1, 1).put(31, 5).put(f.cpf, 1).put(15, 7).put(f.fsize, 14).put(f.amode, 6)
        .put(f.sfreq, 4).put(f.rate, 5).put(0, 1).put(0, 1).put(0, 1).put(0, 1).put(0, 1).put(0, 3).put(0, 1)
        .put(0, 1).put(1, 2).put(0, 1);
    if (f.cpf)
        w.put(0xCAFE, 16);
    w.put(0, 1).put(f.vernum, 4).put(0, 2).put(f.pcmr, 3).put(0, 1).put(0, 1).put(f.dialnorm, 4);
    Bytes frame = w.bytes();
    frame.resize(size_t(f.fsize) + 1, fill);
    return frame;
}

struct DtsSubstreamFields {
    uint8_t headerSizeType = 0;
    uint32_t fsizeCoded = 1023;  // frame size - 1
    uint8_t refClockCode = 2;
    bool staticFields = true;
};

// A whole extension substream frame (only its first 64 bytes when it is longer than the ES ring).
inline Bytes dtsSubstreamFrame(const DtsSubstreamFields& f, uint8_t fill = 0x5D)
{
    const unsigned sizeBits = f.headerSizeType == 0 ? 16 : 20;
    BitWriter w;
    w.put(0x64582025, 32).put(0x20, 8).put(0, 2).put(f.headerSizeType, 1).put(15, f.headerSizeType == 0 ? 8 : 12)
        .put(f.fsizeCoded, sizeBits).put(f.staticFields ? 1 : 0, 1);
    if (f.staticFields) {
        w.put(f.refClockCode, 2).put(3, 3).put(0, 1);  // frame duration code 3, no time stamp
        w.put(0, 3).put(0, 3);                         // one presentation, one asset
        w.put(1, 1).put(0x01, 8);                      // nuActiveExSSMask, nuActiveAssetMask
        w.put(0, 1);                                   // bMixMetadataEnbl
    }
    w.put(f.fsizeCoded - 16, sizeBits);                // nuAssetFsize
    w.put(20, 9).put(0, 3);                            // nuAssetDescriptFsize, nuAssetIndex
    if (f.staticFields)
        w.put(0, 1).put(0, 1).put(0, 1).put(23, 5).put(8, 4).put(5, 8).put(1, 1);
    w.put(0, 1);                                       // bBcCorePresent
    Bytes frame = w.bytes();
    const size_t whole = size_t(f.fsizeCoded) + 1;
    frame.resize(whole <= 32767 ? whole : std::max<size_t>(64, frame.size()), fill);
    return frame;
}

// ---- PES packets ----

// The five bytes of a PTS field ('0010' prefix).
inline Bytes ptsField(uint64_t pts)
{
    return {uint8_t(0x21 | (((pts >> 30) & 7) << 1)), uint8_t(pts >> 22), uint8_t(((pts >> 15) & 0x7F) << 1 | 1),
            uint8_t(pts >> 7), uint8_t((pts & 0x7F) << 1 | 1)};
}

// A PES packet of stream_id with the optional header (a PTS when given) and the payload.
inline Bytes audioPes(const Bytes& payload, std::optional<uint64_t> pts = {}, uint8_t streamId = 0xC0,
                      uint8_t flags6 = 0x84)
{
    Bytes p = {0x00, 0x00, 0x01, streamId, 0, 0, flags6, uint8_t(pts ? 0x80 : 0x00), uint8_t(pts ? 5 : 0)};
    if (pts) {
        const Bytes field = ptsField(*pts);
        p.insert(p.end(), field.begin(), field.end());
    }
    p.insert(p.end(), payload.begin(), payload.end());
    const size_t length = p.size() - 6;
    p[4] = uint8_t(length >> 8);
    p[5] = uint8_t(length);
    return p;
}

// One PES packet as a PES filter hands it out (ptsSpacing: as the demultiplexer measured it; unsaid
// by default, as for a packet that comes by another road).
struct PesPacket {
    explicit PesPacket(Bytes bytes, uint64_t pcrBase = 0, PtsSpacing ptsSpacing = {}) : bytes(std::move(bytes))
    {
        header.set(this->bytes.data(), uint32_t(this->bytes.size()), 0x100, uint32_t(pcrBase >> 1),
                   uint8_t(pcrBase & 1), 0, 0, ptsSpacing);
    }
    PesPacket(const PesPacket&) = delete;
    Bytes bytes;
    PesHeader header;
};

// ---- Findings ----

// Every row a sink holds as "<rule id>|<severity>|<text>".
inline std::vector<std::string> findings(const RecordingViolationSink& sink)
{
    std::vector<std::string> out;
    for (const RecordingViolationSink::Row& row : sink.rows())
        out.push_back(row.ruleId + "|" + std::to_string(row.severity) + "|" + row.text);
    return out;
}

// ---- The log read back ----

inline std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One line of a text tree: an element's opening, its closing, or a leaf with its value.
struct LogLine {
    enum Kind { Open, Close, Leaf } kind;
    int depth;
    std::string name;
    std::string value;
};

inline std::vector<LogLine> readLog(const std::string& path)
{
    std::vector<LogLine> lines;
    std::istringstream in(fileBytes(path));
    std::string line;
    while (std::getline(in, line)) {
        int depth = 0;
        while (size_t(depth) < line.size() && line[size_t(depth)] == '\t')
            ++depth;
        const std::string body = line.substr(size_t(depth));
        if (body.rfind("</", 0) == 0) {
            lines.push_back({LogLine::Close, depth, body.substr(2, body.size() - 3), ""});
            continue;
        }
        const size_t close = body.find('>');
        const size_t end = body.rfind("</");
        if (end == std::string::npos || end < close)
            lines.push_back({LogLine::Open, depth, body.substr(1, close - 1), ""});
        else
            lines.push_back({LogLine::Leaf, depth, body.substr(1, close - 1), body.substr(close + 1, end - close - 1)});
    }
    return lines;
}

// Every opening is closed, in order, and the document has one root.
inline ::testing::AssertionResult isBalancedTree(const std::vector<LogLine>& lines)
{
    std::vector<std::string> open;
    int roots = 0;
    for (const LogLine& l : lines) {
        if (l.kind == LogLine::Open) {
            roots += open.empty() ? 1 : 0;
            open.push_back(l.name);
        } else if (l.kind == LogLine::Close) {
            if (open.empty() || open.back() != l.name)
                return ::testing::AssertionFailure() << "closing </" << l.name << "> unmatched";
            open.pop_back();
        } else if (open.empty()) {
            return ::testing::AssertionFailure() << "leaf <" << l.name << "> outside the root";
        }
    }
    if (!open.empty())
        return ::testing::AssertionFailure() << open.size() << " elements left open";
    if (roots != 1)
        return ::testing::AssertionFailure() << roots << " root elements";
    return ::testing::AssertionSuccess();
}

// The values of every leaf of that name, in order.
inline std::vector<std::string> leafValues(const std::vector<LogLine>& lines, const std::string& name)
{
    std::vector<std::string> values;
    for (const LogLine& l : lines)
        if (l.kind == LogLine::Leaf && l.name == name)
            values.push_back(l.value);
    return values;
}

inline int countOpened(const std::vector<LogLine>& lines, const std::string& name)
{
    int n = 0;
    for (const LogLine& l : lines)
        n += l.kind == LogLine::Open && l.name == name ? 1 : 0;
    return n;
}

// The frame elements of a log: "Frame", "DtsCoreFrame_<n>" and "DtsExtensionFrame_<n>".
inline int countFrameElements(const std::vector<LogLine>& lines)
{
    int n = 0;
    for (const LogLine& l : lines)
        n += l.kind == LogLine::Open && (l.name == "Frame" || l.name.rfind("DtsCoreFrame_", 0) == 0 ||
                                         l.name.rfind("DtsExtensionFrame_", 0) == 0)
                 ? 1
                 : 0;
    return n;
}

// The names, in order, of the elements and leaves directly inside each element of that name.
inline std::vector<std::vector<std::string>> childrenOf(const std::vector<LogLine>& lines, const std::string& name)
{
    std::vector<std::vector<std::string>> result;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind != LogLine::Open || lines[i].name != name)
            continue;
        std::vector<std::string> children;
        const int depth = lines[i].depth + 1;
        for (size_t j = i + 1; j < lines.size() && lines[j].depth >= depth; ++j)
            if (lines[j].depth == depth && lines[j].kind != LogLine::Close)
                children.push_back(lines[j].name);
        result.push_back(children);
    }
    return result;
}

// ---- One handler's analysis without threads ----

// The stream information, the parsers of a kind, the track file, the ES buffer and the analysis,
// as a handler puts them together, fed one PES packet at a time by the test.
struct AnalyserRig {
    explicit AnalyserRig(uint32_t kind, uint16_t programNumber = 1, const char* language = "eng")
        : info(folder.path(), &sink, programNumber, language),
          selector(audioParserCode(kind), info),
          track(folder.path() + "/audiotrack.es"),
          buffer(selector, &track),
          analyser(nullptr, buffer, info)
    {
        info.setPid(0x100);
    }
    void feed(const Bytes& pes, uint64_t pcrBase = 0, PtsSpacing ptsSpacing = {})
    {
        PesPacket packet(pes, pcrBase, ptsSpacing);
        analyser.onPesPacket(packet.header);
        info.addPesPacket(1);
    }
    // Closes the files and reads the log back.
    std::vector<LogLine> finish()
    {
        info.closeLog();
        track.close();
        return readLog(logPath());
    }
    std::string logPath() const { return folder.path() + "/AudioStream.log"; }
    std::string trackBytes() const { return fileBytes(folder.path() + "/audiotrack.es"); }

    TempFolder folder;
    RecordingViolationSink sink;
    AudioStreamInfo info;
    AudioFrameParserSelector selector;
    EsFileSink track;
    AudioEsBuffer buffer;
    AudioPesAnalyser analyser;
};

}  // namespace orv::test
