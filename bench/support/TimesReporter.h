#pragma once

// A console reporter that keeps every benchmark's time by name, so that a program can
// print its figures against their baselines of the same run once all have run.

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace benchsupport {

class TimesReporter : public benchmark::ConsoleReporter {
public:
    using Times = std::map<std::string, double>;  // adjusted real time, in the benchmark's unit

    explicit TimesReporter(std::function<void(const Times&)> summary) : summary_(std::move(summary)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        summary_(times_);
    }

    // Both times, when both benchmarks ran and the baseline took any time at all.
    static std::optional<std::pair<double, double>> pair(const Times& times, const std::string& figure,
                                                         const std::string& baseline) {
        auto f = times.find(figure), b = times.find(baseline);
        if (f == times.end() || b == times.end() || !(b->second > 0)) return std::nullopt;
        return std::pair{f->second, b->second};
    }

private:
    std::function<void(const Times&)> summary_;
    Times times_;
};

}  // namespace benchsupport
