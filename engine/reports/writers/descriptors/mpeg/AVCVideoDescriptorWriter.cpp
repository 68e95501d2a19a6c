/*
 * Reports the profile, compatibility and level fields of an AVC stream in one flat run, without
 * loops or conditions, so the set of elements is the same for each such descriptor.
 */
#include "engine/reports/writers/descriptors/mpeg/AVCVideoDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/mpeg/AVCVideoDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, AVCVideoDescriptor& descriptor, const ContentScope&) {
    // Profile and level are shown in hex, though H.264 usually quotes them in decimal: High
    // profile, 100, appears as 0x64, and level 4.0, coded as 40, appears as 0x28.
    doc.writeFormattedElement("ProfileIDC", "0x%02X", descriptor.getProfileIdc());
    writeTrueFalse(doc, "constraint_set0_flag", descriptor.getConstraintSet0Flag());
    writeTrueFalse(doc, "constraint_set1_flag", descriptor.getConstraintSet1Flag());
    writeTrueFalse(doc, "constraint_set2_flag", descriptor.getConstraintSet2Flag());
    doc.writeFormattedElement("AVC_compatible_flags", "0x%02X", descriptor.getAvcCompatibleFlags());
    doc.writeFormattedElement("level_idc", "0x%02X", descriptor.getLevelIdc());
    writeTrueFalse(doc, "AVC_still_present", descriptor.getAvcStillPresent());
    writeTrueFalse(doc, "AVC_24_hour_picture_flag", descriptor.getAvc24HourPictureFlag());
}

}  // namespace

TreeWriterPtr newAVCVideoDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<AVCVideoDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
