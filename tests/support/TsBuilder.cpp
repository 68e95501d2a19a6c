/*
 * Turns sections, PES packets and raw bytes into a transport stream held in memory, with
 * deliberate faults on request. The content methods cut their input into packet fields and go
 * through packet, which picks the continuity counter; makePacket lays out the 188 bytes and append
 * adds what the stride needs around them. out_ holds the stream as written and list_ the bare
 * packets, so a change to the last packet is made in both. Such changes must directly follow the
 * packet they are meant for.
 */
#include "TsBuilder.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace orv::test {

// The 27 MHz clock splits into a 33-bit base at 90 kHz, which wraps, and a remainder of 0 to 299:
// 1000 gives base 3 and extension 100.
uint64_t pcrBase(uint64_t pcr27) { return (pcr27 / 300) & 0x1FFFFFFFFull; }
uint32_t pcrExtension(uint64_t pcr27) { return uint32_t(pcr27 % 300); }

Packet makePacket(const PacketFields& f)
{
    Packet p;
    // Starting from 0xFF means that adaptation field stuffing and unused bytes need no further
    // writing.
    p.fill(0xFF);
    p[0] = 0x47;
    p[1] = uint8_t((f.transportError ? 0x80 : 0) | (f.pusi ? 0x40 : 0) | (f.priority ? 0x20 : 0) | ((f.pid >> 8) & 0x1F));
    p[2] = uint8_t(f.pid);
    // A payload under 184 bytes needs the field as filler. So does a packet without payload, which
    // also keeps adaptation_field_control from becoming 0.
    const bool wantAdaptation = f.adaptationField || f.pcr || f.discontinuity || f.randomAccess ||
                                f.adaptationFieldLength || !f.hasPayload || (f.payload.size() < 184);
    const uint8_t afc = uint8_t((wantAdaptation ? 2 : 0) | (f.hasPayload ? 1 : 0));
    p[3] = uint8_t(((f.scrambling & 3) << 6) | (afc << 4) | (f.continuityCounter.value_or(0) & 0x0F));

    size_t pos = 4;
    if (wantAdaptation) {
        // Minimal adaptation field: flags byte and PCR when asked for.
        size_t minimal = 0;
        if (f.pcr || f.discontinuity || f.randomAccess || f.adaptationField)
            minimal = 1 + (f.pcr ? 6 : 0);
        if (f.pcr || f.discontinuity || f.randomAccess)
            minimal = std::max<size_t>(minimal, 1);
        // Unless a length is forced, the field grows until the payload ends at the packet's last
        // byte: 100 bytes give length 83 and start at 88, while 183 give length 0, just the length
        // byte. A PCR needs at least 7, and payload beyond the room left is cut off.
        size_t afLength;
        if (f.adaptationFieldLength)
            afLength = *f.adaptationFieldLength;
        else if (!f.hasPayload)
            afLength = 183;
        else
            afLength = std::max(minimal, 183 - std::min<size_t>(f.payload.size(), 183));
        // Keeps all writes inside the packet, as 5 + 183 is 188. Larger values can be put in
        // afterwards with adaptationFieldLengthOfLast.
        if (afLength > 183)
            afLength = 183;
        p[4] = uint8_t(afLength);
        if (afLength > 0) {
            p[5] = uint8_t((f.discontinuity ? 0x80 : 0) | (f.randomAccess ? 0x40 : 0) | (f.pcr ? 0x10 : 0));
            if (f.pcr && afLength >= 7) {
                const uint64_t base = pcrBase(*f.pcr);
                const uint32_t ext = pcrExtension(*f.pcr);
                p[6] = uint8_t(base >> 25);
                p[7] = uint8_t(base >> 17);
                p[8] = uint8_t(base >> 9);
                p[9] = uint8_t(base >> 1);
                // The lowest base bit, six reserved ones and the top bit of the 9-bit extension
                // share this byte.
                p[10] = uint8_t(((base & 1) << 7) | 0x7E | ((ext >> 8) & 1));
                p[11] = uint8_t(ext);
            }
        }
        pos = 5 + afLength;
    }
    if (f.hasPayload) {
        const size_t room = pos < 188 ? 188 - pos : 0;
        const size_t n = std::min(room, f.payload.size());
        std::copy(f.payload.begin(), f.payload.begin() + long(n), p.begin() + long(pos));
    }
    return p;
}

TsBuilder::TsBuilder(size_t stride) : stride_(stride)
{
    if (stride != 188 && stride != 192 && stride != 204)
        throw std::invalid_argument("stride must be 188, 192 or 204");
}

void TsBuilder::append(const Packet& p)
{
    if (stride_ == 192) {
        // Four-byte arrival time stamp in front of the packet.
        const uint32_t stamp = uint32_t(packets_ * 1000);
        // The clock value takes the lower 30 bits; the mask leaves the two bits above it at 0.
        put32(out_, stamp & 0x3FFFFFFF);
    }
    out_.insert(out_.end(), p.begin(), p.end());
    // Fills the place of the 16 parity bytes with zeros; no parity is computed.
    if (stride_ == 204)
        out_.insert(out_.end(), 16, 0x00);
    list_.push_back(p);
    ++packets_;
}

TsBuilder& TsBuilder::packet(PacketFields fields)
{
    const uint16_t pid = fields.pid & 0x1FFF;
    // cc_ holds the next counter value for each PID. A given counter also restarts the count when
    // the packet has payload: after 15 comes 0.
    if (!fields.continuityCounter) {
        fields.continuityCounter = cc_[pid];
        if (fields.hasPayload)
            cc_[pid] = uint8_t((cc_[pid] + 1) & 0x0F);
    } else if (fields.hasPayload) {
        cc_[pid] = uint8_t((*fields.continuityCounter + 1) & 0x0F);
    }
    append(makePacket(fields));
    return *this;
}

TsBuilder& TsBuilder::pcrPacket(uint16_t pid, uint64_t pcr27)
{
    PacketFields f;
    f.pid = pid;
    f.hasPayload = false;
    f.pcr = pcr27;
    return packet(f);
}

TsBuilder& TsBuilder::nullPackets(size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        PacketFields f;
        f.pid = 0x1FFF;
        // A full 184 bytes, so that makePacket adds no adaptation field.
        f.payload.assign(184, 0xFF);
        packet(f);
    }
    return *this;
}

TsBuilder& TsBuilder::sections(uint16_t pid, const std::vector<Bytes>& list, bool pack)
{
    if (!pack) {
        for (const auto& s : list) {
            size_t pos = 0;
            bool first = true;
            // Runs at least once, so even an empty section yields a packet. A section of 200 bytes
            // takes 183 after the pointer_field, then 17.
            do {
                PacketFields f;
                f.pid = pid;
                f.pusi = first;
                Bytes payload;
                if (first)
                    payload.push_back(0);  // pointer_field
                const size_t n = std::min(s.size() - pos, 184 - payload.size());
                payload.insert(payload.end(), s.begin() + long(pos), s.begin() + long(pos + n));
                // Section packets are filled up with 0xFF after the data, so the payload is full
                // and no adaptation field appears.
                payload.resize(184, 0xFF);
                f.payload = std::move(payload);
                packet(f);
                pos += n;
                first = false;
            } while (pos < s.size());
        }
        return *this;
    }
    Bytes stream;
    std::vector<size_t> starts;
    for (const auto& s : list) {
        starts.push_back(stream.size());
        stream.insert(stream.end(), s.begin(), s.end());
    }
    size_t pos = 0;
    size_t nextStart = 0;  // index into starts
    while (pos < stream.size()) {
        // Passes over sections that began in earlier packets, leaving the first start at or after
        // pos.
        while (nextStart < starts.size() && starts[nextStart] < pos)
            ++nextStart;
        PacketFields f;
        f.pid = pid;
        Bytes payload;
        payload.reserve(184);
        if (nextStart < starts.size() && starts[nextStart] < pos + 183) {
            f.pusi = true;
            // The pointer_field counts the bytes of the previous section still to come. With
            // sections of 300 and 50 bytes, the second packet starts at 183 and points 117 bytes
            // ahead.
            payload.push_back(uint8_t(starts[nextStart] - pos));
        }
        const size_t n = std::min(stream.size() - pos, 184 - payload.size());
        payload.insert(payload.end(), stream.begin() + long(pos), stream.begin() + long(pos + n));
        payload.resize(184, 0xFF);
        f.payload = std::move(payload);
        packet(f);
        pos += n;
    }
    return *this;
}

TsBuilder& TsBuilder::pes(uint16_t pid, const Bytes& pes, std::optional<uint64_t> pcr27)
{
    size_t pos = 0;
    bool first = true;
    do {
        PacketFields f;
        f.pid = pid;
        f.pusi = first;
        if (first && pcr27)
            f.pcr = pcr27;
        // A PCR costs 8 bytes: the length byte, the flags and 6 for the PCR itself.
        const size_t room = (first && pcr27) ? 184 - 8 : 184;
        const size_t n = std::min(pes.size() - pos, room);
        f.payload.assign(pes.begin() + long(pos), pes.begin() + long(pos + n));
        if (first && pcr27) {
            // Places the payload at the end of the packet: 176 bytes leave 7 for flags and PCR,
            // and a shorter PES packet gets more stuffing. Later packets leave this to makePacket.
            f.adaptationFieldLength = uint8_t(183 - n);
        }
        packet(f);
        pos += n;
        first = false;
    } while (pos < pes.size());
    return *this;
}

TsBuilder& TsBuilder::garbage(size_t count, uint8_t value)
{
    // Goes only into out_, so it counts as no packet and moves no continuity counter.
    out_.insert(out_.end(), count, value);
    return *this;
}

TsBuilder& TsBuilder::raw(const Bytes& bytes)
{
    out_.insert(out_.end(), bytes.begin(), bytes.end());
    return *this;
}

TsBuilder& TsBuilder::skipContinuity(uint16_t pid, int count)
{
    // Looks like count lost packets on this PID; a multiple of 16 leaves no visible gap.
    cc_[pid & 0x1FFF] = uint8_t((cc_[pid & 0x1FFF] + count) & 0x0F);
    return *this;
}

TsBuilder& TsBuilder::duplicateLast()
{
    // Bypasses packet, so the copy repeats the same counter and the next packet carries on as if
    // it had been sent once. With a stride of 192 it still gets its own time stamp.
    if (!list_.empty())
        append(Packet(list_.back()));
    return *this;
}

TsBuilder& TsBuilder::breakSyncOfLast()
{
    if (list_.empty())
        return *this;
    // Counts back one stride from the end and steps over the time stamp, which is right only while
    // nothing but packets has been added since.
    const size_t offset = out_.size() - stride_ + (stride_ == 192 ? 4 : 0);
    out_[offset] = 0x47 ^ 0xFF;
    list_.back()[0] = 0x47 ^ 0xFF;
    return *this;
}

TsBuilder& TsBuilder::adaptationFieldLengthOfLast(uint8_t length)
{
    if (list_.empty())
        return *this;
    const size_t offset = out_.size() - stride_ + (stride_ == 192 ? 4 : 0) + 4;
    // Byte 4 is the length only if the packet has an adaptation field; otherwise this overwrites
    // its first payload byte. The value is not limited, so it can run past the packet's end.
    out_[offset] = length;
    list_.back()[4] = length;
    return *this;
}

std::string TsBuilder::writeFile(const std::string& path) const
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(out_.data()), std::streamsize(out_.size()));
    // One check covers both steps, since a failed open leaves the stream in a failed state.
    if (!f)
        throw std::runtime_error("cannot write " + path);
    return path;
}

TempFile::TempFile(const std::string& name)
{
    const char* dir = std::getenv("TMPDIR");
    // Only builds the path and creates nothing. The process id keeps test programs running side by
    // side apart, but two objects with the same name in one process share a file.
    path_ = std::string(dir && *dir ? dir : "/tmp") + "/orv-" + std::to_string(::getpid()) + "-" + name;
}

TempFile::~TempFile()
{
    // The result is ignored, so it does not matter if the file was never written.
    std::remove(path_.c_str());
}

} // namespace orv::test
