#pragma once
// The console report of a benchmark program that compares throughputs: it keeps each
// benchmark's bytes per second for a subclass to print ratios from when the run ends.

#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto rate = run.counters.find("bytes_per_second");
            if (rate != run.counters.end() && run.run_type == Run::RT_Iteration)
                mRates[run.run_name.function_name] = rate->second.value;
        }
    }

protected:
    // Bytes per second of the benchmark, 0 when it did not run.
    double Rate(const std::string& name) const
    {
        auto rate = mRates.find(name);
        return rate == mRates.end() ? 0 : rate->second;
    }
    const std::map<std::string, double>& Rates() const { return mRates; }

private:
    std::map<std::string, double> mRates;
};

// Runs the benchmarks named on the command line with the reporter; the program's exit code.
inline int RunBenchmarks(int argc, char** argv, benchmark::BenchmarkReporter& reporter)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
