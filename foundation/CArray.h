#pragma once
// An array that grows in blocks of N elements: N held inline, further blocks chained on
// demand. A new block's elements are value-initialized, which zero-fills scalars and plain
// records and leaves strings empty.

template <typename T, int N>
class CArray {
    static_assert(N > 0, "a block holds at least one element");

public:
    CArray() = default;
    CArray(const CArray&) = delete;
    CArray& operator=(const CArray&) = delete;

    ~CArray()
    {
        // Unchained one at a time, so that a long chain does not recurse deeply.
        CArray* block = mNext;
        while (block) {
            CArray* following = block->mNext;
            block->mNext = nullptr;
            delete block;
            block = following;
        }
    }

    // Indexes are never negative by the callers' limits; one that is reads element 0.
    T& operator[](int i)
    {
        CArray* block = this;
        for (i = i < 0 ? 0 : i; i >= N; i -= N) {
            if (!block->mNext)
                block->mNext = new CArray;
            block = block->mNext;
        }
        return block->mItems[i];
    }

private:
    T mItems[N]{};
    CArray* mNext = nullptr;
};
