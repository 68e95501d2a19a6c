#pragma once

#include <cstdint>
#include <memory>

#include "engine/model/rules/SIRule.h"

namespace orv {

class DescriptorAccessor;
class DvbRegistry;
class RuleLocation;
class SITableStore;

// What every descriptor rule is made with: the location of the enclosing table rule (borrowed),
// the private_data_specifier in force where the descriptor stands, the descriptor's accessor
// (borrowed from its table), the rule factory's registry and the SI table store. Each rule uses
// what its checks need.
struct DescriptorRuleContext {
    RuleLocation* location = nullptr;
    uint32_t privateDataSpecifier = 0;
    DescriptorAccessor* descriptor = nullptr;
    const DvbRegistry* registry = nullptr;
    SITableStore* store = nullptr;
};

// The frame every descriptor rule shares.
class DescriptorRule : public SIRule {
public:
    explicit DescriptorRule(const DescriptorRuleContext& context) : context_(context) {}

protected:
    RuleLocation* location() const { return context_.location; }
    uint32_t privateDataSpecifier() const { return context_.privateDataSpecifier; }
    const DvbRegistry* registry() const { return context_.registry; }
    SITableStore* store() const { return context_.store; }
    DescriptorAccessor* accessor() const { return context_.descriptor; }

private:
    DescriptorRuleContext context_;
};

// A rule that reads its descriptor through the concrete accessor type the descriptor dispatch
// table gives that descriptor; it is made only with an accessor of that type.
template <class AccessorType>
class TypedDescriptorRule : public DescriptorRule {
public:
    using Accessor = AccessorType;

    TypedDescriptorRule(Accessor& descriptor, const DescriptorRuleContext& context)
        : DescriptorRule(context), descriptor_(descriptor) {}

protected:
    Accessor& descriptor() const { return descriptor_; }

private:
    Accessor& descriptor_;
};

using DescriptorRuleMaker = SIRulePtr (*)(const DescriptorRuleContext& context);

// The maker of a typed rule: null unless the accessor really is of the rule's type and the
// location is there.
template <class Rule>
SIRulePtr makeTypedDescriptorRule(const DescriptorRuleContext& context)
{
    auto* typed = dynamic_cast<typename Rule::Accessor*>(context.descriptor);
    if (typed == nullptr || context.location == nullptr)
        return nullptr;
    return std::make_unique<Rule>(*typed, context);
}

// The maker of a rule that reads nothing but the common descriptor operations.
template <class Rule>
SIRulePtr makePlainDescriptorRule(const DescriptorRuleContext& context)
{
    if (context.descriptor == nullptr || context.location == nullptr)
        return nullptr;
    return std::make_unique<Rule>(context);
}

}  // namespace orv
