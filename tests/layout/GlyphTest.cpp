/*
 * Builds glyphs directly, without parsing a page, and checks the parts that layout code relies on:
 * break kinds and class flags, hit testing, moving and resetting trees, default drawing, child
 * ownership and very deep nesting. Trees are put together with AddChild, which hands the child to
 * its composite, so children made with new are not deleted by the tests themselves. Positions are
 * set by hand after a child is added, and the expected numbers follow from those starting values.
 * Drawing goes to a RecordingDrawPort, whose calls are compared as text and which has to be
 * cleared between two drawings that are compared separately.
 */
#include <gtest/gtest.h>

#include <memory>

#include "layout/AlignmentGlyph.h"
#include "layout/BulletGlyph.h"
#include "layout/DDMarginGlyph.h"
#include "layout/LineBreakGlyph.h"
#include "layout/MarginGlyph.h"
#include "layout/RuleGlyph.h"
#include "tests/layout/LayoutTestSupport.h"

namespace {

// Kinds 2 to 8 break the line, but only 3 to 7 count as explicit breaks. Kinds 2 and 8 are the
// edges where the two queries disagree, so neither can be written in terms of the other.
TEST(GlyphTest, BreakKindTable)
{
    struct Case {
        int kind;
        bool lineBreak;
        bool explicitBreak;
    };
    const Case cases[] = {
        {0, false, false}, {1, false, false}, {2, true, false}, {3, true, true}, {4, true, true},
        {5, true, true}, {6, true, true}, {7, true, true}, {8, true, false},
    };
    for (const Case& c : cases) {
        Glyph glyph;
        glyph.SetBreakType(Glyph::BreakType(c.kind));
        EXPECT_EQ(glyph.GetBreakType(), c.kind);
        EXPECT_EQ(glyph.IsLineBreak(), c.lineBreak) << "kind " << c.kind;
        EXPECT_EQ(glyph.IsExplicitLineBreak(), c.explicitBreak) << "kind " << c.kind;
    }
}

TEST(GlyphTest, BreakTypeKeepsTheOtherFlagBits)
{
    // A composite starts with its bounds and drawing flags set, so a SetBreakType that overwrote
    // neighbouring bits would show up in the checks below.
    CompositeGlyph composite(nullptr);
    composite.SetBreakType(Glyph::kBreakBlock);
    EXPECT_EQ(composite.GetBreakType(), Glyph::kBreakBlock);
    EXPECT_TRUE(composite.HasBounds());
    EXPECT_TRUE(composite.DoesDrawing());
    // Only the low four bits are the kind.
    composite.SetBreakType(Glyph::BreakType(0x13));
    // 0x13 is 0001 0011 in binary. The low four bits give 3, which is kBreakLine, and the higher
    // bit is dropped.
    EXPECT_EQ(composite.GetBreakType(), Glyph::kBreakLine);
    EXPECT_TRUE(composite.HasBounds());
    EXPECT_TRUE(composite.DoesDrawing());
}

TEST(GlyphTest, ClassesSetTheirFlagsAndBreaks)
{
    struct Case {
        const char* name;
        // Held through the base class so one table can mix all the classes. Deleting them this way
        // relies on Glyph having a virtual destructor.
        std::unique_ptr<Glyph> glyph;
        bool hasBounds;
        bool doesDrawing;
        int kind;
    };
    Case cases[] = {
        {"Glyph", std::make_unique<Glyph>(), false, false, 0},
        {"SpatialGlyph", std::make_unique<SpatialGlyph>(nullptr), false, false, 0},
        {"LineBreakGlyph", std::make_unique<LineBreakGlyph>(), false, false, 3},
        {"AlignmentGlyph", std::make_unique<AlignmentGlyph>(), false, false, 8},
        {"MarginGlyph", std::make_unique<MarginGlyph>(nullptr), false, false, 8},
        {"DDMarginGlyph", std::make_unique<DDMarginGlyph>(nullptr), false, false, 8},
        {"CompositeGlyph", std::make_unique<CompositeGlyph>(nullptr), true, true, 0},
        {"PageGlyph", std::make_unique<PageGlyph>(nullptr), true, true, 0},
        {"RuleGlyph", std::make_unique<RuleGlyph>(nullptr), true, true, 7},
        {"TextGlyph", std::make_unique<TextGlyph>(nullptr), true, true, 0},
        {"BulletGlyph", std::make_unique<BulletGlyph>(nullptr), true, true, 8},
    };
    // Taken by reference because a Case holds a unique_ptr and cannot be copied.
    for (Case& c : cases) {
        EXPECT_EQ(c.glyph->HasBounds(), c.hasBounds) << c.name;
        EXPECT_EQ(c.glyph->DoesDrawing(), c.doesDrawing) << c.name;
        EXPECT_EQ(c.glyph->StoredBreakType(), c.kind) << c.name;
    }
}

// Besides the type queries, this pins down the alignment each class starts with: baseline for a
// plain glyph and a composite, left for a page, and 0 for a text glyph.
TEST(GlyphTest, TypeQueriesTellClassesApart)
{
    PageGlyph page(nullptr);
    TextGlyph text(nullptr);
    MarginGlyph margin(nullptr);
    BulletGlyph bullet(nullptr);
    Glyph plain;
    EXPECT_TRUE(page.IsPage());
    EXPECT_TRUE(page.IsSpatial());
    EXPECT_FALSE(page.IsText());
    EXPECT_TRUE(text.IsText());
    EXPECT_EQ(text.GetAlign(), 0);
    EXPECT_TRUE(margin.IsMargin());
    EXPECT_TRUE(bullet.IsBullet());
    EXPECT_FALSE(plain.IsSpatial());
    EXPECT_EQ(plain.GetAlign(), kValueBaseline);
    EXPECT_EQ(page.GetAlign(), kValueLeft);
    EXPECT_EQ(CompositeGlyph(nullptr).GetAlign(), kValueBaseline);
}

// The box is 10 by 10 at (10, 30), so it answers for x from 10 up to but not including 20, and y
// from 30 up to but not including 40. The point (19.9, 39.9) hits while x = 20 or y = 40 misses,
// so two boxes that touch never both claim their shared edge.
TEST(GlyphTest, HitTestsAreHalfOpen)
{
    BoxGlyph box(10, 10);
    box.Layout(nullptr);
    box.SetLeft(10);
    box.SetTop(30);
    struct Case {
        float x, y;
        bool hit;
    };
    const Case cases[] = {
        {10, 30, true}, {19.9f, 39.9f, true}, {20, 35, false}, {15, 40, false},
        {9.9f, 35, false}, {15, 29.9f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(box.Clicked(c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST(GlyphTest, MovingACompositeMovesChildrenWithBoundsOnly)
{
    CompositeGlyph outer(nullptr);
    auto* text = new TextGlyph(nullptr);
    auto* box = new BoxGlyph(5, 5);
    auto* nested = new CompositeGlyph(nullptr);
    auto* inner = new BoxGlyph(5, 5);
    auto* margin = new MarginGlyph(nullptr);
    nested->AddChild(inner);
    // The list type is spelled out because the pointers have different classes and could not be
    // deduced as one type. Each child gets its position after it is added, while outer still
    // stands at 0.
    for (Glyph* child : std::initializer_list<Glyph*>{text, box, nested, margin}) {
        outer.AddChild(child);
        child->SetTop(5);
        child->SetLeft(7);
    }
    // Moving nested to 5 has already carried inner along. Setting it again fixes a known start for
    // the sums below.
    inner->SetTop(5);

    // A composite passes on the distance it moves, not its new position: going from 0 to 20 takes
    // the children from 5 to 25. The move also reaches inner through nested, while margin has no
    // bounds and stays at 5.
    outer.SetTop(20);
    EXPECT_EQ(outer.GetTop(), 20);
    EXPECT_EQ(text->GetTop(), 25);
    EXPECT_EQ(box->GetTop(), 25);
    EXPECT_EQ(nested->GetTop(), 25);
    EXPECT_EQ(inner->GetTop(), 25);
    EXPECT_EQ(margin->GetTop(), 5);

    outer.SetLeft(3);
    EXPECT_EQ(text->GetLeft(), 10);
    EXPECT_EQ(margin->GetLeft(), 7);

    // The offset adds to both axes: outer goes from (3, 20) to (4, 22), and inner's top from 25 to
    // 27.
    outer.OffsetBy(ZPoint(1, 2));
    EXPECT_EQ(outer.GetLeft(), 4);
    EXPECT_EQ(outer.GetTop(), 22);
    EXPECT_EQ(inner->GetTop(), 27);
    EXPECT_EQ(margin->GetTop(), 5);
}

TEST(GlyphTest, ResetLayoutForgetsPositionAndKeepsSize)
{
    CompositeGlyph outer(nullptr);
    auto* child = new SpatialGlyph(nullptr);
    outer.AddChild(child);
    // The composite comes first, so the child's own values are written last and do not depend on
    // what moving the composite did to it.
    for (SpatialGlyph* glyph : {static_cast<SpatialGlyph*>(&outer), child}) {
        glyph->SetTop(4);
        glyph->SetLeft(6);
        glyph->SetWidth(30);
        glyph->SetHeight(12);
    }
    outer.ResetLayout();
    EXPECT_EQ(child->GetTop(), 0);
    EXPECT_EQ(child->GetLeft(), 0);
    EXPECT_EQ(child->GetWidth(), 30);
    EXPECT_EQ(child->GetHeight(), 12);
    EXPECT_EQ(outer.GetTop(), 4) << "the composite keeps its own position";
    EXPECT_EQ(outer.GetLeft(), 6);
}

TEST(GlyphTest, DefaultDrawIsABevelUnlessTheBoundsEndAtZero)
{
    RecordingDrawPort port;
    SpatialGlyph glyph(nullptr);
    glyph.Draw(&port);
    EXPECT_TRUE(port.Drawing().empty());

    glyph.SetLeft(2);
    glyph.SetTop(3);
    glyph.SetWidth(10);
    glyph.SetHeight(5);
    glyph.Draw(&port);
    // The bounds run from (2, 3) to (12, 8) with the right and bottom edges excluded. The pen
    // therefore starts at the last row, 8 - 1 = 7, for the bottom left corner, and at the last
    // column, 12 - 1 = 11, for the top right one.
    EXPECT_EQ(port.Calls("MoveTo"), (std::vector<std::string>{"MoveTo 2 7", "MoveTo 11 3"}));

    port.Clear();
    glyph.Hilite(1, &port);
    EXPECT_EQ(port.Drawing(), std::vector<std::string>{"InvertRect 2 3 12 8"});
}

TEST(GlyphTest, CompositeOwnsItsChildren)
{
    // A local class cannot use its function's ordinary variables, so the counter is static. That
    // is also why it is set to 0 below, since it would otherwise keep its count when the test is
    // repeated.
    static int deleted;
    struct Counted : Glyph {
        ~Counted() override { deleted++; }
    };
    deleted = 0;
    auto outer = std::make_unique<CompositeGlyph>(nullptr);
    auto* first = new Counted;
    auto* third = new Counted;
    auto* second = new Counted;
    outer->AddChild(first);
    outer->AddChild(third);
    // The variables are named for their final order: third is added before second, which is then
    // inserted between the other two.
    outer->AddChildAfter(second, first);
    EXPECT_EQ(first->GetParent(), outer.get());
    EXPECT_EQ(first->NextSibling(), second);
    EXPECT_EQ(second->NextSibling(), third);
    EXPECT_EQ(outer->GetLastChild(), third);

    // This one lives on the stack, so a DeleteChild that did not check for membership would delete
    // memory that never came from new.
    Counted stranger;
    outer->DeleteChild(&stranger);
    EXPECT_EQ(deleted, 0) << "a glyph that is not a child is left alone";

    outer->DeleteChild(third);
    // Removing the last child must also move the composite's last-child link back to second, or
    // the next append would hang on a deleted glyph.
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(outer->GetLastChild(), second);

    // Inserting after a glyph that is not a child appends.
    auto* fourth = new Counted;
    outer->AddChildAfter(fourth, &stranger);
    EXPECT_EQ(outer->GetLastChild(), fourth);

    outer.reset();
    // The composite deletes first, second and fourth, and third was counted earlier. The stranger
    // is still alive here, so it is not part of the 4.
    EXPECT_EQ(deleted, 4);
}

TEST(GlyphTest, AlignmentGlyphSetsItsParentsAlignment)
{
    PageGlyph page(nullptr);
    auto* align = new AlignmentGlyph;
    align->SetAlign(kValueCenter);
    // Without a parent there is nothing to align, and Layout has to cope with that. Only the
    // second call, after AddChild, reaches the page.
    align->Layout(nullptr);
    page.AddChild(align);
    align->Layout(nullptr);
    EXPECT_EQ(page.GetAlign(), kValueCenter);
}

// A hostile page can nest containers far deeper than the stack allows recursion for.
TEST(GlyphTest, DeepNestingNeitherOverflowsTheStackNorHangs)
{
    constexpr int kDepth = 200000;
    RecordingDrawPort port;
    auto root = std::make_unique<PageGlyph>(nullptr);
    PageGlyph* page = root.get();
    for (int i = 0; i < kDepth; i++) {
        auto* inner = new PageGlyph(nullptr);
        inner->SetWidth(100);
        page->AddChild(inner);
        // Stepping into the new page makes a single chain. Each page owns the next, so root owns
        // all of it, with the box at the very bottom.
        page = inner;
    }
    auto* box = new BoxGlyph(10, 10);
    page->AddChild(box);
    root->SetWidth(100);

    // Each call from here on is one that may walk the tree, so each needs a bound on depth or a
    // way to go down without recursion.
    EXPECT_TRUE(root->ReadyForLayout());
    root->Layout(&port);
    root->GetMinUsedWidth(&port);
    root->GetMaxUsedWidth(&port);
    root->SetTop(10);
    root->OffsetBy(ZPoint(1, 1));
    root->SpacingChanged();
    ZRect clip(0, 0, 1000, 1000);
    port.BeginDrawing(&clip);
    root->Draw(&port);
    root->ResetLayout();
    EXPECT_EQ(box->Layouts(), 0) << "content below the depth limit is not laid out";
    // Destroying the chain is a walk of its own, 200000 levels deep, so it is done explicitly as a
    // last step of the test.
    root.reset();
}

}  // namespace
