#pragma once
// An intrusive doubly linked chain. There is no head object: every chain operation may be
// called on any node of the chain. CLinkedList is a head-and-tail view that owns its nodes.

class CLinkable {
public:
    CLinkable() = default;
    CLinkable(const CLinkable&) = delete;
    CLinkable& operator=(const CLinkable&) = delete;
    virtual ~CLinkable();

    CLinkable* Next() const { return mNext; }
    CLinkable* Previous() const { return mPrev; }
    CLinkable* First();
    CLinkable* Last();

    // Splices the whole chain of `node`, head to tail, directly after this node. A node of
    // this node's own chain is refused, since splicing it would close a loop.
    void AddAfter(CLinkable* node);
    // Appends the chain of `node` at the end of this chain.
    void Add(CLinkable* node);
    // The node i places after the head; i <= 0 gives the head, past the tail null.
    CLinkable* At(long i);
    long Count();

    // Joins the neighbours to each other and clears both links of this node.
    void Remove();
    // Deletes every node of the chain, this one included.
    void DeleteAll();

private:
    CLinkable* mNext = nullptr;
    CLinkable* mPrev = nullptr;
};

class CLinkedList {
public:
    CLinkedList() = default;
    CLinkedList(const CLinkedList&) = delete;
    CLinkedList& operator=(const CLinkedList&) = delete;
    ~CLinkedList();

    CLinkable* First() const { return mFirst; }
    CLinkable* Last() const { return mLast; }

    // Appends one unlinked node.
    void Add(CLinkable* node);
    void AddAfter(CLinkable* node, CLinkable* after);
    // Unlinks the node, keeping first and last right; the node is not deleted.
    void Remove(CLinkable* node);
    void Delete(CLinkable* node);
    void DeleteAll();

private:
    void ForgetEnds(CLinkable* node);

    CLinkable* mFirst = nullptr;
    CLinkable* mLast = nullptr;
};
