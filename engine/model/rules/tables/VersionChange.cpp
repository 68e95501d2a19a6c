#include "engine/model/rules/tables/VersionChange.h"

#include <cstdio>

namespace orv {

std::string versionSubject(const char* tableName, uint16_t id)
{
    char subject[64];
    std::snprintf(subject, sizeof subject, "%s 0x%04X", tableName != nullptr ? tableName : "", id);
    return subject;
}

void reportVersionChange(ViolationLog* log, RuleLocation& location, const std::string& subject,
                         const VersionStep& step)
{
    if (step.version == step.previousVersion) {
        if (!step.sameContent)
            reportRow<kVersionChangeFormats, VersionChangeRows::ContentWithoutNewVersion>(log, &location,
                                                                                        subject.c_str(), step.version);
        return;
    }
    reportEither<kVersionChangeFormats, VersionChangeRows::UpdateContentsUnchanged, VersionChangeRows::Update>(
        step.contentsUnchanged.value_or(false), log, &location, subject.c_str(), step.version);
}

}  // namespace orv
