#pragma once

// What the EIT stores of one input may hold, and what they could not keep or hand on. A stream may
// name any number of services (2^32 keys of transport_stream_id and service_id) and send any
// number of days and sections for each; the stores keep the first services up to a bound, and
// event loops up to a byte budget, and count what they turn away, so that the memory of a scan
// stays flat past the bound and the findings say what was not kept.

#include <cstddef>
#include <cstdint>

namespace orv {

// The bounds of the EIT stores of one input (and of the present/following requests, one per service,
// that the SDTs of an input make). A real multiplex's EIT names a few hundred services
// (the largest shared capture 170) and its eight-day schedules take a few MiB; a stream that
// makes up services or days reaches the bounds instead of the end of memory.
struct EitStoreLimits {
    static constexpr size_t kServices = 8192;
    static constexpr uint64_t kBytes = uint64_t{64} << 20;

    // Services (stores) kept, and services whose present/following is asked for.
    size_t services = kServices;
    // Bytes of everything kept: event loops, and a fixed share per service and per stored section.
    uint64_t bytes = kBytes;
};

// What the EIT stores of an input turned away under their limits.
struct EitLeftOut {
    // Distinct services of which EIT sections were not kept, counted up to the number a fixed
    // table can tell apart; uncounted is set when more than those were turned away.
    uint64_t services = 0;
    bool uncounted = false;
    // Sections not kept.
    uint64_t sections = 0;
    // Distinct services whose present/following was not asked for (an SDT named them once as
    // many present/following requests as the bound of services were made), counted as above.
    uint64_t unasked = 0;
    bool unaskedUncounted = false;
    // EIT of a service was kept from the listeners because the scan was stopped (a table not
    // handed on, or a present/following not asked for): the rules of those tables did not run.
    bool notHandedOn = false;
    EitStoreLimits limits;

    bool any() const { return sections != 0 || unasked != 0; }
};

// Where the end-of-input checks learn what the EIT stores left out, and of which services EIT
// may have come that did not reach the tables (turned away under the limits, or not handed on
// because the scan was stopped while the schedules were handed on).
class EitLeftOutSource {
public:
    virtual ~EitLeftOutSource() = default;
    virtual EitLeftOut eitLeftOut() = 0;
    virtual bool eitMayBeMissing(uint16_t transportStreamId, uint16_t serviceId) = 0;
};

}  // namespace orv
