#include "engine/model/rules/descriptors/mpeg/ISO639LanguageDescriptorRule.h"

#include "engine/si/registry/DvbRegistry.h"

namespace orv {

void ISO639LanguageDescriptorRule::run(ViolationLog& log)
{
    restart();
    for (; descriptor().hasEntry(); descriptor().next()) {
        char code[3] = {};
        if (descriptor().getLanguage(code) != 0 || !registry()->isLanguageCode(std::string_view(code, 3)))
            report<kLanguage>(log, descriptorText());
    }
}

}  // namespace orv
