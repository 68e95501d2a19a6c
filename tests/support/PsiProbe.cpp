#include "PsiProbe.h"

#include "SectionBuilder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

namespace orv::test {

namespace {

constexpr uint8_t kSync = 0x47;
constexpr size_t kPacket = 188;
constexpr size_t kMaxSection = 4096;
constexpr std::array<size_t, 3> kStrides{188, 192, 204};

// A section rebuilt from the packets of one PID, with the packets it started and ended in.
struct Section {
    std::span<const uint8_t> bytes;
    size_t startPacket = 0;
    size_t endPacket = 0;
};

// Rebuilds the sections of one PID (ISO/IEC 13818-1 2.4.4): pointer_field, sections back to back,
// 0xFF stuffing, and the continuity rule (one identical repeat is ignored, any other break drops
// the partial section).
class PidSections {
public:
    template <class OnSection>
    void packet(const uint8_t* p, size_t index, OnSection&& onSection)
    {
        const uint8_t control = (p[3] >> 4) & 3;
        size_t header = 4;
        if (control & 2) {
            header = 5 + size_t(p[4]);
            if (header > kPacket)
                return;  // an adaptation field longer than the packet: nothing usable
        }
        if ((control & 1) == 0)
            return;
        const uint8_t counter = p[3] & 0x0F;
        bool broken = false;
        if (seen_) {
            if (counter == counter_) {
                const bool repeat = !repeatSeen_ && std::memcmp(previous_.data(), p + 1, kPacket - 1) == 0;
                repeatSeen_ = repeat;
                if (repeat)
                    return;
                broken = true;
            } else {
                broken = counter != ((counter_ + 1) & 0x0F);
                repeatSeen_ = false;
            }
        }
        seen_ = true;
        counter_ = counter;
        std::memcpy(previous_.data(), p + 1, kPacket - 1);
        if (broken)
            drop();

        index_ = index;
        const uint8_t* data = p + header;
        const size_t n = kPacket - header;
        if (n == 0)
            return;
        if ((p[1] & 0x40) == 0) {
            append(data, n, onSection);
            return;
        }
        const size_t pointer = data[0];
        if (1 + pointer > n) {
            append(data + 1, n - 1, onSection);
            return;
        }
        append(data + 1, pointer, onSection);
        size_t at = 1 + pointer;
        while (at < n && data[at] != 0xFF) {
            drop();
            start_ = index;
            const size_t used = append(data + at, n - at, onSection);
            if (used == 0)
                break;
            at += used;
        }
    }

private:
    void drop()
    {
        buffer_.clear();
        expected_ = 0;
    }

    // Takes bytes of the section being rebuilt; returns how many it used (0 when the section
    // cannot be one: its length is impossible).
    template <class OnSection>
    size_t append(const uint8_t* data, size_t n, OnSection& onSection)
    {
        if (n == 0 || (buffer_.empty() && start_ == kNone))
            return n;
        size_t used = 0;
        while (used < n) {
            if (expected_ == 0 && buffer_.size() >= 3) {
                expected_ = ((size_t(buffer_[1]) & 0x0F) << 8 | buffer_[2]) + 3;
                if (expected_ > kMaxSection) {
                    drop();
                    start_ = kNone;
                    return 0;
                }
            }
            const size_t want = expected_ == 0 ? 3 - buffer_.size() : expected_ - buffer_.size();
            const size_t take = std::min(want, n - used);
            buffer_.insert(buffer_.end(), data + used, data + used + take);
            used += take;
            if (expected_ == 0 && buffer_.size() >= 3)
                continue;
            if (expected_ != 0 && buffer_.size() == expected_) {
                onSection(Section{buffer_, start_, index_});
                drop();
                start_ = kNone;
                break;
            }
        }
        return used;
    }

    static constexpr size_t kNone = size_t(-1);
    std::vector<uint8_t> buffer_;
    size_t expected_ = 0;
    size_t start_ = kNone;
    size_t index_ = 0;
    bool seen_ = false;
    bool repeatSeen_ = false;
    uint8_t counter_ = 0;
    std::array<uint8_t, kPacket - 1> previous_{};
};

// The long-form header of a section whose CRC_32 checks; none for anything else.
struct LongSection {
    SectionHeader header;
    std::span<const uint8_t> body;  // after the 8-byte header, before the CRC
};

std::optional<LongSection> readLongSection(std::span<const uint8_t> s)
{
    if (s.size() < 12 || (s[1] & 0x80) == 0)
        return std::nullopt;
    const size_t crcAt = s.size() - 4;
    const uint32_t stored = uint32_t(s[crcAt]) << 24 | uint32_t(s[crcAt + 1]) << 16 | uint32_t(s[crcAt + 2]) << 8 |
                            uint32_t(s[crcAt + 3]);
    if (referenceCrc32(s.first(crcAt)) != stored)
        return std::nullopt;
    LongSection out;
    out.header.tableId = s[0];
    out.header.privateIndicator = (s[1] & 0x40) != 0;
    out.header.tableIdExtension = uint16_t(s[3] << 8 | s[4]);
    out.header.version = (s[5] >> 1) & 0x1F;
    out.header.currentNext = (s[5] & 1) != 0;
    out.header.sectionNumber = s[6];
    out.header.lastSectionNumber = s[7];
    out.body = s.subspan(8, crcAt - 8);
    return out;
}

// The PAT as a receiver collects it: sections of one version and transport_stream_id until every
// section_number up to last_section_number is held; handed out at its first completion and at the
// completion of each new version.
class PatCollector {
public:
    // The PAT to hand out now, if any.
    std::optional<ProbedPat> add(const LongSection& s, size_t packetIndex)
    {
        const SectionHeader& h = s.header;
        if (h.tableId != 0x00 || !h.currentNext)
            return std::nullopt;
        if (!sections_.empty() && (h.version != version_ || h.tableIdExtension != extension_)) {
            sections_.clear();
            changed_ = true;
        }
        version_ = h.version;
        extension_ = h.tableIdExtension;
        last_ = h.lastSectionNumber;
        sections_.emplace(h.sectionNumber, std::vector<uint8_t>(s.body.begin(), s.body.end()));
        for (unsigned n = 0; n <= last_; ++n)
            if (sections_.count(uint8_t(n)) == 0)
                return std::nullopt;
        if (delivered_ && !changed_)
            return std::nullopt;
        delivered_ = true;
        changed_ = false;
        ProbedPat pat;
        pat.transportStreamId = extension_;
        pat.version = version_;
        pat.packetIndex = packetIndex;
        for (unsigned n = 0; n <= last_; ++n) {
            const std::vector<uint8_t>& body = sections_[uint8_t(n)];
            for (size_t at = 0; at + 4 <= body.size(); at += 4)
                pat.entries.push_back({uint16_t(body[at] << 8 | body[at + 1]), uint16_t((body[at + 2] & 0x1F) << 8 | body[at + 3])});
        }
        return pat;
    }

private:
    std::map<uint8_t, std::vector<uint8_t>> sections_;
    uint8_t version_ = 0;
    uint16_t extension_ = 0;
    uint8_t last_ = 0;
    bool delivered_ = false;
    bool changed_ = false;
};

// Where the PMT of one program is looked for, since which packet, and what was seen there.
struct PmtAim {
    uint16_t pid = 0;
    size_t since = 0;
    std::optional<uint8_t> lastVersion;
};

class Prober {
public:
    explicit Prober(std::span<const uint8_t> stream) : s_(stream) { pids_[0] = std::make_unique<PidSections>(); }

    PsiProbe run()
    {
        size_t pos = 0;
        if (!lock(pos))
            return std::move(out_);
        out_.stride = stride_;
        while (pos + kPacket <= s_.size()) {
            if (s_[pos] != kSync) {
                ++out_.syncLosses;
                if (!lock(pos))
                    break;
                out_.stride = stride_;
                continue;
            }
            packet(s_.data() + pos);
            pos += stride_;
        }
        return std::move(out_);
    }

private:
    bool fits(size_t pos, size_t stride) const
    {
        for (size_t k = 1; k <= 3; ++k)
            if (pos + k * stride >= s_.size() || s_[pos + k * stride] != kSync)
                return false;
        return true;
    }

    // Moves pos to the next sync byte that three more follow at a stride (the one in use first),
    // or to any sync byte when too few bytes are left to tell.
    bool lock(size_t& pos)
    {
        for (; pos + kPacket <= s_.size(); ++pos) {
            if (s_[pos] != kSync)
                continue;
            if (stride_ != 0 && fits(pos, stride_))
                return true;
            for (size_t stride : kStrides) {
                if (fits(pos, stride)) {
                    stride_ = stride;
                    return true;
                }
            }
            if (s_.size() - pos <= 3 * kStrides.back()) {
                if (stride_ == 0)
                    stride_ = kPacket;
                return true;
            }
        }
        return false;
    }

    void packet(const uint8_t* p)
    {
        const size_t index = out_.packets++;
        const uint16_t pid = uint16_t((p[1] & 0x1F) << 8 | p[2]);
        // Like a receiver, only PID 0 and the PIDs a PAT pointed at are read, each from the
        // packet after the one that completed that PAT.
        if (PidSections* sections = pids_[pid].get()) {
            sections->packet(p, index, [&](const Section& section) { onSection(pid, section); });
            return;
        }
        // Until the first PAT (for at most 65536 packets), the engine also keeps the last PMT
        // section of every PID that no SI filter reads.
        if (!out_.pats.empty() || isFixedSiPid(pid) || ++earlyPackets_ > kEarlyPackets)
            return;
        std::unique_ptr<PidSections>& sections = earlySections_[pid];
        if (!sections)
            sections = std::make_unique<PidSections>();
        sections->packet(p, index, [&](const Section& section) { onEarlySection(pid, section); });
    }

    static bool isFixedSiPid(uint16_t pid)
    {
        return pid == 0x00 || pid == 0x01 || pid == 0x10 || pid == 0x11 || pid == 0x12 || pid == 0x14;
    }

    void onEarlySection(uint16_t pid, const Section& section)
    {
        if (section.bytes[0] != 0x02 || section.bytes.size() > 1024)
            return;
        const std::optional<LongSection> s = readLongSection(section.bytes);
        if (!s || !s->header.currentNext || s->header.sectionNumber != 0 || s->header.lastSectionNumber != 0)
            return;
        earlyKept_[pid] = {s->header.tableIdExtension, s->header.version};
    }

    void onSection(uint16_t pid, const Section& section)
    {
        const uint8_t tableId = section.bytes[0];
        if (!(pid == 0 && tableId == 0x00) && tableId != 0x02)
            return;
        const std::optional<LongSection> s = readLongSection(section.bytes);
        if (!s || !s->header.currentNext)
            return;
        if (pid == 0 && tableId == 0x00) {
            if (std::optional<ProbedPat> pat = pats_.add(*s, section.endPacket))
                follow(*pat);
            return;
        }
        const uint16_t program = s->header.tableIdExtension;
        const auto aim = aims_.find(program);
        if (aim == aims_.end() || aim->second.pid != pid || section.endPacket <= aim->second.since)
            return;
        if (section.startPacket > aim->second.since)
            out_.pmtsRequired.insert(program);
        PmtAim& a = aim->second;
        if (!a.lastVersion || *a.lastVersion != s->header.version)
            ++out_.pmtsAllowed[program];
        a.lastVersion = s->header.version;
    }

    // A PAT handed out: programs that left it are no longer followed, new ones are followed from
    // the next packet, and programs whose PMT PID moved are looked for on the new PID.
    void follow(const ProbedPat& pat)
    {
        std::map<uint16_t, uint16_t> pidOf;
        for (const ProbedPatEntry& entry : pat.entries)
            if (entry.programNumber != 0)
                pidOf.emplace(entry.programNumber, entry.pid);
        for (auto it = aims_.begin(); it != aims_.end();)
            it = pidOf.count(it->first) == 0 ? aims_.erase(it) : std::next(it);
        for (const auto& [program, pid] : pidOf) {
            if (!pids_[pid])
                pids_[pid] = std::make_unique<PidSections>();
            const auto it = aims_.find(program);
            if (it == aims_.end()) {
                aims_[program] = PmtAim{pid, pat.packetIndex, std::nullopt};
            } else if (it->second.pid != pid) {
                it->second.pid = pid;
                it->second.since = pat.packetIndex;
            }
        }
        // At the first PAT, each of its programs whose PMT came before it on the PID it names is
        // delivered at once; a section of the same version after the PAT is a repetition of it.
        if (out_.pats.empty()) {
            for (const auto& [program, pid] : pidOf) {
                const auto kept = earlyKept_.find(pid);
                if (kept == earlyKept_.end() || kept->second.program != program)
                    continue;
                out_.pmtsRequired.insert(program);
                ++out_.pmtsAllowed[program];
                aims_[program].lastVersion = kept->second.version;
            }
        }
        out_.pats.push_back(pat);
    }

    std::span<const uint8_t> s_;
    size_t stride_ = 0;
    PsiProbe out_;
    std::array<std::unique_ptr<PidSections>, 8192> pids_;
    PatCollector pats_;
    std::map<uint16_t, PmtAim> aims_;
    static constexpr size_t kEarlyPackets = 65536;
    size_t earlyPackets_ = 0;
    std::map<uint16_t, std::unique_ptr<PidSections>> earlySections_;
    struct EarlyPmt {
        uint16_t program = 0;
        uint8_t version = 0;
    };
    std::map<uint16_t, EarlyPmt> earlyKept_;  // PID: its last PMT section
};

}  // namespace

PsiProbe probePsi(std::span<const uint8_t> stream)
{
    return Prober(stream).run();
}

PsiProbe probePsiFile(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return {};
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::vector<uint8_t> bytes(std::filesystem::file_size(path, error));
    if (error || !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size())))
        return {};
    return probePsi(bytes);
}

}  // namespace orv::test
