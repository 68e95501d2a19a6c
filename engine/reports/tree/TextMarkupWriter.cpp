#include "engine/reports/tree/TextMarkupWriter.h"

#include <algorithm>

namespace orv {

namespace {

constexpr std::string_view kTabs = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
static_assert(kTabs.size() == TextMarkupWriter::kMaxIndent);

std::string_view nameOf(const char* name) {
    if (name == nullptr) return {};
    std::string_view n(name);
    return n.substr(0, std::min(n.size(), TextMarkupWriter::kMaxNameLength));
}

}  // namespace

std::unique_ptr<TextMarkupWriter> newTextMarkupWriter(const char* path) {
    if (path == nullptr) return nullptr;
    std::unique_ptr<OutputFile> file = OutputFile::create(path);
    if (!file) return nullptr;
    return std::unique_ptr<TextMarkupWriter>(new TextMarkupWriter(std::move(file)));
}

std::string_view TextMarkupWriter::indentation(int depth) const {
    if (depth < 1 || depth > kMaxIndent) return {};
    return kTabs.substr(0, static_cast<std::size_t>(depth));
}

TextMarkupWriter::TextMarkupWriter(std::unique_ptr<OutputFile> file) : file_(std::move(file)) {
    out_.reserve(kFlushAt + kLineBufferSize);
}

bool TextMarkupWriter::endLine() {
    if (out_.size() >= kFlushAt) {
        file_->write(out_);
        out_.clear();
    }
    return !file_->failed();
}

bool TextMarkupWriter::finish() {
    if (!out_.empty()) file_->write(out_);
    out_.clear();
    return file_->commit();
}

bool TextMarkupWriter::openElement(const char* name) {
    const std::string_view n = nameOf(name);
    out_.append(indentation(depth_));
    out_.push_back('<');
    out_.append(n);
    out_.append(">\n");
    if (name != nullptr && depth_ < kMaxStoredDepth) {
        n.copy(names_[static_cast<std::size_t>(depth_)].data(), n.size());
        nameLengths_[static_cast<std::size_t>(depth_)] = static_cast<std::uint8_t>(n.size());
    }
    ++depth_;
    return endLine();
}

bool TextMarkupWriter::writeElement(const char* name, const char* value) {
    return writeElement(name, value != nullptr ? std::string_view(value) : std::string_view());
}

bool TextMarkupWriter::writeElement(const char* name, std::string_view value) {
    const std::string_view n = nameOf(name);
    const std::string_view open = depth_ == 0 ? ">:" : ">";
    const std::string_view indent = indentation(depth_);
    // The line, with its newline, stays below the line buffer: the value loses its end.
    const std::size_t fixed = indent.size() + 1 + n.size() + open.size() + 2 + n.size() + 2;
    const std::size_t roomForValue = kLineBufferSize - 1 - fixed;  // fixed stays far below the buffer
    std::string_view v = value.substr(0, std::min(value.find('\0'), roomForValue));
    out_.append(indent);
    out_.push_back('<');
    out_.append(n);
    out_.append(open);
    out_.append(v);
    out_.append("</");
    out_.append(n);
    out_.append(">\n");
    return endLine();
}

bool TextMarkupWriter::closeElement() {
    if (depth_ > 0) --depth_;
    const std::size_t d = static_cast<std::size_t>(depth_);
    const std::string_view n =
        depth_ < kMaxStoredDepth ? std::string_view(names_[d].data(), nameLengths_[d]) : std::string_view();
    out_.append(indentation(depth_));
    out_.append("</");
    out_.append(n);
    out_.append(">\n");
    return endLine();
}

}  // namespace orv
