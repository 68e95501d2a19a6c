/*
 * Prints the time offsets of each country region. writeContent walks the descriptor's own cursor,
 * so the getters refer to the current entry until next() moves on, and nothing here rewinds the
 * cursor for a second walk.
 */
#include "engine/reports/writers/descriptors/dvb/LocalTimeOffsetDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/dvb/LocalTimeOffsetDescriptor.h"
#include "engine/si/time/UtcTimeHelper.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, LocalTimeOffsetDescriptor& descriptor, const ContentScope&) {
    for (; descriptor.hasEntry(); descriptor.next()) {
        // Three characters with no room for a terminator, so the code goes through writeCode and
        // must not be given to a %s format.
        char code[3] = {};
        descriptor.getCountry(code);
        const uint16_t offset = descriptor.getLocalTimeOffset();
        const uint16_t nextOffset = descriptor.getNextTimeOffset();
        doc.startElement(0, 0, "TimeOffset");
        writeCode(doc, "CountryCode", code);
        doc.writeFormattedElement("CountryRegionId", "%d", descriptor.getCountryRegionId());
        doc.writeFormattedElement("LocalTimeOffsetPolarity", "%d", descriptor.getLocalTimeOffsetPolarity() ? 1 : 0);
        // The offset counts minutes: 330 gives 330 / 60 = 5 and 330 % 60 = 30, printed as 05:30.
        // The sign is found only in the polarity element above.
        doc.writeFormattedElement("LocalTimeOffset", "%02d:%02d", offset / 60, offset % 60);
        // A null time of change leaves the element out; the rest of the entry is still written.
        if (const UtcTime* change = descriptor.getTimeOfChange(); change != nullptr) {
            doc.writeFormattedElement("TimeOfChange", "%04d/%02d/%02d %02d:%02d:%02d", change->getYear(),
                                      change->getMonth(), change->getDay(), change->getHour(), change->getMinute(),
                                      change->getSecond());
        }
        doc.writeFormattedElement("NextTimeOffset", "%02d:%02d", nextOffset / 60, nextOffset % 60);
        doc.endElement();
    }
}

}  // namespace

TreeWriterPtr newLocalTimeOffsetDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<LocalTimeOffsetDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
