#pragma once

// The PES filter and worker thread of a stream handler (see FilterWorker): every completed PES
// packet of the PID (any stream_id) goes to the handler's callback on the worker, in stream order.

#include <cstdint>
#include <optional>

#include "engine/handlers/common/FilterWorker.h"

namespace orv {

class PesWorker : public FilterWorker<PesFilterKind> {
public:
    // The filter's buffer: four PES packets of the largest size fit whole.
    static constexpr size_t kPesBuffer = PesFilterKind::kBuffer;

    using FilterWorker::FilterWorker;

    // As FilterWorker::start; with a PCR PID every packet carries the PCR base last seen on that
    // PID when the packet completed (0 before the first).
    int start(uint16_t pid, std::optional<uint16_t> pcrPid)
    {
        return FilterWorker::start(pid, [pcrPid](PesFilter& filter) {
            if (pcrPid)
                filter.setPcrPid(*pcrPid);
        });
    }
};

}  // namespace orv
