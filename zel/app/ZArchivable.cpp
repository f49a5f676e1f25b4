/*
 * Keeps a process-wide table from class names to instantiation functions and uses it to make
 * objects from archives. Registering and finding take the table's lock; the functions themselves
 * run outside it.
 */
#include "zel/app/ZArchivable.h"

#include <map>
#include <mutex>
#include <cstring>
#include <string>

#include "zel/app/ZMessage.h"

namespace {

struct Registry {
    std::mutex lock;
    std::map<std::string, instantiation_func> functions;
};

Registry& TheRegistry()
{
    // Never deleted, so classes can register or be looked up while static objects are being set up
    // or torn down.
    static Registry* registry = new Registry;
    return *registry;
}

}  // namespace

ZArchivable::~ZArchivable() = default;

status_t ZArchivable::Archive(ZMessage* archive, bool) const
{
    return archive != nullptr ? Z_OK : Z_BAD_VALUE;
}

void add_instantiation_func(const char* className, instantiation_func function)
{
    if (className == nullptr)
        return;
    std::lock_guard<std::mutex> hold(TheRegistry().lock);
    // A second registration of the same name replaces the first.
    TheRegistry().functions[className] = function;
}

instantiation_func find_instantiation_func(const char* className)
{
    if (className == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> hold(TheRegistry().lock);
    auto found = TheRegistry().functions.find(className);
    return found != TheRegistry().functions.end() ? found->second : nullptr;
}

ZArchivable* instantiate_object(ZMessage* archive)
{
    if (archive == nullptr)
        return nullptr;
    int32 count = 0;
    const char* name;
    while (archive->FindString("class", count, &name) == Z_OK)
        count++;
    // Goes from the last name back: with "Shape", "Circle" and only "Shape" registered, Shape's
    // function is used. The first function found decides, even if it returns null.
    for (int32 i = count - 1; i >= 0; i--) {
        archive->FindString("class", i, &name);
        // The lock is already released here, so the function may itself instantiate objects held
        // in the archive.
        if (instantiation_func function = find_instantiation_func(name))
            return function(archive);
    }
    return nullptr;
}

bool validate_instantiation(const ZMessage* archive, const char* className)
{
    const char* name;
    for (int32 i = 0; archive != nullptr && archive->FindString("class", i, &name) == Z_OK; i++) {
        if (strcmp(name, className) == 0)
            return true;
    }
    return false;
}
