// A watched folder reading the attributes of one record file kept in the sidecar store (as
// on a file system without user extended attributes): N attributes of 8 KB each. The cost
// per attribute must not grow with N, that is, the store's record is read once per walk.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/BenchHome.h"
#include "foundation/FolderWatcher.h"
#include "zel/app/ZMessage.h"
#include "zel/storage/NodeAttributes.h"
#include "zel/storage/ZFile.h"
#include "zel/support/TypeConstants.h"

namespace {

void BM_SidecarAttributeWalk(benchmark::State& state)
{
    set_attr_store_mode(AttrStoreMode::SidecarOnly);
    const std::string folder = BenchHome();
    if (folder.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string path = folder + "/record-" + std::to_string(state.range(0));
    {
        ZFile file(path.c_str(), Z_READ_WRITE | Z_CREATE_FILE | Z_ERASE_FILE);
        std::vector<char> value(8192, 'v');
        for (int64_t i = 0; i < state.range(0); i++)
            file.WriteAttr(("attribute " + std::to_string(i)).c_str(), Z_RAW_TYPE, 0, value.data(), value.size());
    }
    for (auto _ : state) {
        ZMessage attributes;
        FolderWatcher::ReadFileAttributes(path.c_str(), attributes);
        if (attributes.CountNames(Z_ANY_TYPE) != state.range(0))
            state.SkipWithError("attributes lost");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
    set_attr_store_mode(AttrStoreMode::Automatic);
}

}  // namespace

BENCHMARK(BM_SidecarAttributeWalk)->Arg(125)->Arg(250)->Arg(500)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
