/*
 * Checks that the teletext descriptor has an entry, then checks the language and type of each.
 */
#include "engine/model/rules/descriptors/dvb/TeletextDescriptorRule.h"

namespace orv {

void TeletextDescriptorRule::run(ViolationLog& log)
{
    restart();
    // Asked after restart(), so that it tells of the first entry and not of a finished walk.
    if (!descriptor().hasEntry()) {
        report<kEmpty>(log, descriptorText());
        return;
    }
    for (; descriptor().hasEntry(); descriptor().next()) {
        char code[3] = {};
        if (!isLanguage(descriptor().getLanguage(code), code))
            report<kLanguage>(log, descriptorText());
        const int type = descriptor().getTeletextType();
        if (type == 0 || type >= 6)
            report<kType>(log, descriptorText(), type);
    }
}

}  // namespace orv
