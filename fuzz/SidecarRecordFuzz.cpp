// Any bytes as a node's record in the sidecar attribute store (a file in the user's settings
// folder that anything may have damaged): a record that decodes encodes to the same bytes;
// what is salvaged of a damaged one is itself a whole record; and through the store, every
// attribute listed reads, and the node takes new attributes afterwards, one by one or held
// back and written in one rewrite.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "fuzz/FuzzFiles.h"
#include "zel/storage/NodeAttributes.h"
#include "zel/storage/SidecarRecord.h"
#include "zel/storage/ZFile.h"
#include "zel/support/TypeConstants.h"

namespace {

void CheckRecord(const uint8_t* data, size_t size)
{
    SidecarRecord decoded;
    SidecarRecord salvaged = SidecarRecord::Salvage(data, size);
    if (SidecarRecord::Decode(data, size, &decoded) == Z_OK) {
        std::vector<uint8> encoded = decoded.Encode();
        if (encoded != std::vector<uint8>(data, data + size) || salvaged.Encode() != encoded)
            abort();
        return;
    }
    std::vector<uint8> encoded = salvaged.Encode();
    SidecarRecord again;
    if (SidecarRecord::Decode(encoded.data(), encoded.size(), &again) != Z_OK ||
        again.attributes.size() != salvaged.attributes.size())
        abort();
}

void CheckStore(const uint8_t* data, size_t size)
{
    const std::string path = FuzzHome() + "/node";
    ZFile node(path.c_str(), Z_READ_WRITE | Z_CREATE_FILE);
    if (node.InitCheck() != Z_OK)
        abort();
    PlantSidecarRecord(path, data, size);
    std::vector<NamedAttrValue> all;
    node.ReadAllAttrs(&all);
    char name[Z_ATTR_NAME_LENGTH];
    size_t listed = 0;
    while (node.GetNextAttrName(name) == Z_OK) {
        attr_info info;
        if (node.GetAttrInfo(name, &info) != Z_OK)
            abort();
        listed++;
    }
    if (listed != all.size() || node.WriteAttr("fuzz", Z_INT32_TYPE, 0, "1234", 4) != 4)
        abort();
    attr_info info;
    if (node.GetAttrInfo("fuzz", &info) != Z_OK || info.size != 4)
        abort();

    // Changes held back and written in one rewrite end as they would one by one.
    std::set<std::string> expected;
    for (const NamedAttrValue& attribute : all)
        expected.insert(attribute.first);
    expected.insert("held");
    expected.erase("fuzz");
    if (node.HoldAttrChanges() != Z_OK || node.RemoveAttr("fuzz") != Z_OK ||
        node.WriteAttr("held", Z_INT32_TYPE, 0, "5678", 4) != 4 || node.CommitAttrChanges() != Z_OK)
        abort();
    std::vector<NamedAttrValue> after;
    node.ReadAllAttrs(&after);
    std::set<std::string> names;
    for (const NamedAttrValue& attribute : after)
        names.insert(attribute.first);
    if (names != expected || after.size() != names.size())
        abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    UseSidecarStoreQuietly();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CheckRecord(data, size);
    CheckStore(data, size);
    return 0;
}
