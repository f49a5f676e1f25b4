/*
 * Interns styles, so that an equal style and pool in one table come back as the same record. Find
 * and Default choose the document's own table, or the shared one under its lock, and Intern does
 * the insertion.
 */
#include "layout/StyleTable.h"

#include <cstring>
#include <functional>
#include <mutex>
#include <string_view>

#include "layout/LayoutDocument.h"

namespace {

std::mutex gDocumentlessLock;

}  // namespace

StyleTable::StyleTable(LayoutDocument* document) : mDocument(document)
{
    mDefault = Intern(gDefaultStyle, nullptr);
}

size_t StyleTable::Hash::operator()(const SharedStyle& record) const
{
    // The same parts that Style's equality compares: the two flag bytes, colour and face.
    const Style& style = record.style;
    // The copy reads the first two bytes of Style, so the flags must stay at its start.
    uint16 flags = 0;
    memcpy(&flags, &style, sizeof(flags));
    size_t hash = std::hash<std::string_view>()(
        std::string_view(style.face, strnlen(style.face, sizeof(style.face))));
    hash ^= (size_t(flags) << 32 | style.color) + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
    return hash ^ (std::hash<const void*>()(record.pool) << 1);
}

const SharedStyle* StyleTable::Intern(const Style& style, CBucket* pool)
{
    SharedStyle record{style, mDocument, pool};
    // Inserting a duplicate yields the record already there, and with it the same address.
    return &*mRecords.insert(record).first;
}

StyleTable& StyleTable::Documentless()
{
    // Never destroyed, so that glyphs deleted at exit still find their records.
    static StyleTable* table = new StyleTable(nullptr);
    return *table;
}

const SharedStyle* StyleTable::Find(LayoutDocument* document, const Style& style, CBucket* pool)
{
    if (document)
        return document->GetStyleTable().Intern(style, pool);
    // Taken before Documentless(), because Intern takes no lock itself.
    std::lock_guard<std::mutex> lock(gDocumentlessLock);
    return Documentless().Intern(style, pool);
}

const SharedStyle* StyleTable::Default(LayoutDocument* document)
{
    if (document)
        return document->GetStyleTable().mDefault;
    std::lock_guard<std::mutex> lock(gDocumentlessLock);
    return Documentless().mDefault;
}
