#pragma once
// Turns a file the engine could not write into a row of "VIOLATIONS": the user sees which file is
// missing and why, next to the stream's findings. Information (severity 1): the stream is not at
// fault, so the row does not count as a violation of the scan.
//
// Files fail on whichever thread writes them (stream handler workers among them), so the rows
// wait and go to the list together, ordered by path, when the engine hands them over at the end
// of the scan: the same rows in the same order on every run.

#include "engine/core/common/OutputFile.h"
#include "engine/model/violations/HeldViolationSink.h"

namespace orv {

class ViolationSink;

class OutputFailureRows final : public OutputFailureReporter {
public:
    // Borrowed; null reports nothing.
    explicit OutputFailureRows(ViolationSink* sink) : rows_(sink) {}

    // Rule "Output.FileNotWritten", description "File not written: <path> (<reason>)".
    void fileNotWritten(std::string_view path, std::string_view reason) override;
    // Lists the rows held so far, ordered by their text.
    void handOver() { rows_.handOverSorted(); }

private:
    HeldViolationSink rows_;
};

} // namespace orv
