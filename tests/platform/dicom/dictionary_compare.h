#pragma once

// Two DCMTK dictionaries compared entry by entry, for the tests and the fuzz target of the
// dictionary file reader.

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdict.h>
#include <dcmtk/dcmdata/dcdicent.h>

#include <sstream>
#include <string>

namespace dictionary_compare {

inline std::string describe(const DcmDictEntry &e)
{
    std::ostringstream out;
    out << std::hex << e.getGroup() << ',' << e.getElement() << '-' << e.getUpperGroup() << ','
        << e.getUpperElement() << std::dec << " r" << int(e.getGroupRangeRestriction())
        << int(e.getElementRangeRestriction()) << " vr" << int(e.getEVR()) << " '" << e.getTagName() << "' vm"
        << e.getVMMin() << ':' << e.getVMMax() << " '" << e.getStandardVersion() << "' '"
        << (e.getPrivateCreator() ? e.getPrivateCreator() : "(none)") << "'";
    return out.str();
}

// Empty when every entry of a is in b with all it holds, and the repeating ones stand in the same
// order (a lookup takes the first repeating entry that contains the tag); else the first difference.
inline std::string difference(DcmDataDictionary &a, DcmDataDictionary &b)
{
    if (a.numberOfNormalTagEntries() != b.numberOfNormalTagEntries()
        || a.numberOfRepeatingTagEntries() != b.numberOfRepeatingTagEntries())
        return "different numbers of entries";
    for (DcmHashDictIterator it = a.normalBegin(); it != a.normalEnd(); ++it) {
        const DcmDictEntry *other = b.findEntry((*it)->getKey(), (*it)->getPrivateCreator());
        if (!other)
            return "missing " + describe(**it);
        if (describe(**it) != describe(*other))
            return describe(**it) + " against " + describe(*other);
    }
    auto other = b.repeatingBegin();
    for (auto it = a.repeatingBegin(); it != a.repeatingEnd(); ++it, ++other)
        if (describe(**it) != describe(**other))
            return describe(**it) + " against " + describe(**other);
    return {};
}

} // namespace dictionary_compare
