#pragma once

#include "engine/si/descriptors/dvb/DvbFieldReads.h"

namespace orv {

// The OUI loop of a system software update signalling (ETSI TS 102 006): OUI_data_length at
// byte 0, then from byte 1 entries of a 24-bit OUI, a few fixed bytes, selector_length and the
// selector bytes. The loop ends at OUI_data_length + 1 or at the end of the bytes, whichever
// comes first, so a declared length beyond the bytes never leads a read past them.
class SsuOuiLoop : public NestedView {
public:
    // The entry's fixed bytes (OUI to selector_length) lie inside the loop.
    bool hasEntry() const { return position_ + headerSize_ <= loopEnd(); }
    // Moves past the entry and its selector (to the loop end at most); false (and stays) when no
    // entry is left.
    bool next();
    // 24 bits; 0 when no entry is left.
    uint32_t getOui() const { return hasEntry() ? at(position_, 0, 24) : 0; }
    // The selector bytes: null and 0 unless the selector is not empty and ends inside the loop.
    const uint8_t* getSelector(uint16_t& length) const;
    // The private_data_bytes after the loop (from OUI_data_length + 1 to the end); null and 0 when
    // there are none.
    const uint8_t* getPrivateData(uint16_t& length) const { return readBytesFrom(viewBytes(), loopEnd(), length); }

    void aim(std::span<const uint8_t> bytes)
    {
        aimView(bytes);
        position_ = 1;
    }

protected:
    // headerSize: the bytes of an entry before its selector, selector_length (the last) included.
    explicit SsuOuiLoop(size_t headerSize) : headerSize_(headerSize) {}

    size_t position() const { return position_; }

private:
    size_t loopEnd() const;
    size_t selectorLength() const { return at(position_ + headerSize_ - 1, 0, 8); }

    size_t headerSize_;
    size_t position_ = 1;
};

// The OUI loop of a linkage_descriptor of linkage_type 0x09: entries of OUI, selector_length and
// selector.
class SsuLinkageLoop : public SsuOuiLoop {
public:
    SsuLinkageLoop() : SsuOuiLoop(4) {}
};

// The OUI loop of a data_broadcast_id_descriptor of data_broadcast_id 0x000A: entries of OUI,
// update_type, update_versioning_flag, update_version, selector_length and selector.
class SsuUpdateLoop : public SsuOuiLoop {
public:
    SsuUpdateLoop() : SsuOuiLoop(6) {}

    uint8_t getUpdateType() const { return hasEntry() ? static_cast<uint8_t>(at(position() + 3, 4, 4)) : 0; }
    bool getUpdateVersioningFlag() const { return hasEntry() && at(position() + 4, 2, 1) != 0; }
    uint8_t getUpdateVersion() const { return hasEntry() ? static_cast<uint8_t>(at(position() + 4, 3, 5)) : 0; }
};

}  // namespace orv
