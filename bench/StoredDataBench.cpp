// Storing cookies and reading a damaged disk-cache index, at two sizes each, to show that
// both grow in proportion to their input (the fitted complexity should read O(N)): storing
// 16,000 cookies once took 13 times as long as 4,000, and an index of 4 MB of carriage
// returns over a minute. Every input is made in memory.
//
// BM_StoreCookies/N: N cookies of 900 bytes from one site (the site's bound keeps 50).
// BM_StoreCookiesFromManySites/N: one cookie from each of N sites (the list's bound keeps
// 3,000). BM_IndexOfCarriageReturns/N: the index reader's line loop over N carriage returns.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "foundation/CacheLog.h"
#include "foundation/URLParser.h"
#include "net/Cookie.h"

namespace {

const std::string kLasting = "; expires=Wed, 09 Jun 2100 10:18:14 GMT";

void StoreAll(benchmark::State& state, const std::vector<URLParser>& urls, const std::vector<std::string>& values)
{
    for (auto _ : state) {
        for (size_t i = 0; i < values.size(); i++)
            Cookie::Set(urls[i % urls.size()], values[i].c_str());
        state.PauseTiming();
        Cookie::DeleteAll();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
    state.counters["per cookie"] = benchmark::Counter(double(values.size()),
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}

void BM_StoreCookies(benchmark::State& state)
{
    std::vector<URLParser> urls(1);
    urls[0].SetURL("http://h.example/");
    std::vector<std::string> values;
    const std::string value(900, 'v');
    for (int64_t i = 0; i < state.range(0); i++) {
        std::string cookie("c");
        cookie.append(std::to_string(i)).append("=").append(value).append(kLasting);
        values.push_back(cookie);
    }
    StoreAll(state, urls, values);
}
BENCHMARK(BM_StoreCookies)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_StoreCookiesFromManySites(benchmark::State& state)
{
    std::vector<URLParser> urls(size_t(state.range(0)));
    std::vector<std::string> values;
    for (int64_t i = 0; i < state.range(0); i++) {
        urls[size_t(i)].SetURL(("http://s" + std::to_string(i) + ".example/").c_str());
        std::string cookie("id=");
        cookie.append(std::to_string(i)).append(kLasting);
        values.push_back(cookie);
    }
    StoreAll(state, urls, values);
}
BENCHMARK(BM_StoreCookiesFromManySites)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_IndexOfCarriageReturns(benchmark::State& state)
{
    const std::string index(size_t(state.range(0)), '\r');
    std::string line;
    for (auto _ : state) {
        long lines = 0;
        long position = 0;
        const long length = long(index.size());
        while (long used = NextStr(index.data() + position, length - position, &line)) {
            CacheLogEntry entry;
            CacheLog::ParseLine(line.data(), line.size(), &entry);
            position += used;
            lines++;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_IndexOfCarriageReturns)->Arg(400000)->Arg(4000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
