#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

#include "engine/core/engine/StopAllowance.h"
#include "engine/core/scan/SITableListener.h"
#include "engine/core/scan/StopCut.h"
#include "engine/model/ReportPorts.h"
#include "engine/model/ScanCoverage.h"

namespace orv {

class ComponentLists;
class EndOfScanServiceChecks;
class EngineSettings;
class OutputFolders;
class PcrAnalyser;
class PidNamings;
class PidStatistics;
class PsiTableConsumer;
class ScanProgress;
class SIRule;
class SIRuleFactory;
class SITableStore;
class StreamClock;
class TableRepetitionMonitor;
class ViolationLog;
class ViolationSink;

// The first table listener of a scan and the spine of the compliance side: for every table it
// runs the table's rule, counts one scanned item, keeps the table as the latest of its kind and
// hands PSI tables to its three consumers (component registry, program extractor, hidden-PID
// tracker). At the end of an input it runs the end-of-input rule, ends its consumers, builds the
// model from its store, runs the end-of-input checks, fills the 30 list reports and writes the SI
// exports, then empties the store. At scan start it clears the log and the reports; at scan end
// it finishes the log and saves the reports.
//
// Once the scan is aborted, the input does at most a bounded number of items more of that work,
// charged to the one allowance of the work after a Stop that the coordinator keeps
// (StopAllowance), the services and programs the rules of tables still coming visit included:
// what the allowance does not reach is left out, and each list it did not reach, or cut short,
// says so in one row. The health check and the PID list (with the PID usage they read) have a
// share of their own, so a stopped scan writes them whatever the rest took; and so have the
// tables the searcher still hands on after the abort, so that however many tables the part read
// completed, what they took is still listed.
//
// What the scan covered (ScanCoverage) is settled here as each input ends and handed to the rules,
// checks and lists of the end of the input, which speak of a stopped scan's part read and claim
// nothing missing that it did not read far enough to find; the log claims no absence of violations
// or dynamic changes unless it says the findings are complete (an input ended, and a Stop kept
// nothing from the rules: no work cut short, no EIT table held back, no PMT left unasked).
//
// No lock: table events run on "Searcher", onInput and onEnd on "ScanRunner", reset and finish on
// the caller's scan thread, and these never overlap.
class SIReportCoordinator final : public SITableListener {
public:
    // Every argument is borrowed and may be null (the step that needs it is then left out). The
    // component registry's lists are found on it when it offers ComponentLists. The coordinator
    // makes its own end-of-input checks (settings, sink), SI table store (PID statistics) and rule
    // factory (store, repetition monitor), and has the manager make its 30 list reports.
    SIReportCoordinator(ViolationLog* violationLog, PidStatistics* pidStatistics, PcrAnalyser* pcrAnalyser,
                        PsiTableConsumer* componentRegistry, PsiTableConsumer* programExtractor,
                        PsiTableConsumer* hiddenPidTracker, OutputFolders* outputFolders, ScanProgress* scanProgress,
                        TableRepetitionMonitor* repetitionMonitor, SIExport* siExport, ViolationSink* violationSink,
                        ListReportManager* listReportManager, const EngineSettings* settings);
    ~SIReportCoordinator() override;
    SIReportCoordinator(const SIReportCoordinator&) = delete;
    SIReportCoordinator& operator=(const SIReportCoordinator&) = delete;

    int reset() override;
    int onInput(const char* name) override;
    int onEnd() override;
    int onPAT(PatTable* pat) override;
    int onCAT(CatTable* cat) override;
    int onPMT(PmtTable* pmt) override;
    int onSDT(SdtTable* sdt) override;
    int onNIT(NitTable* nit) override;
    int onBAT(BatTable* bat) override;
    int onRCT(RctTable* rct) override;
    int onEIT(EitTable* eit) override;
    int onTimeTable(TdtTotTable* table) override;
    int onAIT(AitTable* ait) override;
    int finish() override;
    // Frees the end-of-input checks only; the coordinator lives as long as the engine.
    int release() override;

    // The shares of the work after a Stop, from the next input on.
    void setStopShares(const StopAllowance::Shares& shares) { shares_ = shares; }
    // The allowance of the work after a Stop of the current input: the searcher charges its tables'
    // share before each table it hands on after the Stop (Searcher::setStopAllowance), and a table
    // it refused keeps the findings from being called complete.
    StopAllowance& stopAllowance() { return allowance_; }
    // The stream's clock (borrowed; null: nothing is timed): what an input covered, and where the
    // store places each SDT.
    void setStreamClock(const StreamClock* clock);
    // Where a Stop cut the input (asked once it has ended): none when it was read to its end, so
    // that a scan aborted after that read the whole capture. Empty: an aborted scan's input counts
    // as stopped where the clock stands.
    void setStopCut(std::function<std::optional<StopCut>()> cut) { stopCut_ = std::move(cut); }
    // What the scan covered so far (its last input's part read).
    const ScanCoverage& coverage() const { return coverage_; }

    SITableStore* store() const { return store_.get(); }
    SIRuleFactory* ruleFactory() const { return ruleFactory_.get(); }
    // The end-of-input service checks (null once released).
    EndOfScanServiceChecks* serviceChecks() const { return checks_.get(); }
    // Where the service checks and the lists learn what the EIT stores left out (borrowed; null:
    // nothing was), so that none of them calls that EIT absent.
    void setEitLeftOut(EitLeftOutSource* source);
    // What the input read of each program (the SI cache's record), asked once the input has ended.
    // Empty: nothing is known per program (no PMT read and not taken, none left unasked).
    void setProgramsRead(std::function<ProgramsRead()> programsRead) { programsRead_ = std::move(programsRead); }
    // Called as each table reaches the coordinator, before its rule runs, with its kind ("PAT",
    // "SDT", "TDT/TOT"...): where a test stops a scan. Set before the scan.
    void setTableHook(std::function<void(const char* table)> hook) { tableHook_ = std::move(hook); }

private:
    // How the input that ends was read: to its end, or up to where a Stop cut it.
    struct ReadWhole {};
    struct ReadStopped {
        StopCut cut;
    };
    using InputRead = std::variant<ReadWhole, ReadStopped>;
    InputRead inputRead() const;
    // What the part read covered, from how it was read and what the tables took of it.
    ScanCoverage::Read partRead(const InputRead& read) const;

    void reached(const char* table);
    // Runs the rule into the log while the work after an abort goes on.
    void check(std::unique_ptr<SIRule> rule);
    void count();
    ListReport* report(ListReportSlot slot) const { return reports_[static_cast<size_t>(slot)].get(); }
    // One list report update of the end of an input; a missing report is skipped.
    void update(ListReportSlot slot, const ListReportInput& input);
    // A list that grows with the programs, components or services: written within a share of its
    // own (input.work is replaced by it).
    void updateWithinShare(ListReportSlot slot, ListReportInput input);
    // Such a list of a model built within its own share: when that share cut the model short, the
    // list says that it leaves out the rest.
    void updateModelList(ListReportSlot slot, ListReportInput input, bool modelWhole);
    // A component list report: the list is asked for just before the update and released after it.
    void updateComponents(ListReportSlot slot, const ListReportInput& base,
                          std::unique_ptr<ComponentList> (ComponentLists::*list)());
    template <class Consumer>
    void toConsumers(Consumer&& call, bool withExtractor = true);
    // An SI table event: the rule made, the table counted, the rule run, the table stored.
    template <class Table>
    void onSiTable(Table* table, std::unique_ptr<SIRule> (SIRuleFactory::*makeRule)(Table*),
                   void (SITableStore::*keep)(const Table*));

    ViolationLog* violationLog_;
    PidStatistics* pidStatistics_;
    PsiTableConsumer* componentRegistry_;
    PsiTableConsumer* programExtractor_;
    PsiTableConsumer* hiddenPidTracker_;
    ComponentLists* componentLists_;
    ScanProgress* scanProgress_;
    TableRepetitionMonitor* repetitionMonitor_;
    SIExport* siExport_;
    std::unique_ptr<EndOfScanServiceChecks> checks_;
    std::array<std::unique_ptr<ListReport>, kListReportSlotCount> reports_{};
    std::unique_ptr<SITableStore> store_;
    // What the versions of the PAT, the CAT and the PMTs named over the input.
    std::unique_ptr<PidNamings> namings_;
    std::unique_ptr<SIRuleFactory> ruleFactory_;
    StopAllowance::Shares shares_;
    // The work after a Stop of the current input (begun afresh by onInput).
    StopAllowance allowance_;
    EitLeftOutSource* eitLeftOut_ = nullptr;
    std::function<ProgramsRead()> programsRead_;
    std::function<void(const char*)> tableHook_;
    std::function<std::optional<StopCut>()> stopCut_;
    const StreamClock* clock_ = nullptr;
    ScanCoverage coverage_;
};

}  // namespace orv
