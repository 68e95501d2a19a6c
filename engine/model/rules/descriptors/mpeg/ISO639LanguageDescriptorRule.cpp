/*
 * Walks the language entries and reports each bad code separately, so one descriptor can give
 * several rows with the same text.
 */
#include "engine/model/rules/descriptors/mpeg/ISO639LanguageDescriptorRule.h"

namespace orv {

void ISO639LanguageDescriptorRule::run(ViolationLog& log)
{
    restart();
    for (; descriptor().hasEntry(); descriptor().next()) {
        char code[3] = {};
        if (!isLanguage(descriptor().getLanguage(code), code))
            report<kLanguage>(log, descriptorText());
    }
}

}  // namespace orv
