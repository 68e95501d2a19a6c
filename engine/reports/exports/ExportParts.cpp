/*
 * Builds the pieces the export documents have in common, above all the element of one service.
 * That element combines the name pairs, the components of the matching program and one text per
 * linkage. The document, the lists and the rule for finding linkage targets all come from the
 * caller, and the functions keep no state between calls. Optional input that is absent leads to a
 * missing or empty element, not to a failure.
 */
#include "engine/reports/exports/ExportParts.h"

#include <cstdio>
#include <string_view>

#include "engine/model/events/LinkageInfo.h"
#include "engine/model/services/ServiceRecord.h"
#include "engine/reports/tree/TextSanitiser.h"
#include "engine/reports/writers/tables/TableTreeParts.h"
#include "engine/si/names/DvbNames.h"
#include "engine/si/text/DvbTextDecoder.h"

namespace orv {

namespace {

// Without the terminating null, for which the buffer adds one.
constexpr std::size_t kMaxPidTextChars = 511;
constexpr std::size_t kMaxLinkageTextBytes = 255;

// Indexed directly by linkage_type, so the order matters and there can be no gaps. A name added at
// the end also widens the range that linkageTypeName looks up, since that is taken from the size
// of the array.
constexpr const char* kLinkageTypeNames[] = {
    "Reserved",                     // 0x00
    "Information service",          // 0x01
    "EPG service",                  // 0x02
    "CA replacement service",       // 0x03
    "TS Network/Bouquet SI",        // 0x04
    "Service replacement",          // 0x05
    "Data broadcast",               // 0x06
    "RCS Map",                      // 0x07
    "Mobile hand-over",             // 0x08
    "SSU",                          // 0x09
    "TS SSU BAT or NIT",            // 0x0A
    "IP/MAC notification service",  // 0x0B
    "TS INT BAT or NIT",            // 0x0C
    "Event",                        // 0x0D
    "Extended event",               // 0x0E
};

}  // namespace

const char* linkageTypeName(uint8_t linkageType)
{
    if (linkageType < std::size(kLinkageTypeNames))
        return kLinkageTypeNames[linkageType];
    // Values past the table split in two: 0x80 to 0xFE are user defined, while 0x0F to 0x7F and
    // 0xFF fall through to "Reserved". For example, 0x90 gives "User defined" and 0x20 gives
    // "Reserved".
    if (linkageType >= 0x80 && linkageType <= 0xFE)
        return "User defined";
    return "Reserved";
}

const char* contentManagementStateName(uint32_t state)
{
    switch (state) {
    case 0:
        return "Not Present";
    case 1:
        return "Free Access EPN";
    case 2:
        return "Free Access No Encryption";
    case 3:
        return "Managed Copy";
    default:
        return "Unknown";
    }
}

void writeDvbNames(TreeDoc& doc, DvbString* text, const char* nameTag, const char* shortTag)
{
    if (text == nullptr)
        return;
    uint16_t length = 0;
    const char* whole = text->getTextAndLength(length);
    doc.writeStringUtf8Element(nameTag, whole, length);
    // This call overwrites length, so the whole text has to be written before it.
    const char* emphasised = text->getEmphasisedTextAndLength(length);
    doc.writeStringUtf8Element(shortTag, emphasised, length);
}

void writeComponents(TreeDoc& doc, const ProgramEntry* program)
{
    // Opened before the null test, so that a service without a program still shows an empty
    // element.
    ExportElement components(doc, "Components");
    if (program == nullptr)
        return;
    for (ComponentIterator it = program->components(); it.hasNext();) {
        const ComponentEntry* component = it.next();
        if (component == nullptr)
            continue;
        char text[kMaxPidTextChars + 1];
        // A component named "Audio" on PID 257 gives "Audio (0x0101)". Longer text is cut to the
        // buffer and still ends in a null.
        std::snprintf(text, sizeof text, "%s (0x%04X)", component->getName(), component->getPid());
        doc.writeFormattedElement("PID", "%s", text);
    }
}

// Searches from the front, so the first of several programs with the same number wins. The result
// points into the list and is valid only as long as the list keeps that program.
const ProgramEntry* findProgram(const ProgramList* programs, uint16_t programNumber)
{
    if (programs == nullptr)
        return nullptr;
    for (const auto& program : *programs)
        if (program && program->getProgramNumber() == programNumber)
            return program.get();
    return nullptr;
}

// With type 0x02, a target named "News" on LCN 101 gives "EPG service linkage to News (LCN101)".
// Without a target and with service_id 4164 it gives "EPG service linkage to unresolved service
// (4164)".
std::string linkageText(const LinkageInfo& linkage, const ServiceFinder& findTarget)
{
    // An empty std::function throws when called, so a caller without a finder gets the unresolved
    // text instead.
    const ServiceRecord* target = findTarget ? findTarget(linkage.getOriginalNetworkId(), linkage.getTransportStreamId(),
                                                          linkage.getServiceId())
                                             : nullptr;
    std::string text = linkageTypeName(linkage.getLinkageType());
    text += " linkage to ";
    if (target != nullptr) {
        DvbString* name = target->getServiceName();
        const char* decoded = name != nullptr ? name->getText() : nullptr;
        // A missing name, a null text and an empty text all end up as "(empty name)".
        text += decoded != nullptr && *decoded != '\0' ? decoded : "(empty name)";
        text += " (LCN" + std::to_string(target->getLogicalChannel()) + ")";
    } else {
        text += "unresolved service (" + std::to_string(linkage.getServiceId()) + ")";
    }
    // The limit applies to the finished text, so a very long service name can push the LCN out.
    // utf8CutLength picks the cut so that no UTF-8 sequence is split.
    text.resize(utf8CutLength(text, kMaxLinkageTextBytes));
    return text;
}

// Writes the children in a fixed order. The options only add or leave out "ContentManagementState"
// and "Components", and findTarget decides how far linkage targets are searched.
void writeServiceElement(TreeDoc& doc, const ServiceRecord& service, const DvbNames& names,
                         const ServiceElementOptions& options, const ServiceFinder& findTarget)
{
    ExportElement element(doc, "Service");
    writeDvbNames(doc, service.getServiceName(), "Name", "ShortName");
    writeDvbNames(doc, service.getProviderName(), "ProviderName", "ProviderShortName");
    doc.writeFormattedElement("ServiceId", "%d", service.getServiceId());
    doc.writeFormattedElement("Type", "%s (0x%X)", names.serviceTypeName(service.getServiceType()),
                              service.getServiceType());
    doc.writeFormattedElement("LCN", "%d", service.getLogicalChannel());
    doc.writeFormattedElement("RunningStatus", "%s (%d)", names.runningStatusName(service.getRunningStatus()),
                              service.getRunningStatus());
    doc.writeFormattedElement("freeCA", "%s (%d)", names.freeCaModeName(service.getFreeCaMode()),
                              service.getFreeCaMode());
    // When the option is off the element is left out, which differs from state 0, written as "Not
    // Present".
    if (options.contentManagementState)
        doc.writeFormattedElement("ContentManagementState", "%s",
                                  contentManagementStateName(service.getContentManagementState()));
    doc.writeFormattedElement("Visible", "%d", service.isVisible() ? 1 : 0);
    doc.writeFormattedElement("Selectable", "%d", service.getNumericSelection() ? 1 : 0);
    doc.writeFormattedElement("DuplicateServices", "%d", service.getDuplicateCount());
    doc.writeFormattedElement("RegionalServices", "%d", service.getLcnConflictCount());
    doc.writeFormattedElement("SimulcastAvailibilty", "%s", trueFalse(service.hasHdLogicalChannel()));
    doc.writeFormattedElement("EITpf", "%d", service.getEitPresentFollowingFlag());
    doc.writeFormattedElement("EITschedule", "%d", service.getEitScheduleFlag());
    // The service_id doubles as the program_number, as in DVB. If the list is null or has no such
    // program, "Components" is written empty.
    if (options.components)
        writeComponents(doc, findProgram(options.programs, service.getServiceId()));
    {
        // The inner block closes "Linkages" before "TargetRegions" opens. Without it the regions
        // would be nested inside the linkages.
        ExportElement linkages(doc, "Linkages");
        for (ModelIterator<const LinkageInfo> it = service.linkages(); it.hasNext();)
            if (const LinkageInfo* linkage = it.next())
                doc.writeFormattedElement("Linkage", "%s", linkageText(*linkage, findTarget).c_str());
    }
    ExportElement regions(doc, "TargetRegions");
    for (ModelIterator<const ServiceTargetRegion> it = service.targetRegions(); it.hasNext();)
        if (const ServiceTargetRegion* region = it.next())
            doc.writeFormattedElement("Region", "%s", region->getPath());
}

}  // namespace orv
