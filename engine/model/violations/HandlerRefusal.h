#pragma once

// What a stream handler says when it found no filter on its PID: the refusal in a list row's words
// ("all 255 section filters in use, none for PID 0x1A10", "PID 0x0300 carries sections"), and once
// the same as a warning of its rule, "<kind> PID 0x1A10 <not done>: <why>". A refusal that names no
// limit of the filters (the handler had no PID, the engine shuts down) says nothing. Said by the
// handler's start; a request its owner finds the PID would refuse before the handler is made is
// noted instead, and its warning is said with those of every request refused alike (RefusalRows).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/filters/FilterRefusal.h"
#include "engine/core/streams/StreamHandlers.h"

namespace orv {

class ViolationSink;

// The row's words of why ("" for None and for a refusal that names no limit), reported to sink
// (may be null) in the words of the handler's filter use when not empty.
std::string sayFilterRefusal(ViolationSink* sink, const HandlerFilterUse& use, uint16_t pid, FilterRefusal why);

// The requests of an input refused before their handlers were made, said as one warning per rule,
// handler kind, PID and reason, however many requests met it: it counts them and names their
// programs, a few, then how many more, as the lists name the programs of a shared PID ("EMM/ECM
// PID 0x0100 not served for 584 requests, of programs 17, 18, 19 and 581 more: more than 16
// section filters on PID 0x0100"; one request: "... not served for program 17: ..."; an EMM
// dump's, of no program: "... not served: ..."). Each request's list row says why in full. The
// rows come in the order each first refusal came. Used on the thread that makes the components.
class RefusalRows {
public:
    // Programs a row names by number at most; past them one names three and how many more.
    static constexpr size_t kNamedPrograms = 4;

    // One request refused: why is the row's words of it (not empty); program: the request's, if
    // it has one.
    void note(const HandlerFilterUse& use, uint16_t pid, const std::string& why, std::optional<uint16_t> program);
    // One warning per rule, kind, PID and reason, to sink (may be null).
    void report(ViolationSink* sink) const;
    void clear();

private:
    struct Row {
        const HandlerFilterUse* use = nullptr;
        uint16_t pid = 0;
        std::string why;
        size_t requests = 0;
        // Distinct programs in the order they came: the first kNamedPrograms, and how many in all.
        std::vector<uint16_t> named;
        size_t programs = 0;
        std::optional<uint16_t> lastProgram;
    };
    // The text of the row's warning.
    static std::string text(const Row& row);

    std::vector<Row> rows_;
    std::map<std::tuple<std::string, std::string, uint16_t, std::string>, size_t> index_;
};

}  // namespace orv
