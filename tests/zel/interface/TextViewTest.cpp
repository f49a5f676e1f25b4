// The text view driven by keys and the mouse: editing, selection, limits, line offsets,
// word wrap, the clipboard, and the two hooks every change passes through.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/zel/interface/ControlTestSupport.h"
#include "zel/app/ZClipboard.h"
#include "zel/interface/TextView.h"

namespace {

// Shows the text as typed and records every change that reaches the hooks; masks it like a
// password field when asked.
class RecordingTextView : public ZTextView {
public:
    // The text rectangle is in the view's own coordinates, so the frame is first moved to the
    // origin and then inset by two pixels.
    RecordingTextView(ZRect frame, bool masked)
        : ZTextView(frame, "text", frame.OffsetToCopy(0, 0).InsetByCopy(2, 2), Z_FOLLOW_ALL,
                    Z_WILL_DRAW | Z_NAVIGABLE),
          mMasked(masked)
    {
    }

    // An insertion is logged as "+offset:text" and a deletion as "-from:to", in the order the
    // hooks run.
    std::vector<std::string> mChanges;
    // The real text behind the stars; it is kept up to date only when the view is masked.
    std::string mActual;

protected:
    // Logs the change, then passes it to the base class, which must be called for the view to hold
    // any text. The text is read by its length and not up to a terminator.
    void InsertText(const char* text, int32 length, int32 offset, const text_run_array* runs) override
    {
        mChanges.push_back("+" + std::to_string(offset) + ":" + std::string(text, size_t(length)));
        if (!mMasked) {
            ZTextView::InsertText(text, length, offset, runs);
            return;
        }
        mActual.insert(size_t(offset), text, size_t(length));
        // One star for each byte, not each character, keeps offsets in the shown text equal to
        // offsets in mActual, so that DeleteText can use the same range on both.
        std::string stars(size_t(length), '*');
        ZTextView::InsertText(stars.data(), length, offset, runs);
    }
    // The range runs from the first byte removed up to, but not including, the last offset: "-1:2"
    // removes one byte.
    void DeleteText(int32 from, int32 to) override
    {
        mChanges.push_back("-" + std::to_string(from) + ":" + std::to_string(to));
        if (mMasked)
            mActual.erase(size_t(from), size_t(to - from));
        ZTextView::DeleteText(from, to);
    }

private:
    bool mMasked;
};

class TextViews : public testing::Test {
protected:
    // Each test calls this once before anything else, because mView is null until then and SetUp
    // could not take the mask or the frame. The view needs the focus for typed keys to reach it.
    void Make(bool masked = false, ZRect frame = ZRect(10, 10, 209, 89))
    {
        mView = new RecordingTextView(frame, masked);
        mWindow.Show({mView});
        mWindow.Locked([this] { mView->MakeFocus(); return 0; });
    }

    // Each string is one key press, which may hold several bytes for one character. Waiting for
    // the window to go idle afterwards lets the caller read the result of all the keys.
    void Type(const std::vector<std::string>& keys, uint32 modifiers = 0)
    {
        for (const std::string& key : keys)
            DisplayTest::TypeKey(mWindow.Get(), key.c_str(), modifiers);
        mWindow.Idle();
    }

    template <typename Read>
    auto Locked(Read read)
    {
        return mWindow.Locked(read);
    }

    std::string Text()
    {
        // The string is copied inside the locked call, so no pointer into the view's text is used
        // after the lock is gone.
        return Locked([this] { return std::string(mView->Text()); });
    }

    std::pair<int32, int32> Selection()
    {
        return Locked([this] {
            int32 start, end;
            mView->GetSelection(&start, &end);
            return std::make_pair(start, end);
        });
    }

    ControlWindow mWindow;
    RecordingTextView* mView = nullptr;
};

// One row of the key table: a starting text and selection, the keys to type, and the text and
// selection expected afterwards. Offsets count bytes, and equal start and end mean a plain caret.
struct EditCase {
    const char* name;
    const char* initial;
    int32 selStart, selEnd;
    std::vector<std::string> keys;
    uint32 modifiers;
    const char* text;
    int32 caretStart, caretEnd;
};

// These must stay above kEditCases, which copies them while it is built; objects in one source
// file are initialised in the order they are defined.
const std::string kLeft(1, Z_LEFT_ARROW), kRight(1, Z_RIGHT_ARROW), kUp(1, Z_UP_ARROW), kDown(1, Z_DOWN_ARROW);
const std::string kBack(1, Z_BACKSPACE), kDel(1, Z_DELETE), kHome(1, Z_HOME), kEnd(1, Z_END);

// Two rows traced: in "a\xc3\xa9z" the caret at 3 stands after a two-byte character, so backspace
// takes both bytes and lands on 1. In "abc\ndef" the second line starts at 4, so moving down from
// column 1 gives 4 + 1 = 5.
const EditCase kEditCases[] = {
    {"typing inserts at the caret", "ac", 1, 1, {"b"}, 0, "abc", 2, 2},
    {"typing replaces the selection", "hello world", 0, 5, {"H", "i"}, 0, "Hi world", 2, 2},
    {"backspace deletes the character before", "abc", 2, 2, {kBack}, 0, "ac", 1, 1},
    {"backspace at the start does nothing", "abc", 0, 0, {kBack}, 0, "abc", 0, 0},
    {"delete removes the character after", "abc", 1, 1, {kDel}, 0, "ac", 1, 1},
    {"delete removes the selection only", "abcdef", 1, 4, {kDel}, 0, "aef", 1, 1},
    {"backspace removes a whole multibyte character", "a\xc3\xa9z", 3, 3, {kBack}, 0, "az", 1, 1},
    {"right steps over a multibyte character", "\xe2\x82\xac!", 0, 0, {kRight}, 0, "\xe2\x82\xac!", 3, 3},
    {"left collapses a selection to its start", "abcdef", 2, 4, {kLeft}, 0, "abcdef", 2, 2},
    {"shift and arrows extend from the anchor", "abcdef", 2, 2, {kRight, kRight}, Z_SHIFT_KEY, "abcdef", 2, 4},
    {"shift-left past the anchor turns the selection", "abcdef", 3, 3, {kLeft, kLeft}, Z_SHIFT_KEY, "abcdef", 1, 3},
    {"down keeps the column", "abc\ndef", 1, 1, {kDown}, 0, "abc\ndef", 5, 5},
    {"up from the first line goes to the start", "abc\ndef", 2, 2, {kUp}, 0, "abc\ndef", 0, 0},
    {"home and end stay on the line", "abc\ndef", 5, 5, {kEnd}, 0, "abc\ndef", 7, 7},
    {"home goes to the line start", "abc\ndef", 6, 6, {kHome}, 0, "abc\ndef", 4, 4},
    {"enter inserts a newline", "ab", 1, 1, {"\n"}, 0, "a\nb", 2, 2},
    {"tab inserts a tab", "ab", 1, 1, {"\t"}, 0, "a\tb", 2, 2},
    {"command-a selects all", "abc", 1, 1, {"a"}, Z_COMMAND_KEY, "abc", 0, 3},
};

TEST_F(TextViews, KeysEditAndMoveAsTheTableSays)
{
    Make();
    for (const EditCase& c : kEditCases) {
        SCOPED_TRACE(c.name);
        // One view serves all rows, so text and selection are both set anew to keep a row from
        // depending on the one before.
        Locked([&] {
            mView->SetText(c.initial);
            mView->Select(c.selStart, c.selEnd);
            return 0;
        });
        Type(c.keys, c.modifiers);
        EXPECT_EQ(Text(), c.text);
        EXPECT_EQ(Selection(), std::make_pair(c.caretStart, c.caretEnd));
    }
}

TEST_F(TextViews, EveryChangePassesThroughTheHooks)
{
    Make(true);
    Type({"a", "b", "c"});
    // Left moves the caret from 3 to 2, and backspace then removes the byte from 1 to 2, the "b",
    // which leaves "ac" behind two stars.
    Type({kLeft, kBack});
    Locked([this] {
        EXPECT_EQ(std::string(mView->Text()), "**");
        EXPECT_EQ(mView->mActual, "ac");
        // SetText reaches the hooks as a deletion of the whole old text and an insertion of the
        // new one, logged as "-0:2" and "+0:xy".
        mView->SetText("xy");
        EXPECT_EQ(mView->mActual, "xy");
        mView->Select(0, 1);
        mView->Delete();
        EXPECT_EQ(mView->mActual, "y");
        std::vector<std::string> expected = {"+0:a", "+1:b", "+2:c", "-1:2", "-0:2", "+0:xy", "-0:1"};
        EXPECT_EQ(mView->mChanges, expected);
        return 0;
    });
}

TEST_F(TextViews, MaxBytesAndDisallowedCharactersLimitTheUser)
{
    Make();
    Locked([this] {
        mView->SetMaxBytes(4);
        mView->DisallowChar('\n');
        mView->SetText("ab");
        return 0;
    });
    // From "ab", the newline is refused and "c" makes three bytes. The two-byte character would
    // make five and is refused whole, which still leaves room for "d".
    Type({"\n", "c", "\xc3\xa9", "d"});  // é would be the fourth and fifth bytes
    EXPECT_EQ(Text(), "abcd");

    // Pasting drops disallowed characters and cuts what does not fit at a character boundary.
    ASSERT_TRUE(z_clipboard->Lock());
    z_clipboard->Clear();
    // The six bytes are one newline, one two-byte character and "xyz". The clipboard is filled and
    // committed under its lock, which is released before any key is typed.
    ZClipboard::SetText(z_clipboard->Data(), "\n\xc3\xa9xyz", 6);
    z_clipboard->Commit();
    z_clipboard->Unlock();
    Locked([this] { mView->Select(0, 0); return 0; });
    Type({"v"}, Z_COMMAND_KEY);
    EXPECT_EQ(Text(), "abcd");  // no room at all
    // Selecting three of the four bytes leaves "d". With the newline dropped, the two-byte
    // character and "x" fill the three free bytes, and "yz" is cut off.
    Locked([this] { mView->Select(0, 3); return 0; });
    Type({"v"}, Z_COMMAND_KEY);  // the selection's three bytes are free again
    EXPECT_EQ(Text(), "\xc3\xa9xd");

    // The program itself is not limited.
    Locked([this] { mView->SetText("a longer text"); return 0; });
    EXPECT_EQ(Text(), "a longer text");
}

TEST_F(TextViews, CutCopyAndPasteGoThroughTheClipboard)
{
    Make();
    Locked([this] {
        mView->SetText("one two three");
        mView->Select(4, 7);
        return 0;
    });
    Type({"c"}, Z_COMMAND_KEY);
    ASSERT_TRUE(z_clipboard->Lock());
    EXPECT_EQ(ZClipboard::TextOf(*z_clipboard->Data()), "two");
    z_clipboard->Unlock();
    // Cutting "two" leaves the spaces on both sides of it, so the text is 10 bytes long. Pasting
    // at its end brings the caret to 10 + 3 = 13.
    Type({"x"}, Z_COMMAND_KEY);
    EXPECT_EQ(Text(), "one  three");
    Type({kEnd});
    // Paste is sent as a message straight to the view here, so this path is covered as well as the
    // key shortcut used elsewhere.
    mWindow->PostMessage(Z_PASTE, mView);
    mWindow.Idle();
    EXPECT_EQ(Text(), "one  threetwo");
    EXPECT_EQ(Selection(), std::make_pair(13, 13));

    // With everything selected, a cut or a typed key would empty or replace the text if the view
    // were still editable.
    Locked([this] { mView->MakeEditable(false); mView->SelectAll(); return 0; });
    Type({"x"}, Z_COMMAND_KEY);
    Type({"z"});
    EXPECT_EQ(Text(), "one  threetwo");
}

TEST_F(TextViews, WordWrapBreaksAtSpacesAndLineOffsetsFollow)
{
    Make(false, ZRect(10, 10, 109, 89));
    Locked([this] {
        float space = mView->StringWidth("aaaa ");
        // Three words of which two fit on a line of the text rectangle's width.
        ZRect rect = mView->TextRect();
        // The width holds "aaaa bbbb" but not a third word. The space after "bbbb" stays on the
        // first line, so the lines start at 0, 10 and, after the newline, 15.
        rect.right = rect.left + 2 * space - 1;
        mView->SetTextRect(rect);
        mView->SetText("aaaa bbbb cccc\ndd");
        EXPECT_EQ(mView->CountLines(), 3);
        EXPECT_EQ(mView->OffsetAt(0), 0);
        EXPECT_EQ(mView->OffsetAt(1), 10);
        EXPECT_EQ(mView->OffsetAt(2), 15);
        // One line past the last gives the end of the text, so a line's end can be read as the
        // start of the next one, even for the last line.
        EXPECT_EQ(mView->OffsetAt(3), mView->TextLength());
        EXPECT_EQ(mView->LineAt(9), 0);
        EXPECT_EQ(mView->LineAt(10), 1);
        EXPECT_EQ(mView->LineAt(16), 2);
        float height = 0;
        ZPoint point = mView->PointAt(15, &height);
        EXPECT_EQ(point.y, rect.top + 2 * height);
        // Going one pixel below the line's top and back to an offset must give the same 15, which
        // ties PointAt and OffsetAt together.
        EXPECT_EQ(mView->OffsetAt(ZPoint(rect.left, point.y + 1)), 15);
        EXPECT_EQ(mView->TextHeight(0, 2), 3 * height);

        // A word longer than the line is broken inside.
        mView->SetText("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
        EXPECT_GT(mView->CountLines(), 1);

        mView->SetWordWrap(false);
        mView->SetText("aaaa bbbb cccc\ndd");
        // Without wrapping only the newline breaks the text, so the second line starts right after
        // it, at 15.
        EXPECT_EQ(mView->CountLines(), 2);
        EXPECT_EQ(mView->OffsetAt(1), 15);
        return 0;
    });
}

TEST_F(TextViews, TheMouseSelects)
{
    Make();
    // PointAt answers in the view's coordinates while clicks are given in the window's, so the
    // view's left top corner is added.
    ZPoint origin(10, 10);
    ZPoint start, end, word;
    Locked([&] {
        mView->SetText("alpha beta gamma");
        start = mView->PointAt(2) + origin;
        end = mView->PointAt(8) + origin;
        word = mView->PointAt(13) + origin;
        mView->Select(0, 0);
        return 0;
    });
    // PointAt gives the top of a line; three pixels further down the click falls inside the line
    // and not on its edge.
    ZPoint down(0, 3);
    DisplayTest::Click(mWindow.Get(), start + down);
    mWindow.Idle();
    EXPECT_EQ(Selection(), std::make_pair(2, 2));
    DisplayTest::Click(mWindow.Get(), end + down, Z_PRIMARY_MOUSE_BUTTON, Z_SHIFT_KEY);
    mWindow.Idle();
    EXPECT_EQ(Selection(), std::make_pair(2, 8));

    // This drag runs backwards, from offset 8 to offset 2, and the selection is still reported
    // with the smaller offset first.
    DisplayTest::MouseDown(mWindow.Get(), end + down);
    DisplayTest::MouseMoved(mWindow.Get(), start + down, Z_PRIMARY_MOUSE_BUTTON);
    DisplayTest::MouseUp(mWindow.Get(), start + down);
    mWindow.Idle();
    EXPECT_EQ(Selection(), std::make_pair(2, 8));

    // The last argument makes this the second click of a double click, which selects the word
    // around offset 13: "gamma", from 11 to 16.
    DisplayTest::MouseDown(mWindow.Get(), word + down, Z_PRIMARY_MOUSE_BUTTON, 0, 2);
    DisplayTest::MouseUp(mWindow.Get(), word + down);
    mWindow.Idle();
    EXPECT_EQ(Selection(), std::make_pair(11, 16));
}

TEST_F(TextViews, AResizableViewGrowsWithItsText)
{
    Make(false, ZRect(10, 10, 59, 29));
    Locked([this] {
        // Wrapping is turned off first so that the text stays on one line and the view has to grow
        // sideways to hold it.
        mView->SetWordWrap(false);
        mView->MakeResizable(true);
        float before = mView->Frame().Width();
        mView->SetText("a text wider than fifty pixels, surely");
        EXPECT_GT(mView->Frame().Width(), mView->StringWidth("a text wider than fifty pixels, surely"));
        mView->SetText("");
        EXPECT_EQ(mView->Frame().Width(), before);
        return 0;
    });
}

}  // namespace

namespace {

TEST_F(TextViews, TextAndSelectionAreDrawn)
{
    Make();
    // Captures the window and counts the pixels that satisfy the given test in a strip over the
    // upper part of the view. The generic parameter lets both colour tests below share it.
    auto count = [this](auto is) {
        std::unique_ptr<ZBitmap> pixels = DisplayTest::Capture(mWindow.Get());
        int32 found = 0;
        for (int32 y = 10; y < 40; y++) {
            for (int32 x = 10; x < 200; x++) {
                rgb_color c{};
                if (DisplayTest::PixelAt(*pixels, x, y, &c) && is(c))
                    found++;
            }
        }
        return found;
    };
    auto dark = [](rgb_color c) { return c.red < 100 && c.green < 100 && c.blue < 100; };
    auto highlight = [](rgb_color c) { return c.red == 180 && c.green == 200 && c.blue == 230; };
    Locked([this] { mView->SetText(""); return 0; });
    mWindow.Idle();
    // An empty view may still show dark pixels, such as its caret, so their number is the baseline
    // and the text has to add more than 20 to it.
    int32 caretOnly = count(dark);
    Locked([this] { mView->SetText("Some text"); return 0; });
    mWindow.Idle();
    EXPECT_GT(count(dark), caretOnly + 20);
    EXPECT_EQ(count(highlight), 0);
    Locked([this] { mView->SelectAll(); return 0; });
    mWindow.Idle();
    EXPECT_GT(count(highlight), 100);
}

}  // namespace

namespace {

// A field that takes Tab as text can still hand the focus on: it posts its window an
// Option-Tab key message carrying the key as "byte" alone, as the password dialog does.
TEST_F(TextViews, OptionTabPostedByTheProgramMovesTheFocusOn)
{
    Make();
    ZTextView* next = new ZTextView(ZRect(10, 100, 209, 130), "next", ZRect(0, 0, 199, 30), Z_FOLLOW_NONE,
                                    Z_WILL_DRAW | Z_NAVIGABLE);
    Locked([&] { mWindow->AddChild(next); });
    // The key's byte is accepted as an int8 or as an int32 field. The focus is set back at the
    // start of each round, because the round before moved it to the next view.
    for (bool asInt8 : {true, false}) {
        Locked([&] { mView->MakeFocus(); });
        ZMessage key(Z_KEY_DOWN);
        if (asInt8)
            key.AddInt8("byte", Z_TAB);
        else
            key.AddInt32("byte", Z_TAB);
        key.AddInt32("modifiers", Z_OPTION_KEY);
        mWindow->PostMessage(&key);
        mWindow.Idle();
        EXPECT_EQ(Locked([&] { return mWindow->CurrentFocus(); }), next);
        EXPECT_EQ(Text(), "");  // not typed
    }
}

}  // namespace
