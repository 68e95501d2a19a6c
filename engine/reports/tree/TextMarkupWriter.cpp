#include "engine/reports/tree/TextMarkupWriter.h"

#include <algorithm>
#include <cstring>

namespace orv {

namespace {

constexpr std::string_view kTabs = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
static_assert(kTabs.size() == TextMarkupWriter::kMaxIndent);

std::string_view nameOf(const char* name) {
    if (name == nullptr) return {};
    std::string_view n(name);
    return n.substr(0, std::min(n.size(), TextMarkupWriter::kMaxNameLength));
}

// Appends pieces into a fixed line, each cut to what is left; returns the length.
class LineBuilder {
public:
    explicit LineBuilder(std::array<char, TextMarkupWriter::kLineBufferSize>& line) : line_(line) {}
    void add(std::string_view s) {
        const std::size_t n = std::min(s.size(), room());
        if (n == 0) return;
        std::memcpy(line_.data() + len_, s.data(), n);
        len_ += n;
    }
    std::size_t room() const { return line_.size() - 1 - len_; }
    std::size_t length() const { return len_; }

private:
    std::array<char, TextMarkupWriter::kLineBufferSize>& line_;
    std::size_t len_ = 0;
};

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

bool TextMarkupWriter::writeLine(std::size_t length) {
    return file_->write(line_.data(), length);
}

bool TextMarkupWriter::openElement(const char* name) {
    const std::string_view n = nameOf(name);
    LineBuilder line(line_);
    line.add(indentation(depth_));
    line.add("<");
    line.add(n);
    line.add(">\n");
    if (name != nullptr && depth_ < kMaxStoredDepth) {
        auto& slot = names_[static_cast<std::size_t>(depth_)];
        n.copy(slot.data(), n.size());
        slot[n.size()] = '\0';
    }
    ++depth_;
    return writeLine(line.length());
}

bool TextMarkupWriter::writeElement(const char* name, const char* value) {
    const std::string_view n = nameOf(name);
    const std::string_view open = depth_ == 0 ? ">:" : ">";
    std::string_view v = value != nullptr ? std::string_view(value) : std::string_view();
    const std::size_t fixed = indentation(depth_).size() + 1 + n.size() + open.size() + 2 + n.size() + 2;
    const std::size_t roomForValue = kLineBufferSize - 1 - fixed;  // fixed stays far below the buffer
    v = v.substr(0, std::min(v.size(), roomForValue));
    LineBuilder line(line_);
    line.add(indentation(depth_));
    line.add("<");
    line.add(n);
    line.add(open);
    line.add(v);
    line.add("</");
    line.add(n);
    line.add(">\n");
    return writeLine(line.length());
}

bool TextMarkupWriter::closeElement() {
    if (depth_ > 0) --depth_;
    const std::string_view n =
        depth_ < kMaxStoredDepth ? std::string_view(names_[static_cast<std::size_t>(depth_)].data())
                                 : std::string_view();
    LineBuilder line(line_);
    line.add(indentation(depth_));
    line.add("</");
    line.add(n);
    line.add(">\n");
    return writeLine(line.length());
}

}  // namespace orv
