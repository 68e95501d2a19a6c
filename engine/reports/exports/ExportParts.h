#pragma once

// What the SI export writers share: the owned document, the element scope, the texts the
// networks export defines and the others reuse (names, linkage types, content management
// states, component PIDs) and the "Service" element of "Services.xml" and "Bouquets.xml".

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/model/ReportPorts.h"
#include "engine/reports/tree/TreeDocPtr.h"
#include "orvane/TreeDoc.h"

namespace orv {

class DvbNames;
class DvbString;
class LinkageInfo;
class ServiceRecord;

// An element with children, closed when the scope ends.
using ExportElement = TreeElement;

// The writer of one export document: owns the document and writes its body once. A body that the
// work after an abort stops is a document cut short: it is dropped, never put in place.
class DocumentExportWriter : public SIExportWriter {
public:
    explicit DocumentExportWriter(TreeDocPtr doc) : doc_(std::move(doc)) {}
    int32_t write(WorkAfterAbort* work) final
    {
        if (!doc_)
            return 0;
        work_ = work;
        writeBody(*doc_);
        if (workStopped(work_))
            dropDocument(std::move(doc_));
        work_ = nullptr;
        return 0;
    }

protected:
    virtual void writeBody(TreeDoc& doc) = 0;
    // Whether the body goes on with its next element, which weighs `items` (asked between two
    // elements whose number grows with the input).
    bool nextElement(uint64_t items = 1) { return nextItem(work_, items); }

private:
    TreeDocPtr doc_;
    WorkAfterAbort* work_ = nullptr;
};

// A writer of type Writer made with args and the document (its last argument); null without a
// document.
template <class Writer, class... Args>
std::unique_ptr<SIExportWriter> makeDocumentWriter(TreeDocPtr doc, Args&&... args)
{
    if (!doc)
        return nullptr;
    return std::make_unique<Writer>(std::forward<Args>(args)..., std::move(doc));
}

// linkage_type as the exports name it (EN 300 468 table of linkage types).
const char* linkageTypeName(uint8_t linkageType);
// 0 "Not Present", 1 "Free Access EPN", 2 "Free Access No Encryption", 3 "Managed Copy",
// anything else "Unknown".
const char* contentManagementStateName(uint32_t state);
// With a text: the whole decoded text under nameTag, then its emphasised characters under
// shortTag. Nothing without a text.
void writeDvbNames(TreeDoc& doc, DvbString* text, const char* nameTag, const char* shortTag);
// The "Components" element of a program: one "PID" per component, "%s (0x%04X)" of its name and
// PID (at most 511 characters); empty without a program.
void writeComponents(TreeDoc& doc, const ProgramEntry* program);
// The first program of the list with that program_number, or null.
const ProgramEntry* findProgram(const ProgramList* programs, uint16_t programNumber);

// Finds a linkage's target service by (original_network_id, transport_stream_id, service_id).
using ServiceFinder = std::function<const ServiceRecord*(uint16_t, uint16_t, uint16_t)>;
// "<type> linkage to <name> (LCN<n>)" for a target that is found ("(empty name)" for a target
// without a name), "<type> linkage to unresolved service (<service_id>)" otherwise; at most 255
// bytes, never half a character.
std::string linkageText(const LinkageInfo& linkage, const ServiceFinder& findTarget);

// What the "Service" element holds beyond its common part.
struct ServiceElementOptions {
    // "ContentManagementState" ("Services.xml"; not in "Bouquets.xml").
    bool contentManagementState = true;
    // The service's transport stream is the actual one: "Components" from this program list
    // ("Services.xml" only).
    bool components = false;
    const ProgramList* programs = nullptr;
};
void writeServiceElement(TreeDoc& doc, const ServiceRecord& service, const DvbNames& names,
                         const ServiceElementOptions& options, const ServiceFinder& findTarget);

}  // namespace orv
