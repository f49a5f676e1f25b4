#pragma once
// Objects that can be kept in a message and made again from it. Archive adds the object's
// state and "class" strings to a message: each class's Archive calls its base's first and
// then adds its own name, so the most derived class comes last. instantiate_object makes
// the object with the function of the most derived class that has one.
//
// Classes register their instantiation function by name (add_instantiation_func); an
// archive of a class nobody registered makes nothing.

#include "zel/support/Errors.h"

class ZMessage;
class ZArchivable;

typedef ZArchivable* (*instantiation_func)(ZMessage* archive);

class ZArchivable {
public:
    ZArchivable() = default;
    virtual ~ZArchivable();

    // `deep`: the objects this one owns go into the archive too.
    virtual status_t Archive(ZMessage* archive, bool deep = true) const;
};

void add_instantiation_func(const char* className, instantiation_func function);
instantiation_func find_instantiation_func(const char* className);
// Null when the archive names no registered class.
ZArchivable* instantiate_object(ZMessage* archive);
// Whether the archive is one of the class (its "class" names it).
bool validate_instantiation(const ZMessage* archive, const char* className);
