#pragma once

#include <atomic>
#include <cstdint>

namespace orv {

// The receiver whose view of the stream the engine takes: which private data specifiers it
// understands, which country's local time offset it uses, which language it prefers, whether
// private SI and EIT schedule sections are collected. One per process (getReceiverProfile).
//
// The fields are read on the SI cache, searcher and scan threads while the engine's settings
// operations may write them, so each is atomic; nothing needs two of them to change together.
class ReceiverProfile {
public:
    // Profile values the engine uses.
    static constexpr uint32_t kProfileUk = 0;        // knows private_data_specifier 0x233A only
    static constexpr uint32_t kProfileFreesat = 3;   // knows "FSAT" only
    static constexpr uint32_t kProfileAll = 11;      // the engine's own: every specifier
    // Country values.
    static constexpr uint32_t kCountryGbr = 12;
    static constexpr uint32_t kCountryIrl = 20;
    // Language values.
    static constexpr uint32_t kLanguageEnglish = 0;  // "eng"
    static constexpr uint32_t kLanguageWelsh = 1;    // "wel" or "cym"
    static constexpr uint32_t kLanguageGaelic = 2;   // "gla"
    static constexpr uint32_t kLanguageIrish = 3;    // "gle"

    ReceiverProfile() = default;
    ReceiverProfile(const ReceiverProfile&) = delete;
    ReceiverProfile& operator=(const ReceiverProfile&) = delete;

    int setProfile(uint32_t value);
    int setCountry(uint32_t value);
    int setLanguage(uint32_t value);
    // The three characters at `code` (no terminator needed) equal the country's code, compared
    // case-insensitively. False for a null code or a country without a code.
    bool isCountryCode(const char* code) const;
    // languageScore(code) is 100.
    bool isPreferredLanguage(const char* code) const;
    // 100 for the preferred language (and for "und" with profile 0 and English), 50 for "eng"
    // under profile 0, else 0.
    int languageScore(const char* code) const;
    // Whether descriptors under this private_data_specifier are parsed, by profile.
    bool isKnownPrivateDataSpecifier(uint32_t privateDataSpecifier) const;
    uint32_t getProfile() const { return profile_.load(std::memory_order_relaxed); }
    int setPrivateSi(uint32_t value);
    int clearPrivateSi();
    bool isPrivateSi() const { return privateSi_.load(std::memory_order_relaxed); }
    int setEitSchedule(uint8_t value);
    bool isEitSchedule() const { return eitSchedule_.load(std::memory_order_relaxed); }

    uint32_t getCountry() const { return country_.load(std::memory_order_relaxed); }
    uint32_t getLanguage() const { return language_.load(std::memory_order_relaxed); }
    uint32_t getPrivateSiValue() const { return privateSiValue_.load(std::memory_order_relaxed); }

private:
    std::atomic<uint32_t> profile_{0};
    std::atomic<uint32_t> country_{kCountryGbr};
    std::atomic<uint32_t> language_{kLanguageEnglish};
    std::atomic<bool> privateSi_{false};
    std::atomic<uint32_t> privateSiValue_{0};
    std::atomic<bool> eitSchedule_{false};
};

// The process-wide profile, created on first use.
ReceiverProfile& getReceiverProfile();

}  // namespace orv
