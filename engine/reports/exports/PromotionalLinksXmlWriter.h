#pragma once

#include <memory>
#include <string>

#include "engine/reports/exports/ExportParts.h"

namespace orv {

// "PromotionalLinks.xml": every RCT of the input with its links and images, each icon that has
// bytes written as a file of its own in rctFolder (which ends in '/'):
// "service<program>_ver<version>_icon<number>.png|jpeg|bin". No icon overwrites another of the
// same input: a name already taken gets "_2", "_3" ... before its extension. Null without a
// document.
std::unique_ptr<SIExportWriter> newPromotionalLinksXmlWriter(const ImageIconList* records, std::string rctFolder,
                                                             TreeDocPtr doc);

// The icon file name of an RCT's icon: "service%d_ver%d_icon%d.%s" with the program number,
// the version, the icon number and the extension of the MIME class.
std::string serviceIconFileName(const RctRecord& record, int iconNumber, const ImageIcon& icon);

}  // namespace orv
