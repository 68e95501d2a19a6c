/*
 * Compares the user_defined flag with the presence of a private data specifier, after a length
 * test and before a test for the reserved scrambling state. The three tests are independent, so
 * one descriptor can give up to three rows.
 */
#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/dvb/FTAContentManagementDescriptor.h"

namespace orv {

// FTA_content_management_descriptor (0x7E): one byte (the fields read 0 otherwise); user_defined
// set exactly when a private_data_specifier is in force; and, as information, the reserved state
// of do_not_scramble 1 with remote access 1.
class FTAContentManagementDescriptorRule
    : public DescriptorRuleFrame<FTAContentManagementDescriptorRule, FTAContentManagementDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    enum Row : size_t { kLength, kUserDefinedUnscoped, kSpecifierUnused, kReservedState };
    // The last row has 3 where the others have 0, which marks it as information.
    static constexpr std::array<RuleFormat, 4> kFormats{{
        {kDescriptorErrorId, 0, "%s FTA Content Manage descriptor length (%d) illegal"},
        {kDescriptorErrorId, 0, "%s FTA CMG descriptor user defined=1 without scoping specifier"},
        {kDescriptorErrorId, 0, "%s FTA CMG descriptor user defined=0 yet specifier present"},
        {kDescriptorErrorId, 3, "%s FTA CMG descriptor state (1,1) reserved value"},
    }};

    void run(ViolationLog& log)
    {
        if (length() != 1)
            report<kLength>(log, descriptorText(), length());
        // Without a registry the specifier counts as in force; testing for null first also guards
        // the isZero call.
        const bool specifierInScope = registry() == nullptr || !registry()->isZero(privateDataSpecifier());
        const bool userDefined = descriptor().getUserDefined();
        // The two must agree: flag 1 with a zero specifier gives the first row, flag 0 with a
        // nonzero one the second.
        if (userDefined && !specifierInScope)
            report<kUserDefinedUnscoped>(log, descriptorText());
        else if (!userDefined && specifierInScope)
            report<kSpecifierUnused>(log, descriptorText());
        if (descriptor().getDoNotScramble() && descriptor().getControlRemoteAccessOverInternet() == 1)
            report<kReservedState>(log, descriptorText());
    }
};

}  // namespace orv
