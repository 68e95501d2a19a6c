/*
 * Prints age ratings by country inside one enclosing list. The list element is opened before the
 * cursor loop and closed after it, so it appears even when there are no entries.
 */
#include "engine/reports/writers/descriptors/dvb/ParentalRatingDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/dvb/ParentalRatingDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, ParentalRatingDescriptor& descriptor, const ContentScope&) {
    doc.startElement(0, 0, "RatingsList");
    for (; descriptor.hasEntry(); descriptor.next()) {
        char code[3] = {};
        descriptor.getCountry(code);
        const uint8_t rating = descriptor.getRating();
        doc.startElement(0, 0, "Rating");
        writeCode(doc, "CountryCode", code);
        // Zero is kept apart because the sum below would report it as 3 years. It prints
        // "Undefined (0)", while a rating of 9 prints "12 Years (9)"; the raw code stays visible
        // in both forms.
        if (rating == 0) {
            doc.writeFormattedElement("RatingCode", "Undefined (%d)", rating);
        } else {
            // EN 300 468: the minimum age is the rating plus three years.
            doc.writeFormattedElement("RatingCode", "%d Years (%d)", rating + 3, rating);
        }
        doc.endElement();
    }
    doc.endElement();
}

}  // namespace

TreeWriterPtr newParentalRatingDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<ParentalRatingDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
