#pragma once

#include <cstdint>

#include "orvane/Export.h"
#include "orvane/ScanEvents.h"
#include "orvane/Views.h"

namespace orv {

// The analysis engine. One per process, created by newOrvane on the caller's
// user-interface thread and never freed. Its 51 operations are called by
// position; their order is part of the contract. Positions without an
// operation of their own answer a fixed result and do nothing. Byte arguments
// are switches: 0 off, anything else on. Texts are NUL-terminated UTF-8.
class ORVANE_API Orvane {
public:
    virtual int32_t reserved0() = 0;  // -1
    virtual int32_t reserved1() = 0;  // -1
    virtual int32_t reserved2() = 0;  // -1
    virtual int32_t reserved3() = 0;  // -1
    virtual int32_t reserved4() = 0;  // -1
    virtual int32_t reserved5() = 0;  // -1
    virtual int32_t reserved6() = 0;  // -1
    // Forgets the input of the next scan; 0, or -1 when the engine has no inputs.
    virtual int32_t resetSearch() = 0;
    virtual int32_t reserved8() = 0;  // 0
    // Sets the input of the next scan ('\' becomes '/'); 0 when taken or when an
    // input is already held, -1 when refused (unknown extension, missing or empty file).
    virtual int32_t addInputFile(const char* path) = 0;
    // 0 or 1.
    virtual int32_t getInputFileCount() = 0;
    // Includes a table kind ("BAT", "EITPF", "SDT", "EITSCH", "AIT", "RCT", lower case too);
    // always -1.
    virtual int32_t enableTable(const char* name) = 0;
    // Take the SDT and NIT of other transport streams.
    virtual int32_t setCrossCarried(uint8_t on) = 0;
    virtual int32_t setHiddenPIDs(uint8_t on) = 0;
    virtual int32_t setScannerFlag(uint8_t value) = 0;
    virtual int32_t setRawDescriptors(uint8_t on) = 0;
    // No effect; -1.
    virtual int32_t setProfileSI(uint8_t on) = 0;
    // Excludes a table kind, as enableTable; always -1.
    virtual int32_t disableTable(const char* name) = 0;
    virtual int32_t reserved18(int32_t value) = 0;  // 0
    virtual int32_t setScanSubsDVB(uint8_t on) = 0;
    virtual int32_t setScanTeletext(uint8_t on) = 0;
    virtual int32_t setScanVBI(uint8_t on) = 0;
    virtual int32_t reserved22() = 0;  // 0
    virtual int32_t setScanSSU(uint8_t on) = 0;
    virtual int32_t setScanMHEG5(uint8_t on) = 0;
    virtual int32_t setScanEITSch(uint8_t on) = 0;
    virtual int32_t setBroadcastRecordLists(uint8_t on) = 0;
    virtual int32_t reserved27() = 0;  // 0
    virtual int32_t setAudioCodec(uint8_t on) = 0;
    virtual int32_t reserved29() = 0;  // -1
    virtual int32_t reserved30() = 0;  // -1
    // From now on EIT tables reach the reports only for this service.
    virtual int32_t setServiceFilter(uint16_t serviceId) = 0;
    virtual int32_t reserved32() = 0;  // -1
    virtual int32_t reserved33() = 0;  // -1
    virtual int32_t setSIFolder(const char* path) = 0;
    virtual int32_t setReportFolder(const char* path) = 0;
    virtual int32_t setHtmlFolder(const char* path) = 0;
    virtual int32_t setDemultiplexedFolder(const char* path) = 0;
    // Runs one scan on the calling thread: 1 done (completed or aborted), 4 refused
    // for low disk space, -1 failure. Returns once every thread of the scan has stopped and
    // the demultiplexer is done with its input, and once an abort() or release() that ended
    // the scan from another thread has done its work.
    virtual int32_t doScan(OrvaneScanEventListener* listener) = 0;
    // Ends a running scan from another thread: 0, or -1 when no scan runs.
    virtual int32_t abort() = 0;
    virtual int32_t getBuildNumber() = 0;
    virtual const char* getDVBDatabaseVersion() = 0;
    // Number of compliance rules.
    virtual int32_t getViolationsDBSize() = 0;
    virtual void setDebugCount(int32_t count) = 0;
    // Ends a running scan as abort() does and drops what the filters still hold; the engine
    // stays usable.
    virtual void release() = 0;
    virtual int32_t setAppCarouselOption(uint8_t value) = 0;
    virtual int32_t setMetadataCarouselOption(uint8_t value) = 0;
    virtual int32_t reserved47() = 0;  // -1
    virtual int32_t reserved48() = 0;  // -1
    // Chooses the one program to extract; -1 for a null pid or on == 0.
    virtual int32_t setPidFilter(const uint16_t* pid, uint8_t on) = 0;
    virtual int32_t reserved50() = 0;  // -1

protected:
    Orvane() = default;
    virtual ~Orvane() = default;
    Orvane(const Orvane&) = delete;
    Orvane& operator=(const Orvane&) = delete;
};

// Creates the engine; it fetches every view it writes into from viewManager
// during this call, so the views must exist first. Null when memory runs out.
// Exported by the engine library.
extern "C" ORVANE_API Orvane* newOrvane(SIViewManager* viewManager);

} // namespace orv
