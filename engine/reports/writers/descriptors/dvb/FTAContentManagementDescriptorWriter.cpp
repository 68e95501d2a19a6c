/*
 * Writes the copy and redistribution controls of an FTA content management descriptor, first as
 * one summary state built from two of them and then individually.
 */
#include "engine/reports/writers/descriptors/dvb/FTAContentManagementDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentTexts.h"
#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/dvb/FTAContentManagementDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, FTAContentManagementDescriptor& descriptor, const ContentScope& scope) {
    DvbNames& names = *scope.names;
    const bool doNotScramble = descriptor.getDoNotScramble();
    const uint8_t remoteAccess = descriptor.getControlRemoteAccessOverInternet();
    // The scramble flag is placed above the remote access value, which must stay within 0 to 3 to
    // keep the two apart. Flag set with remote access 2 gives 4 | 2 = 6; flag clear gives 2. The
    // result is the key into kContentManagementState, so the weights must match that table.
    const uint32_t state = (doNotScramble ? 4u : 0u) | remoteAccess;
    doc.writeFormattedElement("ContentManagementState", "%s", lookupName(content_texts::kContentManagementState, state));
    doc.writeFormattedElement("UserDefined", "%d", descriptor.getUserDefined() ? 1 : 0);
    writeOneZero(doc, "DoNotScrambleFlag", doNotScramble);
    // Remote access is named a second time by itself, from scope.names, because the summary state
    // above prints no number.
    doc.writeFormattedElement("ControlRemoteAccessOverInternet", "%s (0x%X)", names.remoteAccessName(remoteAccess),
                              remoteAccess);
    writeOneZero(doc, "DoNotApplyRevocationFlag", descriptor.getDoNotApplyRevocation());
}

}  // namespace

TreeWriterPtr newFTAContentManagementDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeNamedContentWriter<FTAContentManagementDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
