/*
 * Checks the linked nodes on their own and then the list object that tracks a head and a tail over
 * them. Nodes log their id on deletion and enter themselves in a register of live nodes, so a test
 * can see what was freed and the fixture can free the rest. The order is checked by walking a
 * chain forwards and then back, which exposes a link repaired in one direction only. The list
 * fixture builds on the chain fixture and adds checks that the stored head and tail agree with the
 * links.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "foundation/LinkedList.h"

namespace {

// A node that records its id in a log when it is deleted, and keeps a register of the
// nodes alive so that the fixture can free whatever a test leaves behind.
struct Node : CLinkable {
    // The log and the register are borrowed and must outlive the node, since its destructor writes
    // to both.
    Node(int id, std::vector<int>* deleted, std::set<Node*>* alive)
        : id(id), deleted(deleted), alive(alive)
    {
        alive->insert(this);
    }
    // Only does the bookkeeping. Taking the node out of its chain is left to the base class
    // destructor, which runs after this one.
    ~Node() override
    {
        deleted->push_back(id);
        alive->erase(this);
    }
    int id;
    std::vector<int>* deleted;
    std::set<Node*>* alive;
};

// Ids in these tests are positive, so -1 can stand for a null node. The cast requires that a
// non-null node is a Node.
int IdOf(CLinkable* node)
{
    return node ? static_cast<Node*>(node)->id : -1;
}

class LinkedListTest : public ::testing::Test {
protected:
    ~LinkedListTest() override
    {
        // Works on a copy because each delete erases the node from mAlive, which would invalidate
        // an iterator running over it.
        std::set<Node*> left = mAlive;
        // Unlinks all leftovers before the first delete, so that no delete touches a neighbour
        // already freed.
        for (Node* node : left)
            node->Remove();
        for (Node* node : left)
            delete node;
    }

    // The caller need not free the node: whatever is still registered at the end is deleted by the
    // fixture.
    Node* Make(int id) { return new Node(id, &mDeleted, &mAlive); }

    // Links nodes with the given ids into one chain and returns them in order.
    std::vector<Node*> Chain(std::vector<int> ids)
    {
        std::vector<Node*> nodes;
        for (int id : ids) {
            nodes.push_back(Make(id));
            // The first node has nothing to join. Later ones are added through the head, which
            // appends at the far end and so keeps the order of the ids.
            if (nodes.size() > 1)
                nodes.front()->Add(nodes.back());
        }
        return nodes;
    }

    // The ids of the chain of `node` from its head, checking that the backward links
    // retrace the forward ones exactly.
    static std::vector<int> Ids(CLinkable* node)
    {
        std::vector<int> forward;
        CLinkable* tail = nullptr;
        for (CLinkable* n = node->First(); n; n = n->Next()) {
            forward.push_back(IdOf(n));
            tail = n;
        }
        // Walks back from the last node reached and inserts at the front, so 3, 2, 1 comes out as
        // 1, 2, 3 and can be compared directly.
        std::vector<int> backward;
        for (CLinkable* n = tail; n; n = n->Previous())
            backward.insert(backward.begin(), IdOf(n));
        // An EXPECT is used because the fatal ASSERT forms need a function returning void.
        EXPECT_EQ(forward, backward) << "backward links disagree";
        return forward;
    }

    std::vector<int> mDeleted;
    std::set<Node*> mAlive;
};

TEST_F(LinkedListTest, AtCountsFromTheHeadFromAnyNode)
{
    std::vector<Node*> chain = Chain({1, 2, 3});
    struct Case {
        long index;
        int id;
    };
    // Negative indexes give the head and indexes past the tail give null, seen here as -1. The
    // position does not depend on the starting node: At(1) called on node 3 still gives node 2.
    const Case cases[] = {{-1, 1}, {0, 1}, {1, 2}, {2, 3}, {3, -1}, {5, -1}};
    for (Node* from : chain) {
        for (const Case& c : cases)
            EXPECT_EQ(IdOf(from->At(c.index)), c.id) << "At(" << c.index << ") from " << from->id;
    }
}

TEST_F(LinkedListTest, FirstLastAndCountFromAnyNode)
{
    std::vector<Node*> chain = Chain({1, 2, 3, 4});
    for (Node* node : chain) {
        EXPECT_EQ(node->First(), chain.front());
        EXPECT_EQ(node->Last(), chain.back());
        EXPECT_EQ(node->Count(), 4);
    }
    // A node in no chain counts as a chain of one, being its own head and tail.
    Node* alone = Make(9);
    EXPECT_EQ(alone->First(), alone);
    EXPECT_EQ(alone->Last(), alone);
    EXPECT_EQ(alone->Count(), 1);
}

TEST_F(LinkedListTest, AddAfterSplicesTheWholeOtherChain)
{
    struct Case {
        const char* name;
        int after;  // index into the first chain
        int given;  // index into the second chain
        std::vector<int> expected;
    };
    // Whichever node of the second chain is given, all of that chain moves. In the second row node
    // 6 is given, yet 4, 5 and 6 all land between 2 and 3.
    const Case cases[] = {
        {"after head, given middle", 0, 1, {1, 4, 5, 6, 2, 3}},
        {"after middle, given tail", 1, 2, {1, 2, 4, 5, 6, 3}},
        {"after tail, given head", 2, 0, {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        std::vector<Node*> first = Chain({1, 2, 3});
        std::vector<Node*> second = Chain({4, 5, 6});
        first[c.after]->AddAfter(second[c.given]);
        EXPECT_EQ(Ids(first[0]), c.expected) << c.name;
        // The two chains are now one, so this single call frees all six nodes before the next
        // case.
        first[0]->DeleteAll();
    }
}

TEST_F(LinkedListTest, AddAppendsTheOtherChainAtTheEnd)
{
    std::vector<Node*> first = Chain({1, 2});
    std::vector<Node*> second = Chain({3, 4});
    // Given the tail of the second chain, Add still has to bring node 3 along, in front of 4.
    first[0]->Add(second[1]);
    EXPECT_EQ(Ids(first[0]), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(LinkedListTest, SplicingNothingOrItsOwnChainChangesNothing)
{
    std::vector<Node*> chain = Chain({1, 2, 3});
    chain[1]->AddAfter(nullptr);
    chain[1]->Add(nullptr);
    // Splicing a chain into itself would tie it into a ring, and the walk in Ids would then not
    // end. Such calls must therefore do nothing, in either direction along the chain.
    chain[0]->AddAfter(chain[0]);
    chain[0]->AddAfter(chain[2]);
    chain[2]->AddAfter(chain[0]);
    chain[1]->Add(chain[1]);
    EXPECT_EQ(Ids(chain[0]), (std::vector<int>{1, 2, 3}));
}

TEST_F(LinkedListTest, RemoveJoinsTheNeighboursAndClearsTheLinks)
{
    struct Case {
        int removed;
        std::vector<int> rest;
    };
    const Case cases[] = {{0, {2, 3}}, {1, {1, 3}}, {2, {1, 2}}};
    for (const Case& c : cases) {
        std::vector<Node*> chain = Chain({1, 2, 3});
        Node* removed = chain[c.removed];
        removed->Remove();
        EXPECT_EQ(removed->Next(), nullptr);
        EXPECT_EQ(removed->Previous(), nullptr);
        // Picks a survivor to start from, as the removed node now stands alone: removing index 2
        // starts at index 0.
        EXPECT_EQ(Ids(chain[(c.removed + 1) % 3]), c.rest) << "removing " << removed->id;
        // Remove must not free anything. This holds across the cases because nodes left by earlier
        // rounds are only deleted by the fixture.
        EXPECT_TRUE(mDeleted.empty());
    }
}

TEST_F(LinkedListTest, DeletingANodeUnlinksIt)
{
    std::vector<Node*> chain = Chain({1, 2, 3});
    delete chain[1];
    EXPECT_EQ(mDeleted, (std::vector<int>{2}));
    EXPECT_EQ(Ids(chain[0]), (std::vector<int>{1, 3}));
}

TEST_F(LinkedListTest, DeleteAllOnTheMiddleNodeDeletesTheWholeChain)
{
    std::vector<Node*> chain = Chain({1, 2, 3});
    chain[1]->DeleteAll();
    // The log runs from the head although the call was made on node 2. That node is deleted too,
    // so the pointer must not be used afterwards.
    EXPECT_EQ(mDeleted, (std::vector<int>{1, 2, 3}));
}

class CLinkedListTest : public LinkedListTest {
protected:
    // Checks the list's own state before returning ids: head and tail are null together, or the
    // head has no predecessor, the tail no successor, and the chain's real end is the stored tail.
    std::vector<int> ListIds() const
    {
        if (!mList.First()) {
            EXPECT_EQ(mList.Last(), nullptr);
            return {};
        }
        EXPECT_EQ(mList.First()->Previous(), nullptr);
        EXPECT_EQ(mList.Last()->Next(), nullptr);
        EXPECT_EQ(mList.First()->Last(), mList.Last());
        return Ids(mList.First());
    }

    // Appends to what the list already holds. The list owns the nodes, so the returned pointers
    // are good only until it deletes them.
    std::vector<Node*> Fill(std::vector<int> ids)
    {
        std::vector<Node*> nodes;
        for (int id : ids) {
            nodes.push_back(Make(id));
            mList.Add(nodes.back());
        }
        return nodes;
    }

    // Destroyed before the base fixture, so its nodes have left the register by the time the
    // leftovers are freed.
    CLinkedList mList;
};

TEST_F(CLinkedListTest, AddKeepsHeadAndTail)
{
    EXPECT_EQ(ListIds(), std::vector<int>{});
    Fill({1});
    EXPECT_EQ(ListIds(), std::vector<int>{1});
    Fill({2, 3});
    EXPECT_EQ(ListIds(), (std::vector<int>{1, 2, 3}));
    mList.Add(nullptr);
    // The tail is already in the list, so adding it again must not link it to itself.
    mList.Add(mList.Last());
    EXPECT_EQ(ListIds(), (std::vector<int>{1, 2, 3}));
}

TEST_F(CLinkedListTest, AddAfterMovesTheTailOnlyWhenAddingAfterIt)
{
    std::vector<Node*> nodes = Fill({1, 2});
    mList.AddAfter(Make(3), nodes[0]);
    EXPECT_EQ(ListIds(), (std::vector<int>{1, 3, 2}));
    // Node 3 went in after the head, so the tail stays at 2. Only the next call, which adds after
    // the tail itself, moves it.
    EXPECT_EQ(IdOf(mList.Last()), 2);
    mList.AddAfter(Make(4), nodes[1]);
    EXPECT_EQ(ListIds(), (std::vector<int>{1, 3, 2, 4}));
    EXPECT_EQ(IdOf(mList.Last()), 4);
}

TEST_F(CLinkedListTest, RemoveAndDeleteRepairHeadAndTail)
{
    struct Case {
        const char* name;
        bool deleting;
        int index;
        std::vector<int> rest;
    };
    const Case cases[] = {
        {"remove head", false, 0, {2, 3}},
        {"remove middle", false, 1, {1, 3}},
        {"remove tail", false, 2, {1, 2}},
        {"delete head", true, 0, {2, 3}},
        {"delete middle", true, 1, {1, 3}},
        {"delete tail", true, 2, {1, 2}},
    };
    for (const Case& c : cases) {
        std::vector<Node*> nodes = Fill({1, 2, 3});
        Node* target = nodes[c.index];
        // Clears the ids logged by DeleteAll at the end of the previous round.
        mDeleted.clear();
        if (c.deleting) {
            mList.Delete(target);
            // The ids start at 1 and the indexes at 0, so the target at index 2 logs 3.
            EXPECT_EQ(mDeleted, std::vector<int>{c.index + 1}) << c.name;
        } else {
            mList.Remove(target);
            EXPECT_TRUE(mDeleted.empty()) << c.name;
            // A removed node must keep no link into the list. It is no longer the list's to
            // delete, so the fixture frees it.
            EXPECT_EQ(target->Count(), 1) << c.name;
        }
        EXPECT_EQ(ListIds(), c.rest) << c.name;
        mList.DeleteAll();
    }
}

TEST_F(CLinkedListTest, RemovingTheOnlyNodeEmptiesTheList)
{
    std::vector<Node*> nodes = Fill({1});
    // This node is head and tail at once, so both pointers have to be cleared. Adding it again
    // shows that node and list can still be used.
    mList.Remove(nodes[0]);
    EXPECT_EQ(ListIds(), std::vector<int>{});
    mList.Add(nodes[0]);
    mList.Delete(nodes[0]);
    EXPECT_EQ(ListIds(), std::vector<int>{});
    EXPECT_EQ(mDeleted, std::vector<int>{1});
}

TEST_F(CLinkedListTest, NullIsIgnored)
{
    Fill({1, 2});
    mList.Remove(nullptr);
    mList.Delete(nullptr);
    mList.AddAfter(nullptr, mList.First());
    // Without a node to add after, the new node is not taken in, and the fixture frees it.
    mList.AddAfter(Make(3), nullptr);
    EXPECT_EQ(ListIds(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(mDeleted.empty());
}

TEST_F(CLinkedListTest, DeleteAllDeletesEveryNodeAndEmptiesTheList)
{
    Fill({1, 2, 3});
    mList.DeleteAll();
    EXPECT_EQ(mDeleted, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ListIds(), std::vector<int>{});
    // An emptied list must accept new nodes, which would fail if it still held a pointer to the
    // old tail.
    Fill({4});
    EXPECT_EQ(ListIds(), std::vector<int>{4});
}

TEST_F(CLinkedListTest, DestroyingTheListDeletesItsNodes)
{
    {
        CLinkedList list;
        for (int id : {1, 2, 3})
            list.Add(Make(id));
    }
    EXPECT_EQ(mDeleted, (std::vector<int>{1, 2, 3}));
}

}  // namespace
