#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "engine/si/descriptors/DescriptorAccessor.h"
#include "engine/si/descriptors/DescriptorKind.h"

namespace orv {

// Turns the bytes of one descriptor into its typed DescriptorAccessor. The parser keeps one
// accessor of every kind (made the first time that kind is met), so parsing re-aims an existing
// accessor: an accessor stays valid until the parser next parses a descriptor of the same kind
// (0x0F and 0x5F share one, so do the logical channel descriptors with and without specifier
// 0x233A) and until the parser is destroyed; parsing another kind leaves it alone.
class DescriptorParser {
public:
    DescriptorParser();
    virtual ~DescriptorParser();
    DescriptorParser(const DescriptorParser&) = delete;
    DescriptorParser& operator=(const DescriptorParser&) = delete;

    // `descriptor` starts at the tag byte and holds the whole descriptor as far as it is there
    // (descriptor_length + 2, or fewer when cut). formatIdentifier is the registration
    // format_identifier in force (not used); privateDataSpecifier the private_data_specifier in
    // force (0 when none). Null for a descriptor without a type under these conditions, a
    // too-short extension descriptor, or an empty span.
    virtual DescriptorAccessor* parse(std::span<const uint8_t> descriptor, uint32_t formatIdentifier,
                                      uint32_t privateDataSpecifier);

    DvbTextDecoder& textDecoder() { return *context_.textDecoder(); }
    UtcTimeHelper& timeHelper() { return *context_.timeHelper(); }

protected:
    // The accessor of a kind, made on first use; null when the kind has no accessor class yet.
    DescriptorAccessor* accessorOf(DescriptorKind kind);

private:
    DescriptorContext context_;
    // The accessors made so far, each with its kind: a loop meets few kinds, and a table kept for
    // the end of the input holds only those.
    std::vector<std::pair<DescriptorKind, std::unique_ptr<DescriptorAccessor>>> accessors_;
};

// A parser of typed accessors.
std::unique_ptr<DescriptorParser> newDescriptorParser();
// A parser whose parse always gives null (it still owns a text decoder and a time helper): the
// AIT reads its descriptors through their raw bytes only.
std::unique_ptr<DescriptorParser> newDescriptorContext();

// The accessor factories of the four families, each in its family's folder: a new accessor of
// the kind, or null when the kind is not of that family (or has no class yet). The parser asks
// them in turn the first time it meets a kind.
std::unique_ptr<DescriptorAccessor> newMpegDescriptorAccessor(DescriptorKind kind, const DescriptorContext* context);
std::unique_ptr<DescriptorAccessor> newDvbDescriptorAccessor(DescriptorKind kind, const DescriptorContext* context);
std::unique_ptr<DescriptorAccessor> newExtensionDescriptorAccessor(DescriptorKind kind, const DescriptorContext* context);
std::unique_ptr<DescriptorAccessor> newPrivateDescriptorAccessor(DescriptorKind kind, const DescriptorContext* context);

}  // namespace orv
