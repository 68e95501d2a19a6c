#pragma once

#include <array>
#include <cstdint>

namespace orv {

// The switches that decide what a scan analyses and writes, and the excluded
// table_ids. One record made with the engine; the caller changes it between scans
// through the engine's operations, and the components read the switches they need
// when they need them. Nothing is saved: the caller sends its settings after every
// start.
class EngineSettings {
public:
    static constexpr uint8_t kSdtOther = 0x46;
    static constexpr uint8_t kNitOther = 0x41;

    int32_t setScanSubsDVB(uint8_t on) { scanSubsDVB_ = on; return 0; }
    uint8_t getScanSubsDVB() const { return scanSubsDVB_; }
    int32_t setScanTeletext(uint8_t on) { scanTeletext_ = on; return 0; }
    uint8_t getScanTeletext() const { return scanTeletext_; }
    int32_t setScanVBI(uint8_t on) { scanVBI_ = on; return 0; }
    uint8_t getScanVBI() const { return scanVBI_; }
    int32_t setScanSSU(uint8_t on) { scanSSU_ = on; return 0; }
    uint8_t getScanSSU() const { return scanSSU_; }
    int32_t setScanMHEG5(uint8_t on) { scanMHEG5_ = on; return 0; }
    uint8_t getScanMHEG5() const { return scanMHEG5_; }
    // TV-Anytime metadata carousels.
    int32_t setBroadcastRecordLists(uint8_t on) { broadcastRecordLists_ = on; return 0; }
    uint8_t getBroadcastRecordLists() const { return broadcastRecordLists_; }
    int32_t setScanEITSchedule(uint8_t on) { scanEITSchedule_ = on; return 0; }
    uint8_t getScanEITSchedule() const { return scanEITSchedule_; }
    int32_t setOptionB(uint8_t on) { optionB_ = on; return 0; }
    uint8_t getOptionB() const { return optionB_; }
    // Byte option of interactive-application carousel components.
    int32_t setAppCarouselOption(uint8_t value) { appCarouselOption_ = value; return 0; }
    uint8_t getAppCarouselOption() const { return appCarouselOption_; }
    // Byte option of metadata carousel components.
    int32_t setMetadataCarouselOption(uint8_t value) { metadataCarouselOption_ = value; return 0; }
    uint8_t getMetadataCarouselOption() const { return metadataCarouselOption_; }
    // Dump the PIDs that no table references.
    int32_t setHiddenPIDs(uint8_t on) { hiddenPIDs_ = on; return 0; }
    uint8_t getHiddenPIDs() const { return hiddenPIDs_; }
    // A byte switch that no engine component reads.
    int32_t setAuxFlag(uint8_t on) { optionAux_ = on; return 0; }
    uint8_t getAuxFlag() const { return optionAux_; }
    int32_t setAudioCodec(uint8_t on) { audioCodec_ = on; return 0; }
    uint8_t getAudioCodec() const { return audioCodec_; }
    const char* getEmptyText() const { return ""; }

    int32_t disableTableId(uint8_t tableId) { tableDisabled_[tableId] = 1; return 0; }
    int32_t enableTableId(uint8_t tableId) { tableDisabled_[tableId] = 0; return 0; }
    // Take the SDT (0x46) and NIT (0x41) of other transport streams.
    int32_t setCrossCarried(uint8_t on) { crossCarried_ = on; return 0; }
    uint8_t getCrossCarried() const { return crossCarried_; }
    // Sub-tables with this table_id are excluded. SDT other and NIT other are also
    // excluded while cross-carried tables are off, whatever their own flag says.
    bool isTableDisabled(uint8_t tableId) const;

    // The SI tree shows each descriptor's raw bytes.
    int32_t setRawDescriptors(uint8_t on) { rawDescriptors_ = on; return 0; }
    uint8_t getRawDescriptors() const { return rawDescriptors_; }
    // Printed in the header of the SI tree documents.
    int32_t getBuildNumber() const { return buildNumber_; }

    // Chooses the one program to extract (the value is a program_number); it can
    // be set but not cleared.
    int32_t setPidFilter(uint16_t pid) { pidFilterSet_ = 1; pidFilter_ = pid; return 0; }
    bool isPidFilter(uint16_t pid) const { return pidFilterSet_ != 0 && pidFilter_ == pid; }

private:
    int32_t buildNumber_ = 4;
    uint8_t crossCarried_ = 1;
    uint8_t rawDescriptors_ = 0;
    std::array<uint8_t, 256> tableDisabled_{};
    uint8_t optionAux_ = 0;
    uint8_t audioCodec_ = 0;
    uint8_t scanSubsDVB_ = 0;
    uint8_t scanTeletext_ = 0;
    uint8_t scanVBI_ = 0;
    uint8_t scanSSU_ = 0;
    uint8_t scanMHEG5_ = 0;
    uint8_t broadcastRecordLists_ = 0;
    uint8_t scanEITSchedule_ = 0;
    uint8_t optionB_ = 0;
    uint8_t hiddenPIDs_ = 0;
    uint8_t metadataCarouselOption_ = 0;
    uint8_t appCarouselOption_ = 0;
    uint8_t pidFilterSet_ = 0;
    uint16_t pidFilter_ = 0;
};

} // namespace orv
