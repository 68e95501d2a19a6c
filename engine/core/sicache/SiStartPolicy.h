#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace orv {

class PatTable;
class PmtTable;
class ReceiverProfile;
class SiFilterOpener;

// What the SI cache opens when a tuning begins, and what it opens as the PSI arrives.
class SiStarter {
public:
    virtual ~SiStarter() = default;
    virtual int start() = 0;
    virtual int stop() = 0;
    virtual int onPat(const PatTable& pat) = 0;
    // -1 when the PMT made the starter open further PIDs (it wants the next PMT too), else 0.
    virtual int onPmt(PmtTable& pmt) = 0;
};

// The six fixed DVB SI PIDs: PAT, CAT, NIT, SDT/BAT, TDT/TOT and EIT (the EIT PID with the large
// buffer).
class StandardSiStarter final : public SiStarter {
public:
    explicit StandardSiStarter(SiFilterOpener& opener) : opener_(opener) {}
    int start() override;
    int stop() override;
    int onPat(const PatTable&) override { return 0; }
    int onPmt(PmtTable&) override { return 0; }

private:
    SiFilterOpener& opener_;
};

// Private SI (the profile's private-SI flag): the PAT PID, then the PIDs that PMTs announce as
// carrying private SI under the "FSAT" private_data_specifier.
class PrivateSiRunner final : public SiStarter {
public:
    static constexpr uint32_t kSpecifier = 0x46534154;  // "FSAT"

    explicit PrivateSiRunner(SiFilterOpener& opener) : opener_(opener) {}
    int start() override;
    int stop() override;
    int onPat(const PatTable&) override { return 0; }
    int onPmt(PmtTable& pmt) override;

    uint32_t openedTotal() const { return total_; }

private:
    void openPrivate(uint16_t pid);

    SiFilterOpener& opener_;
    uint32_t openedThisCall_ = 0;
    uint32_t total_ = 0;
    std::array<bool, 0x2000> opened_{};
};

// Chooses the starter for a tuning.
class SiStartPolicy {
public:
    SiStartPolicy(ReceiverProfile& profile, SiFilterOpener& opener);
    // The private-SI runner while the profile's private-SI flag is set, else the standard starter.
    SiStarter& select();

private:
    ReceiverProfile& profile_;
    StandardSiStarter standard_;
    PrivateSiRunner privateRunner_;
};

}  // namespace orv
