// Saving the program's settings (its defaults, one attribute per setting) where attributes are
// kept in the sidecar store, as on a file system without user extended attributes: every
// record rewrite is a staged file flushed to disk and renamed into place.
//
// BM_SettingsSave is the save the program makes. BM_StagedSettingsAttrs writes the same
// attributes onto a staged file the two ways the store offers, in the same run: each change
// rewriting the record (held 0) or all of them held back and written in one rewrite (held 1).

#include <benchmark/benchmark.h>

#include <string>

#include "app/Preferences.h"
#include "app/PrefsFile.h"
#include "bench/BenchHome.h"
#include "zel/storage/NodeAttributes.h"
#include "zel/storage/ZStagedFile.h"

namespace {

// The program's default settings, and the settings file's path.
bool Setup(benchmark::State& state, ZMessage* fields, std::string* path)
{
    set_attr_store_mode(AttrStoreMode::SidecarOnly);
    ZString file;
    if (!BenchHome().empty())
        InitPrefs();
    if (BenchHome().empty() || GetPrefsFile(&file) != Z_OK) {
        state.SkipWithError("no settings folder");
        return false;
    }
    *fields = gPreferences.Copy();
    *path = file.String();
    return true;
}

void BM_SettingsSave(benchmark::State& state)
{
    ZMessage fields;
    std::string path;
    if (!Setup(state, &fields, &path))
        return;
    for (auto _ : state) {
        if (WritePrefsFile(path.c_str(), fields) != Z_OK)
            state.SkipWithError("save failed");
    }
    state.counters["settings"] = fields.CountNames(Z_ANY_TYPE);
    set_attr_store_mode(AttrStoreMode::Automatic);
}

status_t SaveAttrs(const ZMessage& fields, const std::string& path, bool held)
{
    ZStagedFile staged;
    status_t status = staged.SetTo(path.c_str());
    if (status == Z_OK && held)
        status = staged.File()->HoldAttrChanges();
    for (int32 index = 0; status == Z_OK && index < fields.CountNames(Z_ANY_TYPE); ++index) {
        const char* name;
        type_code type;
        const void* data;
        ssize_t size;
        status = fields.GetInfo(Z_ANY_TYPE, index, &name, &type);
        if (status == Z_OK)
            status = fields.FindData(name, type, &data, &size);
        if (status == Z_OK && staged.File()->WriteAttr(name, type, 0, data, size_t(size)) != size)
            status = Z_PARTIAL_WRITE;
    }
    if (status == Z_OK && held)
        status = staged.File()->CommitAttrChanges();
    return status == Z_OK ? staged.Commit(ZClobber::Yes) : status;
}

void BM_StagedSettingsAttrs(benchmark::State& state)
{
    ZMessage fields;
    std::string path;
    if (!Setup(state, &fields, &path))
        return;
    for (auto _ : state) {
        if (SaveAttrs(fields, path, state.range(0) != 0) != Z_OK)
            state.SkipWithError("save failed");
    }
    state.counters["settings"] = fields.CountNames(Z_ANY_TYPE);
    set_attr_store_mode(AttrStoreMode::Automatic);
}

}  // namespace

BENCHMARK(BM_SettingsSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StagedSettingsAttrs)->ArgName("held")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
