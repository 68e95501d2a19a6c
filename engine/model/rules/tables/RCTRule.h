#pragma once

#include <array>

#include "engine/model/rules/RuleFormat.h"
#include "engine/model/rules/tables/TableRule.h"

namespace orv {

class RctTable;

struct RctRows {
    enum Row : uint8_t {
        LinkTypeReserved,
        TermOutOfScope,
        TermNotTrailer,
        SchemeUnexpected,
        PromotionalLanguageInvalid,
        IconMissingParts,
        Count
    };
};

inline constexpr std::array<RuleFormat, RctRows::Count> kRctFormats{{
    {"%s.LinkError", 0, "%s link_type (%d) reserved"},
    {"%s.LinkError", 0, "%s has HowRelatedCS:2007 link that is out of scope (%d)"},
    {"%s.LinkError", 0,
     "%s has HowRelatedCS:2007 link that is not trailer or group trailer link (%d)"},
    {"%s.LinkError", 0, "%s has link with unexpected HowRelatedCS scheme for DVB receiver (%d)"},
    {"%s.DescriptorError", 0, "%s promo text lang_code invalid"},
    {"%s.DescriptorError", 0, "%s image icon (%d) not decodable missing parts"},
}};

// The rule of one RCT: the descriptor loop rule over the table's own descriptors (first loop) and
// over every link's descriptors (second loop); then every link's type, how-related scheme and
// term, its promotional texts (language and DVB text coding), and whether every image icon the
// table's image_icon_descriptors announce arrived in all its parts.
class RCTRule : public TableRule<RctTable> {
public:
    using TableRule::TableRule;
    int32_t check(ViolationLog* log) override;
};

}  // namespace orv
