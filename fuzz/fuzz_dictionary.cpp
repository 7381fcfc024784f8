// The dictionary file reader against DCMTK's own on the input: wherever the fast reader takes a
// text, DCMTK's reader must make the very same dictionary of it.

// Local
#include "fuzz_input.h"
#include "platform/dicom/dictionary_compare.h"
#include "platform/dicom/dictionary_files.h"

// DCMTK
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdict.h>
#include <dcmtk/oflog/oflog.h>

#include <cstdio>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = [] {
        // DCMTK reports every refused line; thousands a second would drown the fuzzer's own output.
        OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
        return true;
    }();
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const bool taken = platform::dicom::ParseDictionaryText(text).has_value();
    const QByteArray path = fuzz::inputFile(data, size).toLocal8Bit();
    DcmDataDictionary theirs(OFFalse, OFFalse), ours(OFFalse, OFFalse);
    const bool theirsRead = theirs.loadDictionary(path.constData());
    const bool oursRead = platform::dicom::LoadDictionaryFile(ours, path.constData());
    if (!taken)
        return 0; // DCMTK's reader read it both times
    const std::string difference = dictionary_compare::difference(theirs, ours);
    if (!theirsRead || !oursRead || !difference.empty()) {
        std::fprintf(stderr, "taken, DCMTK %s, here %s: %s\n", theirsRead ? "read it" : "refused it",
                     oursRead ? "read it" : "refused it", difference.c_str());
        std::abort();
    }
    return 0;
}
