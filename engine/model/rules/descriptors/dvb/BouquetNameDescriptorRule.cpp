/*
 * Checks the name's text, then compares its raw length with the length byte; the row shows the
 * name's length, not the descriptor's.
 */
#include "engine/model/rules/descriptors/dvb/BouquetNameDescriptorRule.h"

#include "engine/si/text/DvbTextDecoder.h"

namespace orv {

void BouquetNameDescriptorRule::run(ViolationLog& log)
{
    DvbString* name = descriptor().getBouquetName();
    checkText(log, name, kTextBouquetName, "bouquet name");
    const int kept = name == nullptr ? 0 : name->getRawLength();
    if (kept != length())
        report<kLength>(log, descriptorText(), kept);
}

}  // namespace orv
