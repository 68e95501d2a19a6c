#pragma once
// Turns a file the engine could not write into a row of "VIOLATIONS": the user sees which file is
// missing and why, next to the stream's findings. Information (severity 1): the stream is not at
// fault, so the row does not count as a violation of the scan.

#include "engine/core/common/OutputFile.h"

namespace orv {

class ViolationSink;

class OutputFailureRows final : public OutputFailureReporter {
public:
    // Borrowed; null reports nothing.
    explicit OutputFailureRows(ViolationSink* sink) : sink_(sink) {}

    // Rule "Output.FileNotWritten", description "File not written: <path> (<reason>)".
    void fileNotWritten(std::string_view path, std::string_view reason) override;

private:
    ViolationSink* sink_;
};

} // namespace orv
