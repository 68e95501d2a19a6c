/*
 * Cuts a container file into its structures and then cuts the data repository into fragments by
 * the offsets of the fragment index. The index gives no sizes, so each fragment ends where the
 * next entry begins.
 */
#include "engine/handlers/carousel/TvaFragmentReader.h"

namespace orv {

using namespace dsmcc;

TvaContainer::TvaContainer(ByteSpan file) : file_(file)
{
    if (file_.size() >= 2)
        numStructures_ = u8At(file_, 0);
}

std::vector<std::optional<TvaStructure>> TvaContainer::structures(int type) const
{
    std::vector<std::optional<TvaStructure>> out;
    for (uint32_t j = 0; j < numStructures_; ++j) {
        const uint64_t header = 1 + uint64_t(j) * kHeaderBytes;
        // Header 0 is at offset 1 and header 2 at 17. Later headers lie further on, so the first
        // that does not fit ends the search.
        if (!fitsAt(file_, header, kHeaderBytes))
            break;
        const uint8_t structureType = u8At(file_, header);
        if (type >= 0 && structureType != type)
            continue;
        const uint32_t pointer = beAt(file_, header + 2, 3);
        const uint32_t length = beAt(file_, header + 5, 3);
        if (!fitsAt(file_, pointer, length)) {
            // The empty entry keeps the header's place, which lets first report none instead of a
            // later structure.
            out.emplace_back(std::nullopt);
            continue;
        }
        out.push_back(TvaStructure{structureType, u8At(file_, header + 1), sliceAt(file_, pointer, length)});
    }
    return out;
}

std::optional<TvaStructure> TvaContainer::first(uint8_t type) const
{
    const std::vector<std::optional<TvaStructure>> all = structures(type);
    return all.empty() ? std::nullopt : all.front();
}

std::vector<TvaIndexEntry> readTvaIndexEntries(ByteSpan index, size_t maxEntries)
{
    std::vector<TvaIndexEntry> entries;
    // An index of 15 bytes gives entries at 2 and 8; the last byte is left over.
    for (uint64_t at = 2; entries.size() < maxEntries && fitsAt(index, at, 6); at += 6)
        entries.push_back(TvaIndexEntry{u16At(index, at), u8At(index, at + 2), beAt(index, at + 3, 3)});
    return entries;
}

TvaFragmentReader::TvaFragmentReader(ByteSpan file)
{
    const TvaContainer container(file);
    repository_ = container.first(kTvaDataRepository);
    const std::optional<TvaStructure> index = container.first(kTvaFragmentIndex);
    if (!index)
        return;
    const std::vector<TvaIndexEntry> entries = readTvaIndexEntries(index->data, kMaxEntries);
    const int64_t repositoryLength = repository_ ? int64_t(repository_->data.size()) : 0;
    for (size_t e = 0; e < entries.size(); ++e) {
        TvaFragment fragment;
        fragment.id = entries[e].id;
        fragment.version = entries[e].version;
        fragment.offset = entries[e].offset;
        // Offsets 0, 100 and 250 in a repository of 400 bytes give sizes 100, 150 and 150.
        const int64_t end = e + 1 < entries.size() ? int64_t(entries[e + 1].offset) : repositoryLength;
        fragment.size = end - fragment.offset;
        // Offsets 300 then 100 give the first a size of -200: the fragment is listed, but without
        // data.
        if (repository_ && fragment.offset >= 0 && fragment.size >= 0 &&
            fragment.offset + fragment.size <= repositoryLength)
            fragment.data = repository_->data.subspan(size_t(fragment.offset), size_t(fragment.size));
        fragments_.push_back(fragment);
    }
}

}  // namespace orv
