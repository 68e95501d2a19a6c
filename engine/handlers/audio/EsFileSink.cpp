/*
 * Writes the payload bytes of one audio stream to a file until the budget refuses a write, and
 * puts the file in place on close or destruction, unless discard dropped it first.
 */
#include "engine/handlers/audio/EsFileSink.h"

#include "engine/core/common/BoundedText.h"
#include "engine/core/common/OutputBudget.h"
#include "engine/core/common/OutputFile.h"

namespace orv {

EsFileSink::EsFileSink(const std::string& path, OutputBudget* budget) : budget_(budget)
{
    if (path.size() > kMaxPathChars) {
        reportFileNotWritten(path, "path too long");
        return;
    }
    file_ = OutputFile::create(path);
}

EsFileSink::~EsFileSink()
{
    close();
}

int EsFileSink::write(const uint8_t* data, size_t length)
{
    if (!file_)
        return -1;
    if (length == 0)
        return 0;
    // The flag is tested first, so after a refusal the budget is not asked again, even for a
    // smaller piece that would fit.
    if (limitReached_ || (budget_ != nullptr && !budget_->take(length, 0))) {
        limitReached_ = true;
        bytesNotWritten_ += length;
        return -1;
    }
    return file_->write(data, length) ? 0 : -1;
}

void EsFileSink::close()
{
    if (!file_)
        return;
    file_->commit();
    file_.reset();
}

void EsFileSink::discard()
{
    file_.reset();
}

}  // namespace orv
