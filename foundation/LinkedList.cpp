/*
 * Links nodes through their own pointers, and adds a list that tracks both ends of such a chain
 * and deletes its nodes. The list's operations leave the relinking to the nodes and then bring its
 * first and last pointers up to date. A node in a list must therefore be unlinked or deleted
 * through the list, since the node cannot tell the list that an end has moved.
 */
#include "foundation/LinkedList.h"

CLinkable::~CLinkable()
{
    Remove();
}

CLinkable* CLinkable::First()
{
    CLinkable* node = this;
    while (node->mPrev)
        node = node->mPrev;
    return node;
}

CLinkable* CLinkable::Last()
{
    CLinkable* node = this;
    while (node->mNext)
        node = node->mNext;
    return node;
}

void CLinkable::AddAfter(CLinkable* node)
{
    if (!node || node == this)
        return;
    CLinkable* head = node;
    for (; head->mPrev; head = head->mPrev) {
        if (head->mPrev == this)
            return;
    }
    CLinkable* tail = node;
    for (; tail->mNext; tail = tail->mNext) {
        if (tail->mNext == this)
            return;
    }
    // Splicing X-Y after A in A-B gives A-X-Y-B; the old successor is saved before mNext is
    // overwritten.
    CLinkable* following = mNext;
    mNext = head;
    head->mPrev = this;
    tail->mNext = following;
    if (following)
        following->mPrev = tail;
}

void CLinkable::Add(CLinkable* node)
{
    if (node)
        Last()->AddAfter(node);
}

CLinkable* CLinkable::At(long i)
{
    CLinkable* node = First();
    for (; node && i > 0; --i)
        node = node->mNext;
    return node;
}

long CLinkable::Count()
{
    long count = 0;
    for (CLinkable* node = First(); node; node = node->mNext)
        ++count;
    return count;
}

void CLinkable::Remove()
{
    if (mPrev)
        mPrev->mNext = mNext;
    if (mNext)
        mNext->mPrev = mPrev;
    mPrev = nullptr;
    mNext = nullptr;
}

void CLinkable::DeleteAll()
{
    CLinkable* node = First();
    while (node) {
        // The successor is read first, because deleting the node clears its links and frees it.
        CLinkable* following = node->mNext;
        delete node;
        node = following;
    }
}

CLinkedList::~CLinkedList()
{
    DeleteAll();
}

void CLinkedList::Add(CLinkable* node)
{
    if (!node)
        return;
    if (mLast) {
        mLast->AddAfter(node);
        mLast = mLast->Last();
    } else {
        mFirst = node->First();
        mLast = node->Last();
    }
}

void CLinkedList::AddAfter(CLinkable* node, CLinkable* after)
{
    if (!node || !after)
        return;
    after->AddAfter(node);
    // The end moves only when the chain was added behind the last node.
    if (after == mLast)
        mLast = after->Last();
}

void CLinkedList::ForgetEnds(CLinkable* node)
{
    // This must run while the node is still linked, since its neighbours become the new ends.
    if (node == mFirst)
        mFirst = node->Next();
    if (node == mLast)
        mLast = node->Previous();
}

void CLinkedList::Remove(CLinkable* node)
{
    if (!node)
        return;
    ForgetEnds(node);
    node->Remove();
}

void CLinkedList::Delete(CLinkable* node)
{
    if (!node)
        return;
    ForgetEnds(node);
    delete node;
}

void CLinkedList::DeleteAll()
{
    if (mFirst)
        mFirst->DeleteAll();
    mFirst = nullptr;
    mLast = nullptr;
}
