#pragma once
// The usual console report of a benchmark program, followed by the ratio of the rates of
// pairs of its benchmarks (ours against a well-known library run in the same program).

#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Ratio {
        std::string label;
        std::string numerator;    // benchmark function names
        std::string denominator;
    };

    // counter: the rate to compare, such as "bytes_per_second".
    RatioReporter(std::string counter, std::vector<Ratio> ratios)
        : mCounter(std::move(counter)), mRatios(std::move(ratios))
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto rate = run.counters.find(mCounter);
            if (rate != run.counters.end() && run.run_type == Run::RT_Iteration)
                mRates[run.run_name.function_name] = rate->second.value;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const Ratio& ratio : mRatios) {
            double numerator = mRates[ratio.numerator], denominator = mRates[ratio.denominator];
            if (numerator > 0 && denominator > 0)
                GetOutputStream() << ratio.label << ": " << numerator / denominator << "\n";
        }
    }

private:
    std::string mCounter;
    std::vector<Ratio> mRatios;
    std::map<std::string, double> mRates;
};
