#include "support/ListAgreement.h"

#include <cstdint>
#include <optional>
#include <regex>
#include <set>

namespace orv::test {

namespace {

// The PID a cell names ("0x01A2"); none for another text. By hand rather than by a regular
// expression: every row of every list of every scan of the end-to-end tests comes here, also in
// the sanitizer build.
std::optional<uint16_t> pidOf(const std::string& cell)
{
    if (cell.size() != 6 || cell[0] != '0' || cell[1] != 'x')
        return std::nullopt;
    uint16_t pid = 0;
    for (size_t i = 2; i < 6; ++i) {
        const char c = cell[i];
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0)
            return std::nullopt;
        pid = uint16_t(pid * 16 + digit);
    }
    return pid;
}

std::string joined(const std::vector<std::string>& cells)
{
    std::string line;
    for (const std::string& cell : cells)
        line += cell + "|";
    return line;
}

const std::vector<std::vector<std::string>>& rowsOf(const ListCells& lists, const std::string& name)
{
    static const std::vector<std::vector<std::string>> none;
    const auto found = lists.find(name);
    return found != lists.end() ? found->second : none;
}

// The PID list's rows of PIDs that carried no packet ("PID not transmitted", "No packets in ...").
std::map<uint16_t, std::string> pidsWithoutPackets(const ListCells& lists)
{
    std::map<uint16_t, std::string> without;
    for (const std::vector<std::string>& row : rowsOf(lists, "PIDLIST")) {
        if (row.size() < 5)
            continue;
        const std::optional<uint16_t> pid = pidOf(row[0]);
        const std::string& notes = row.back();
        if (pid && (notes.rfind("PID not transmitted", 0) == 0 || notes.rfind("No packets", 0) == 0))
            without[*pid] = joined(row);
    }
    return without;
}

// The PMT PID of each program the PID list names so ("Program 12 PMT").
std::map<uint16_t, uint16_t> pmtPidsOfPrograms(const ListCells& lists)
{
    static const std::regex pmt(R"(\bProgram ([0-9]+) PMT\b)");
    std::map<uint16_t, uint16_t> pids;
    for (const std::vector<std::string>& row : rowsOf(lists, "PIDLIST")) {
        if (row.size() < 2)
            continue;
        const std::optional<uint16_t> pid = pidOf(row[0]);
        if (!pid)
            continue;
        for (std::sregex_iterator it(row[1].begin(), row[1].end(), pmt), end; it != end; ++it)
            pids[uint16_t(std::stoul((*it)[1]))] = *pid;
    }
    return pids;
}

// The PID each program's PMT was taken on where the program list says it is not the PID the PAT
// lists the program on now ("Components from its PMT on 0x1001; the PAT now lists the program on
// 0x1003").
std::map<uint16_t, uint16_t> pmtPidsTakenElsewhere(const ListCells& lists)
{
    static const std::regex program(R"(^Program ([0-9]+) )");
    static const std::regex taken(R"(Components from its PMT on 0x([0-9A-Fa-f]{4}))");
    std::map<uint16_t, uint16_t> pids;
    std::smatch name;
    std::smatch pid;
    for (const std::vector<std::string>& row : rowsOf(lists, "PROGLIST"))
        if (row.size() > 2 && std::regex_search(row[2], name, program))
            for (const std::string& cell : row)
                if (cell.find("Components from its PMT") != std::string::npos && std::regex_search(cell, pid, taken))
                    pids[uint16_t(std::stoul(name[1]))] = uint16_t(std::stoul(pid[1], nullptr, 16));
    return pids;
}

// The programs whose PMT the tables took (the program list lists their components) or that a
// row names as read and not taken.
std::set<uint16_t> programsRead(const ListCells& lists)
{
    static const std::regex component(R"(^Program ([0-9]+) )");
    std::set<uint16_t> programs;
    std::smatch match;
    for (const std::vector<std::string>& row : rowsOf(lists, "PROGLIST"))
        if (row.size() > 2 && std::regex_search(row[2], match, component))
            programs.insert(uint16_t(std::stoul(match[1])));
    // "... whose PMT was read before the scan was stopped and not taken: programs 3, 7 and 12 more"
    static const std::regex named(R"(([0-9]+)( more)?)");
    for (const std::vector<std::string>& row : rowsOf(lists, "VIOLATIONS")) {
        if (row.size() < 2 || row[0] != "PAT.ProgramsNotTaken")
            continue;
        const size_t list = row[1].rfind(": program");
        if (list == std::string::npos)
            continue;
        const std::string numbers = row[1].substr(list);
        for (std::sregex_iterator it(numbers.begin(), numbers.end(), named), end; it != end; ++it)
            if (!(*it)[2].matched)
                programs.insert(uint16_t(std::stoul((*it)[1])));
    }
    return programs;
}

// A PID whose sections a list calls read carries packets in its PID list row.
void checkSectionsHavePackets(const ListCells& lists, std::vector<std::string>& faults)
{
    const std::map<uint16_t, std::string> without = pidsWithoutPackets(lists);
    const auto expectPackets = [&](uint16_t pid, const std::string& why) {
        if (const auto found = without.find(pid); found != without.end())
            faults.push_back(why + ", yet its PID list row: " + found->second);
    };
    for (const std::vector<std::string>& row : rowsOf(lists, "SECTIONLIST"))
        if (row.size() > 1)
            if (const std::optional<uint16_t> pid = pidOf(row[1]))
                expectPackets(*pid, "SECTIONLIST lists a section of it: " + joined(row));
    for (const std::vector<std::string>& row : rowsOf(lists, "EMMECM"))
        if (row.size() > 2 && !row[2].empty() && row[2] != "0" && row[2] != "-")
            if (const std::optional<uint16_t> pid = pidOf(row[1]))
                expectPackets(*pid, "EMMECM counts its sections: " + joined(row));
    const std::map<uint16_t, uint16_t> pmtPids = pmtPidsOfPrograms(lists);
    const std::map<uint16_t, uint16_t> takenElsewhere = pmtPidsTakenElsewhere(lists);
    for (const uint16_t program : programsRead(lists)) {
        const std::string why = "the PMT of program " + std::to_string(program) + " was read";
        if (const auto taken = takenElsewhere.find(program); taken != takenElsewhere.end())
            expectPackets(taken->second, why);
        else if (const auto pmt = pmtPids.find(program); pmt != pmtPids.end())
            expectPackets(pmt->second, why);
    }
}

// Whether a cell calls something absent from the input.
bool claimsAbsence(const std::string& cell)
{
    // What a table read says of itself (a program without components, a network without
    // changes), not of the input.
    static const std::regex tableFact(R"(No Program Components|No Network changes|No CRID Authority|No regions)");
    // Whatever the case a list words it in ("Not Referenced" in the PID list, "not referenced" in
    // the health check), as words of their own (not a rule's id, "PMT.MissingPcrAssociation").
    static const std::regex absent(
        R"(not transmitted|not sent|\b[Nn]o\b[^|]*\b([Ff]ound|[Dd]etected)\b|without a data stream|not seen|)"
        R"(missing|absent|[Nn]ot repeated|Not Referenced|\bNo (packets|Sections|PES packets|PCR|Teletext)\b|)"
        R"(No Timing Source|)"
        R"(\b[Nn]ot [Rr]eferenced\b|\bNot ([Tt]ransmitted|[Ss]ent|[Ss]een|[Rr]epeated)\b|\bWithout a data stream\b|)"
        R"(\bMissing\b|\bAbsent\b)");
    return std::regex_search(std::regex_replace(cell, tableFact, ""), absent);
}

bool saysPartRead(const std::string& cell)
{
    return cell.find("before the scan was stopped") != std::string::npos ||
           cell.find("the scan was stopped") != std::string::npos ||
           cell.find("(scan stopped)") != std::string::npos;
}

// Every row of a stopped scan that calls something absent from the input says it is of the part
// read.
void checkStoppedWords(const ListCells& lists, std::vector<std::string>& faults)
{
    for (const auto& [name, rows] : lists)
        for (const std::vector<std::string>& row : rows)
            for (const std::string& cell : row)
                if (claimsAbsence(cell) && !saysPartRead(cell))
                    faults.push_back(name + " calls something absent of the whole input: " + joined(row));
}

// Lists a Stop cut short or left out. The PID list, the PCR list and the health check, bounded by
// the PIDs, are written whole after every Stop; every other list is written from its first row
// within a share of its own, so none is left out whole ("Not listed: ..."), whatever another list
// spent.
void checkStoppedListsWritten(const ListCells& lists, std::vector<std::string>& faults)
{
    static const char* const kWhole[] = {"PIDLIST", "PCR", "STREAMSTATS"};
    for (const auto& [name, rows] : lists)
        for (const std::vector<std::string>& row : rows) {
            if (row.empty())
                continue;
            const bool notReached = row[0].rfind("Not listed: the scan was stopped", 0) == 0;
            const bool cutShort = row[0].rfind("Rest not listed", 0) == 0;
            if (notReached)
                faults.push_back(name + " was left out though the part read holds what it lists: " + joined(row));
            for (const char* whole : kWhole)
                if (cutShort && name == whole)
                    faults.push_back(name + " was cut short though the PIDs bound it: " + joined(row));
        }
}

// Nothing says "no transport stream" beside a table taken.
void checkStreamBesideTables(const ListCells& lists, std::vector<std::string>& faults)
{
    std::vector<std::string> noStream;
    for (const auto& [name, rows] : lists)
        for (const std::vector<std::string>& row : rows)
            for (const std::string& cell : row)
                if (cell.find("No transport stream") != std::string::npos)
                    noStream.push_back(name + ": " + joined(row));
    if (noStream.empty())
        return;
    std::vector<std::string> tables;
    for (const std::vector<std::string>& row : rowsOf(lists, "SECTIONLIST"))
        if (row.size() > 1 && pidOf(row[1]))
            tables.push_back("SECTIONLIST: " + joined(row));
    for (const std::vector<std::string>& row : rowsOf(lists, "PROGLIST"))
        if (row.size() > 1 && pidOf(row[1]))
            tables.push_back("PROGLIST: " + joined(row));
    if (!tables.empty())
        faults.push_back(noStream.front() + " beside " + tables.front());
}

}  // namespace

std::vector<std::string> listDisagreements(const ListCells& lists, ScanEnd end)
{
    std::vector<std::string> faults;
    checkSectionsHavePackets(lists, faults);
    if (end == ScanEnd::Stopped)
        checkStoppedWords(lists, faults);
    checkStoppedListsWritten(lists, faults);
    checkStreamBesideTables(lists, faults);
    return faults;
}

}  // namespace orv::test
