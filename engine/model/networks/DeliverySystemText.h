#pragma once

#include <cstdint>
#include <string>

namespace orv {

class TransportStreamEntry;

// The delivery system of one transport stream loop entry (NIT or BAT), as two short texts: the
// system's name ("DVB-T2", "DVB-T", "DVB-C", "DVB-S") and its tuning frequency ("474.0MHz (21c)",
// "346.50MHz", "11749V"). The first kind of descriptor found decides, in the order T2 (0x7F/0x04),
// terrestrial (0x5A), cable (0x44), satellite (0x43); without one both texts stay empty.
class DeliverySystemText {
public:
    // Longest text, in characters.
    static constexpr size_t kMaxTextChars = 63;

    // Reads the entry's delivery system descriptors (the entry's descriptor iterator moves).
    void parse(TransportStreamEntry* entry);
    const char* getSystemName() const { return systemName_.c_str(); }
    const char* getFrequencyText() const { return frequencyText_.c_str(); }
    bool isSatellite() const { return satellite_; }
    bool isCable() const { return cable_; }
    bool isTerrestrial() const { return terrestrial_; }

    // The frequency texts, for a centre_frequency in units of 10 Hz (terrestrial, T2) and a
    // frequency in units of 100 Hz (cable), and a satellite frequency in units of 10 kHz with its
    // polarization.
    static std::string terrestrialFrequencyText(uint32_t centreFrequency);
    static std::string cableFrequencyText(uint32_t frequency);
    static std::string satelliteFrequencyText(uint32_t frequency, uint8_t polarization);

private:
    void setFrequencyText(std::string text);

    bool satellite_ = false;
    bool cable_ = false;
    bool terrestrial_ = false;
    std::string systemName_;
    std::string frequencyText_;
};

}  // namespace orv
