/*
 * Writes a program list as a flat tree: the total first, then one element per program with its
 * number, LCN and components. The base class supplies the document and drops it if the body was
 * stopped.
 */
#include "engine/reports/exports/ProgramsXmlWriter.h"

namespace orv {

namespace {

class ProgramsXmlWriter final : public DocumentExportWriter {
public:
    ProgramsXmlWriter(const ProgramList* programs, TreeDocPtr doc)
        : DocumentExportWriter(std::move(doc)), programs_(programs)
    {
    }

private:
    void writeBody(TreeDoc& doc) override
    {
        ExportElement root(doc, "Programs");
        // Comes before the null test, so a document without a list still states a total of 0.
        doc.writeFormattedElement("TotalPrograms", "%d", programs_ != nullptr ? static_cast<int>(programs_->size()) : 0);
        if (programs_ == nullptr)
            return;
        for (const auto& program : *programs_) {
            // A null program is skipped before nextElement is asked, so it is not weighed.
            if (!program || !nextElement())
                continue;
            ExportElement element(doc, "Program");
            doc.writeFormattedElement("ProgramNumber", "%d", program->getProgramNumber());
            doc.writeFormattedElement("LCN", "%d", program->getLogicalChannel());
            writeComponents(doc, program.get());
        }
    }

    // Borrowed, so the list must live until write has run.
    const ProgramList* programs_;
};

}  // namespace

std::unique_ptr<SIExportWriter> newProgramsXmlWriter(const ProgramList* programs, TreeDocPtr doc)
{
    return makeDocumentWriter<ProgramsXmlWriter>(std::move(doc), programs);
}

}  // namespace orv
