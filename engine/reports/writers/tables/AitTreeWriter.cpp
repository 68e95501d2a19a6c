/*
 * Writes an application information table as a subtree: header fields, common descriptors, then
 * one element per application. The order of calls in write() is the order of elements in the
 * report. The shared table helpers write the common parts, the names object turns codes into text,
 * and the factory is passed on for the descriptor loops.
 */
#include "engine/reports/writers/tables/AitTreeWriter.h"

#include "engine/reports/writers/tables/TableTreeParts.h"
#include "engine/si/tables/AitTable.h"

namespace orv {

namespace {

// Every descriptor loop of an AIT is shown in the AIT's own tag space.
constexpr uint8_t kAitTableId = 0x74;

}  // namespace

int32_t AitTreeWriter::write(TreeDoc* doc) {
    // Both tests come before the first element, so a return of 0 leaves the document untouched.
    // Later lines and the lambda use names_ without testing it again.
    if (doc == nullptr || !names_) return 0;
    doc->startElement(kTableIcon, 0, "AIT");
    writeTableStart(*doc, table_);
    doc->writeFormattedElement("isTestApplication", "%s", trueFalse(table_.isTestApplication() != 0));
    doc->writeFormattedElement("ApplicationType", "%s (0x%04X)", names_->applicationTypeName(table_.getApplicationType()),
                               table_.getApplicationType());
    writeVersion(*doc, table_);
    writeSectionCounts(*doc, table_);
    writeDescriptors(*doc, factory_, kAitTableId, table_.getCommonDescriptorsByTag(-1, -1));
    // This is the count the table reports; it is not a tally of the "Application" elements written
    // below.
    doc->writeFormattedElement("TotalApplications", "%d", table_.getApplicationCount());
    // writeEntryLoop takes the names of the loop and entry elements and calls the lambda to fill
    // an entry, so the lambda opens and closes no element itself.
    writeEntryLoop(*doc, "ApplicationInfoLoop", "Application", table_.getApplicationLoop(),
                   [this, doc](AitApplication& entry) {
        AitApplication* application = &entry;
        doc->writeFormattedElement("OrganisationId", "%s (0x%08X)",
                                   names_->organisationName(application->getOrganisationId()),
                                   static_cast<unsigned>(application->getOrganisationId()));
        doc->writeFormattedElement("getApplicationId", "0x%04X", application->getApplicationId());
        doc->writeFormattedElement("ControlCode", "%s (0x%04X)",
                                   names_->applicationControlCodeName(application->getApplicationControlCode()),
                                   application->getApplicationControlCode());
        writeDescriptors(*doc, factory_, kAitTableId, application->getDescriptorsByTag(-1, -1));
    });
    writeTableEnd(*doc);
    return 1;
}

}  // namespace orv
