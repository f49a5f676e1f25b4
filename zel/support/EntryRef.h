#pragma once
// References to file-system entries: entry_ref names an entry by the node of its folder and
// its leaf name (so it survives a move of a parent folder); node_ref names a node itself.

#include <cstdlib>
#include <cstring>

#include "zel/support/SupportDefs.h"

struct node_ref {
    int64 device = -1;
    int64 node = -1;

    constexpr node_ref() = default;
    constexpr node_ref(int64 dev, int64 ino) : device(dev), node(ino) {}
    constexpr bool operator==(const node_ref& o) const { return device == o.device && node == o.node; }
    constexpr bool operator!=(const node_ref& o) const { return !(*this == o); }
    constexpr bool operator<(const node_ref& o) const
    {
        return device < o.device || (device == o.device && node < o.node);
    }
};

struct entry_ref {
    int64 device = -1;
    int64 directory = -1;
    char* name = nullptr;  // owned leaf name, or null

    entry_ref() = default;
    entry_ref(int64 dev, int64 dir, const char* leaf) : device(dev), directory(dir) { set_name(leaf); }
    entry_ref(const entry_ref& o) : device(o.device), directory(o.directory) { set_name(o.name); }
    entry_ref(entry_ref&& o) noexcept : device(o.device), directory(o.directory), name(o.name) { o.name = nullptr; }
    ~entry_ref() { free(name); }

    entry_ref& operator=(const entry_ref& o)
    {
        if (this != &o) {
            device = o.device;
            directory = o.directory;
            set_name(o.name);
        }
        return *this;
    }
    entry_ref& operator=(entry_ref&& o) noexcept
    {
        if (this != &o) {
            free(name);
            device = o.device;
            directory = o.directory;
            name = o.name;
            o.name = nullptr;
        }
        return *this;
    }

    // Replaces the leaf name; a null leaf clears it. Returns false when out of memory.
    bool set_name(const char* leaf)
    {
        char* copy = nullptr;
        if (leaf) {
            copy = strdup(leaf);
            if (!copy)
                return false;
        }
        free(name);
        name = copy;
        return true;
    }

    bool operator==(const entry_ref& o) const
    {
        return device == o.device && directory == o.directory &&
               ((name == nullptr && o.name == nullptr) || (name && o.name && strcmp(name, o.name) == 0));
    }
    bool operator!=(const entry_ref& o) const { return !(*this == o); }
};
