// The DICOM part of start-up: the data dictionary registered as a fresh process meets it
// (DCMTK's dictionary files read on first use, then the program's rows), beside the same with
// the files read twice, as start-up once did, and the fork every fresh-process run carries.
#include <benchmark/benchmark.h>

// POSIX
#include <sys/wait.h>
#include <unistd.h>
// DCMTK
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdict.h>
// Local
#include "dicom/data_dictionary.h"

namespace {

// Runs body in a child process, which starts with the untouched dictionary of this process.
void inFreshProcess(benchmark::State &state, void (*body)())
{
    for (auto _ : state) {
        const pid_t child = ::fork();
        if (child == 0) {
            body();
            ::_exit(0);
        }
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
            state.SkipWithError("the child process failed");
            return;
        }
    }
}

void BM_ForkAlone(benchmark::State &state)
{
    inFreshProcess(state, [] {});
}
BENCHMARK(BM_ForkAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

// What start-up runs: the dictionary files are read once, by the first lock.
void BM_StartupDictionary(benchmark::State &state)
{
    inFreshProcess(state, [] { BuildDicomDictionary(); });
}
BENCHMARK(BM_StartupDictionary)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with the files read a second time before the rows go in, as every start-up once
// did (the reset reloaded what the first lock had just loaded).
void BM_StartupDictionaryFilesReadTwice(benchmark::State &state)
{
    inFreshProcess(state, [] {
        DcmDataDictionary &dict = dcmDataDict.wrlock();
        dict.reloadDictionaries(OFFalse, OFTrue);
        dcmDataDict.wrunlock();
        BuildDicomDictionary();
    });
}
BENCHMARK(BM_StartupDictionaryFilesReadTwice)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
