/*
 * Routes each attribute call to two stores over the same node, the extended attributes and the
 * sidecar store, and merges their answers. Reads ask the extended attributes first, and a write
 * settles in one store and then removes the name from the other. sMode is shared by all nodes and
 * looked at afresh on every call, so a change of mode affects objects that already exist.
 */
#include "zel/storage/NodeAttributes.h"

#include <algorithm>
#include <atomic>

namespace {

std::atomic<AttrStoreMode> sMode{AttrStoreMode::Automatic};

bool SidecarOnly()
{
    return sMode.load() == AttrStoreMode::SidecarOnly;
}

}  // namespace

void set_attr_store_mode(AttrStoreMode mode)
{
    sMode.store(mode);
}

AttrStoreMode attr_store_mode()
{
    return sMode.load();
}

status_t NodeAttributes::Read(const char* name, AttrValue* value)
{
    if (SidecarOnly())
        return mSidecar.Read(name, value);
    status_t status = mXattrs.Read(name, value);
    // Only a missing name leads on to the sidecar; any other failure is returned as it is.
    return status == Z_ENTRY_NOT_FOUND ? mSidecar.Read(name, value) : status;
}

status_t NodeAttributes::Write(const char* name, const AttrValue& value)
{
    if (SidecarOnly())
        return mSidecar.Write(name, value);
    status_t status = mXattrs.Write(name, value);
    if (status == Z_OK) {
        status_t stale = mSidecar.Remove(name);
        return stale == Z_ENTRY_NOT_FOUND ? Z_OK : stale;
    }
    // Only a refusal by the file system sends the value to the sidecar; other errors must reach
    // the caller.
    if (status != Z_UNSUPPORTED)
        return status;
    // The sidecar is written before the extended attribute is removed, so a failed write leaves
    // the earlier value in place.
    status = mSidecar.Write(name, value);
    if (status == Z_OK)
        mXattrs.Remove(name);
    return status;
}

status_t NodeAttributes::Remove(const char* name)
{
    if (SidecarOnly())
        return mSidecar.Remove(name);
    // Both stores are tried before either status is judged, so a failure in the first does not
    // keep the second from being cleared.
    status_t first = mXattrs.Remove(name);
    status_t second = mSidecar.Remove(name);
    if (first != Z_OK && first != Z_ENTRY_NOT_FOUND)
        return first;
    if (second != Z_OK && second != Z_ENTRY_NOT_FOUND)
        return second;
    return first == Z_OK || second == Z_OK ? Z_OK : Z_ENTRY_NOT_FOUND;
}

status_t NodeAttributes::List(std::vector<std::string>* names)
{
    if (SidecarOnly())
        return mSidecar.List(names);
    status_t status = mXattrs.List(names);
    if (status != Z_OK)
        return status;
    // A damaged sidecar record must not hide the extended attributes: it is left out here
    // and set aside by the next write.
    std::vector<std::string> apart;
    if (mSidecar.List(&apart) != Z_OK)
        return Z_OK;
    for (std::string& name : apart) {
        if (std::find(names->begin(), names->end(), name) == names->end())
            names->push_back(std::move(name));
    }
    return Z_OK;
}

status_t NodeAttributes::ReadAll(std::vector<NamedAttrValue>* attributes)
{
    if (SidecarOnly())
        return mSidecar.ReadAll(attributes);
    std::vector<std::string> names;
    status_t status = mXattrs.List(&names);
    if (status != Z_OK)
        return status;
    for (std::string& name : names) {
        AttrValue value;
        if (mXattrs.Read(name.c_str(), &value) == Z_OK)
            attributes->emplace_back(std::move(name), std::move(value));
    }
    size_t extended = attributes->size();
    std::vector<NamedAttrValue> apart;
    if (mSidecar.ReadAll(&apart) != Z_OK)
        return Z_OK;
    for (NamedAttrValue& attribute : apart) {
        // The end is worked out anew each round because push_back may move the elements. With a
        // and b extended and b and c apart, the result is a, b, c.
        auto end = attributes->begin() + ptrdiff_t(extended);
        if (std::find_if(attributes->begin(), end, [&](const NamedAttrValue& a) { return a.first == attribute.first; }) ==
            end)
            attributes->push_back(std::move(attribute));
    }
    return Z_OK;
}
