#pragma once

// Builders of DSM-CC download messages and sections (ISO/IEC 13818-6, EN 301 192) and of BIOP
// messages, IORs and modules (TR 101 202), written from the standards field by field. Free of the
// test framework, so that the fuzz target builds its inputs with them too.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <zlib.h>

#include "engine/handlers/carousel/CarouselBytes.h"
#include "support/SectionBuilder.h"

namespace orv::test {

// ---------------------------------------------------------------- DSM-CC download messages

// transactionId: originator (2 bits), version (14), identification (15), updated flag (1).
inline uint32_t transactionId(uint32_t version, uint32_t identification, uint32_t originator = 2, uint32_t updated = 0)
{
    return (originator << 30) | ((version & 0x3FFF) << 16) | ((identification & 0x7FFF) << 1) | (updated & 1);
}

// dsmccMessageHeader (0x11, dsmccType 3 download, messageId, transactionId or downloadId, reserved,
// adaptationLength, messageLength) followed by the adaptation header and the body.
inline Bytes dsmccMessage(uint16_t messageId, uint32_t transactionOrDownloadId, const Bytes& body,
                          const Bytes& adaptation = {})
{
    Bytes m;
    put8(m, 0x11);  // protocolDiscriminator
    put8(m, 0x03);  // dsmccType: download
    put16(m, messageId);
    put32(m, transactionOrDownloadId);
    put8(m, 0xFF);  // reserved
    put8(m, uint32_t(adaptation.size()));
    put16(m, uint32_t(adaptation.size() + body.size()));  // messageLength
    putBytes(m, adaptation);
    putBytes(m, body);
    return m;
}

// A compatibilityDescriptor() without entries.
inline Bytes emptyCompatibility() { return {0x00, 0x00}; }

// DownloadServerInitiate body: serverId (20 x 0xFF), compatibilityDescriptor, privateDataLength,
// privateData.
inline Bytes dsiBody(const Bytes& privateData, const Bytes& compatibility = emptyCompatibility())
{
    Bytes b(20, 0xFF);
    putBytes(b, compatibility);
    put16(b, uint32_t(privateData.size()));
    putBytes(b, privateData);
    return b;
}

inline Bytes dsi(uint32_t transaction, const Bytes& privateData)
{
    return dsmccMessage(0x1006, transaction, dsiBody(privateData));
}

struct ModuleEntry {
    uint16_t moduleId;
    uint32_t moduleSize;
    uint8_t moduleVersion;
    Bytes moduleInfo{};
};

// DownloadInfoIndication body: downloadId, blockSize, windowSize, ackPeriod, tCDownloadWindow,
// tCDownloadScenario, compatibilityDescriptor, numberOfModules, the modules, privateDataLength 0.
inline Bytes diiBody(uint32_t downloadId, uint16_t blockSize, const std::vector<ModuleEntry>& modules,
                     const Bytes& compatibility = emptyCompatibility())
{
    Bytes b;
    put32(b, downloadId);
    put16(b, blockSize);
    put8(b, 0);   // windowSize
    put8(b, 0);   // ackPeriod
    put32(b, 0);  // tCDownloadWindow
    put32(b, 0);  // tCDownloadScenario
    putBytes(b, compatibility);
    put16(b, uint32_t(modules.size()));
    for (const ModuleEntry& m : modules) {
        put16(b, m.moduleId);
        put32(b, m.moduleSize);
        put8(b, m.moduleVersion);
        put8(b, uint32_t(m.moduleInfo.size()));
        putBytes(b, m.moduleInfo);
    }
    put16(b, 0);  // privateDataLength
    return b;
}

inline Bytes dii(uint32_t transaction, uint32_t downloadId, uint16_t blockSize, const std::vector<ModuleEntry>& modules)
{
    return dsmccMessage(0x1002, transaction, diiBody(downloadId, blockSize, modules));
}

// DownloadDataBlock body: moduleId, moduleVersion, reserved, blockNumber, blockDataByte.
inline Bytes ddb(uint32_t downloadId, uint16_t moduleId, uint8_t moduleVersion, uint16_t blockNumber, const Bytes& data)
{
    Bytes b;
    put16(b, moduleId);
    put8(b, moduleVersion);
    put8(b, 0xFF);
    put16(b, blockNumber);
    putBytes(b, data);
    return dsmccMessage(0x1003, downloadId, b);
}

// A DSM-CC section (table_id 0x3B for DSI and DII, 0x3C for DDB) around a message.
inline Bytes dsmccSection(const Bytes& message, uint8_t tableId = 0x3B, uint16_t extension = 0, uint8_t version = 0)
{
    SectionHeader h;
    h.tableId = tableId;
    h.tableIdExtension = extension;
    h.version = version;
    return longSection(h, message);
}

// The tap of a BIOP ModuleInfo, ConnBinder or stream message: id, use, association_tag,
// selector_length, selector.
inline Bytes tap(uint16_t id, uint16_t use, uint16_t associationTag, const Bytes& selector = {})
{
    Bytes t;
    put16(t, id);
    put16(t, use);
    put16(t, associationTag);
    put8(t, uint32_t(selector.size()));
    putBytes(t, selector);
    return t;
}

// The 10-byte selector of a BIOP_DELIVERY_PARA_USE tap: selector_type 1, transactionId, timeout.
inline Bytes deliverySelector(uint32_t transaction = 0x80000002, uint32_t timeout = 0xFFFFFFFF)
{
    Bytes s;
    put16(s, 0x0001);
    put32(s, transaction);
    put32(s, timeout);
    return s;
}

// BIOP ModuleInfo: moduleTimeOut, blockTimeOut, minBlockTime, taps_count, taps, userInfoLength,
// userInfo.
inline Bytes biopModuleInfo(const std::vector<Bytes>& taps, const Bytes& userInfo = {})
{
    Bytes b;
    put32(b, 0xFFFFFFFF);
    put32(b, 0xFFFFFFFF);
    put32(b, 0);
    put8(b, uint32_t(taps.size()));
    for (const Bytes& t : taps)
        putBytes(b, t);
    put8(b, uint32_t(userInfo.size()));
    putBytes(b, userInfo);
    return b;
}

// compressed_module_descriptor: compression_method 0x08 (zlib), original_size.
inline Bytes compressedModuleDescriptor(uint32_t originalSize)
{
    Bytes d = {0x09, 0x05, 0x08};
    put32(d, originalSize);
    return d;
}

inline Bytes zlibCompress(const Bytes& data)
{
    uLongf size = compressBound(uLong(data.size()));
    Bytes out(size);
    compress2(out.data(), &size, data.data(), uLong(data.size()), 9);
    out.resize(size);
    return out;
}

// The bytes of a module cut into blocks of blockSize.
inline std::vector<Bytes> blocksOf(const Bytes& module, size_t blockSize)
{
    std::vector<Bytes> blocks;
    for (size_t at = 0; at < module.size(); at += blockSize)
        blocks.emplace_back(module.begin() + long(at), module.begin() + long(std::min(module.size(), at + blockSize)));
    return blocks;
}

inline Bytes countingBytes(size_t n, uint8_t start = 0)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t(start + i * 7);
    return b;
}

// ---------------------------------------------------------------- BIOP

inline Bytes ascii(const std::string& text) { return Bytes(text.begin(), text.end()); }
// A BIOP name id as carousels carry it: the text and its terminating NUL.
inline Bytes nameId(const std::string& text)
{
    Bytes b = ascii(text);
    b.push_back(0);
    return b;
}
inline Bytes kindBytes(const char (&kind)[4]) { return {uint8_t(kind[0]), uint8_t(kind[1]), uint8_t(kind[2]), 0}; }

// A BIOP message: magic, version 1.0, byte_order, message_type, message_size, objectKey,
// objectKind (4 bytes), objectInfo, no service context, messageBody.
inline Bytes biopMessage(const Bytes& key, const Bytes& kind, const Bytes& objectInfo, const Bytes& body)
{
    Bytes rest;
    put8(rest, uint32_t(key.size()));
    putBytes(rest, key);
    put32(rest, uint32_t(kind.size()));
    putBytes(rest, kind);
    put16(rest, uint32_t(objectInfo.size()));
    putBytes(rest, objectInfo);
    put8(rest, 0);  // serviceContextList_count
    put32(rest, uint32_t(body.size()));
    putBytes(rest, body);
    Bytes m = {'B', 'I', 'O', 'P', 0x01, 0x00, 0x00, 0x00};
    put32(m, uint32_t(rest.size()));
    putBytes(m, rest);
    return m;
}

inline Bytes key32(uint32_t value)
{
    Bytes k;
    put32(k, value);
    return k;
}

// ObjectLocation component: tag "ISO" 0x50, length, carouselId, moduleId, version 1.0, objectKey.
inline Bytes objectLocation(uint32_t carouselId, uint16_t moduleId, const Bytes& key)
{
    Bytes c;
    put32(c, 0x49534F50);
    put8(c, uint32_t(4 + 2 + 2 + 1 + key.size()));
    put32(c, carouselId);
    put16(c, moduleId);
    put8(c, 1);
    put8(c, 0);
    put8(c, uint32_t(key.size()));
    putBytes(c, key);
    return c;
}

// ConnBinder component: tag "ISO" 0x40, length, taps_count, the taps.
inline Bytes connBinder(const std::vector<Bytes>& taps, uint32_t tag = 0x49534F40)
{
    Bytes body;
    put8(body, uint32_t(taps.size()));
    for (const Bytes& t : taps)
        putBytes(body, t);
    Bytes c;
    put32(c, tag);
    put8(c, uint32_t(body.size()));
    putBytes(c, body);
    return c;
}

// A BIOP profile body: tag 0x49534F06, profile_data_length, byte order, lite_component_count, the
// components.
inline Bytes biopProfile(const std::vector<Bytes>& components)
{
    Bytes data;
    put8(data, 0);  // profile_data_byte_order
    put8(data, uint32_t(components.size()));
    for (const Bytes& c : components)
        putBytes(data, c);
    Bytes p;
    put32(p, 0x49534F06);
    put32(p, uint32_t(data.size()));
    putBytes(p, data);
    return p;
}

// The usual tap of a binding: BIOP_DELIVERY_PARA_USE on association tag assocTag.
inline Bytes deliveryTap(uint16_t associationTag) { return tap(1, 0x16, associationTag, deliverySelector()); }

// An IOR: type_id (4 bytes), the profiles.
inline Bytes iorOf(const Bytes& kind, const std::vector<Bytes>& profiles)
{
    Bytes i;
    put32(i, uint32_t(kind.size()));
    putBytes(i, kind);
    put32(i, uint32_t(profiles.size()));
    for (const Bytes& p : profiles)
        putBytes(i, p);
    return i;
}

// The IOR of an object of this kind at (moduleId, key), delivered on association tag assocTag.
inline Bytes ior(const Bytes& kind, uint16_t moduleId, const Bytes& key, uint16_t associationTag = 0x0B)
{
    return iorOf(kind, {biopProfile({objectLocation(1, moduleId, key), connBinder({deliveryTap(associationTag)})})});
}

// A binding: name (one component), bindingType 1, IOR, objectInfo_length 0.
inline Bytes binding(const Bytes& id, const Bytes& kind, const Bytes& objectIor)
{
    Bytes b;
    put8(b, 1);  // nameComponents_count
    put8(b, uint32_t(id.size()));
    putBytes(b, id);
    put8(b, uint32_t(kind.size()));
    putBytes(b, kind);
    put8(b, 0x01);  // bindingType: nobject
    putBytes(b, objectIor);
    put16(b, 0);
    return b;
}

inline Bytes directoryBody(const std::vector<Bytes>& bindings)
{
    Bytes b;
    put16(b, uint32_t(bindings.size()));
    for (const Bytes& x : bindings)
        putBytes(b, x);
    return b;
}

inline Bytes fileBody(const Bytes& content)
{
    Bytes b;
    put32(b, uint32_t(content.size()));
    putBytes(b, content);
    return b;
}

// Stream objectInfo: aDescription_length 0, duration (8), audio, video, data, then for stream
// events eventNames_count and the names.
inline Bytes streamInfo(const std::vector<Bytes>& eventNames, bool withEvents = true)
{
    Bytes b = {0x00};
    b.insert(b.end(), 8, 0x00);
    put8(b, 0);
    put8(b, 1);
    put8(b, 0);
    if (withEvents) {
        put16(b, uint32_t(eventNames.size()));
        for (const Bytes& n : eventNames) {
            put8(b, uint32_t(n.size()));
            putBytes(b, n);
        }
    }
    return b;
}

// Stream body: taps_count and taps, then for stream events eventIds_count and the ids.
inline Bytes streamBody(const std::vector<Bytes>& taps, const std::vector<uint16_t>& eventIds = {}, bool withIds = false)
{
    Bytes b;
    put8(b, uint32_t(taps.size()));
    for (const Bytes& t : taps)
        putBytes(b, t);
    if (withIds) {
        put8(b, uint32_t(eventIds.size()));
        for (uint16_t id : eventIds)
            put16(b, id);
    }
    return b;
}

// ServiceGatewayInfo: the gateway's IOR, downloadTaps_count 0, serviceContextList_count 0,
// userInfoLength and userInfo.
inline Bytes serviceGatewayInfo(const Bytes& gatewayIor, const Bytes& userInfo = {})
{
    Bytes b = gatewayIor;
    put8(b, 0);
    put8(b, 0);
    put16(b, uint32_t(userInfo.size()));
    putBytes(b, userInfo);
    return b;
}

inline dsmcc::ByteSpan spanOf(const Bytes& b) { return dsmcc::ByteSpan(b.data(), b.size()); }

// Overwrites 4 bytes big-endian (to make a length claim what a test wants).
inline void set32(Bytes& b, size_t at, uint32_t value)
{
    b[at] = uint8_t(value >> 24);
    b[at + 1] = uint8_t(value >> 16);
    b[at + 2] = uint8_t(value >> 8);
    b[at + 3] = uint8_t(value);
}

inline Bytes concatAll(const std::vector<Bytes>& parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        putBytes(out, p);
    return out;
}

}  // namespace orv::test
