#pragma once

namespace orv {

class DescriptorIterator;
class RuleLocation;
class ViolationLog;
class DvbRegistry;

// The loop-wide checks the descriptor loop rule runs over every descriptor loop of every table,
// in this order, before it checks the descriptors one by one. Each rewinds the iterator, walks
// the whole loop (skipping descriptors without an accessor) and does nothing when an argument is
// missing. Findings go to the violations list with the location.

// Tag 0xFF ("{table}.ForbiddenDescriptor") and extension descriptors DVB does not define
// (extension tag 0x12 and above).
void checkForbiddenDescriptors(DescriptorIterator* iterator, RuleLocation* location, ViolationLog* log,
                               const DvbRegistry* registry);
// User-private descriptors without a private_data_specifier or under an unallocated one (unless a
// registration descriptor's format_identifier is in force), and a loop that ends with a scoping
// descriptor (0x05, 0x0F, 0x5F), which then scopes nothing.
void checkDescriptorScoping(DescriptorIterator* iterator, RuleLocation* location, ViolationLog* log,
                            const DvbRegistry* registry);
// Descriptors of length 0 (but a related content descriptor 0x74): "{table}.EmptyDescriptor",
// severity 3.
void checkEmptyDescriptor(DescriptorIterator* iterator, RuleLocation* location, const DvbRegistry* registry,
                          ViolationLog* log);
// Message descriptors (extension 0x08) that repeat the message_id and language of an earlier one.
void checkMessageIdDuplicates(DescriptorIterator* iterator, RuleLocation* location, const DvbRegistry* registry,
                              ViolationLog* log);

}  // namespace orv
