#pragma once

#include <cstdint>

namespace orv {

class PatTable;
class CatTable;
class PmtTable;

// A follower of the PSI that the SI report coordinator hands tables to: the component registry,
// the program extractor and the hidden-PID tracker. Tables are lent for the call; a consumer that
// keeps one keeps a clone. Results are not read.
class PsiTableConsumer {
public:
    virtual ~PsiTableConsumer() = default;
    // An input starts ("ScanRunner").
    virtual int32_t onInput(const char* name) = 0;
    // The input ended ("ScanRunner"): workers end and files are closed before this returns.
    virtual int32_t onEnd() = 0;
    // Table events ("Searcher"): a PAT after its rule has run and it is stored; a PMT before its
    // rule runs; the CAT never reaches the program extractor.
    virtual int32_t onPAT(PatTable* pat) = 0;
    virtual int32_t onCAT(CatTable* cat) = 0;
    virtual int32_t onPMT(PmtTable* pmt) = 0;
};

}  // namespace orv
