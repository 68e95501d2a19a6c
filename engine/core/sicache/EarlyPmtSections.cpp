#include "engine/core/sicache/EarlyPmtSections.h"

#include <algorithm>

#include "engine/core/demux/Crc32.h"
#include "engine/core/demux/PacketRouter.h"
#include "engine/core/demux/TsPacketView.h"

namespace orv {

namespace {

constexpr uint8_t kEarlyPmtTableId = 0x02;
constexpr uint16_t kNullPacketPid = 0x1FFF;
// Header (8 bytes), PCR_PID and program_info_length (4), CRC_32 (4).
constexpr size_t kShortestPmt = 16;

uint16_t pmtSectionLength(const uint8_t* header)
{
    return static_cast<uint16_t>((header[1] & 0x0F) << 8 | header[2]);
}

// A PMT section a receiver would take: the current version of a one-section table whose CRC_32
// checks (crcOk).
bool isWholePmt(const std::vector<uint8_t>& s, uint8_t crcOk)
{
    return s.size() >= kShortestPmt && s[0] == kEarlyPmtTableId && (s[1] & 0x80) != 0 && (s[5] & 0x01) != 0 &&
           s[6] == 0 && s[7] == 0 && crcOk != 0;
}

}  // namespace

EarlyPmtSections::EarlyPmtSections(PacketRouter* router, TableRepetitionMonitorPort* monitor)
    : router_(router), monitor_(monitor)
{
}

EarlyPmtSections::~EarlyPmtSections()
{
    disarm();
}

void EarlyPmtSections::arm()
{
    // Off the router first, so that the read thread is done with what is reset here.
    disarm();
    finishing_.store(false, std::memory_order_relaxed);
    finishPackets_ = 0;
    assembling_.clear();
    {
        std::lock_guard lock(mutex_);
        kept_.clear();
    }
    if (router_ != nullptr)
        router_->setFallback(this);
}

void EarlyPmtSections::disarm()
{
    if (router_ != nullptr)
        router_->removeFallback(this);
}

void EarlyPmtSections::handOver()
{
    if (router_ == nullptr)
        return;
    finishing_.store(true, std::memory_order_relaxed);
    router_->finishFallback(this);
}

std::vector<uint8_t> EarlyPmtSections::take(uint16_t pid, uint16_t programNumber)
{
    std::lock_guard lock(mutex_);
    const auto it = kept_.find(pid);
    if (it == kept_.end() || (it->second[3] << 8 | it->second[4]) != programNumber)
        return {};
    std::vector<uint8_t> section = std::move(it->second);
    kept_.erase(it);
    return section;
}

size_t EarlyPmtSections::keptCount() const
{
    std::lock_guard lock(mutex_);
    return kept_.size();
}

EarlyPmtSections::Assembly* EarlyPmtSections::find(uint16_t pid)
{
    for (Assembly& assembly : assembling_)
        if (assembly.pid == pid)
            return &assembly;
    return nullptr;
}

void EarlyPmtSections::drop(uint16_t pid)
{
    std::erase_if(assembling_, [pid](const Assembly& assembly) { return assembly.pid == pid; });
}

int EarlyPmtSections::onPacket(uint64_t bytePosition, uint16_t pid, const uint8_t* packet, uint32_t length)
{
    position_ = bytePosition;
    const bool finishing = finishing_.load(std::memory_order_relaxed);
    if (finishing && (assembling_.empty() || ++finishPackets_ > kFinishPackets)) {
        assembling_.clear();
        return 1;
    }
    if (pid == kNullPacketPid || packet == nullptr || length < 4)
        return 0;
    // Only a unit start begins a section: a packet without one matters only to a section under way
    // (handed over, it sees every PID; only those matter then).
    const bool unitStart = (packet[1] & 0x40) != 0;
    if ((!unitStart || finishing) && find(pid) == nullptr)
        return 0;
    TsPacketView view;
    if (view.parse(packet, length) != 0 || packetTransportError(packet)) {
        drop(pid);
        return 0;
    }
    const size_t n = view.payloadLength();
    if (n == 0)
        return 0;
    if (view.getScramblingControl() != 0) {
        drop(pid);
        return 0;
    }
    const uint8_t* payload = packet + view.payloadOffset();
    if (Assembly* assembly = find(pid)) {
        const ContinuityChecker::Result continuity = assembly->continuity.check(view);
        if (continuity == ContinuityChecker::Duplicate)
            return 0;  // the packet again: nothing new for the section
        if (continuity == ContinuityChecker::Break)
            drop(pid);  // packets are missing: the section cannot be whole
    }
    if (!view.getPusi()) {
        if (Assembly* assembly = find(pid))
            append(*assembly, payload, n);
        return 0;
    }
    const size_t first = size_t{1} + payload[0];
    if (first > n) {
        // A pointer_field past the packet: no section starts here, the bytes go on with the one
        // being rebuilt.
        if (Assembly* assembly = find(pid))
            append(*assembly, payload + 1, n - 1);
        return 0;
    }
    if (Assembly* assembly = find(pid)) {
        // The bytes before the first section that starts here end the one being rebuilt.
        append(*assembly, payload + 1, first - 1);
        drop(pid);
    }
    size_t at = first;
    while (at < n && payload[at] != 0xFF) {
        const size_t left = n - at;
        if (left < 3) {
            if (payload[at] == kEarlyPmtTableId)
                start(pid, view, payload + at, left);
            break;
        }
        const size_t whole = size_t{3} + pmtSectionLength(payload + at);
        if (payload[at] == kEarlyPmtTableId)
            start(pid, view, payload + at, std::min(left, whole));
        at += whole;
    }
    return 0;
}

void EarlyPmtSections::start(uint16_t pid, const TsPacketView& view, const uint8_t* data, size_t n)
{
    drop(pid);
    if (assembling_.size() >= kMaxAssembling || finishing_.load(std::memory_order_relaxed))
        return;
    assembling_.emplace_back();
    Assembly& assembly = assembling_.back();
    assembly.pid = pid;
    assembly.continuity.check(view);  // the packet the section starts in
    append(assembly, data, n);
}

void EarlyPmtSections::append(Assembly& assembly, const uint8_t* data, size_t n)
{
    if (assembly.expected == 0) {
        const size_t header = std::min(n, size_t{3} - assembly.bytes.size());
        assembly.bytes.insert(assembly.bytes.end(), data, data + header);
        data += header;
        n -= header;
        if (assembly.bytes.size() < 3)
            return;
        assembly.expected = size_t{3} + pmtSectionLength(assembly.bytes.data());
        if (assembly.expected < kShortestPmt || assembly.expected > kMaxSectionLength) {
            drop(assembly.pid);
            return;
        }
    }
    const size_t take = std::min(n, assembly.expected - assembly.bytes.size());
    assembly.bytes.insert(assembly.bytes.end(), data, data + take);
    if (assembly.bytes.size() < assembly.expected)
        return;
    const uint16_t pid = assembly.pid;
    std::vector<uint8_t> section = std::move(assembly.bytes);
    drop(pid);
    const uint8_t crcOk = sectionCrcOk(section.data(), section.size());
    if (monitor_ != nullptr)
        monitor_->onSection(pid, position_, 0, section.data(), uint32_t(section.size()), crcOk);
    if (!finishing_.load(std::memory_order_relaxed))
        keep(pid, std::move(section), crcOk);
}

void EarlyPmtSections::keep(uint16_t pid, std::vector<uint8_t> section, uint8_t crcOk)
{
    if (!isWholePmt(section, crcOk))
        return;
    std::lock_guard lock(mutex_);
    if (kept_.count(pid) != 0 || kept_.size() < kMaxPids)
        kept_[pid] = std::move(section);
}

}  // namespace orv
